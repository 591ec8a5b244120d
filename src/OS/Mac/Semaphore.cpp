/*
 * Keeps the count under a critical section that is not held during a sleep, so release can get in
 * between two polls of wait.
 */
#include "OS/Mac/Semaphore.h"

#include "OS/iOperatingSystem.h"
#include "OS/iThreadManager.h"
#include "OS/iUtils.h"

namespace {
constexpr uint32_t kPollMs = 5;
}

Semaphore::Semaphore(unsigned int, unsigned int initialCount)
   : lock_(OS()->threadMgr()->createCriticalSection(0)), count_(initialCount)
{
}

bool Semaphore::take()
{
   // Test and decrement share one lock, so two waiters cannot both take the last count.
   CriticalSectionLock hold(lock_);
   if (count_ == 0)
      return false;
   --count_;
   return true;
}

unsigned Semaphore::wait(unsigned int milliseconds)
{
   if (milliseconds == 0)
      return take() ? Zb::eWaitSignalled : Zb::eWaitFailed;

   iThreadManager* threads = OS()->threadMgr();
   if (milliseconds == Zb::kWaitForever) {
      while (!take())
         threads->sleep(kPollMs);
      return Zb::eWaitSignalled;
   }

   iUtils* utils = OS()->utils();
   const double start = utils->timeNow();
   for (;;) {
      if (take())
         return Zb::eWaitSignalled;
      threads->sleep(kPollMs);
      // The time is checked after a try and a sleep: a time-out of 12 tries at about 0, 5 and 10
      // ms and fails at about 15.
      if (utils->timeNow() - start >= milliseconds)
         return Zb::eWaitFailed;
   }
}

void Semaphore::release()
{
   CriticalSectionLock hold(lock_);
   ++count_;
}
