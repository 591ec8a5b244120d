#pragma once

#include "OS/iTimer.h"

// The media services' timer: wait blocks the calling thread, whatever thread that is. It has
// no period and sends no events.
class MMTimer : public iTimer
{
public:
   MMTimer() = default;
   ~MMTimer() override = default;

   // Sleeps ms milliseconds through the thread manager (a signal may end it early).
   void wait(unsigned ms) override;
};
