/*
 * Checks the lock that the thread manager creates: its holder may take it repeatedly, other
 * threads are refused until each take is undone, and a scoped holder ties it to a block. Since the
 * holder can take it again at will, only another thread can tell whether it is held, so the tests
 * probe from one.
 */
#include "OS/Mac/CriticalSection.h"
#include "OS/iOperatingSystem.h"
#include "OS/iThreadManager.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

Zb::Ptr<iCriticalSection> makeLock()
{
   return OS()->threadMgr()->createCriticalSection(0);
}

// Gives a lock it obtained straight back on the same thread, so probing leaves the state as it
// was.
bool tryFromAnotherThread(const Zb::Ptr<iCriticalSection>& cs)
{
   bool taken = false;
   std::thread([&] {
      taken = cs->lockIfNotLocked();
      if (taken)
         cs->unlock();
   }).join();
   return taken;
}

} // namespace

TEST(OSCriticalSection, HolderTakesItAgainAndMustUnlockAsOftenAsItTookIt)
{
   Zb::Ptr<iCriticalSection> cs = makeLock();
   cs->lock();
   EXPECT_TRUE(cs->lockIfNotLocked()) << "the holder takes it again";
   EXPECT_FALSE(tryFromAnotherThread(cs));
   cs->unlock();
   EXPECT_FALSE(tryFromAnotherThread(cs)) << "still held once";
   cs->unlock();
   EXPECT_TRUE(tryFromAnotherThread(cs));
}

TEST(OSCriticalSection, LockIfNotLockedTakesAFreeLock)
{
   Zb::Ptr<iCriticalSection> cs = makeLock();
   ASSERT_TRUE(cs->lockIfNotLocked());
   EXPECT_FALSE(tryFromAnotherThread(cs));
   cs->unlock();
}

TEST(OSCriticalSection, ScopedLockHoldsFromConstructionToDestruction)
{
   Zb::Ptr<iCriticalSection> cs = makeLock();
   {
      CriticalSectionLock hold(cs);
      EXPECT_FALSE(tryFromAnotherThread(cs));
      // One reference is the test's own, the other the holder's; it drops to 1 when the block
      // ends.
      EXPECT_EQ(cs.useCount(), 2) << "the holder keeps a reference";
   }
   EXPECT_TRUE(tryFromAnotherThread(cs));
   EXPECT_EQ(cs.useCount(), 1);
}

TEST(OSCriticalSection, ExcludesOtherThreads)
{
   Zb::Ptr<iCriticalSection> cs = makeLock();
   long counter = 0;
   std::vector<std::thread> threads;
   for (int t = 0; t < 4; ++t)
      threads.emplace_back([&] {
         for (int i = 0; i < 20000; ++i) {
            CriticalSectionLock hold(cs);
            // An unprotected read and write would lose increments; with the lock, 4 threads times
            // 20000 give exactly 80000.
            counter = counter + 1;
         }
      });
   for (auto& t : threads)
      t.join();
   EXPECT_EQ(counter, 80000);
}

TEST(OSCriticalSection, FailedUnlockIsPrintedAndIgnored)
{
   OSInternal::CriticalSection cs(4000);
   testing::internal::CaptureStdout();
   cs.unlock(); // not held by this thread
   // The 1 is EPERM, the answer to a thread that does not own the mutex.
   EXPECT_EQ(testing::internal::GetCapturedStdout(), "CriticalSection::unlock() : pthread_mutex_unlock failed (1)\n");
   EXPECT_TRUE(cs.lockIfNotLocked()) << "the lock is still usable";
   cs.unlock();
}
