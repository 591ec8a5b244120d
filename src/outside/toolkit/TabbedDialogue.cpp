/*
 * Builds a row of tabs over a set of pages and keeps one page current. A click on a tab, or an
 * accepted drag over it, goes through chooseTab to selectPage, which moves current_, shows the
 * matching panel, calls the pageShown hook and then tells the parent. pages_ and tabs_ share an
 * index; panels_ gains an entry only while full_ is set. The lazy variant hangs on the hooks:
 * pageShown builds a page not yet built, and pagesRemoved forgets what was built. Vertical
 * positions count up from the bottom edge, so tabs stand at height() less their own height.
 */
#include "outside/toolkit/TabbedDialogue.h"

#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/UifStd.h"
#include "OS/iFont.h"
#include "outside/toolkit/ControlLook.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/PanelDrawing.h"
#include "outside/toolkit/StandardPanel.h"

#include <algorithm>

Tab::Tab(const UIString& label, const GlobCreationInfo& info) : Glob(info), label_(label)
{
}

Tab::~Tab() = default;

// Compares by address with the tab at the dialogue's current index, which is -1 without pages,
// hence the range test before the lookup. A tab whose parent is no TabbedDialogue is not current.
bool Tab::isCurrent() const
{
   const auto* dialogue = dynamic_cast<const TabbedDialogue*>(parent());
   if (!dialogue)
      return false;
   const std::vector<Tab*> tabs = dialogue->getTabs();
   const int current = dialogue->getCurrentTabIndex();
   return current >= 0 && size_t(current) < tabs.size() && tabs[size_t(current)] == this;
}

void Tab::draw()
{
   const Palette palette = UifStd::getColourScheme();
   const Zb::Ptr<iFont> font = Glib::getDefaultFont(0);
   const bool current = isCurrent();
   const bool hover = isHovered() && isActive() && !current;
   NormalisedRGB face = current ? palette.tabCurrent() : palette.tabOther();
   if (hover)
      face = Palette::scaled(face, 1.35);
   // Tabs sit side by side with a one-pixel gap; the current one reaches the page below.
   fillRect(1, 0, width() - 1, height() - (current ? 0 : 2), face);
   if (current)
      fillRect(1, height() - 3, width() - 1, height(), palette.tabMark());
   else
      drawLine(0, 0, width(), 0, palette.panelBorder());
   const NormalisedRGB colour = isActive() ? palette.text(current ? 0 : 0) : palette.text(1);
   const LightweightString<wchar_t> text = ControlLook::elide(label_.getString(), font, width() - 8);
   drawText(text, (width() - ControlLook::textWidth(text, font)) / 2, PanelDrawing::centredBaseline(0, height() - (current ? 3 : 2), font),
            font, current ? colour : Palette::scaled(colour, 0.8), 0, 0, 0);
}

int Tab::handleEvent(Event& event)
{
   if (!mouse_event(event) || (event.type_ & 0x20) == 0)
      return 0;
   if (!isActive())
      return 1;
   if (mouse_down_event(event)) {
      pressed_ = true;
      return 1;
   }
   if (mouse_up_event(event)) {
      const XY<int>& p = event.mouse_.local;
      const bool inside = p.x >= 0 && p.x < width() && p.y >= 0 && p.y < height();
      // A click needs both the press and the release on this tab: on one 80 wide, x from 0 to 79
      // counts as inside. pressed_ is cleared before the dialogue is called, because the tab may
      // be gone when chooseTab returns.
      const bool chosen = pressed_ && inside;
      pressed_ = false;
      // The dialogue's owner may replace every tab, this one included: nothing of it after.
      if (chosen)
         if (auto* dialogue = dynamic_cast<TabbedDialogue*>(parent()))
            dialogue->chooseTab(this);
      return 1;
   }
   return 0;
}

bool Tab::canAccept(DragDropItemType, eDropReason) const
{
   return dragCallback_ && isActive();
}

bool Tab::canAccept(DragDropItem* item, eDropReason reason) const
{
   if (!dragCallback_ || !isActive())
      return false;
   // The call goes through a local copy, because the callback may replace dragCallback_ or the tab
   // itself while it runs.
   const Zb::Ptr<iCallbackBase<int, NotifyMsg>> callback = dragCallback_;
   return callback->execute(NotifyMsg(Zb::Ptr<iObject>(new AcceptanceCheck(item, reason)))) != 0;
}

// Skipping the current tab keeps a drag that rests here from choosing the page, and telling the
// parent, again and again.
void Tab::indicateAcceptability(DragDropItem*, eAcceptance acceptance)
{
   // The dialogue's owner may replace every tab, this one included: nothing of it after.
   if (acceptance == eAcceptable && !isCurrent())
      if (auto* dialogue = dynamic_cast<TabbedDialogue*>(parent()))
         dialogue->chooseTab(this);
}

const char* const TabbedDialogue::changePageMsg = "TabbedDialogue::changePage";

TabbedDialogue::JumboInitArgs::JumboInitArgs(int width) : GlobCreationInfo(width, height())
{
}

int TabbedDialogue::JumboInitArgs::height()
{
   return 2 * UifStd::getRowHeight();
}

TabbedDialogue::TabbedDialogue(const GlobCreationInfo& info) : Glob(info)
{
   // The kind of the creation info picks the tab width, so JumboInitArgs handed on as a plain
   // GlobCreationInfo reference, as LazyTabbedDialogue does, still gives wide tabs.
   if (dynamic_cast<const JumboInitArgs*>(&info))
      tabWidth_ = kJumboTabWidth;
}

TabbedDialogue::InitArgs::InitArgs(const std::vector<UIString>& t, int width, int height, int f)
   : GlobCreationInfo(width, height), titles(t), flags(f)
{
}

int TabbedDialogue::calcHeightForContents(int contentsHeight, int)
{
   return contentsHeight + minHeight();
}

int TabbedDialogue::minHeight()
{
   return kTabHeight;
}

int TabbedDialogue::calcMinimumWidth(const std::vector<UIString>& titles)
{
   // Three titles give 240, a width at which layTabs still leaves standard tabs unshrunk.
   return int(titles.size()) * kTabWidth;
}

// full_ must be set before the pages are added, since addPage reads it to decide on a panel. The
// pageShown reached from here is this class's empty one, because a derived override is not called
// during base construction.
TabbedDialogue::TabbedDialogue(const InitArgs& args) : Glob(args), full_((args.flags & kFullTabSet) != 0)
{
   for (const UIString& title : args.titles)
      addPage(title.getString());
}

TabbedDialogue::~TabbedDialogue() = default;

void TabbedDialogue::draw()
{
   // The strip behind the tabs; pages draw themselves.
   const Palette palette = UifStd::getColourScheme();
   const int tabHeight = tabs_.empty() ? 0 : tabs_.front()->height();
   if (background_.a > 0)
      fillRect(0, 0, width(), height(), background_);
   fillRect(0, height() - tabHeight, width(), height(), palette.window(1));
   drawLine(0, height() - tabHeight, width(), height() - tabHeight, palette.tabMark());
}

StandardPanel* TabbedDialogue::getPage(unsigned short index) const
{
   return index < panels_.size() ? panels_[index] : nullptr;
}

int TabbedDialogue::handleEvent(Event& event)
{
   // The sender and data are passed on unchanged, so the parent sees the page's widget as the
   // source, not the dialogue. Messages from the dialogue itself and "poot" get the base handling.
   if (full_ && event.type_ == eMessageEvent && event.sender_ != this && event.message_ != "poot")
      return sendMessageWithData(parent(), event.sender_, event.message_, event.data_);
   return Glob::handleEvent(event);
}

int TabbedDialogue::tabHeight() const
{
   return std::min(height(), tabWidth_ == kJumboTabWidth ? JumboInitArgs::height() : kTabHeight);
}

void TabbedDialogue::resized()
{
   // A dialogue made shorter than a tab (a pane before its split is known) has short tabs
   // until it grows.
   const int tabHeight = this->tabHeight();
   for (Tab* tab : tabs_) {
      tab->resize(tab->width(), tabHeight);
      tab->setPos(tab->xpos(), height() - tab->height());
   }
   layTabs();
}

Tab* TabbedDialogue::addPage(const LightweightString<wchar_t>& name)
{
   const int tabHeight = this->tabHeight();
   GlobCreationInfo info(tabWidth_, tabHeight);
   auto* tab = createChild<Tab>(info, nullptr, UIString(name));
   // pages_ does not hold the new page yet, so its size is the new index: the third standard tab
   // starts at 2 * 80 = 160, until layTabs shares out the width.
   tab->setPos(int(pages_.size()) * tabWidth_, height() - tabHeight);
   pages_.push_back(name);
   tabs_.push_back(tab);
   if (full_) {
      StandardPanel::InitArgs page(width(), std::max(0, height() - tabHeight));
      auto* panel = createChild<StandardPanel>(page);
      // A margin keeps the page's widgets off its frame.
      panel->setBorder(StandardPanel::Border(0, UifStd::getWidgetGap(), 0));
      panel->setForwardMessages(true);
      panel->setVisible(current_ < 0);
      panels_.push_back(panel);
   }
   const bool first = current_ < 0;
   if (first)
      current_ = 0;
   layTabs();
   // The hook runs last, when the tab, any panel and current_ are in place, so an override may
   // call getPage(0).
   if (first)
      pageShown(0);
   return tab;
}

StandardPanel* TabbedDialogue::createStandardPage(const UIString& title)
{
   full_ = true;
   addPage(title.getString());
   return panels_.back();
}

void TabbedDialogue::pageShown(unsigned short)
{
}

void TabbedDialogue::pagesRemoved()
{
}

void TabbedDialogue::layTabs()
{
   if (tabs_.empty() || width() <= 0 || int(tabs_.size()) * tabWidth_ <= width())
      return;
   // Too many for their standard width: they share the width, each after its label's.
   const Zb::Ptr<iFont> font = Glib::getDefaultFont(0);
   std::vector<int> wanted;
   long total = 0;
   for (const Tab* tab : tabs_) {
      wanted.push_back(ControlLook::textWidth(tab->getLabel().getString(), font) + 2 * UifStd::getIndentWidth());
      total += wanted.back();
   }
   int x = 0;
   for (size_t i = 0; i < tabs_.size(); ++i) {
      // Wanted widths of 50, 70, 60 and 70 total 250; in a dialogue 300 wide they become 60, 84
      // and 72, and the last takes the remaining 84, so rounding down leaves no gap at the right.
      const int w = i + 1 == tabs_.size() ? width() - x : int(wanted[i] * width() / total);
      tabs_[i]->resize(std::max(1, w), tabs_[i]->height());
      tabs_[i]->setPos(x, tabs_[i]->ypos());
      x += tabs_[i]->width();
   }
}

std::vector<LightweightString<wchar_t>> TabbedDialogue::getPageNames() const
{
   return pages_;
}

LightweightString<wchar_t> TabbedDialogue::getCurrentTabName() const
{
   return current_ >= 0 ? pages_[size_t(current_)] : LightweightString<wchar_t>();
}

bool TabbedDialogue::selectPage(const LightweightString<wchar_t>& name, bool redrawNow, bool notify)
{
   for (size_t i = 0; i < pages_.size(); ++i)
      if (pages_[i] == name)
         return selectPage((unsigned short)i, redrawNow, notify);
   return false;
}

void TabbedDialogue::setPages(const std::vector<LightweightString<wchar_t>>& names, int, bool)
{
   for (Tab* tab : tabs_)
      delete tab;
   tabs_.clear();
   for (StandardPanel* panel : panels_)
      delete panel;
   panels_.clear();
   pages_.clear();
   current_ = -1;
   // Runs between the old pages and the new, so LazyTabbedDialogue drops its flags before the new
   // page 0 is built.
   pagesRemoved();
   // current_ is -1 here, so the first name becomes current, and pageShown is called while it is
   // the only page. The parent gets no changePageMsg for it.
   for (const LightweightString<wchar_t>& name : names)
      addPage(name);
}

bool TabbedDialogue::selectPage(unsigned short index, bool redrawNow, bool notify)
{
   if (index >= pages_.size())
      return false;
   // Choosing the page that is already current skips the switch and the count, but notify still
   // sends the message below.
   if (int(index) != current_) {
      const int before = current_;
      current_ = int(index);
      if (before >= 0 && size_t(before) < tabs_.size())
         tabs_[size_t(before)]->redraw();
      tabs_[index]->redraw();
      for (size_t i = 0; i < panels_.size(); ++i)
         panels_[i]->setVisible(i == index);
      // Comes before the message, so that a page built lazily has been through buildPage by the
      // time the parent hears of it.
      pageShown(index);
      if (notify)
         ++selections_;
   }
   if (redrawNow)
      redraw();
   if (notify) {
      TabDetails details;
      details.index_ = index;
      details.name_ = pages_[index];
      // Sent last, with no member read afterwards, because the parent may replace every page in
      // answer.
      sendMessageWithData(parent(), this, changePageMsg, Zb::Ptr<iObject>(new EventMsgData<TabDetails>(details)));
   }
   return true;
}

std::vector<Tab*> TabbedDialogue::getTabs() const
{
   return tabs_;
}

void TabbedDialogue::setTabContextString(unsigned short index, const LightweightString<wchar_t>& text,
                                         const LightweightString<char>&)
{
   if (index < tabs_.size())
      tabs_[index]->setContextString(text);
}

void TabbedDialogue::setDragDropCallback(unsigned short index, const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback)
{
   if (index < tabs_.size())
      tabs_[index]->setDragDropCallback(callback);
}

void TabbedDialogue::setActive(unsigned short index, bool active, int redraw)
{
   if (index >= tabs_.size())
      return;
   tabs_[index]->setActive(active);
   if (redraw)
      tabs_[index]->redraw();
}

void TabbedDialogue::chooseTab(const Tab* tab)
{
   for (size_t i = 0; i < tabs_.size(); ++i)
      if (tabs_[i] == tab) {
         selectPage((unsigned short)i, true, true);
         // Leaves the loop at once: the parent may have replaced tabs_ during the call.
         return;
      }
}

// LazyTabbedDialogue -------------------------------------------------------------------------

LazyTabbedDialogue::LazyTabbedDialogue(const GlobCreationInfo& info) : TabbedDialogue(info)
{
}

LazyTabbedDialogue::~LazyTabbedDialogue() = default;

void LazyTabbedDialogue::pagesRemoved()
{
   built_.clear();
}

void LazyTabbedDialogue::pageShown(unsigned short index)
{
   const std::vector<LightweightString<wchar_t>> names = getPageNames();
   if (index >= names.size() || isPageBuilt(index))
      return;
   // built_ grows only when a page is shown; isPageBuilt takes an index past its end as not built.
   if (built_.size() < names.size())
      built_.resize(names.size(), false);
   // A false answer leaves the page unbuilt, so it is tried again the next time it becomes
   // current.
   built_[index] = buildPage(names[index]);
}
