/*
 * Checks that the lock is re-entrant for the thread holding it, shuts other threads out until each
 * enter has its leave, and so guards plain variables shared between threads.
 */
#include "Zb/CriticalSection.h"

#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST(CriticalSection, TheHoldingThreadMayEnterAgain)
{
   CriticalSection cs;
   cs.enter();
   cs.enter(); // would deadlock on a plain mutex
   cs.leave();
   cs.leave();

   std::atomic<bool> entered{false};
   std::thread other([&] {
      CriticalSectionScope hold(cs);
      entered = true;
   });
   EXPECT_TRUE(ZbTest::waitFor([&] { return entered.load(); })) << "free again once left as often as entered";
   other.join();
}

TEST(CriticalSection, AnotherThreadEntersOnlyAfterTheLastLeave)
{
   CriticalSection cs;
   int value = 0;
   int seen = -1;
   // Tells the test that the other thread is running, so that its enter can meet a lock still
   // held.
   std::atomic<bool> started{false};
   cs.enter();
   cs.enter();
   std::thread other([&] {
      started = true;
      cs.enter();
      seen = value;
      cs.leave();
   });
   ASSERT_TRUE(ZbTest::waitFor([&] { return started.load(); }));
   cs.leave();
   value = 1; // still held once: the other thread cannot be inside yet
   cs.leave();
   other.join();
   EXPECT_EQ(seen, 1);
}

TEST(CriticalSection, KeepsThreadsOutOfEachOther)
{
   CriticalSection cs;
   long counter = 0;
   std::vector<std::thread> threads;
   for (int t = 0; t < 4; ++t)
      threads.emplace_back([&] {
         for (int i = 0; i < 20000; ++i) {
            CriticalSectionScope outer(cs);
            CriticalSectionScope inner(cs);
            // The counter is a plain long, so an increment made by two threads at once could be
            // lost; 4 times 20000 gives 80000 only if none is.
            ++counter;
         }
      });
   for (auto& thread : threads)
      thread.join();
   EXPECT_EQ(counter, 4 * 20000);
}
