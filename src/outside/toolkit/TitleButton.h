#pragma once

#include "OS/ZbExport.h"
#include "misc/UIString.h"
#include "outside/toolkit/Button.h"

// A button with a title beside it: the title says what the button is about, the label
// what pressing it does.
class TOOLKIT_API TitleButton : public Button
{
public:
   TitleButton(const UIString& title, const UIString& label, const GlobCreationInfo& info);
   ~TitleButton() override;

   const UIString& getTitle() const { return title_; }
   // The title at the left, the button's face in the rest.
   void draw() override;
   // Where the face begins: after the title's text and a gap, at most half the width.
   int faceLeft() const;

private:
   UIString title_;
};
