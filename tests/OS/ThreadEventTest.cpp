/*
 * Exercises an event that threads wait on and set, first through its own wait() and then in lists
 * handed to the thread manager. An auto-reset event loses its setting to the one wait it releases,
 * while a manual-reset event keeps it until reset(). Tests with a second thread use
 * subscriberCount() as their signal: a waiter that is counted has registered, so a later set() has
 * someone to wake. After a wait the same count must fall back, which shows that the waiter took
 * itself off the event whether it succeeded, timed out or threw.
 */
#include "OS/Mac/ThreadEvent.h"
#include "OS/iOperatingSystem.h"
#include "OS/iThreadManager.h"
#include "Zb/ZbException.h"

#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace std::chrono;

namespace {

// Index half of a result when no single event ended the wait: time-outs carry it, and so does a
// successful wait for all.
constexpr uint32_t kNoIndex = 0xFFFFFFFFu;
using Events = std::vector<Zb::Ptr<iThreadEvent>>;
using Result = iThreadManager::WaitResult;

Zb::Ptr<ThreadEvent> makeEvent(bool manualReset, bool initialState)
{
   return Zb::Ptr<ThreadEvent>(new ThreadEvent(manualReset, initialState, nullptr));
}

// The first half of the result is the wait code, the second the list position of the event that
// ended a wait for any.
Result waitForEvents(const Events& events, bool all, unsigned ms)
{
   return OS()->threadMgr()->waitForEvents(events, all, ms);
}

// Probes the state without blocking. `manualReset` must match how the event was made: passing true
// for an auto-reset event would leave it cleared by the probe. The event is briefly clear between
// the wait and the set, so call this only when no other thread is waiting on it.
bool isSet(const Zb::Ptr<ThreadEvent>& e, bool manualReset)
{
   const bool set = e->wait(0) == Zb::eWaitSignalled;
   if (set && !manualReset)
      e->set(); // put back what the test consumed
   return set;
}

} // namespace

TEST(ThreadEvent, ManualResetStaysSetUntilReset)
{
   Zb::Ptr<ThreadEvent> e = makeEvent(true, true);
   EXPECT_EQ(e->wait(0), Zb::eWaitSignalled);
   EXPECT_EQ(e->wait(0), Zb::eWaitSignalled);
   EXPECT_TRUE(e->reset());
   EXPECT_EQ(e->wait(0), Zb::eWaitTimedOut);
}

TEST(ThreadEvent, AutoResetReleasesOneWaitPerSettingHoweverOftenSet)
{
   Zb::Ptr<ThreadEvent> e = makeEvent(false, true);
   EXPECT_EQ(e->wait(0), Zb::eWaitSignalled);
   EXPECT_EQ(e->wait(0), Zb::eWaitTimedOut);
   EXPECT_TRUE(e->set());
   EXPECT_TRUE(e->set());
   EXPECT_EQ(e->wait(10), Zb::eWaitSignalled);
   EXPECT_EQ(e->wait(0), Zb::eWaitTimedOut) << "two settings before a wait release one";
}

TEST(ThreadEvent, TimedWaitOnAClearEventTimesOutAndLeavesNoSubscriber)
{
   Zb::Ptr<ThreadEvent> e = makeEvent(false, false);
   const auto start = steady_clock::now();
   EXPECT_EQ(e->wait(30), Zb::eWaitTimedOut);
   // Only a lower bound is checked, since a busy machine may return later than asked.
   EXPECT_GE(steady_clock::now() - start, milliseconds(30));
   EXPECT_EQ(e->subscriberCount(), 0u);
}

TEST(ThreadEvent, WaiterIsWokenBySetOnAnotherThread)
{
   // A limited wait is ended by the set long before its time-out, which would answer 1.
   for (const unsigned timeOut : {Zb::kWaitForever, 600000u})
      for (const bool manualReset : {false, true}) {
         Zb::Ptr<ThreadEvent> e = makeEvent(manualReset, false);
         unsigned result = 0;
         std::thread waiter([&] { result = e->wait(timeOut); });
         // Setting the event before the thread has registered would let wait() find it already
         // set, and the wake-up would not be tested.
         ASSERT_TRUE(ZbTest::waitFor([&] { return e->subscriberCount() == 1; }));
         EXPECT_TRUE(e->set());
         waiter.join();
         EXPECT_EQ(result, Zb::eWaitSignalled) << "time-out " << timeOut;
         EXPECT_EQ(isSet(e, manualReset), manualReset) << "only an auto-reset event is consumed";
         EXPECT_EQ(e->subscriberCount(), 0u);
      }
}

TEST(ThreadEvent, SetReportsAWaiterItCouldNotWake)
{
   Zb::Ptr<ThreadEvent> e = makeEvent(true, false);
   // This thread holds the waiter's error-checking mutex, so set() cannot take it.
   ThreadEvent::Subscriber stuck;
   // Locking an error-checking mutex that the calling thread already holds returns an error
   // instead of blocking, so the set() below fails rather than hangs.
   ASSERT_EQ(pthread_mutex_lock(&stuck.mutex_), 0);
   e->addSubscriber(&stuck);
   EXPECT_FALSE(e->set());
   EXPECT_TRUE(isSet(e, true)) << "the flag is raised all the same";

   // The event holds the address of a local object, so that object must be taken off before it
   // goes out of scope. With nobody registered there is no waiter left to miss, and set() returns
   // true.
   e->removeSubscriber(&stuck);
   pthread_mutex_unlock(&stuck.mutex_);
   EXPECT_TRUE(e->set());
}

TEST(ThreadEvent, TwoWaitersOnAnAutoResetEventAreReleasedOnePerSet)
{
   Zb::Ptr<ThreadEvent> e = makeEvent(false, false);
   std::atomic<int> released{0};
   std::vector<std::thread> waiters;
   for (int i = 0; i < 2; ++i)
      waiters.emplace_back([&] {
         if (e->wait(Zb::kWaitForever) == Zb::eWaitSignalled)
            ++released;
      });
   ASSERT_TRUE(ZbTest::waitFor([&] { return e->subscriberCount() == 2; }));

   e->set();
   // The second set() has to wait until the first setting is consumed. Two in a row could merge
   // into one, leaving a thread asleep and the join below blocked.
   ASSERT_TRUE(ZbTest::waitFor([&] { return released == 1; }));
   ASSERT_TRUE(ZbTest::waitFor([&] { return e->subscriberCount() == 1; })) << "the other one waits on";
   e->set();
   for (auto& t : waiters)
      t.join();
   EXPECT_EQ(released, 2);
   EXPECT_EQ(e->wait(0), Zb::eWaitTimedOut) << "each setting was consumed by exactly one waiter";
}

TEST(ThreadEvent, WaitForAnyTakesTheFirstSetEventInListOrder)
{
   // A time-out of 0 only polls while 1000 may block, yet both must give the same answer. Position
   // 0 is clear, so position 1 is taken, although position 2 is set as well.
   for (const unsigned ms : {0u, 1000u})
      for (const bool manualReset : {false, true}) {
         Zb::Ptr<ThreadEvent> e0 = makeEvent(false, false), e1 = makeEvent(manualReset, true), e2 = makeEvent(false, true);
         EXPECT_EQ(waitForEvents({e0, e1, e2}, false, ms), Result(Zb::eWaitSignalled, 1)) << ms;
         EXPECT_EQ(isSet(e1, manualReset), manualReset) << "only an auto-reset event is consumed";
         EXPECT_TRUE(isSet(e2, false)) << "later events are untouched";
         EXPECT_EQ(e0->subscriberCount() + e1->subscriberCount() + e2->subscriberCount(), 0u);
      }
}

TEST(ThreadEvent, WaitForAllConsumesNothingUnlessEveryEventIsSet)
{
   Zb::Ptr<ThreadEvent> e0 = makeEvent(false, true), e1 = makeEvent(false, false);
   EXPECT_EQ(waitForEvents({e0, e1}, true, 0), Result(Zb::eWaitTimedOut, kNoIndex));
   EXPECT_TRUE(isSet(e0, false)) << "an auto-reset event stays set when not all are";

   // isSet() has put back the setting of e0 that it took, so setting e1 is enough to complete the
   // list.
   e1->set();
   EXPECT_EQ(waitForEvents({e0, e1}, true, 0), Result(Zb::eWaitSignalled, kNoIndex));
   EXPECT_FALSE(isSet(e0, false));
   EXPECT_FALSE(isSet(e1, false));
}

TEST(ThreadEvent, EmptyListsSucceedForAllAndTimeOutForAny)
{
   EXPECT_EQ(waitForEvents({}, true, 0), Result(Zb::eWaitSignalled, kNoIndex));
   // Waiting for all of no events is met at once, so even an endless time-out returns. A wait for
   // any has nothing that could end it, which is why it is tried with 0 only.
   EXPECT_EQ(waitForEvents({}, true, Zb::kWaitForever), Result(Zb::eWaitSignalled, kNoIndex));
   EXPECT_EQ(waitForEvents({}, false, 0), Result(Zb::eWaitTimedOut, kNoIndex));
}

TEST(ThreadEvent, ListWaitsAreWokenByEventsSetOnAnotherThread)
{
   Zb::Ptr<ThreadEvent> a = makeEvent(false, false), b = makeEvent(true, false), c = makeEvent(false, false);
   Result any{}, all{};
   // Atomic because it is read while the thread still runs. The two results are read only after
   // their thread has been joined and can be plain.
   std::atomic<bool> allDone{false};
   std::thread anyWaiter([&] { any = waitForEvents({a, b, c}, false, Zb::kWaitForever); });
   std::thread allWaiter([&] {
      all = waitForEvents({b, c}, true, 60000);
      allDone = true;
   });
   // Both lists contain b and c, so a count of two on each shows that both threads have
   // registered.
   ASSERT_TRUE(ZbTest::waitFor([&] { return b->subscriberCount() == 2 && c->subscriberCount() == 2; }));

   c->set(); // wakes both; the wait for any takes it, the wait for all goes back to sleep
   // With b still clear the wait for all cannot take c, so this join is certain to end.
   anyWaiter.join();
   EXPECT_EQ(any, Result(Zb::eWaitSignalled, 2));
   EXPECT_FALSE(allDone) << "b is not set yet";
   b->set();
   // The first setting of c went to the wait for any, so the wait for all needs another one.
   c->set();
   allWaiter.join();
   EXPECT_EQ(all, Result(Zb::eWaitSignalled, kNoIndex));
   EXPECT_FALSE(isSet(c, false)) << "consumed by the wait for all";
   EXPECT_TRUE(isSet(b, true));
   EXPECT_EQ(a->subscriberCount() + b->subscriberCount() + c->subscriberCount(), 0u);
}

TEST(ThreadEvent, TimedListWaitTimesOutAndLeavesNoSubscriber)
{
   for (const bool all : {false, true}) {
      Zb::Ptr<ThreadEvent> a = makeEvent(false, true), b = makeEvent(false, false);
      const auto start = steady_clock::now();
      // For all, a is set but b never is, so the wait cannot be met and a must keep its setting.
      // In a wait for any, a would end the wait at once, so b is listed alone.
      const Result r = waitForEvents(all ? Events{a, b} : Events{b}, all, 30);
      EXPECT_EQ(r, Result(Zb::eWaitTimedOut, kNoIndex));
      EXPECT_GE(steady_clock::now() - start, milliseconds(30));
      EXPECT_EQ(a->subscriberCount() + b->subscriberCount(), 0u);
      EXPECT_TRUE(isSet(a, false));
   }
}

TEST(ThreadEvent, ListOfMoreThan64EventsThrowsAndRegistersWithNone)
{
   Events events;
   for (int i = 0; i < 64; ++i)
      events.push_back(makeEvent(false, false));
   EXPECT_EQ(waitForEvents(events, false, 1), Result(Zb::eWaitTimedOut, kNoIndex)) << "64 are allowed";

   events.push_back(makeEvent(false, false));
   try {
      // The 65th registration fails after 64 have succeeded. Those must be undone before the
      // exception leaves, which the counts below confirm.
      waitForEvents(events, false, 1000);
      ADD_FAILURE() << "expected a throw";
   } catch (const Zb::Exception::RuntimeError& e) {
      EXPECT_STREQ(e.message(), "addSubscription failed");
      EXPECT_STREQ(e.file(), "OS/Mac/ThreadEvent");
      // The reported location is compared literally, so a change to the file text or number given
      // with the exception fails here.
      EXPECT_EQ(e.line(), 74);
   }
   for (const auto& e : events)
      EXPECT_EQ(static_cast<ThreadEvent*>(e.get())->subscriberCount(), 0u);
}

TEST(ThreadEvent, SixtyFifthWaiterOnOneEventThrowsAndLeavesTheEventUnchanged)
{
   Zb::Ptr<ThreadEvent> e = makeEvent(true, false);
   std::vector<std::thread> waiters;
   std::atomic<int> released{0};
   for (int i = 0; i < 64; ++i)
      waiters.emplace_back([&] {
         if (e->wait(Zb::kWaitForever) == Zb::eWaitSignalled)
            ++released;
      });
   ASSERT_TRUE(ZbTest::waitFor([&] { return e->subscriberCount() == 64; }));

   try {
      // All 64 places are taken by sleeping threads, so this wait is refused. The refusal must
      // neither displace one of them nor set the event.
      e->wait(1000);
      ADD_FAILURE() << "expected a throw";
   } catch (const Zb::Exception::RuntimeError& x) {
      EXPECT_STREQ(x.message(), "addSubscriber failed");
      EXPECT_EQ(x.line(), 119);
   }
   EXPECT_EQ(e->subscriberCount(), 64u);
   EXPECT_EQ(e->wait(0), Zb::eWaitTimedOut);

   e->set();
   for (auto& t : waiters)
      t.join();
   EXPECT_EQ(released, 64) << "a manual-reset setting releases every waiter";
   EXPECT_EQ(e->subscriberCount(), 0u);
}

TEST(ThreadEvent, WaitsForAllListingTheSameEventsInOppositeOrderDoNotDeadlock)
{
   // Manual-reset events stay set, so both waiters take both state locks on every pass.
   struct Shared
   {
      Zb::Ptr<ThreadEvent> a = makeEvent(true, true), b = makeEvent(true, true);
      std::atomic<int> finished{0};
      std::atomic<int> failures{0};
   };
   // Kept on the heap because after a deadlock the detached threads go on using it when the test
   // has returned. It is deleted only once both have been joined.
   auto* shared = new Shared;
   auto run = [shared](bool reversed) {
      // One thread lists a then b, the other b then a. If locks were taken in list order, each
      // could hold one and wait for the other.
      const Events events = reversed ? Events{shared->b, shared->a} : Events{shared->a, shared->b};
      // Even passes allow 1000 ms and odd ones 0, so waits that may block alternate with mere
      // polls. Both events are set throughout, so a single time-out counts as a failure.
      for (int i = 0; i < 20000; ++i)
         if (waitForEvents(events, true, i % 2 ? 0 : 1000).first != Zb::eWaitSignalled)
            ++shared->failures;
      ++shared->finished;
   };
   std::thread first(run, false), second(run, true);
   const bool done = ZbTest::waitFor([&] { return shared->finished == 2; }, seconds(60));
   EXPECT_TRUE(done) << "deadlocked";
   if (!done) {
      // Leave the stuck threads and their events alone.
      first.detach();
      second.detach();
      return;
   }
   first.join();
   second.join();
   EXPECT_EQ(shared->failures, 0);
   delete shared;
}

TEST(ThreadEvent, DuplicateEventsInAWaitForAllAreTakenOnce)
{
   Zb::Ptr<ThreadEvent> a = makeEvent(false, true);
   // The single setting satisfies both places in the list, and the poll that follows finds it
   // consumed.
   EXPECT_EQ(waitForEvents({a, a}, true, 0), Result(Zb::eWaitSignalled, kNoIndex));
   EXPECT_EQ(a->wait(0), Zb::eWaitTimedOut);
}
