/*
 * Wraps a recursive pthread mutex. Failed pthread calls are printed with their line and error
 * code; the constructor and release then throw, wait returns eWaitFailed and the destructor
 * carries on. The thread that holds the mutex may wait again and must release once for each
 * successful wait.
 */
#include "OS/Mac/Mutex.h"

#include "OS/Mac/ThreadManager.h"
#include "Zb/ZbException.h"

#include <cerrno>
#include <cstdio>
#include <ctime>

namespace {

const char* const kSourceFile = "OS/Mac/Mutex";

void report(int line, int error)
{
   printf("%s(%d) : a pthread call failed (%d)\n", kSourceFile, line, error);
   fflush(stdout);
}

[[noreturn]] void fail(const char* message, int line)
{
   throw Zb::Exception::RuntimeError(message, kSourceFile, line);
}

bool reached(const timespec& deadline)
{
   timespec now;
   clock_gettime(CLOCK_MONOTONIC, &now);
   // Seconds decide first, nanoseconds on a tie. The deadline must be counted on the same
   // monotonic clock.
   return now.tv_sec > deadline.tv_sec || (now.tv_sec == deadline.tv_sec && now.tv_nsec >= deadline.tv_nsec);
}

// Sleeps the whole interval, resuming after a signal.
void sleepFully(unsigned int ms)
{
   timespec ts;
   ThreadManager::MsecToTimespec(ts, ms);
   // nanosleep writes the time left back into ts, so a retry sleeps just the rest.
   while (nanosleep(&ts, &ts) == -1 && errno == EINTR) {
   }
}

} // namespace

Mutex::Mutex(const char*)
{
   pthread_mutexattr_t attr;
   if (const int rc = pthread_mutexattr_init(&attr)) {
      report(__LINE__, rc);
      fail("pthread_mutexattr_init failed", __LINE__);
   }
   if (const int rc = pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE)) {
      report(__LINE__, rc);
      pthread_mutexattr_destroy(&attr);
      fail("pthread_mutexattr_settype failed", __LINE__);
   }
   if (const int rc = pthread_mutex_init(&mutex_, &attr)) {
      report(__LINE__, rc);
      pthread_mutexattr_destroy(&attr);
      fail("pthread_mutex_init failed.", __LINE__);
   }
   if (const int rc = pthread_mutexattr_destroy(&attr)) {
      report(__LINE__, rc);
      // The destructor does not run when the constructor throws, so the finished mutex is
      // destroyed here.
      pthread_mutex_destroy(&mutex_);
      fail("pthread_mutexattr_destroy failed.", __LINE__);
   }
}

Mutex::~Mutex()
{
   if (const int rc = pthread_mutex_destroy(&mutex_))
      report(__LINE__, rc);
}

unsigned Mutex::wait(unsigned int milliseconds)
{
   if (milliseconds == Zb::kWaitForever) {
      if (const int rc = pthread_mutex_lock(&mutex_)) {
         report(__LINE__, rc);
         return Zb::eWaitFailed;
      }
      return Zb::eWaitSignalled;
   }

   timespec deadline;
   ThreadManager::MsecToTimespecAbs(deadline, milliseconds);
   for (;;) {
      // Trying comes before the deadline check, so a wait of 0 still makes one attempt. With 25 ms
      // and the mutex held elsewhere, tries fall at about 0, 10, 20 and 30 ms, and after the last
      // one the wait times out.
      const int rc = pthread_mutex_trylock(&mutex_);
      if (rc == 0)
         return Zb::eWaitSignalled;
      if (rc != EBUSY) {
         report(__LINE__, rc);
         return Zb::eWaitFailed;
      }
      if (reached(deadline))
         return Zb::eWaitTimedOut;
      sleepFully(10);
   }
}

void Mutex::release()
{
   if (const int rc = pthread_mutex_unlock(&mutex_)) {
      report(__LINE__, rc);
      fail("pthread_mutex_unlock failed.", __LINE__);
   }
}
