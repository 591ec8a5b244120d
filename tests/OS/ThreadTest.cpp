/*
 * Checks the threads made by the thread manager: how they are numbered, waited for and let go, and
 * what stack, name and priority the platform gives them. A typical test starts a callable that
 * records what it sees from inside, waits for completion and then compares the records. Two kinds
 * of number are kept apart: getID() counts the threads made in this process, while
 * getCurrentThreadID() gives the kernel's number. Releasing the last reference waits for the entry
 * function, unless the thread itself releases it.
 */
#include "OS/Mac/Thread.h"
#include "OS/iOperatingSystem.h"
#include "OS/iThreadManager.h"

#include "support/FreshProcess.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <new>
#include <pthread.h>
#include <sched.h>
#include <set>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::chrono;

namespace {

using Body = std::function<void()>;

// Bridges a Body to the function pointer and argument that InitArgs takes. The pointer is
// borrowed, so the callable is neither copied nor freed here.
iThread::eExecRC runBody(void* body)
{
   (*static_cast<Body*>(body))();
   return iThread::eExecOK;
}

// Runs `body` on a new thread of the thread manager; the body must outlive the thread.
Zb::Ptr<iThread> startThread(Body& body, uint32_t stackSize = 0, const char* name = "")
{
   iThread::InitArgs args;
   args.function = &runBody;
   args.argument = &body;
   args.stackSize = stackSize;
   args.name = name;
   return OS()->threadMgr()->createThread(args);
}

// The buffer starts zeroed, so a failed query yields an empty string. Linux names hold at most 15
// bytes and a zero, well within it.
std::string nameOfCallingThread()
{
   char name[64] = {};
   pthread_getname_np(pthread_self(), name, sizeof(name));
   return name;
}

// Asks the kernel directly, giving a value to compare with that does not come from the thread
// manager.
uint32_t kernelThreadNumber()
{
   return static_cast<uint32_t>(syscall(SYS_gettid));
}

} // namespace

// Other tests of this program make threads too: the check runs in a fresh run of the test
// program, where no thread has been made yet.
TEST(ThreadNumbers, FirstThreadsOfAProcessAreNumberedOneAndTwo)
{
   ZbTest::inFreshProcess([] {
      uint32_t seenInside = 0, kernelInside = 0;
      Body body = [&] {
         seenInside = OS()->threadMgr()->getCurrentThreadID();
         kernelInside = kernelThreadNumber();
      };
      Zb::Ptr<iThread> first = startThread(body);
      first->waitForCompletion(Zb::kWaitForever);
      EXPECT_EQ(first->getID(), 1u);
      EXPECT_EQ(seenInside, kernelInside) << "inside, the platform's number";
      EXPECT_NE(seenInside, 1u);
      Body nothing = [] {};
      // The temporary handle is released at the end of this expression, which waits for the
      // thread, so `nothing` is still there while it runs.
      EXPECT_EQ(startThread(nothing)->getID(), 2u);
   });
}

TEST(ThreadNumbers, ThreadsMadeConcurrentlyGetDistinctConsecutiveNumbers)
{
   constexpr int kMakers = 4, kEach = 50;
   // One inner vector per maker, so the makers append without a lock.
   std::vector<std::vector<uint32_t>> ids(kMakers);
   std::vector<std::thread> makers;
   Body nothing = [] {};
   for (int m = 0; m < kMakers; ++m)
      makers.emplace_back([&, m] {
         for (int i = 0; i < kEach; ++i)
            ids[m].push_back(startThread(nothing)->getID());
      });
   for (auto& t : makers)
      t.join();
   std::set<uint32_t> all;
   for (const auto& v : ids)
      all.insert(v.begin(), v.end());
   ASSERT_EQ(all.size(), size_t(kMakers * kEach));
   // Threads made earlier in the program shift the starting number, so only the span is checked.
   // With 200 distinct numbers from 11 to 210, 210 - 11 + 1 is 200, and a gap would make it
   // larger.
   EXPECT_EQ(*all.rbegin() - *all.begin() + 1, uint32_t(kMakers * kEach));
}

TEST(ThreadNumbers, EntryFunctionSeesItsOwnNumberFromTheStart)
{
   // The object is built in place so the entry function can reach it before the
   // constructor has returned.
   struct Probe
   {
      alignas(Thread) unsigned char storage[sizeof(Thread)] = {};
      std::atomic<uint32_t> seen{0};
   } probe;
   iThread::InitArgs args;
   args.argument = &probe;
   args.function = [](void* p) {
      Probe* probe = static_cast<Probe*>(p);
      // May run while the constructor is still at work, so the number must be stored before the
      // platform thread starts. Otherwise `seen` could stay 0.
      probe->seen = reinterpret_cast<Thread*>(probe->storage)->getID();
      return iThread::eExecOK;
   };
   Thread* thread = ::new (probe.storage) Thread(args);
   thread->waitForCompletion(Zb::kWaitForever);
   EXPECT_NE(probe.seen, 0u);
   EXPECT_EQ(probe.seen, thread->getID());
   // Placement new has no matching delete: the destructor is called by hand and the storage
   // belongs to `probe`.
   thread->~Thread();
}

TEST(Thread, WaitForCompletionHonoursItsTimeOut)
{
   std::atomic<bool> letGo{false};
   // Spins until told to stop, so the time-outs below cannot be missed by a thread that ended
   // early.
   Body body = [&] {
      while (!letGo)
         std::this_thread::yield();
   };
   Zb::Ptr<iThread> thread = startThread(body);
   const auto start = steady_clock::now();
   EXPECT_FALSE(thread->waitForCompletion(30)) << "still running";
   EXPECT_GE(steady_clock::now() - start, milliseconds(30));
   EXPECT_FALSE(thread->waitForCompletion(0));

   letGo = true;
   EXPECT_TRUE(thread->waitForCompletion(10000));
   // Repeated waits must go on succeeding, although a pthread can be joined only once.
   EXPECT_TRUE(thread->waitForCompletion(0)) << "an ended thread answers at once";
   EXPECT_TRUE(thread->waitForCompletion(Zb::kWaitForever));
}

TEST(Thread, ReleasingTheLastReferenceWaitsForTheEntryFunction)
{
   std::atomic<bool> finished{false};
   Body body = [&] {
      std::this_thread::sleep_for(milliseconds(50)); // keep running while the creator lets go
      finished = true;
   };
   Zb::Ptr<iThread> thread = startThread(body);
   // Drops the last reference and must not return before the body has ended, since the thread
   // still uses `finished` and `body` from this stack frame.
   thread = nullptr;
   EXPECT_TRUE(finished);
}

TEST(Thread, ThreadReleasingTheLastReferenceToItselfIsDetached)
{
   struct Self
   {
      Zb::Ptr<iThread> thread;
      std::atomic<bool> published{false};
      std::atomic<uint32_t> tid{0};
      std::atomic<int> detachState{-1};
   } self;
   Body body = [&self] {
      // The creator may still be assigning the handle when the thread starts. Clearing it before
      // then would race with that assignment, which could also put the reference back.
      while (!self.published)
         std::this_thread::yield();
      self.thread = nullptr; // the last reference
      pthread_attr_t attr;
      // Stays -1 if the query fails, so a failure cannot pass for a detached thread.
      int state = -1;
      if (pthread_getattr_np(pthread_self(), &attr) == 0) {
         pthread_attr_getdetachstate(&attr, &state);
         pthread_attr_destroy(&attr);
      }
      self.detachState = state;
      // Stored last: once the creator sees a number here, the detach state is already recorded.
      self.tid = kernelThreadNumber();
   };
   self.thread = startThread(body);
   self.published = true;
   ASSERT_TRUE(ZbTest::waitFor([&] { return self.tid != 0; }));
   EXPECT_EQ(self.detachState, PTHREAD_CREATE_DETACHED);
   // The detached thread ends by itself; wait for the kernel to see it go.
   const std::string task = "/proc/self/task/" + std::to_string(self.tid.load());
   // Waiting for the thread to vanish also keeps `self` and `body` alive until it has finished
   // with them.
   EXPECT_TRUE(ZbTest::waitFor([&] { return !std::filesystem::exists(task); }));
}

TEST(Thread, StackSizeIsTheDefaultOrAtLeastOneMebibyte)
{
   size_t defaultSize = 0;
   pthread_attr_t defaults;
   pthread_getattr_default_np(&defaults);
   pthread_attr_getstacksize(&defaults, &defaultSize);
   pthread_attr_destroy(&defaults);

   // The platform may hand a cached, larger stack, so only lower bounds hold.
   const struct
   {
      // 0 asks for the platform's default, 4096 is raised to 1 MiB, and 4 MiB is above that
      // minimum and must be honoured.
      uint32_t asked;
      size_t atLeast;
   } cases[] = {{0, defaultSize}, {4096, 1024 * 1024}, {4 * 1024 * 1024, 4 * 1024 * 1024}};
   for (const auto& c : cases) {
      size_t size = 0;
      Body body = [&] {
         pthread_attr_t attr;
         pthread_getattr_np(pthread_self(), &attr);
         pthread_attr_getstacksize(&attr, &size);
         pthread_attr_destroy(&attr);
      };
      startThread(body, c.asked)->waitForCompletion(Zb::kWaitForever);
      EXPECT_GE(size, c.atLeast) << "asked for " << c.asked;
   }
}

TEST(Thread, NamesTheThreadShorteningNamesThePlatformRefuses)
{
   const std::string creatorName = nameOfCallingThread();
   const struct
   {
      const char* given;
      // Fourteen letters and a two-byte character make 16 bytes, one more than fits. A cut at 15
      // would leave a lone lead byte, so the whole character goes and 14 letters remain.
      std::string expected;
   } cases[] = {
      {"Worker", "Worker"},
      {"fifteen-bytes-1", "fifteen-bytes-1"},
      {"a-name-longer-than-fifteen", "a-name-longer-t"},
      {"abcdefghijklmn\xC3\xA9", "abcdefghijklmn"}, // no half character
      {"", creatorName},                             // the platform's default: inherited
   };
   for (const auto& c : cases) {
      std::string seen;
      Body body = [&] { seen = nameOfCallingThread(); };
      startThread(body, 0, c.given)->waitForCompletion(Zb::kWaitForever);
      EXPECT_EQ(seen, c.expected) << "given \"" << c.given << "\"";
   }
}

TEST(Thread, PriorityLevelsMapOntoThePlatformRange)
{
   // On Linux both limits of SCHED_OTHER are 0, so both levels expect 0 there.
   const int min = sched_get_priority_min(SCHED_OTHER), max = sched_get_priority_max(SCHED_OTHER);
   for (const auto& [level, expected] : {std::pair{iThread::ePriorityLowest, min}, std::pair{iThread::ePriorityHighest, max}}) {
      std::atomic<bool> set{false};
      int policy = -1;
      sched_param param{};
      Body body = [&] {
         // Holds the thread until its priority has been set, so that the query below reads the new
         // value.
         while (!set)
            std::this_thread::yield();
         pthread_getschedparam(pthread_self(), &policy, &param);
      };
      Zb::Ptr<iThread> thread = startThread(body);
      EXPECT_TRUE(thread->setPriority(level));
      set = true;
      thread->waitForCompletion(Zb::kWaitForever);
      EXPECT_EQ(policy, SCHED_OTHER);
      EXPECT_EQ(param.sched_priority, expected) << "level " << level;
      // The answer is 2 in both rounds, so getPriority() does not reflect the level just given to
      // setPriority().
      EXPECT_EQ(thread->getPriority(), 2);
   }
}
