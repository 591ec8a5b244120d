/*
 * Ties a handler's lifetime to its identity stamp and to both interception stacks, and leads
 * intercepted events through intercept to handleEvent.
 */
#include "outside/toolkit/EventHandler.h"

#include "outside/toolkit/UIThreadCallback.h"

#include <cstdint>

EventHandler::EventHandler() : stamp_(IdStamp::make())
{
   EventHandlerExistenceCheck::noteAlive(stamp_);
}

EventHandler::~EventHandler()
{
   EventHandlerExistenceCheck::noteGone(stamp_);
   getEventInterceptStack(eInterceptStackLow).remove(this);
   getEventInterceptStack(eInterceptStackHigh).remove(this);
}

int EventHandler::fsFilterThis(Event& event, void* context)
{
   // The pointer carries a number, not an address. A mask of 0x200 takes key presses and also
   // committed text, 0x600, which shares the bit, but not a left press, 0x122.
   const uintptr_t mask = reinterpret_cast<uintptr_t>(context);
   if (mask != 0 && (event.type_ & mask) == 0)
      return 0;
   return intercept(event);
}

int EventHandler::handleEvent(Event&)
{
   return 0;
}

int EventHandler::intercept(Event& event)
{
   return handleEvent(event);
}
