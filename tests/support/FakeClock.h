#pragma once

#include "platform/mach/mach_time.h"

#include <atomic>
#include <chrono>
#include <cstdint>

namespace ZbTest {

// Holds the process's monotonic clock still for the life of the object, so that the test
// says when time passes: run-loop timers and runs, NSTimers, window timers, the media
// services' timer, event time stamps and the OS layer's clocks all read it. It starts at the
// system clock's reading and moves only by advance(); the system clock is back when the
// object goes. One at a time.
//
//    ZbTest::FakeClock clock;
//    Zb::Ptr<iTimer> timer = root->createTimer(40);
//    clock.advance(40ms);
//    WindowServer::processEvents(); // a turn of this thread's loop: the tick arrives
class FakeClock
{
public:
   FakeClock()
   {
      reading().store(mach_absolute_time());
      previous_ = mach_clock_set_source(&read);
   }
   ~FakeClock() { mach_clock_set_source(previous_); }
   FakeClock(const FakeClock&) = delete;
   FakeClock& operator=(const FakeClock&) = delete;

   // Moves the clock on and wakes whatever waits on it: a run loop waiting on another thread
   // fires the timers now due; the calling thread's own loop fires them in its next turn.
   void advance(std::chrono::nanoseconds by)
   {
      reading() += uint64_t(by.count()); // the platform's timebase is 1/1: ticks are nanoseconds
      mach_clock_moved();
   }

private:
   // Outlives the object: a thread that took the source just before the object went still
   // reads valid memory.
   static std::atomic<uint64_t>& reading()
   {
      static std::atomic<uint64_t> nanoseconds{0};
      return nanoseconds;
   }
   static uint64_t read() { return reading().load(); }

   mach_clock_source_t previous_ = nullptr;
};

} // namespace ZbTest
