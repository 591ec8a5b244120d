#pragma once

#include "outside/toolkit/Event.h"
#include "outside/toolkit/FilterStack.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/Glob.h"

#include <cstdint>

namespace ZbTest {

// A key press of the user as the event loop takes it: the interception stacks, then the
// keyboard focus and its parents (Tab is 9, Return 13, Escape 27; `modifiers` as KeyEvent's),
// and the calls that posted. Returns the widget holding the focus afterwards.
inline Glob* pressKey(uint32_t key, uint32_t modifiers = 0)
{
   Event event(eKeyPress);
   event.keyboard_.key = key | (modifiers & KeyEvent::eShift);
   event.keyboard_.modifiers = modifiers;
   for (int priority : {int(eInterceptStackHigh), int(eInterceptStackLow)}) {
      Event copy = event;
      if (getEventInterceptStack(priority).filterThis(copy))
         return get_kbd_focus();
   }
   Glob::dispatch(event);
   Glib::runPendingCalls();
   return get_kbd_focus();
}

} // namespace ZbTest
