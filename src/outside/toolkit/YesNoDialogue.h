#pragma once

#include "OS/PtrFwd.h"
#include "OS/ZbExport.h"
#include "Zb/Callback.h"
#include "Zb/NotifyMsg.h"
#include "misc/UIString.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/toolkit/WidgetCallback.h"

#include <vector>

class Button;

// A modal question with two buttons, "Yes" (the first callback) and "No" (the second). While
// it is open it holds the keyboard focus and the poll mode is 3 (modal); a button runs its
// callback and closes the dialogue. idstring "YesNoDialogue".
class TOOLKIT_API YesNoDialogue : public StandardPanel
{
public:
   // A top-level dialogue, or a child of `parent` when one is given.
   YesNoDialogue(const UIString& title, const UIString& text, const std::vector<WidgetCallback>& callbacks,
                 Glob* parent = nullptr);
   ~YesNoDialogue() override;

   const UIString& getText() const { return text_; }
   Button* yesButton() const { return yes_; }
   Button* noButton() const { return no_; }
   int handleEvent(Event& event) override;
   void draw() override;

private:
   UIString text_;
   std::vector<WidgetCallback> callbacks_;
   Button* yes_ = nullptr;
   Button* no_ = nullptr;
   int previousPollMode_ = 0;
};

// Opens a yes/no dialogue, centred on the root canvas. parent, flags and defaultButton are
// kept for the toolkit (unused here).
TOOLKIT_API YesNoDialogue* makeYesNoDialogue(const UIString& title, const UIString& text,
                                             const std::vector<WidgetCallback>& callbacks, Glob* parent, int flags,
                                             int defaultButton);
