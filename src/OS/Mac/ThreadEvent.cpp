#include "OS/Mac/ThreadEvent.h"

#include "OS/Mac/ThreadManager.h"
#include "Zb/ZbException.h"

#include <cerrno>
#include <cstdio>
#include <functional>
#include <sched.h>

namespace {

const char* const kSourceFile = "OS/Mac/ThreadEvent";
// Fixed so that reports of these two invariants read the same in every build.
constexpr int kAddSubscriptionLine = 74;
constexpr int kAddSubscriberLine = 119;

void report(int line, int error)
{
   printf("%s(%d) : a pthread call failed (%d)\n", kSourceFile, line, error);
   fflush(stdout);
}

[[noreturn]] void fail(const char* message, int line)
{
   throw Zb::Exception::RuntimeError(message, kSourceFile, line);
}

// Makes an error-check mutex, throwing the constructors' messages on failure.
void makeErrorCheckMutex(pthread_mutex_t& mutex)
{
   pthread_mutexattr_t attr;
   if (const int rc = pthread_mutexattr_init(&attr)) {
      report(__LINE__, rc);
      fail("pthread_mutexattr_init failed", __LINE__);
   }
   if (const int rc = pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_ERRORCHECK)) {
      report(__LINE__, rc);
      pthread_mutexattr_destroy(&attr);
      fail("pthread_mutexattr_settype failed", __LINE__);
   }
   if (const int rc = pthread_mutex_init(&mutex, &attr)) {
      report(__LINE__, rc);
      pthread_mutexattr_destroy(&attr);
      fail("pthread_mutex_init failed.", __LINE__);
   }
   if (const int rc = pthread_mutexattr_destroy(&attr)) {
      report(__LINE__, rc);
      pthread_mutex_destroy(&mutex);
      fail("pthread_mutexattr_destroy mtxAttr failed.", __LINE__);
   }
}

// Lock and unlock that write the report line on failure; lock returns false then.
bool lock(pthread_mutex_t& mutex, int line)
{
   if (const int rc = pthread_mutex_lock(&mutex)) {
      report(line, rc);
      return false;
   }
   return true;
}

void unlock(pthread_mutex_t& mutex, int line)
{
   if (const int rc = pthread_mutex_unlock(&mutex))
      report(line, rc);
}

ThreadEvent* eventAt(const std::vector<Zb::Ptr<iThreadEvent>>& events, size_t i)
{
   return static_cast<ThreadEvent*>(events[i].get());
}

// The events of the list in address order, each once: the order in which a wait for all
// takes their state locks. Lists are short, so a scan per step beats sorting into storage.
ThreadEvent* nextByAddress(const std::vector<Zb::Ptr<iThreadEvent>>& events, const ThreadEvent* after)
{
   const std::less<const ThreadEvent*> below;
   ThreadEvent* next = nullptr;
   for (size_t i = 0; i < events.size(); ++i) {
      ThreadEvent* e = eventAt(events, i);
      if (e && (!after || below(after, e)) && (!next || below(e, next)))
         next = e;
   }
   return next;
}

ThreadEvent* previousByAddress(const std::vector<Zb::Ptr<iThreadEvent>>& events, const ThreadEvent* before)
{
   const std::less<const ThreadEvent*> below;
   ThreadEvent* previous = nullptr;
   for (size_t i = 0; i < events.size(); ++i) {
      ThreadEvent* e = eventAt(events, i);
      if (e && below(e, before) && (!previous || below(previous, e)))
         previous = e;
   }
   return previous;
}

// How long a wait looks at the flag before it goes to sleep: busy steps for a few
// microseconds (about what a sleep and wake-up would cost), then a few offers of the
// processor to other threads.
constexpr int kRelaxCount = 64;
constexpr int kSpinCount = kRelaxCount + 4;

void relax()
{
#if defined(__x86_64__) || defined(__i386__)
   __builtin_ia32_pause();
#endif
}

} // namespace

// ---- Subscriber

ThreadEvent::Subscriber::Subscriber()
{
   makeErrorCheckMutex(mutex_);
   if (const int rc = pthread_cond_init(&condition_, nullptr)) {
      report(__LINE__, rc);
      pthread_mutex_destroy(&mutex_);
      fail("pthread_cond_int failed.", __LINE__);
   }
}

ThreadEvent::Subscriber::~Subscriber()
{
   pthread_cond_destroy(&condition_);
   pthread_mutex_destroy(&mutex_);
}

ThreadEvent::SafeSubscriber::~SafeSubscriber()
{
   for (const ThreadEvent* event : events_)
      event->removeSubscriber(subscriber_);
}

void ThreadEvent::SafeSubscriber::addSubscription(const ThreadEvent* event)
{
   if (!event)
      return;
   if (!events_.add(event))
      fail("addSubscription failed", kAddSubscriptionLine);
   event->addSubscriber(subscriber_);
}

// ---- ThreadEvent

ThreadEvent::ThreadEvent(bool manualReset, bool initialState, const char*)
   : manualReset_(manualReset), signalled_(initialState)
{
   makeErrorCheckMutex(subscriberLock_);
   try {
      makeErrorCheckMutex(stateLock_);
   } catch (...) {
      pthread_mutex_destroy(&subscriberLock_);
      throw;
   }
}

ThreadEvent::~ThreadEvent()
{
   // A set() still walking the subscribers finishes first.
   if (lock(subscriberLock_, __LINE__))
      unlock(subscriberLock_, __LINE__);
   pthread_mutex_destroy(&stateLock_);
   pthread_mutex_destroy(&subscriberLock_);
}

bool ThreadEvent::consume()
{
   if (!signalled_.load(std::memory_order_relaxed))
      return false;
   if (!manualReset_)
      signalled_.store(false, std::memory_order_relaxed);
   return true;
}

bool ThreadEvent::takeSoonSet()
{
   // Putting a thread to sleep and waking it costs microseconds; an event that a partner
   // thread sets within that time (a request answered at once) is taken without sleeping.
   // The flag is consumed under the state lock, as by any other wait.
   for (int i = 0; i < kSpinCount; ++i) {
      // The setter may still hold the state lock: try it rather than sleep on it.
      if (signalled_.load(std::memory_order_relaxed) && pthread_mutex_trylock(&stateLock_) == 0) {
         const bool taken = consume();
         unlock(stateLock_, __LINE__);
         if (taken)
            return true;
      }
      if (i < kRelaxCount)
         relax();
      else
         sched_yield();
   }
   return false;
}

bool ThreadEvent::set()
{
   if (!lock(stateLock_, __LINE__))
      return false;
   signalled_.store(true, std::memory_order_relaxed);
   unlock(stateLock_, __LINE__);

   if (!lock(subscriberLock_, __LINE__))
      return false;
   // A waiter whose mutex cannot be taken may sleep on although the flag is up: the others
   // are still woken, and the caller learns that not every waiter was.
   bool wokeAll = true;
   for (Subscriber* s : subscribers_) {
      if (!lock(s->mutex_, __LINE__)) {
         wokeAll = false;
         continue;
      }
      if (manualReset_)
         pthread_cond_broadcast(&s->condition_);
      else
         pthread_cond_signal(&s->condition_);
      unlock(s->mutex_, __LINE__);
   }
   unlock(subscriberLock_, __LINE__);
   return wokeAll;
}

bool ThreadEvent::reset()
{
   if (!lock(stateLock_, __LINE__))
      return false;
   signalled_.store(false, std::memory_order_relaxed);
   unlock(stateLock_, __LINE__);
   return true;
}

void ThreadEvent::addSubscriber(Subscriber* subscriber) const
{
   if (!lock(subscriberLock_, __LINE__))
      return;
   const bool added = subscribers_.add(subscriber);
   unlock(subscriberLock_, __LINE__);
   if (!added)
      fail("addSubscriber failed", kAddSubscriberLine);
}

void ThreadEvent::removeSubscriber(Subscriber* subscriber) const
{
   if (!lock(subscriberLock_, __LINE__))
      return;
   subscribers_.remove(subscriber);
   unlock(subscriberLock_, __LINE__);
}

uint32_t ThreadEvent::subscriberCount() const
{
   if (!lock(subscriberLock_, __LINE__))
      return 0;
   const uint32_t n = subscribers_.size();
   unlock(subscriberLock_, __LINE__);
   return n;
}

unsigned ThreadEvent::wait(unsigned int milliseconds)
{
   if (milliseconds == 0) {
      if (!lock(stateLock_, __LINE__))
         return Zb::eWaitFailed;
      const bool signalled = consume();
      unlock(stateLock_, __LINE__);
      return signalled ? Zb::eWaitSignalled : Zb::eWaitTimedOut;
   }

   if (takeSoonSet())
      return Zb::eWaitSignalled;

   Subscriber subscriber;
   SafeSubscriber registration(&subscriber);
   registration.addSubscription(this);
   const bool limited = milliseconds != Zb::kWaitForever;
   timespec deadline{};
   if (limited)
      ThreadManager::MsecToTimespecAbs(deadline, milliseconds);

   if (!lock(stateLock_, __LINE__))
      return Zb::eWaitFailed;
   while (!signalled_.load(std::memory_order_relaxed)) {
      if (!lock(subscriber.mutex_, __LINE__)) {
         unlock(stateLock_, __LINE__);
         return Zb::eWaitFailed;
      }
      unlock(stateLock_, __LINE__);
      const int rc = limited ? pthread_cond_clockwait(&subscriber.condition_, &subscriber.mutex_, CLOCK_MONOTONIC, &deadline)
                             : pthread_cond_wait(&subscriber.condition_, &subscriber.mutex_);
      // The subscriber's mutex goes before the state lock is taken again, so that the two
      // are only ever taken in one order. Nothing is lost in between: set() raises the flag
      // under the state lock before it wakes anyone, and the flag is tested under it next.
      unlock(subscriber.mutex_, __LINE__);
      if (rc != 0) {
         if (rc != ETIMEDOUT)
            report(__LINE__, rc);
         return rc == ETIMEDOUT ? Zb::eWaitTimedOut : Zb::eWaitFailed;
      }
      if (!lock(stateLock_, __LINE__))
         return Zb::eWaitFailed;
   }
   consume();
   unlock(stateLock_, __LINE__);
   return Zb::eWaitSignalled;
}

ThreadEvent::WaitResult ThreadEvent::waitForEvents(const std::vector<Zb::Ptr<iThreadEvent>>& events, bool waitForAll,
                                                   unsigned int milliseconds)
{
   return milliseconds == 0 ? waitForEvents0(events, waitForAll)
                            : waitForEventsNonZero(events, waitForAll, milliseconds);
}

ThreadEvent::WaitResult ThreadEvent::waitForEvents0(const std::vector<Zb::Ptr<iThreadEvent>>& events, bool waitForAll)
{
   if (!waitForAll) {
      for (size_t i = 0; i < events.size(); ++i) {
         ThreadEvent* e = eventAt(events, i);
         if (!e)
            continue;
         if (!lock(e->stateLock_, __LINE__))
            return {Zb::eWaitFailed, kNoIndex};
         const bool signalled = e->consume();
         unlock(e->stateLock_, __LINE__);
         if (signalled)
            return {Zb::eWaitSignalled, static_cast<uint32_t>(i)};
      }
      return {Zb::eWaitTimedOut, kNoIndex};
   }

   // Hold every state lock at once, so that either all set events are consumed or none.
   const auto releaseFrom = [&events](ThreadEvent* last) {
      for (ThreadEvent* e = last; e; e = previousByAddress(events, e))
         unlock(e->stateLock_, __LINE__);
   };
   ThreadEvent* last = nullptr;
   for (ThreadEvent* e = nextByAddress(events, nullptr); e; e = nextByAddress(events, e)) {
      if (!lock(e->stateLock_, __LINE__)) {
         releaseFrom(last);
         return {Zb::eWaitFailed, kNoIndex};
      }
      last = e;
      if (!e->signalled_.load(std::memory_order_relaxed)) {
         releaseFrom(last);
         return {Zb::eWaitTimedOut, kNoIndex};
      }
   }
   for (ThreadEvent* e = last; e; e = previousByAddress(events, e)) {
      e->consume();
      unlock(e->stateLock_, __LINE__);
   }
   return {Zb::eWaitSignalled, kNoIndex};
}

ThreadEvent::WaitResult ThreadEvent::waitForEventsNonZero(const std::vector<Zb::Ptr<iThreadEvent>>& events,
                                                          bool waitForAll, unsigned int milliseconds)
{
   const bool limited = milliseconds != Zb::kWaitForever;
   timespec deadline{};
   if (limited)
      ThreadManager::MsecToTimespecAbs(deadline, milliseconds);

   Subscriber subscriber;
   SafeSubscriber registration(&subscriber);
   uint32_t listed = 0;
   for (size_t i = 0; i < events.size(); ++i) {
      if (ThreadEvent* e = eventAt(events, i)) {
         registration.addSubscription(e);
         ++listed;
      }
   }

   for (;;) {
      if (!lock(subscriber.mutex_, __LINE__))
         return {Zb::eWaitFailed, kNoIndex};
      // Only the flags are read under the subscriber's mutex; the events are taken by
      // waitForEvents0 after it has been released, so no state lock is ever taken while a
      // subscriber's mutex is held.
      uint32_t setCount = 0;
      for (size_t i = 0; i < events.size(); ++i) {
         ThreadEvent* e = eventAt(events, i);
         if (e && e->signalled_.load(std::memory_order_relaxed))
            ++setCount;
      }
      if (waitForAll ? setCount != listed : setCount == 0) {
         const int rc = limited ? pthread_cond_clockwait(&subscriber.condition_, &subscriber.mutex_, CLOCK_MONOTONIC, &deadline)
                                : pthread_cond_wait(&subscriber.condition_, &subscriber.mutex_);
         if (rc != 0) {
            if (rc != ETIMEDOUT)
               report(__LINE__, rc);
            unlock(subscriber.mutex_, __LINE__);
            return {rc == ETIMEDOUT ? Zb::eWaitTimedOut : Zb::eWaitFailed, kNoIndex};
         }
      }
      unlock(subscriber.mutex_, __LINE__);
      const WaitResult result = waitForEvents0(events, waitForAll);
      if (result.first != Zb::eWaitTimedOut)
         return result;
   }
}
