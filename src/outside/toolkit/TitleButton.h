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

private:
   UIString title_;
};
