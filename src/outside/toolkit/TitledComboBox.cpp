#include "outside/toolkit/TitledComboBox.h"

#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/ControlLook.h"
#include "outside/toolkit/UifStd.h"

#include <algorithm>
#include <cwchar>

const char* const TitledComboBox::changeMsg = "TitledComboBox::change";

namespace {

// Room for the whole title (with the gap on each side that the title is drawn within), the
// entry and the menu button, which is as wide as the box is high.
int fittingWidth(const UIString& title, int entryWidth, int height)
{
   return UifStd::calcTextWidth(title.getString()) + 2 * UifStd::getWidgetGap() + entryWidth + height;
}

} // namespace

TitledComboBox::InitArgs::InitArgs(const UIString& t, const UIString& x, const std::vector<UIString>& i, unsigned short ew,
                                   unsigned short w, unsigned short h)
   : GlobCreationInfo(w ? w : fittingWidth(t, ew, h), h), title(t), text(x), items(i), entryWidth(ew)
{
}

TitledComboBox::TitledComboBox(const InitArgs& args) : Glob(args), title_(args.title)
{
   setIdString("TitledComboBox");
   const int menuWidth = height();
   const int entryWidth = args.entryWidth ? std::min<int>(args.entryWidth, width() - menuWidth) : (width() - menuWidth) / 2;
   GlobCreationInfo entry(entryWidth, height());
   entry.placement.x = width() - menuWidth - entryWidth;
   entry_ = createChild<TextBox>(entry);
   entry_->setIdString("Entry");
   entry_->setString(args.text);
   entry_->requestCallback(changeMsg, this, TextBox::kCommitEvent);
   GlobCreationInfo menu(menuWidth, height());
   menu.placement.x = width() - menuWidth;
   menu_ = createChild<DropDownMenuButton>(menu);
   menu_->setStrings(args.items);
}

TitledComboBox::~TitledComboBox() = default;

int TitledComboBox::getAsInt() const
{
   const LightweightString<wchar_t> text = getString();
   return text.empty() ? 0 : int(std::wcstol(text.c_str(), nullptr, 10));
}

void TitledComboBox::setNumericEntry(bool on, int minimum, int maximum, int)
{
   numeric_ = on;
   minimum_ = minimum;
   maximum_ = maximum;
   entry_->setCharacters(on ? (minimum < 0 ? L"-0123456789" : L"0123456789") : L"", 1);
}

int TitledComboBox::calcWidthFor(const UIString& sample, const UIString& second)
{
   return UifStd::calcTextWidth(sample.getString()) + UifStd::calcTextWidth(second.getString()) + 4 * UifStd::getWidgetGap() +
          UifStd::getRowHeight();
}

void TitledComboBox::setActive(bool active)
{
   Glob::setActive(active);
   entry_->setActive(active);
   menu_->setActive(active);
}

int TitledComboBox::handleEvent(Event& event)
{
   if (event.type_ != eMessageEvent)
      return Glob::handleEvent(event);
   const bool chosen = event.sender_ == menu_ && event.message_ == DropDownMenuButton::dropDownMenuButtonMsg;
   if (chosen)
      setString(menu_->getSelectedItemNameW());
   else if (event.sender_ != entry_ || event.message_ != changeMsg)
      return Glob::handleEvent(event);
   // Only typed numbers are kept in range: a menu entry is an offered value, and may be a
   // word (such as a "none" entry) that must reach the owner as it is.
   if (numeric_ && !chosen && maximum_ >= minimum_)
      setString(LightweightString<wchar_t>(std::to_wstring(std::clamp(getAsInt(), minimum_, maximum_)).c_str()));
   sendMsg(parent(), this, changeMsg);
   return 1;
}

void TitledComboBox::draw()
{
   ControlLook::drawTitle(*this, title_.getString(), entry_->xpos(), height(), isActive());
}
