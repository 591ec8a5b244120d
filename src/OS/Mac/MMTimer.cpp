#include "OS/Mac/MMTimer.h"

#include "platform/mach/mach_time.h"

void MMTimer::wait(unsigned ms)
{
   // On the absolute-time clock rather than a sleep, so that a test can drive the wait.
   mach_timebase_info_data_t timebase{1, 1};
   mach_timebase_info(&timebase);
   const uint64_t ticks = uint64_t(ms) * 1000000ull * timebase.denom / timebase.numer;
   mach_wait_until(mach_absolute_time() + ticks);
}
