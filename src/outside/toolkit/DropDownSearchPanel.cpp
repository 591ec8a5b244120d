/*
 * Builds a panel filled by one text box and turns a committed entry into a search message. The box
 * reports to the panel under a private message name; handleEvent rewrites that same event in place
 * and leaves it unanswered. The wrapper around the dropped-down panel then hands it to the button,
 * which sends it to its own parent.
 */
#include "outside/toolkit/DropDownSearchPanel.h"

#include "outside/toolkit/DialogueRules.h"
#include "outside/toolkit/DropDownSearchPanelButton.h"
#include "outside/toolkit/Event.h"
#include "outside/utility/StringConversion.h"

namespace {

const char* const kEnteredMsg = "DropDownSearchPanel::entered";

} // namespace

const char* const DropDownSearchPanel::startSearchMsg = "StartSearch";

DropDownSearchPanel::DropDownSearchPanel(const InitArgs& args)
   : StandardPanel(args), allowRepeatedSearch_(args.allowRepeatedSearch)
{
   setIdString("DropDownSearchPanel");
   const Zb::Rectangle<int> area = getUserArea();
   GlobCreationInfo box(area.x1 - area.x0, area.y1 - area.y0);
   box_ = createChild<TextBox>(box);
   box_->setIdString("Search");
   box_->setPos(area.x0, area.y0);
   box_->requestCallback(kEnteredMsg, this, TextBox::kCommitEvent);
   // Dropped down to be typed in; Escape or a press outside takes it away.
   box_->claimKbdFocus();
   DialogueRules::setCancellable(this, {}, true);
}

DropDownSearchPanel::~DropDownSearchPanel() = default;

int DropDownSearchPanel::handleEvent(Event& event)
{
   if (event.type_ != eMessageEvent || event.message_ != kEnteredMsg)
      return StandardPanel::handleEvent(event);
   const LightweightString<wchar_t> text = box_->getString();
   // Only the last text is remembered: "cat", "cat", "dog", "cat" starts three searches. The
   // separate flag lets a first search for an empty text through, since lastSearch_ starts out
   // empty too. Answering 1 stops the message here, so the button never hears of it.
   if (!allowRepeatedSearch_ && searched_ && text == lastSearch_)
      return 1;
   searched_ = true;
   lastSearch_ = text;
   // Left unanswered under its new name, the message goes on to the drop-down's button.
   event.message_ = LightweightString<char>(startSearchMsg) + "=" + toUTF8(text);
   return 0;
}

DropDownSearchPanelButton::DropDownSearchPanelButton(const InitArgs& args) : DropDownButtonEx<DropDownSearchPanel>(args)
{
   // Without a label its face shows a magnifying glass.
   if (args.label.getString().empty()) {
      // The mark is a character of the utility font, so the font has to be set along with the
      // label.
      setFontDescription(FontDescription(getZbUtilityFontName(), 0));
      const wchar_t mark[2] = {wchar_t(ZbTTF::eSearch), 0};
      setLabel(UIString(LightweightString<wchar_t>(mark)));
   }
}

DropDownSearchPanelButton::~DropDownSearchPanelButton() = default;

TextBox* DropDownSearchPanelButton::getSearchBox() const
{
   // The panel exists only while it is dropped down, so the box must be asked for afresh each time
   // and not kept.
   const DropDownSearchPanel* panel = getDropDown();
   return panel ? panel->getSearchBox() : nullptr;
}
