#include "platform/mach/mach_time.h"

#include <sys/syscall.h>
#include <unistd.h>

uint64_t mach_absolute_time()
{
   timespec ts;
   clock_gettime(CLOCK_MONOTONIC, &ts);
   return uint64_t(ts.tv_sec) * 1000000000ull + uint64_t(ts.tv_nsec);
}

int mach_timebase_info(mach_timebase_info_data_t* info)
{
   info->numer = 1;
   info->denom = 1;
   return 0;
}

int host_calendar_time(timespec* now)
{
   return clock_gettime(CLOCK_REALTIME, now);
}

uint32_t mach_thread_self_number()
{
   return static_cast<uint32_t>(::syscall(SYS_gettid));
}
