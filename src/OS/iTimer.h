#pragma once

#include "OS/iObject.h"

// A repeating timer of a window: each tick reaches the window's event handler as a
// TimerEvent on the thread whose run loop created it (in practice the main thread), and only
// while that run loop runs. Ticks stop when the last reference to the timer goes, so no tick
// reaches a handler after its owner has let the timer go.
class iTimer : public iObject
{
public:
   ~iTimer() override = default;

   // Does nothing: ticks arrive as events, not by waiting.
   virtual void wait(unsigned ms) = 0;
};
