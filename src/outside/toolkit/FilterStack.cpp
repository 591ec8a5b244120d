#include "outside/toolkit/FilterStack.h"

#include "outside/toolkit/Event.h"

FilterStack<Event>& getEventInterceptStack(int priority)
{
   // Process-lifetime: filters may be removed by statics destroyed at exit.
   static auto* stacks = new FilterStack<Event>[2];
   return stacks[priority == eInterceptStackHigh ? 1 : 0];
}
