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

// The host's calendar clock (wall time since 1970).
int host_calendar_time(timespec* now);

// The kernel's number for the calling thread (what debuggers show).
uint32_t mach_thread_self_number();
