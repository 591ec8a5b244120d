#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "outside/toolkit/Button.h"

// The button that shows and chooses a look-up table (LUT) by name. Choosing one sends the
// parent lutChosenMsg with the button as the sender.
class TOOLKIT_API LUTButton : public Button
{
public:
   static const char* const lutChosenMsg; // "LUTButton::chosen"

   class TOOLKIT_API InitArgs : public GlobCreationInfo
   {
   public:
      InitArgs(const LightweightString<wchar_t>& lutName, int width, int height);
      LightweightString<wchar_t> lutName;
   };

   explicit LUTButton(const InitArgs& args);
   ~LUTButton() override;

   const LightweightString<wchar_t>& getLUTName() const { return lutName_; }
   // The user's choice of a LUT: shown, and told to the parent.
   void chooseLUT(const LightweightString<wchar_t>& name);
   void setLUTName(const LightweightString<wchar_t>& name);
   unsigned getThumbDisplayFlags() const { return thumbFlags_; }
   void setThumbDisplayFlags(unsigned flags) { thumbFlags_ = flags; }

private:
   LightweightString<wchar_t> lutName_;
   unsigned thumbFlags_ = 0;
};
