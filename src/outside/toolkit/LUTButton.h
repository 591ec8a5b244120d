#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "outside/toolkit/DropDownButton.h"
#include "outside/toolkit/LUTChooser.h"

// The button that shows a look-up table (LUT) by name: a latching drop-down button whose
// drop-down is a LUTChooser as wide as the button and 20 row heights tall. A LUT picked in
// the chooser (or given to chooseLUT) becomes the button's name, the chooser goes, and the
// parent hears lutChosenMsg with the button as the sender.
class TOOLKIT_API LUTButton : public DropDownButtonEx<LUTChooser>
{
public:
   static const char* const lutChosenMsg; // "LUTButton::chosen"

   class TOOLKIT_API InitArgs : public DropDownButtonEx<LUTChooser>::InitArgs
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

   int handleDropDownMessage(const LightweightString<char>& name) override;

private:
   LightweightString<wchar_t> lutName_;
   unsigned thumbFlags_ = 0;
};
