#pragma once

#include "OS/iTimer.h"

// The media services' timer: wait blocks the calling thread, whatever thread that is. It has
// no period and sends no events.
class MMTimer : public iTimer
{
public:
   MMTimer() = default;
   ~MMTimer() override = default;

   // Blocks until the platform's absolute-time clock has moved on by ms milliseconds (a
   // signal may end the wait early).
   void wait(unsigned ms) override;
};
