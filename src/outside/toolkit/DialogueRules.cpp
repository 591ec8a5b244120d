/*
 * Filters input ahead of the widgets and runs the tool-tip clock. preDispatch sends mouse events
 * through noteMouse, then lets open menus decide, and turns to the marked widgets when no menu
 * shows. Tool-tips work from a second path: TipTicker calls tick, which counts how long the
 * pointer has rested, while mouse and key events reset that count or silence the tip. The menu
 * list, the marks and the tip state are function statics shared by both paths, without locking.
 */
#include "outside/toolkit/DialogueRules.h"

#include "outside/toolkit/Canvas.h"
#include "outside/toolkit/Event.h"
#include "outside/toolkit/EventHandler.h"
#include "outside/toolkit/EventTimeServer.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/Glob.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/Menu.h"
#include "outside/toolkit/ZbToolTip.h"

#include <algorithm>
#include <map>
#include <vector>

namespace {

constexpr uint32_t kEscape = 27;
constexpr uint32_t kReturn = 13;
constexpr uint32_t kEnter = 3;
constexpr uint32_t kUp = 0x08000048;
constexpr uint32_t kDown = 0x08000050;
// The period of the root window's time ticks.
constexpr unsigned kTickMs = 40;

// Oldest first, so the newest menu is at the back. The vector is never freed, which keeps it
// usable while other statics are being destroyed.
std::vector<Menu*>& menus()
{
   static auto* open = new std::vector<Menu*>;
   return *open;
}

struct Cancellable
{
   // Tells the marked widget from a later one created at the same address.
   IdStamp stamp;
   std::function<void()> cancel;
   bool pressOutside = false;
};

std::map<const Glob*, Cancellable>& cancellables()
{
   static auto* marks = new std::map<const Glob*, Cancellable>;
   return *marks;
}

// The mark of a widget that still exists; null for none.
const Cancellable* markOf(const Glob* glob)
{
   auto& marks = cancellables();
   const auto it = marks.find(glob);
   if (it == marks.end())
      return nullptr;
   // Marks are not removed when their widget goes; a stale one is dropped here when it is next
   // looked up. The returned pointer leads into the map, so it holds only until the mark is
   // erased.
   if (!is_good_glob_ptr(glob) || glob->idStamp() != it->second.stamp) {
      marks.erase(it);
      return nullptr;
   }
   return &it->second;
}

// Front-most first: the newest child before the older ones, a widget's children before it.
Glob* frontMostMarked(const Canvas* canvas)
{
   for (Canvas* c = canvas->lastChild(); c; c = c->prevSibling()) {
      Glob* glob = canvas_to_glob(c);
      // Skipping a hidden widget skips its whole subtree, so a marked child of a hidden panel is
      // not found.
      if (!glob || !glob->isVisible())
         continue;
      if (Glob* inner = frontMostMarked(c))
         return inner;
      if (markOf(glob))
         return glob;
   }
   return nullptr;
}

bool showingMenu(const Menu* menu)
{
   // The pointer is tested before it is used, as the list may still hold a menu that has gone.
   return is_good_glob_ptr(menu) && menu->isShowing();
}

// Tool-tips ---------------------------------------------------------------------------------------

struct TipState
{
   GlobHandle<> over;
   unsigned restedMs = 0;
   // After a press or a key the widget shows no tip until the pointer leaves it.
   bool quiet = false;
   XY<int> pointer;
   GlobHandle<ZbToolTip> tip;
};

TipState& tipState()
{
   static auto* state = new TipState;
   return *state;
}

bool tipAlive()
{
   return tipState().tip.valid();
}

void removeTip()
{
   tipState().tip.deleteGlob();
}

void showTip(const LightweightString<wchar_t>& text)
{
   TipState& s = tipState();
   removeTip();
   GlobCreationInfo info(1, 1);
   auto* tip = new ZbToolTip(info);
   tip->setPickable(false);
   tip->setText(text);
   // Under the pointer and to its right, kept on the root.
   const Glob* root = canvas_to_glob(glib_rootcanvas());
   const int rootW = root ? root->width() : 1024;
   // With y up, the tip's top edge lies 20 below the pointer. For a pointer at y 30 and a tip 18
   // high, y comes to -8, so the tip goes above the pointer instead, at 46.
   int x = s.pointer.x + 12;
   int y = s.pointer.y - 20 - tip->height();
   if (root) {
      // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow;
      // a tip wider than the root starts at 0.
      x = std::clamp(x, 0, std::max(0, rootW - tip->width()));
      if (y < 0)
         y = s.pointer.y + 16;
   }
   tip->setPos(x, y);
   s.tip.set(tip);
}

class TipTicker : public EventHandler
{
public:
   int handleEvent(Event& event) override
   {
      if (event.type_ == eTimeTick)
         DialogueRules::tick();
      return 0;
   }
};

void ensureTicker()
{
   // Registered once, on the first mouse event, and held by the static from then on.
   static Zb::Ptr<EventHandler> ticker;
   if (!ticker) {
      ticker = Zb::Ptr<EventHandler>(new TipTicker);
      EventTimeServer::instance().add(ticker.get());
   }
}

void noteMouse(const Event& event)
{
   ensureTicker();
   TipState& s = tipState();
   s.pointer = event.mouse_.root;
   // Any mouse event, not just a move, starts the rest period again.
   s.restedMs = 0;
   const bool press = mouse_down_event(event);
   if (press)
      s.quiet = true;
   if (tipAlive()) {
      const bool stillOver = s.over.valid() && s.over->containsRootPoint(event.mouse_.root);
      if (press || !stillOver)
         removeTip();
   }
}

// Cancels a marked widget as its mark says.
void cancelMarked(Glob* target)
{
   const Cancellable* mark = markOf(target);
   // Copied out of the mark because cancelling may delete the widget and lead to its mark being
   // erased, which would destroy the function while it runs.
   const std::function<void()> cancel = mark ? mark->cancel : std::function<void()>();
   if (cancel)
      cancel();
   else
      sendMsg(target, nullptr, "poot");
}

bool closeMenu(Menu* menu)
{
   if (!showingMenu(menu))
      return false;
   // Hiding comes first so that the menu stops counting as open at once, although its deletion is
   // only requested.
   menu->setVisible(false);
   requestDeletion(menu);
   return true;
}

} // namespace

namespace DialogueRules {

void menuOpened(Menu* menu)
{
   // A menu announced twice keeps its first place in the order.
   if (std::find(menus().begin(), menus().end(), menu) == menus().end())
      menus().push_back(menu);
   // A tip would cover the menu's entries.
   removeTip();
}

void menuClosed(Menu* menu)
{
   auto& open = menus();
   open.erase(std::remove(open.begin(), open.end(), menu), open.end());
}

Menu* topmostMenu()
{
   const auto& open = menus();
   for (auto it = open.rbegin(); it != open.rend(); ++it)
      if (showingMenu(*it))
         return *it;
   return nullptr;
}

bool closeMenus()
{
   // A copy, since closing a menu may bring menuClosed to change the list during the walk.
   const std::vector<Menu*> open = menus();
   bool any = false;
   for (Menu* menu : open)
      any = closeMenu(menu) || any;
   return any;
}

void setCancellable(Glob* glob, std::function<void()> cancel, bool pressOutside)
{
   // Marking a widget again replaces its earlier mark, callback included.
   if (glob)
      cancellables()[glob] = Cancellable{glob->idStamp(), std::move(cancel), pressOutside};
}

Glob* topmostCancellable()
{
   if (cancellables().empty())
      return nullptr;
   return frontMostMarked(glib_rootcanvas());
}

int preDispatch(Event& event)
{
   if (mouse_event(event)) {
      noteMouse(event);
      if (!mouse_down_event(event))
         return 0;
      const std::vector<Menu*> open = menus();
      bool anyShowing = false;
      for (Menu* menu : open) {
         if (!showingMenu(menu))
            continue;
         anyShowing = true;
         // A press inside any showing menu goes on to the widgets, even when that menu is not the
         // topmost.
         if (menu->containsRootPoint(event.mouse_.root))
            return 0;
      }
      if (anyShowing)
         return closeMenus() ? 1 : 0;
      Glob* target = topmostCancellable();
      const Cancellable* mark = target ? markOf(target) : nullptr;
      // Only the front-most marked widget is considered. If it did not ask for pressOutside, the
      // press goes on, even when a widget behind it did ask.
      if (!mark || !mark->pressOutside || target->containsRootPoint(event.mouse_.root))
         return 0;
      cancelMarked(target);
      return 1;
   }
   if (event.type_ != eKeyPress)
      return 0;
   if (tipAlive())
      removeTip();
   tipState().quiet = true;
   const uint32_t key = event.keyboard_.key;
   // An open menu shields the marked widgets from Escape: each press closes one menu, newest
   // first, and only a later press reaches a dialogue. Keys the menu has no use for go on to the
   // widgets.
   if (Menu* menu = topmostMenu()) {
      if (key == kEscape)
         return closeMenu(menu) ? 1 : 0;
      if (key == kUp || key == kDown) {
         menu->moveHighlight(key == kUp ? -1 : 1);
         return 1;
      }
      if (key == kReturn || key == kEnter) {
         menu->chooseHighlighted();
         return 1;
      }
      return 0;
   }
   if (key != kEscape)
      return 0;
   Glob* target = topmostCancellable();
   if (!target)
      return 0;
   cancelMarked(target);
   return 1;
}

unsigned tipDelayMs(int speed)
{
   switch (speed) {
   case ZbToolTip::eSlow:
      return 1500;
   case ZbToolTip::eFast:
      return 300;
   default:
      return 750;
   }
}

unsigned tickPeriodMs()
{
   return kTickMs;
}

Glob* currentTip()
{
   return tipState().tip.get();
}

void tick()
{
   TipState& s = tipState();
   Glob* over = get_hover_glob();
   // The tip itself does not count as a widget rested on.
   if (!is_good_glob_ptr(over) || over == s.tip.get())
      over = nullptr;
   // A change of widget, or the one rested on gone.
   if (over != s.over.get() || (!over && s.over.stamp() != IdStamp())) {
      removeTip();
      s.over.set(over);
      s.restedMs = 0;
      // Moving to another widget, or to none, ends the silence that a press or key began.
      s.quiet = false;
      return;
   }
   // No tip while a menu is open: it would show over the entries. The rest starts again
   // once the menu has gone.
   if (!ZbTooltipsEnabled() || topmostMenu()) {
      removeTip();
      s.restedMs = 0;
      return;
   }
   if (!over || s.quiet)
      return;
   const auto text = [&] { return over->contextString(s.pointer.x - over->getX(), s.pointer.y - over->getY()); };
   // A tip on show follows its widget's text: a button whose click now does something else
   // says so at once.
   if (tipAlive()) {
      // When the text turns empty the tip goes but restedMs stays, so if the pointer has not
      // moved, a new text shows at the next tick without a fresh delay.
      const LightweightString<wchar_t> now = text();
      if (now.empty())
         removeTip();
      else if (now != s.tip->getText())
         showTip(now);
      return;
   }
   if (!over->isShowing())
      return;
   // Delays round up to whole ticks of 40 ms: 300 ms is reached on the 8th tick (320), 750 on the
   // 19th (760) and 1500 on the 38th (1520).
   s.restedMs += kTickMs;
   if (s.restedMs < tipDelayMs(ZbToolTip::speed_))
      return;
   if (const LightweightString<wchar_t> now = text(); !now.empty())
      showTip(now);
}

void resetTip()
{
   // The tip is deleted first, because replacing the state drops the handle that leads to it.
   removeTip();
   TipState& s = tipState();
   s = TipState();
}

} // namespace DialogueRules
