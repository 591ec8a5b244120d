// The platform's worker thread: order, the thread jobs run on, and what stop and destruction
// promise.

#include "platform/Foundation/WorkerThread.h"

#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

namespace {

// What the jobs did, in the order they did it.
struct Record
{
   // Jobs add on the worker's thread while a test may be reading from its own.
   std::mutex mutex;
   std::vector<int> ran;

   void add(int job)
   {
      std::lock_guard lock(mutex);
      ran.push_back(job);
   }
   // Returns a copy made under the lock, so the caller can compare it while jobs go on adding.
   std::vector<int> read()
   {
      std::lock_guard lock(mutex);
      return ran;
   }
};

std::string currentThreadName()
{
   // Linux thread names take at most 15 characters and a terminator, so "TestWorker" fits whole.
   char name[16] = {};
   pthread_getname_np(pthread_self(), name, sizeof name);
   return name;
}

} // namespace

TEST(WorkerThread, RunsJobsOneAtATimeInPostOrderOnItsOwnNamedThread)
{
   WorkerThread worker("TestWorker");
   Record record;
   std::atomic<int> running{0};
   std::atomic<bool> overlapped{false};
   // Sized before the first post: each job writes only its own slot, and the vector never
   // reallocates under them.
   std::vector<std::string> names(20);
   for (int i = 0; i < 20; ++i)
      worker.post([&, i] {
         // Were two jobs to overlap, the second would raise the count to 2. One at a time, it goes
         // from 0 to 1 and back.
         if (++running > 1)
            overlapped = true;
         names[size_t(i)] = worker.onWorkerThread() ? currentThreadName() : "another thread";
         record.add(i);
         --running;
      });
   // The jobs refer to locals declared after the worker, which are destroyed before it, so all
   // jobs must be done before the test returns.
   worker.waitForAll();

   std::vector<int> expected;
   for (int i = 0; i < 20; ++i)
      expected.push_back(i);
   EXPECT_EQ(record.read(), expected) << "jobs run in the order they were posted";
   EXPECT_FALSE(overlapped) << "one job at a time";
   for (const std::string& name : names)
      EXPECT_EQ(name, "TestWorker");
   EXPECT_FALSE(worker.onWorkerThread());
}

TEST(WorkerThread, WaitForReturnsOnceTheJobAndItsCapturesAreGone)
{
   WorkerThread worker("TestWorker");
   auto held = std::make_shared<int>(1);
   std::weak_ptr<int> watch = held;
   // Moved, not copied, into the job, which then holds the only reference. A copy left in the test
   // would keep the weak pointer from expiring.
   const uint64_t ticket = worker.post([held = std::move(held)] {});
   ASSERT_NE(ticket, 0u);
   worker.waitFor(ticket);
   EXPECT_TRUE(watch.expired()) << "a job's captures are released before its waiter returns";
}

TEST(WorkerThread, StopRunsTheJobsAlreadyPostedThenRefusesMore)
{
   WorkerThread worker("TestWorker");
   Record record;
   std::atomic<bool> gate{false};
   // Holds up the queue, so that jobs 2 and 3 are still waiting when stop() begins.
   worker.post([&] {
      ZbTest::waitFor([&] { return gate.load(); });
      record.add(1);
   });
   worker.post([&] { record.add(2); });
   worker.post([&] { record.add(3); });
   // Opens the gate only once stop() has begun: a post is refused from then on.
   std::thread opener([&] {
      // A post returns 0 once it is refused. The empty jobs accepted before then also run, but
      // they record nothing.
      ZbTest::waitFor([&] { return worker.post([] {}) == 0; });
      gate = true;
   });
   worker.stop();
   opener.join();

   EXPECT_EQ(record.read(), (std::vector<int>{1, 2, 3})) << "stop drains the queue before the thread ends";
   bool ranLate = false;
   EXPECT_EQ(worker.post([&] { ranLate = true; }), 0u);
   worker.stop(); // a second stop returns as well
   EXPECT_FALSE(ranLate) << "a job posted after stop is dropped";
}

TEST(WorkerThread, WaitingFromAJobDoesNotBlock)
{
   WorkerThread worker("TestWorker");
   std::atomic<bool> returned{false};
   worker.post([&] {
      // This job is itself unfinished, so a wait that included it would never end.
      worker.waitForAll();
      returned = true;
   });
   worker.waitForAll();
   EXPECT_TRUE(returned) << "a wait on the worker's own thread returns at once";
}

TEST(WorkerThread, DestroyedFromItsOwnJobFinishesThePostedJobsByItself)
{
   auto worker = std::make_unique<WorkerThread>("TestWorker");
   auto record = std::make_shared<Record>();
   std::atomic<bool> gate{false};
   // The record is captured by value as a shared pointer, so each job keeps it alive. The gate
   // keeps this job from resetting the worker while the test is still posting through it.
   worker->post([&worker, &gate, record] {
      ZbTest::waitFor([&] { return gate.load(); });
      worker.reset();
      // Runs after the worker object is gone, so the thread and the running job must not depend on
      // that object.
      record->add(1);
   });
   worker->post([record] { record->add(2); });
   gate = true; // from here on only the job touches `worker`

   // No worker is left to wait on, so the test polls the record. Two entries also mean the first
   // job has finished with the test's locals.
   ASSERT_TRUE(ZbTest::waitFor([&] { return record->read().size() == 2; }))
      << "the thread runs the jobs posted before its owner went";
   EXPECT_EQ(record->read(), (std::vector<int>{1, 2}));
}
