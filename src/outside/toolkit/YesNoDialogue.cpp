/*
 * Builds a question box from wrapped text and two buttons, and turns the answer into one callback.
 * The buttons and Escape all send a named message to the dialogue, so handleEvent is the one place
 * where an answer takes effect. The constructor changes the poll mode and the destructor puts the
 * earlier one back, so nested dialogues must go in the reverse order of their opening.
 */
#include "outside/toolkit/YesNoDialogue.h"

#include "OS/iFont.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/Event.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/UifStd.h"
#include "outside/toolkit/DialogueRules.h"
#include "outside/toolkit/MessageBase.h"
#include "outside/toolkit/PanelDrawing.h"
#include "outside/toolkit/TextLabel.h"

namespace {

const char* const kYesMsg = "YesNoDialogue::yes";
const char* const kNoMsg = "YesNoDialogue::no";

// A free function, because the base class needs the size before any member of the dialogue exists.
StandardPanel::InitArgs sizedArgs(const UIString& title, const UIString& text, Glob* parent)
{
   const XY<int> size = MessageBase::calcSize(title, text, {UIString(L"Yes"), UIString(L"No")});
   StandardPanel::InitArgs args(size.x, size.y);
   args.parent = parent;
   return args;
}

} // namespace

YesNoDialogue::YesNoDialogue(const UIString& title, const UIString& text, const std::vector<WidgetCallback>& callbacks,
                             Glob* parent)
   : StandardPanel(sizedArgs(title, text, parent)), text_(text), callbacks_(callbacks)
{
   setIdString("YesNoDialogue");
   setTitle(title.getString());
   setResizable(false);
   const int row = UifStd::getRowHeight();
   const int pad = 12;
   // Must agree with the strip height that draw passes to drawPanel. With a row of 20 and a height
   // of 120, a titled box has top at 84 and its first label at y 64.
   const int strip = title.getString().empty() ? 0 : row + 4;
   int top = height() - strip - pad;
   const auto lines = PanelDrawing::wrapText(text.getString(), width() - 2 * pad, Glib::getDefaultFont(0));
   for (size_t i = 0; i < lines.size(); ++i) {
      GlobCreationInfo info(width() - 2 * pad, row);
      auto* label = createChild<TextLabel>(info, nullptr, UIString(lines[i]));
      label->setIdString(i == 0 ? "Text" : "Text2");
      label->setPos(pad, top - row);
      top -= row;
   }
   GlobCreationInfo no(80, row);
   no_ = createChild<Button>(no, nullptr, UIString(L"No"));
   // Laid out from the right: in a box 300 wide with buttons 80 wide and a gap of 4, No is at 208
   // and Yes at 124.
   no_->setPos(width() - pad - no_->width(), pad);
   no_->requestCallback(kNoMsg, this);
   GlobCreationInfo yes(80, row);
   yes_ = createChild<Button>(yes, nullptr, UIString(L"Yes"));
   yes_->setPos(no_->xpos() - UifStd::getWidgetGap() - yes_->width(), pad);
   yes_->requestCallback(kYesMsg, this);
   previousPollMode_ = poll_get_mode();
   poll_set_mode(3);
   claimKbdFocus();
   // Escape answers "No".
   DialogueRules::setCancellable(this, [this] { sendMsg(this, no_, kNoMsg); });
}

void YesNoDialogue::draw()
{
   const int row = UifStd::getRowHeight();
   PanelDrawing::drawPanel(*this, getTitle(), getTitle().empty() ? 0 : row + 4);
}

YesNoDialogue::~YesNoDialogue()
{
   poll_set_mode(previousPollMode_);
}

int YesNoDialogue::handleEvent(Event& event)
{
   if (event.type_ != eMessageEvent)
      return StandardPanel::handleEvent(event);
   // The index is the answer's place in callbacks_; 2 means the message is no answer, and it is
   // left unhandled.
   const size_t index = event.message_ == kYesMsg ? 0 : event.message_ == kNoMsg ? 1 : 2;
   if (index == 2)
      return 0;
   // A callback that was not supplied is skipped, and the dialogue still closes.
   if (index < callbacks_.size())
      callbacks_[index].run();
   requestDeletion(this);
   return 1;
}

YesNoDialogue* makeYesNoDialogue(const UIString& title, const UIString& text, const std::vector<WidgetCallback>& callbacks, Glob*,
                                 int, int)
{
   // The dialogue requests its own deletion once answered, so the returned pointer must not be
   // used after that.
   auto* dialogue = new YesNoDialogue(title, text, callbacks);
   dialogue->place(Glob::Centre(0, 0, 2));
   return dialogue;
}
