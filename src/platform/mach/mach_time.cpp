/*
 * Serves one process-wide clock from the system's monotonic clock or an installed source function,
 * held in an atomic pointer so that readers take no lock. Waits follow the same split: the kernel
 * ends those on the system's clock, while those on an installed source sleep on a condition
 * variable until mach_clock_moved wakes them to look again.
 */
#include "platform/mach/mach_time.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::atomic<mach_clock_source_t> installedSource{nullptr};
std::atomic<void (*)()> runLoopWaker{nullptr};

// Threads in mach_wait_until on an installed source sleep here until it moves. Process
// lifetime: a wait may outlast static destruction.
std::mutex& waitLock()
{
   static auto* lock = new std::mutex;
   return *lock;
}

std::condition_variable& clockMoved()
{
   static auto* moved = new std::condition_variable;
   return *moved;
}

uint64_t systemClock()
{
   timespec ts;
   clock_gettime(CLOCK_MONOTONIC, &ts);
   return uint64_t(ts.tv_sec) * 1000000000ull + uint64_t(ts.tv_nsec);
}

} // namespace

uint64_t mach_absolute_time()
{
   const mach_clock_source_t source = installedSource.load(std::memory_order_acquire);
   return source ? source() : systemClock();
}

int mach_timebase_info(mach_timebase_info_data_t* info)
{
   info->numer = 1;
   info->denom = 1;
   return 0;
}

int mach_wait_until(uint64_t deadline)
{
   {
      std::unique_lock<std::mutex> hold(waitLock());
      // Source and time are both looked at again after each wake, so a spurious wake does no harm.
      // If the source has been removed meanwhile, the loop ends and the rest of the wait runs on
      // the system's clock.
      while (installedSource.load(std::memory_order_acquire)) {
         if (mach_absolute_time() >= deadline)
            return 0;
         clockMoved().wait(hold);
      }
   }
   // The deadline is absolute: 2500000000 splits into 2 s and 500000000 ns, and one already past
   // returns at once.
   const timespec until{time_t(deadline / 1000000000ull), long(deadline % 1000000000ull)};
   clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
   return 0;
}

mach_clock_source_t mach_clock_set_source(mach_clock_source_t source)
{
   // Exchanged before the wake, so that woken waiters find the new source.
   const mach_clock_source_t previous = installedSource.exchange(source, std::memory_order_acq_rel);
   mach_clock_moved();
   return previous;
}

void mach_clock_moved()
{
   // Taking the lock orders this wake after a waiter's look at the clock, so none is lost.
   {
      std::lock_guard<std::mutex> hold(waitLock());
   }
   clockMoved().notify_all();
   if (void (*waker)() = runLoopWaker.load(std::memory_order_acquire))
      waker();
}

void mach_clock_set_waker(void (*waker)())
{
   runLoopWaker.store(waker, std::memory_order_release);
}

int host_calendar_time(timespec* now)
{
   return clock_gettime(CLOCK_REALTIME, now);
}

uint32_t mach_thread_self_number()
{
   return static_cast<uint32_t>(::syscall(SYS_gettid));
}
