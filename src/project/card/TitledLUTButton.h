#pragma once

#include "OS/LightweightString.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/LUTButton.h"
#include "outside/toolkit/TitledGlob.h"

// The view LUT's chooser with its title. Its LUT button's choice goes to the parent as
// "LUTSelected".
class TitledLUTButton : public TitledGlob<LUTButton>
{
public:
   explicit TitledLUTButton(const TitledGlob<LUTButton>::InitArgs& args) : TitledGlob<LUTButton>(args) {}
   void setThumbDisplayFlags(unsigned flags) { getWidget()->setThumbDisplayFlags(flags); }
   LightweightString<wchar_t> getSelectedLUT() const { return getWidget()->getLUTName(); }

   int handleEvent(Event& event) override
   {
      if (event.type_ == eMessageEvent && event.message_ == LUTButton::lutChosenMsg)
         return sendMsg(parent(), this, "LUTSelected");
      return TitledGlob<LUTButton>::handleEvent(event);
   }
};
