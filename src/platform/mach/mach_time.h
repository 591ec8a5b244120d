#pragma once

#include <cstdint>
#include <ctime>

// The platform's absolute-time clock: monotonic, counting from an arbitrary point. Here the
// timebase is 1/1, so ticks are nanoseconds.
struct mach_timebase_info_data_t
{
   uint32_t numer;
   uint32_t denom;
};

uint64_t mach_absolute_time();
int mach_timebase_info(mach_timebase_info_data_t* info);
// Blocks the calling thread until the clock reads `deadline` or later (a signal may end the
// wait early while the system's clock is in use). Returns 0.
int mach_wait_until(uint64_t deadline);

// Where the absolute-time clock comes from. Everything of this process that times intervals
// reads it through mach_absolute_time (run-loop timers and runs, event time stamps, the OS
// layer's clocks), so a test that installs a source of its own drives all of that by hand.
// The system's monotonic clock serves while no source is installed.
//
// A source is called from any thread and must never go back. Installing one while other
// threads read the clock is safe; the source must stay callable until it is replaced.
using mach_clock_source_t = uint64_t (*)();

// Makes `source` the clock (null: the system's clock again) and returns the source it
// replaced (null for the system's). Wakes every waiter, as mach_clock_moved does.
mach_clock_source_t mach_clock_set_source(mach_clock_source_t source);
// The installed source has moved on: whatever waits for a time of the clock looks again (the
// run loops take a turn and fire the timers now due; mach_wait_until returns when its time
// has come). The system's clock needs no call: waits on it end by themselves.
void mach_clock_moved();
// Called by mach_clock_moved, on the thread that moved the clock, for the waiters this file
// does not know: the run loop sets it when it makes its first loop. One, set once.
void mach_clock_set_waker(void (*waker)());

// The host's calendar clock (wall time since 1970).
int host_calendar_time(timespec* now);

// The kernel's number for the calling thread (what debuggers show).
uint32_t mach_thread_self_number();
