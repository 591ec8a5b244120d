#pragma once

#include "OS/ZbExport.h"
#include "outside/toolkit/Button.h"

// A button that looks like a drop-down button (the arrow at its right) while dropDownLook is
// on, without dropping anything down itself: its owner opens what it stands for.
class TOOLKIT_API DropDownButtonImposter : public Button
{
public:
   explicit DropDownButtonImposter(const GlobCreationInfo& info);
   ~DropDownButtonImposter() override;

   void setDropDownLookOn(bool on) { dropDownLook_ = on; }
   bool hasDropDownLook() const { return dropDownLook_; }
   // Style 2 (the drop-down look) while dropDownLook is on, else 0; then as a Button.
   void draw() override;
   // The look's style: 2 drop-down, 0 plain.
   int getStyle() const { return style_; }
   void setStyle(int style) { style_ = style; }

private:
   bool dropDownLook_ = true;
   int style_ = 0;
};
