/*
 * Keeps an ordered list of widget handles and walks it when Tab is pressed. handleEvent reads the
 * direction from Shift and calls moveFocus. That takes the live stops from getTabStops, finds the
 * focused one and tries the others in turn.
 */
#include "outside/toolkit/TabOrderManager.h"

#include "OS/iEventHandler.h"
#include "outside/toolkit/Event.h"
#include "outside/toolkit/SignInWidget.h"

namespace {

// Every ancestor must be visible too, but only the widget itself is asked whether it is active.
bool takesFocus(const Glob* glob)
{
   for (const Glob* shown = glob; shown; shown = shown->parent())
      if (!shown->isVisible())
         return false;
   return glob->isActive();
}

} // namespace

void TabOrderManager::addTabStopsFrom(Glob* glob, int position)
{
   if (!glob)
      return;
   std::vector<Glob*> added{glob};
   if (const auto* fields = dynamic_cast<const SignInWidget*>(glob))
      added = fields->getTabStops();
   const bool atEnd = position < 0 || size_t(position) >= stops_.size();
   auto at = atEnd ? stops_.end() : stops_.begin() + position;
   // Insertion returns the new stop's place, so stepping past it keeps the added fields in their
   // own order.
   for (Glob* stop : added)
      at = stops_.insert(at, GlobHandle<>(stop)) + 1;
}

bool TabOrderManager::removeTabStop(int index)
{
   // The index also counts stops whose widgets have gone, which getTabStops leaves out.
   if (index < 0 || size_t(index) >= stops_.size())
      return false;
   stops_.erase(stops_.begin() + index);
   return true;
}

std::vector<Glob*> TabOrderManager::getTabStops() const
{
   std::vector<Glob*> stops;
   for (const GlobHandle<>& stop : stops_)
      if (Glob* glob = stop.get())
         stops.push_back(glob);
   return stops;
}

bool TabOrderManager::moveFocus(bool forward)
{
   const std::vector<Glob*> stops = getTabStops();
   const int count = int(stops.size());
   int current = -1;
   for (int i = 0; i < count; ++i)
      if (stops[size_t(i)]->hasKbdFocus())
         current = i;
   // Going back is a step of count - 1 modulo count: with 3 stops, from 0 to (0 + 2) % 3 = 2.
   const int step = forward ? 1 : count - 1;
   int next = current < 0 ? (forward ? 0 : count - 1) : (current + step) % count;
   for (int tried = 0; tried < count; ++tried, next = (next + step) % count)
      if (takesFocus(stops[size_t(next)])) {
         stops[size_t(next)]->claimKbdFocus();
         return true;
      }
   return false;
}

int TabOrderManager::handleEvent(const Event& event)
{
   const uint32_t key = event.keyboard_.key;
   if (stops_.empty() || !isKeyPressEvent(event) || (key & KeyEvent::eSpecialKey) || (key & 0xFFFFF) != 9)
      return 0;
   moveFocus(((key | event.keyboard_.modifiers) & KeyEvent::eShift) == 0);
   return 1;
}
