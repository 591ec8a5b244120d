#pragma once

#include "OS/iThreadEvent.h"
#include "OS/iThreadManager.h"

#include <atomic>
#include <cstdint>
#include <pthread.h>
#include <vector>

// An array of up to N items with a count: neither waiting nor setting an event allocates.
template <class T, uint32_t N>
class FixedSizeVector
{
public:
   // False when full.
   bool add(const T& item)
   {
      if (count_ == N)
         return false;
      items_[count_++] = item;
      return true;
   }

   // Removes the first item equal to `item`, moving the later ones down; an absent item
   // changes nothing.
   void remove(const T& item)
   {
      for (uint32_t i = 0; i < count_; ++i) {
         if (items_[i] == item) {
            for (uint32_t j = i + 1; j < count_; ++j)
               items_[j - 1] = items_[j];
            --count_;
            return;
         }
      }
   }

   uint32_t size() const { return count_; }
   bool full() const { return count_ == N; }
   const T& operator[](uint32_t i) const { return items_[i]; }
   const T* begin() const { return items_; }
   const T* end() const { return items_ + count_; }

private:
   T items_[N];
   uint32_t count_ = 0;
};

// A flag threads wait on, single or in lists.
//
// Every event guards its flag with a state lock and keeps a list of subscribers. A waiting
// thread brings its own Subscriber (a mutex and a condition variable on its stack),
// registers it with each event it waits on and sleeps on its own condition; set() raises
// the flag and then wakes every registered subscriber. The flag is always raised before a
// subscriber is woken and a waiter holds its subscriber's mutex from before it lets go of
// the state lock until it sleeps, so no wake-up is lost. The final decision of a list wait
// is always taken under the events' own state locks.
//
// Lock order: an event's state lock, then a subscriber's mutex, never the other way round (a
// waiter lets go of its mutex before it takes the state lock again); set() lets go of the
// state lock before it takes the subscriber lock and each subscriber's mutex. A wait for all
// holds several state locks at once and takes them in address order, so waiters listing
// the same events in different orders cannot deadlock.
//
// At most kMaxSubscribers threads wait on one event at a time, and one list wait names at
// most kMaxSubscribers events; more throws Zb::Exception::RuntimeError. An event must not
// be destroyed while a thread waits on it.
class ThreadEvent : public iThreadEvent
{
public:
   static constexpr uint32_t kMaxSubscribers = 64;
   using WaitResult = iThreadManager::WaitResult;
   static constexpr uint32_t kNoIndex = 0xFFFFFFFFu;

   // One waiting thread's wake-up channel; lives on its stack for one wait.
   class Subscriber
   {
   public:
      Subscriber();
      ~Subscriber();
      Subscriber(const Subscriber&) = delete;
      Subscriber& operator=(const Subscriber&) = delete;

      pthread_mutex_t mutex_;
      pthread_cond_t condition_;
   };

   // The registrations of one wait; the destructor removes the subscriber from every event
   // it was registered with, however the wait ends.
   class SafeSubscriber
   {
   public:
      explicit SafeSubscriber(Subscriber* subscriber)
         : subscriber_(subscriber)
      {
      }
      ~SafeSubscriber();
      SafeSubscriber(const SafeSubscriber&) = delete;
      SafeSubscriber& operator=(const SafeSubscriber&) = delete;

      // Records the event and registers the subscriber with it; a null event is ignored.
      // Throws "addSubscription failed" when kMaxSubscribers events are already recorded.
      void addSubscription(const ThreadEvent* event);

   private:
      Subscriber* subscriber_;
      FixedSizeVector<const ThreadEvent*, kMaxSubscribers> events_;
   };

   // The name is not used by the event (the thread manager keeps the table of names).
   ThreadEvent(bool manualReset, bool initialState, const char* name);
   ~ThreadEvent() override;
   ThreadEvent(const ThreadEvent&) = delete;
   ThreadEvent& operator=(const ThreadEvent&) = delete;

   // 3 signalled, 1 not signalled within the time-out, 2 failed.
   unsigned wait(unsigned int milliseconds) override;
   // False when a registered waiter's mutex could not be locked (that waiter may not have
   // been woken); the flag is raised and the other waiters are woken all the same.
   bool set() override;
   bool reset() override;

   // Throws "addSubscriber failed" when kMaxSubscribers are registered; the event is then
   // unchanged.
   void addSubscriber(Subscriber* subscriber) const;
   void removeSubscriber(Subscriber* subscriber) const;
   uint32_t subscriberCount() const;

   // Waits for any one (waitForAll false) or all of `events`, every one a ThreadEvent.
   // Returns (result, index of the satisfying event); the index is kNoIndex for waits for
   // all, time-outs and failures.
   static WaitResult waitForEvents(const std::vector<Zb::Ptr<iThreadEvent>>& events, bool waitForAll,
                                   unsigned int milliseconds);
   static WaitResult waitForEvents0(const std::vector<Zb::Ptr<iThreadEvent>>& events, bool waitForAll);
   static WaitResult waitForEventsNonZero(const std::vector<Zb::Ptr<iThreadEvent>>& events, bool waitForAll,
                                          unsigned int milliseconds);

private:
   // Under the state lock: true when set, clearing an auto-reset event.
   bool consume();
   // Watches the flag briefly before a wait goes to sleep; true when it took the event.
   bool takeSoonSet();

   const bool manualReset_;
   mutable pthread_mutex_t subscriberLock_;
   mutable FixedSizeVector<Subscriber*, kMaxSubscribers> subscribers_;
   mutable pthread_mutex_t stateLock_;
   // Changed only under the state lock; read without it only by the scan of a list wait,
   // where a stale value costs one more pass.
   std::atomic<bool> signalled_;
};
