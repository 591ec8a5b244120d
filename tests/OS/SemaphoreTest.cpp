/*
 * Checks counting semaphores from the thread manager by the results of their waits. A wait of 0
 * serves as a probe: it takes one count if there is one and fails at once otherwise. The last test
 * adds waiting threads, which share the semaphore and an atomic tally.
 */
#include "OS/iOperatingSystem.h"
#include "OS/iThreadManager.h"

#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace std::chrono;

TEST(Semaphore, EmptySemaphoreFailsAtOnceOrAfterItsTimeOut)
{
   Zb::Ptr<iSemaphore> sem = OS()->threadMgr()->createSemaphore(0, 0);
   EXPECT_EQ(sem->wait(0), Zb::eWaitFailed);

   const auto start = steady_clock::now();
   EXPECT_EQ(sem->wait(20), Zb::eWaitFailed);
   EXPECT_GE(steady_clock::now() - start, milliseconds(19)) << "the clock counts whole milliseconds";

   sem->release();
   EXPECT_EQ(sem->wait(0), Zb::eWaitSignalled);
   EXPECT_EQ(sem->wait(0), Zb::eWaitFailed) << "the count is 0 again";
}

TEST(Semaphore, CountHasNoMaximum)
{
   Zb::Ptr<iSemaphore> sem = OS()->threadMgr()->createSemaphore(1, 1);
   // The initial 1 and three releases make 4, past the second argument of 1, so four waits pass
   // and the fifth fails.
   for (int i = 0; i < 3; ++i)
      sem->release();
   for (int i = 0; i < 4; ++i)
      EXPECT_EQ(sem->wait(0), Zb::eWaitSignalled) << "count " << i;
   EXPECT_EQ(sem->wait(0), Zb::eWaitFailed);
}

TEST(Semaphore, EachReleaseLetsExactlyOneWaiterThrough)
{
   Zb::Ptr<iSemaphore> sem = OS()->threadMgr()->createSemaphore(0, 0);
   std::atomic<int> through{0};
   std::vector<std::thread> waiters;
   for (int i = 0; i < 3; ++i)
      waiters.emplace_back([&, i] {
         if (sem->wait(i == 0 ? Zb::kWaitForever : 60000) == Zb::eWaitSignalled)
            ++through;
      });
   for (int i = 0; i < 3; ++i) {
      sem->release();
      EXPECT_TRUE(ZbTest::waitFor([&] { return through == i + 1; })) << "release " << i;
   }
   // The threads hold references to sem and through, so they must end before these leave scope.
   for (auto& t : waiters)
      t.join();
   EXPECT_EQ(through, 3);
   EXPECT_EQ(sem->wait(0), Zb::eWaitFailed) << "every count was taken once";
}
