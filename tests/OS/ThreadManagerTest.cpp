/*
 * Checks what the thread manager offers the process: named and unnamed events, thread identity and
 * early exit, a registry of objects kept per thread, and the conversion of time-outs into platform
 * times. The process-wide lock and a completion port that is ended from another thread are tested
 * here too. Ownership is observed through useCount(), which tells whether the manager still holds
 * a reference besides the test's own. Values written by a helper thread are read after it has been
 * joined, or are atomic.
 */
#include "OS/Mac/IOCompletionPort.h"
#include "OS/Mac/ThreadManager.h"
#include "OS/iOperatingSystem.h"

#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::chrono;

namespace {

iThreadManager* threads()
{
   return OS()->threadMgr();
}

// Named events live as long as the process, so every use (also under --gtest_repeat) takes
// a name of its own.
std::string freshName()
{
   static std::atomic<int> counter{0};
   return "ThreadManagerTest." + std::to_string(++counter);
}

// A minimal object to store in the per-thread registry. Its reference count shows when the
// registry lets go of it.
struct Counted : iObject
{
   int value = 0;
};

} // namespace

TEST(ThreadManagerEvents, NamedEventIsMadeOnceWithTheFlagsOfItsFirstCreation)
{
   const std::string name = freshName();
   Zb::Ptr<iThreadEvent> first = threads()->createEvent(true, false, name.c_str());
   // Both flags differ from the first call and must be ignored. The time-out below shows the event
   // was not set by this call, and two successful waits in a row show it did not become
   // auto-reset.
   Zb::Ptr<iThreadEvent> again = threads()->createEvent(false, true, name.c_str());
   EXPECT_EQ(first.get(), again.get());
   EXPECT_EQ(again->wait(0), Zb::eWaitTimedOut) << "still not set";
   again->set();
   EXPECT_EQ(again->wait(0), Zb::eWaitSignalled);
   EXPECT_EQ(again->wait(0), Zb::eWaitSignalled) << "still manual-reset";
}

TEST(ThreadManagerEvents, ThreadsCreatingOneNameTogetherGetOneEvent)
{
   const std::string name = freshName();
   // Each thread writes its own slot, so the vector needs no lock. The pointers stay valid after
   // the makers' references are gone because the table holds one.
   std::vector<iThreadEvent*> seen(8);
   std::vector<std::thread> makers;
   for (size_t i = 0; i < seen.size(); ++i)
      makers.emplace_back([&, i] { seen[i] = threads()->createEvent(false, false, name.c_str()).get(); });
   for (auto& t : makers)
      t.join();
   EXPECT_EQ(std::set<iThreadEvent*>(seen.begin(), seen.end()).size(), 1u);
   // One reference is the temporary returned by this call, the other belongs to the table. The
   // makers have dropped theirs by now.
   EXPECT_EQ(threads()->createEvent(false, false, name.c_str()).useCount(), 2) << "the table keeps it alive";
}

TEST(ThreadManagerEvents, UnnamedEventsAreDistinct)
{
   Zb::Ptr<iThreadEvent> a = threads()->createEvent(false, false, nullptr);
   Zb::Ptr<iThreadEvent> b = threads()->createEvent(false, false, nullptr);
   EXPECT_NE(a.get(), b.get());
   // The manager keeps no reference to an unnamed event, so the event goes with its last user.
   EXPECT_EQ(a.useCount(), 1);
}

TEST(ThreadManager, MutexesCannotBeOpenedByName)
{
   // Held until the end of the test, so that openMutex() cannot fail merely because the mutex is
   // gone.
   Zb::Ptr<iMutex> made = threads()->createMutex("shared");
   ASSERT_TRUE(made);
   EXPECT_FALSE(threads()->openMutex("shared"));
}

TEST(ThreadManager, CurrentThreadIdIsThePlatformNumberOfTheCaller)
{
   EXPECT_EQ(threads()->getCurrentThreadID(), uint32_t(syscall(SYS_gettid)));
   uint32_t inside = 0, kernel = 0;
   std::thread([&] {
      inside = threads()->getCurrentThreadID();
      kernel = uint32_t(syscall(SYS_gettid));
   }).join();
   EXPECT_EQ(inside, kernel);
   EXPECT_NE(inside, threads()->getCurrentThreadID());
}

TEST(ThreadManager, ProtectedExecuteRunsTheFunctionHereAndReturnsZero)
{
   struct Call
   {
      std::thread::id ranOn;
      int calls = 0;
   } call;
   // The function captures nothing, so it converts to a plain function pointer and gets its state
   // through the argument. It returns eExecFailed on purpose: the caller must still see 0.
   const int rc = threads()->protectedExecute(
      [](void* p) {
         auto* c = static_cast<Call*>(p);
         c->ranOn = std::this_thread::get_id();
         ++c->calls;
         return iThread::eExecFailed;
      },
      &call, nullptr);
   EXPECT_EQ(rc, 0) << "the function's result is not passed on";
   EXPECT_EQ(call.calls, 1);
   EXPECT_EQ(call.ranOn, std::this_thread::get_id());
}

TEST(ThreadManager, ExitCurrentThreadEndsTheThreadAtOnce)
{
   // `before` proves that the function ran, and `after` staying false proves that
   // exitCurrentThread() did not return to it.
   struct State
   {
      bool before = false, after = false;
   } state;
   iThread::InitArgs args;
   args.argument = &state;
   args.function = [](void* p) {
      static_cast<State*>(p)->before = true;
      OS()->threadMgr()->exitCurrentThread();
      static_cast<State*>(p)->after = true;
      return iThread::eExecOK;
   };
   Zb::Ptr<iThread> thread = threads()->createThread(args);
   // A thread that left early must still count as completed, or this endless wait would hang.
   EXPECT_TRUE(thread->waitForCompletion(Zb::kWaitForever));
   EXPECT_TRUE(state.before);
   EXPECT_FALSE(state.after);
}

TEST(ThreadManagerRegistry, EachThreadSeesOnlyItsOwnObjects)
{
   const LightweightString<char> name("ThreadManagerTest.object");
   Zb::Ptr<Counted> mine(new Counted);
   threads()->setObject(name, mine);
   EXPECT_EQ(threads()->getObject(name).get(), mine.get());
   EXPECT_FALSE(threads()->getObject("ThreadManagerTest.absent"));

   bool otherSawNothing = false;
   bool otherKeptItsOwn = false;
   std::thread([&] {
      otherSawNothing = !threads()->getObject(name);
      Zb::Ptr<Counted> theirs(new Counted);
      threads()->setObject(name, theirs);
      otherKeptItsOwn = threads()->getObject(name).get() == theirs.get();
   }).join();
   EXPECT_TRUE(otherSawNothing);
   EXPECT_TRUE(otherKeptItsOwn);
   EXPECT_EQ(threads()->getObject(name).get(), mine.get()) << "untouched by the other thread";

   Zb::Ptr<Counted> replacement(new Counted);
   // Storing under a name already in use drops the registry's reference to the earlier object,
   // leaving only the local variable.
   threads()->setObject(name, replacement);
   EXPECT_EQ(mine.useCount(), 1) << "the earlier object was let go";
   EXPECT_EQ(threads()->getObject(name).get(), replacement.get());
   // A null pointer clears the name, so nothing stays registered for later tests on this thread.
   threads()->setObject(name, Zb::Ptr<iObject>());
   EXPECT_FALSE(threads()->getObject(name));
}

TEST(ThreadManagerTime, MillisecondsSplitIntoSecondsAndNanoseconds)
{
   timespec ts{};
   // 1500 ms is one whole second and a rest of 500 ms, which is 500 * 1000000 ns.
   ThreadManager::MsecToTimespec(ts, 1500);
   EXPECT_EQ(ts.tv_sec, 1);
   EXPECT_EQ(ts.tv_nsec, 500000000L);
   ThreadManager::MsecToTimespec(ts, 999);
   EXPECT_EQ(ts.tv_sec, 0);
   EXPECT_EQ(ts.tv_nsec, 999000000L);
}

// On the monotonic clock: a change of the wall clock moves no deadline.
TEST(ThreadManagerTime, AbsoluteDeadlineIsNowPlusTheTimeOutWithTheSecondCarried)
{
   // If the clock reads 10.700 s, then 1500 ms adds 1 s and 500 ms. The fraction grows to 1200 ms
   // and must be carried, giving 12.200 s. Timed pthread waits reject a nanosecond part of a full
   // second or more.
   for (const unsigned ms : {0u, 1u, 999u, 1500u, 123456u}) {
      timespec before{}, deadline{}, after{};
      // The function reads the clock somewhere between these two readings, so the deadline can be
      // bounded on both sides without a guessed tolerance.
      clock_gettime(CLOCK_MONOTONIC, &before);
      ThreadManager::MsecToTimespecAbs(deadline, ms);
      clock_gettime(CLOCK_MONOTONIC, &after);
      EXPECT_GE(deadline.tv_nsec, 0);
      EXPECT_LT(deadline.tv_nsec, 1000000000L);
      const auto ns = [](const timespec& t) { return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec; };
      EXPECT_GE(ns(deadline), ns(before) + int64_t(ms) * 1000000);
      EXPECT_LE(ns(deadline), ns(after) + int64_t(ms) * 1000000);
   }
}

TEST(ThreadManagerTime, SleepLastsAtLeastItsTime)
{
   const auto start = steady_clock::now();
   threads()->sleep(20);
   EXPECT_GE(steady_clock::now() - start, milliseconds(20));
}

TEST(ThreadManager, ProcessWideLockIsOneRecursiveLock)
{
   Zb::Ptr<iCriticalSection> lock = ThreadManager::getLock();
   EXPECT_EQ(lock.get(), ThreadManager::getLock().get());
   // This thread already holds the lock when it asks again, which only a recursive lock grants.
   // The extra level is given back by hand, the outer one at the end of the scope.
   CriticalSectionLock outer(lock);
   EXPECT_TRUE(lock->lockIfNotLocked());
   lock->unlock();
}

TEST(IOCompletionPort, GetStatusReturnsFailureOnceTerminatedFromAnotherThread)
{
   Zb::Ptr<iIOCompletionPort> port(new IOCompletionPort);
   EXPECT_FALSE(port->attach(Zb::Ptr<iFile>()));
   std::atomic<bool> started{false}, returned{false};
   iIOCompletionPort::Status status;
   std::thread waiter([&] {
      // Raised before getStatus() is entered, so terminate() may come either before or during the
      // wait. The call must return in both cases.
      started = true;
      status = port->getStatus();
      returned = true;
   });
   ASSERT_TRUE(ZbTest::waitFor([&] { return started.load(); }));
   port->terminate();
   EXPECT_TRUE(ZbTest::waitFor([&] { return returned.load(); }, seconds(5))) << "polls once a second";
   waiter.join();
   EXPECT_EQ(status.result, 2u);
   EXPECT_EQ(status.value, 0u);
}
