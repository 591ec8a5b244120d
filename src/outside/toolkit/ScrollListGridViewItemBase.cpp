#include "outside/toolkit/ScrollListGridViewItemBase.h"

#include "outside/toolkit/ScrollListGridView.h"

ScrollListGridViewItemBase::~ScrollListGridViewItemBase() = default;

int ScrollListGridViewItemBase::handleEvent(Event& event)
{
   if (mouse_event(event) && (event.type_ & eDoubleClickBit) && (event.type_ & 0x20)) {
      // The second click of a double click opens instead of ticking again.
      if (isActive() && mouse_up_event(event))
         open();
      return 1;
   }
   const int answer = Checkbox::handleEvent(event);
   // In a grid, a click selects this item alone.
   if (answer && isActive() && mouse_up_event(event))
      if (auto* grid = dynamic_cast<ScrollListGridViewBase*>(parent()))
         grid->itemClicked(this);
   return answer;
}

void ScrollListGridViewItemBase::open()
{
   ++opens_;
   if (auto* grid = dynamic_cast<ScrollListGridViewBase*>(parent()))
      grid->itemOpened(this);
}
