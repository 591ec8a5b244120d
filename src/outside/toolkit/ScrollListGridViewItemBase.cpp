#include "outside/toolkit/ScrollListGridViewItemBase.h"

ScrollListGridViewItemBase::~ScrollListGridViewItemBase() = default;

int ScrollListGridViewItemBase::handleEvent(Event& event)
{
   if (mouse_event(event) && (event.type_ & eDoubleClickBit) && (event.type_ & 0x20)) {
      // The second click of a double click opens instead of ticking again.
      if (isActive() && mouse_up_event(event))
         open();
      return 1;
   }
   return Checkbox::handleEvent(event);
}

void ScrollListGridViewItemBase::open()
{
   ++opens_;
}
