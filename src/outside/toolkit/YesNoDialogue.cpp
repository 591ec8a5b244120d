#include "outside/toolkit/YesNoDialogue.h"

#include "outside/toolkit/Button.h"
#include "outside/toolkit/Event.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/UifStd.h"

namespace {

const char* const kYesMsg = "YesNoDialogue::yes";
const char* const kNoMsg = "YesNoDialogue::no";

} // namespace

YesNoDialogue::YesNoDialogue(const UIString& title, const UIString& text, const std::vector<WidgetCallback>& callbacks)
   : StandardPanel(StandardPanel::InitArgs(320, 120)), text_(text), callbacks_(callbacks)
{
   setIdString("YesNoDialogue");
   setTitle(title.getString());
   setResizable(false);
   GlobCreationInfo yes(80, 24);
   yes.parent = this;
   yes_ = new Button(UIString(L"Yes"), yes);
   yes_->setPos(40, 16);
   yes_->requestCallback(kYesMsg, this);
   GlobCreationInfo no(80, 24);
   no.parent = this;
   no_ = new Button(UIString(L"No"), no);
   no_->setPos(200, 16);
   no_->requestCallback(kNoMsg, this);
   previousPollMode_ = poll_get_mode();
   poll_set_mode(3);
   claimKbdFocus();
}

YesNoDialogue::~YesNoDialogue()
{
   poll_set_mode(previousPollMode_);
}

int YesNoDialogue::handleEvent(Event& event)
{
   if (event.type_ != eMessageEvent)
      return StandardPanel::handleEvent(event);
   const size_t index = event.message_ == kYesMsg ? 0 : event.message_ == kNoMsg ? 1 : 2;
   if (index == 2)
      return 0;
   if (index < callbacks_.size())
      callbacks_[index].run();
   requestDeletion(this);
   return 1;
}

YesNoDialogue* makeYesNoDialogue(const UIString& title, const UIString& text, const std::vector<WidgetCallback>& callbacks, Glob*,
                                 int, int)
{
   auto* dialogue = new YesNoDialogue(title, text, callbacks);
   dialogue->place(Glob::Centre(0, 0, 2));
   return dialogue;
}
