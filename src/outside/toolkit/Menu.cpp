/*
 * Lays menu entries out as rows, tracks the pointer and highlight over them, and hands the chosen
 * entry to a handler. Each change of the data goes through layout(), which rebuilds the shown rows
 * that hit testing, highlighting and drawing work from. Mouse clicks and chooseHighlighted() meet
 * in choose(), which records the item before it calls the handler. The constructors and the
 * destructor keep DialogueRules told of which menus are open.
 */
#include "outside/toolkit/Menu.h"

#include "OS/iFont.h"
#include "outside/toolkit/ControlLook.h"
#include "outside/toolkit/DialogueRules.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/PanelDrawing.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/Journal.h"

#include <algorithm>

namespace {

constexpr int kTextIndent = 22;
constexpr int kRightMargin = 22;

bool isSeparator(const MenuItem& item)
{
   return item.getText().getString() == LightweightString<wchar_t>(L"-");
}

// Decides what the highlight may rest on; the mouse, moveHighlight and draw share this test so
// that they agree.
bool choosable(const MenuItem& item)
{
   return item.isEnabled() && !isSeparator(item) && !item.isGroupHeader() && (item.getFlags() & Menu::kHeaderFlag) == 0;
}

} // namespace

Menu::InitArgs::InitArgs(const std::vector<MenuItem>& i, Glob* o, int border)
   : GlobCreationInfo(12 * kEntryHeight, std::max<int>(1, int(i.size())) * kEntryHeight), items(i), owner(o),
     borderType(border)
{
}

// Delegates to the plain constructor, so menuOpened is called once, to match the one menuClosed in
// the destructor.
Menu::Menu(const InitArgs& args) : Menu(GlobCreationInfo(args))
{
   MenuData data;
   for (const MenuItem& item : args.items)
      data.add(item);
   setMenuData(data);
}

Menu::Menu(const GlobCreationInfo& info) : Glob(info)
{
   DialogueRules::menuOpened(this);
}

Menu::Menu(const MenuData& data, const GlobCreationInfo& info) : Glob(info), data_(data)
{
   DialogueRules::menuOpened(this);
   layout();
}

Menu* Menu::popUpAt(const MenuData& data, const XY<int>& rootPoint)
{
   // The menu makes itself as wide as its longest entry.
   auto* menu = new Menu(data, GlobCreationInfo(0, data.size() * kEntryHeight));
   // Keeps the right edge on the screen first, then the left: on a root 1000 wide, a menu 200 wide
   // asked for at 900 goes to 800. A menu wider than the root starts at 0, so the start of its
   // entries stays visible.
   const int x = std::max(0, std::min(rootPoint.x, glib_getRootWindowWidth() - menu->width()));
   // y grows upwards and a position is the lower left corner, so taking off the height hangs the
   // menu below the point.
   const int y = std::max(0, rootPoint.y - menu->height());
   menu->setPos(x, y);
   return menu;
}

Menu::~Menu()
{
   DialogueRules::menuClosed(this);
}

void Menu::setMenuData(const MenuData& data)
{
   data_ = data;
   layout();
   redraw();
}

void Menu::removeItem(unsigned short index)
{
   data_.remove(index);
   layout();
   redraw();
}

void Menu::layout()
{
   // As wide as its longest entry, whatever width it was made with: no entry is cut off.
   const int natural = calcNaturalWidth();
   if (data_.size() > 0 && width() < natural)
      resize(natural, height());
   // Pressed and highlighted entries are positions in the old list, so both are dropped along with
   // it.
   shown_.clear();
   pressed_ = MenuData::kNoItem;
   highlight_ = MenuData::kNoItem;
   const unsigned short n = data_.size();
   for (unsigned short i = 0; i < n; ++i) {
      ShownEntry entry;
      // Rows are counted down from the top edge: in a menu 60 high, entry 0 spans y 40 to 60 and
      // entry 2 spans 0 to 20. The height itself is not adjusted here, so it must already suit the
      // number of entries.
      const int top = height() - i * kEntryHeight;
      entry.rect = Zb::Rectangle<int>(0, top - kEntryHeight, width(), top);
      entry.item = i;
      entry.prev = i == 0 ? MenuData::kNoItem : static_cast<unsigned short>(i - 1);
      entry.next = i + 1 < n ? static_cast<unsigned short>(i + 1) : MenuData::kNoItem;
      shown_.push_back(entry);
   }
}

unsigned short Menu::entryAt(const XY<int>& local) const
{
   for (size_t i = 0; i < shown_.size(); ++i) {
      const Zb::Rectangle<int>& r = shown_[i].rect;
      // The lower and left edges belong to a row, the upper and right ones do not, so a point on
      // the border of two rows hits just the upper one.
      if (local.x >= r.x0 && local.x < r.x1 && local.y >= r.y0 && local.y < r.y1)
         return static_cast<unsigned short>(i);
   }
   return MenuData::kNoItem;
}

int Menu::handleEvent(Event& event)
{
   if (event.type_ == eMouseMove) {
      const unsigned short at = entryAt(event.mouse_.local);
      setHighlight(at != MenuData::kNoItem && choosable(data_.getItem(shown_[at].item)) ? at : MenuData::kNoItem);
      return 1;
   }
   if (!mouse_event(event) || (event.type_ & 0x20) == 0)
      return 0;
   // An inactive menu still takes the click, but does nothing with it.
   if (!isActive())
      return 1;
   const unsigned short at = entryAt(event.mouse_.local);
   if (mouse_down_event(event)) {
      pressed_ = at;
      return 1;
   }
   if (mouse_up_event(event)) {
      // A release over another row, or over none, drops the press without a choice.
      const bool same = at != MenuData::kNoItem && at == pressed_;
      // Cleared before choose(), since the handler may delete the menu and no member may be
      // touched afterwards.
      pressed_ = MenuData::kNoItem;
      if (same)
         choose(at);
      return 1;
   }
   return 0;
}

void Menu::choose(unsigned short shown)
{
   if (shown >= shown_.size())
      return;
   const MenuItem item = data_.getItem(shown_[shown].item);
   if (!item.isEnabled() || isSeparator(item))
      return;
   chosen_ = item;
   ++chosenCount_;
   // The handler may delete the menu: it runs from a copy, and nothing of the menu is read
   // after it.
   if (handler_) {
      const std::function<void(const MenuItem&)> handler = handler_;
      handler(item);
   }
}

void Menu::setHighlight(unsigned short shown)
{
   if (shown != MenuData::kNoItem && shown >= shown_.size())
      shown = MenuData::kNoItem;
   if (shown == highlight_)
      return;
   highlight_ = shown;
   redraw();
}

// Only the sign of step counts: the highlight goes to the next choosable entry that way, passing
// over separators, headers and disabled entries. At either end it stays where it is and does not
// wrap round.
void Menu::moveHighlight(int step)
{
   const int n = int(shown_.size());
   if (n == 0 || step == 0)
      return;
   // With no highlight the search starts just outside the list, so a step down tries entry 0 first
   // and a step up tries entry n - 1.
   int at = highlight_ == MenuData::kNoItem ? (step > 0 ? -1 : n) : int(highlight_);
   for (int tries = 0; tries < n; ++tries) {
      at += step > 0 ? 1 : -1;
      if (at < 0 || at >= n)
         return;
      if (choosable(data_.getItem(shown_[size_t(at)].item))) {
         setHighlight(static_cast<unsigned short>(at));
         return;
      }
   }
}

void Menu::chooseHighlighted()
{
   if (isActive() && highlight_ != MenuData::kNoItem)
      choose(highlight_);
}

int Menu::calcNaturalWidth() const
{
   const Zb::Ptr<iFont> font = Glib::getDefaultFont(0);
   int widest = 0;
   for (unsigned short i = 0; i < data_.size(); ++i)
      widest = std::max(widest, ControlLook::textWidth(data_.getItem(i).getText().getString(), font));
   // Text 100 wide asks for 144. In draw() that leaves 144 - 22 - 22 + 8 = 108 for an ordinary
   // entry, so the widest one is not shortened.
   return widest + kTextIndent + kRightMargin;
}

void Menu::draw()
{
   const Palette palette = UifStd::getColourScheme();
   const Zb::Ptr<iFont> font = Glib::getDefaultFont(0);
   fillRect(0, 0, width(), height(), palette.menuBackground());
   for (size_t i = 0; i < shown_.size(); ++i) {
      const Zb::Rectangle<int>& r = shown_[i].rect;
      const MenuItem item = data_.getItem(shown_[i].item);
      if (isSeparator(item)) {
         const int y = (r.y0 + r.y1) / 2;
         drawLine(6, y, width() - 6, y, palette.menuSeparator());
         continue;
      }
      const bool header = item.isGroupHeader() || (item.getFlags() & kHeaderFlag) != 0;
      // The highlight can be set while the menu is inactive; it shows only once the menu is
      // active.
      const bool lit = i == highlight_ && isActive() && choosable(item);
      if (lit)
         fillRect(1, r.y0, width() - 1, r.y1, palette.selectionColour(0));
      if (header && i > 0)
         drawLine(1, r.y1 - 1, width() - 1, r.y1 - 1, palette.menuSeparator());
      const bool dim = !isActive() || (!item.isEnabled() && !header);
      const NormalisedRGB colour = dim ? palette.text(1) : palette.text(0);
      const int baseline = PanelDrawing::centredBaseline(r.y0, r.y1 - r.y0, font);
      const int x = header ? 8 : kTextIndent;
      drawText(ControlLook::elide(item.getText().getString(), font, width() - x - kRightMargin + 8), x, baseline, font,
               header ? palette.text(1) : colour, 0, 0, 0);
      const int midY = (r.y0 + r.y1) / 2;
      if (item.getFlags() & kCheckedFlag) {
         // A tick before the text.
         drawLine(7, midY, 10, midY - 4, colour, 2);
         drawLine(10, midY - 4, 16, midY + 4, colour, 2);
      }
      if ((item.getFlags() & kSubMenuFlag) || !item.getSubItems().empty() || !item.getOptions().empty()) {
         // A small arrow at the right edge.
         const int x0 = width() - 14;
         // Four columns, each a pixel shorter at both ends than the one before, form a triangle
         // pointing right.
         for (int k = 0; k < 4; ++k)
            drawLine(x0 + k, midY - 4 + k, x0 + k, midY + 4 - k, colour);
      }
   }
   drawFrame(0, 0, width(), height(), palette.menuFrame());
}

void Menu::registerUIThemeParams()
{
   Journal::record("Menu::registerUIThemeParams");
}
