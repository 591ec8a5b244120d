/*
 * Checks the heap at each of its levels: the rule for padding sizes, plain blocks, the list of
 * caches asked to give memory back, ranges of pages, and the statistics. The caches are mocks, so
 * these tests show which entries are called and in what order, not that memory is freed. The page
 * tests take a range through reserving, committing and releasing, and a page must be committed
 * before it is touched.
 */
#include "OS/Shared/Heap.h"
#include "OS/iOperatingSystem.h"
#include "OS/iUtils.h"
#include "support/FreshProcess.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <malloc.h>
#include <regex>
#include <sys/mman.h>
#include <unistd.h>

using testing::InSequence;

namespace {

class MockReclaimable : public iReclaimable
{
public:
   MOCK_METHOD(void, purge, (), (override));
   MOCK_METHOD(void, limitUsage, (), (override));
   MOCK_METHOD(void, reportUsage, (), (override));
};

} // namespace

TEST(HeapSizeRule, SmallRequestsAreTakenAsTheyAreAndLargeOnesPadded)
{
   const struct
   {
      uint64_t requested;
      uint64_t taken;
   } cases[] = {
      {0, 1}, {1, 1}, {64, 64}, {131072, 131072}, {131073, 131104}, {131088, 131104}, {131089, 131120},
   };
   for (const auto& c : cases)
      EXPECT_EQ(Heap::adjustedSize(c.requested), c.taken) << "request of " << c.requested;
}

TEST(OsHeap, HandsOutDistinctBlocksEvenForZeroBytes)
{
   iHeap* heap = OS()->heap();
   void* a = heap->alloc(0);
   void* b = heap->alloc(0);
   ASSERT_NE(a, nullptr);
   ASSERT_NE(b, nullptr);
   EXPECT_NE(a, b);
   heap->deAlloc(a);
   heap->deAlloc(b);
   heap->deAlloc(nullptr);

   void* large = heap->alloc(131073);
   // Shows that alloc() really asks for the padded size, not just the 131073 bytes requested.
   EXPECT_GE(malloc_usable_size(large), 131104u);
   // From here on only the new pointer may be freed, as the block may have moved.
   void* moved = heap->reAlloc(large, 200000);
   ASSERT_NE(moved, nullptr);
   heap->deAlloc(moved);
   EXPECT_TRUE(heap->isPointerValid(nullptr));
   EXPECT_FALSE(heap->outOfMemory());
}

TEST(HeapReclaimables, DeregisteringATwiceRegisteredCacheRemovesOnlyTheFirstEntry)
{
   Zb::OsHeap heap;
   MockReclaimable first, second;
   heap.registerReclaimable(&first);
   heap.registerReclaimable(&second);
   heap.registerReclaimable(&first);
   // The list is first, second, first. Dropping the front entry leaves second, first, which the
   // ordered expectations confirm; had the last entry gone, the first cache would be purged before
   // the second.
   heap.deRegisterReclaimable(&first);
   heap.deRegisterReclaimable(nullptr); // not registered: ignored
   {
      InSequence order;
      EXPECT_CALL(second, purge());
      EXPECT_CALL(first, purge());
   }
   heap.reclaim();
   EXPECT_EQ(heap.reclaimableCount(), 2u);

   {
      InSequence order;
      EXPECT_CALL(second, limitUsage());
      EXPECT_CALL(first, limitUsage());
   }
   heap.limitUsage();
}

TEST(HeapReclaimables, ReportWritesEachUsageFollowedByAnEmptyRecord)
{
   Zb::OsHeap heap;
   MockReclaimable a, b;
   heap.registerReclaimable(&a);
   heap.registerReclaimable(&b);
   EXPECT_CALL(a, reportUsage()).WillOnce([] { std::printf("usage a\n"); });
   EXPECT_CALL(b, reportUsage()).WillOnce([] { std::printf("usage b\n"); });
   testing::internal::CaptureStdout();
   heap.report();
   // Captured output is buffered, so it must be flushed before it is read back.
   std::fflush(stdout);
   const std::string out = testing::internal::GetCapturedStdout();
   // After each cache's own line comes a record with a time to the millisecond and no text, then
   // an empty line.
   EXPECT_TRUE(std::regex_match(out, std::regex("usage a\n\\d\\d:\\d\\d:\\d\\d\\.\\d{3}: \n\n"
                                                "usage b\n\\d\\d:\\d\\d:\\d\\d\\.\\d{3}: \n\n")))
      << out;
}

TEST(HeapVirtualMemory, ReservedPagesAreCommittedDecommittedAndReleased)
{
   Zb::OsHeap heap;
   const uint64_t page = uint64_t(sysconf(_SC_PAGESIZE));
   auto* base = static_cast<char*>(heap.virtualAlloc(nullptr, 4 * page, iHeap::eReserve, iHeap::eReadWrite));
   ASSERT_NE(base, nullptr);

   // Commit from an address inside the second page: the whole page becomes usable.
   EXPECT_EQ(heap.virtualAlloc(base + page + 100, 10, iHeap::eCommit, iHeap::eReadWrite), base + page + 100);
   // The fill starts 100 bytes before the address that was committed. It would fault if the commit
   // had not reached back to the start of the page.
   std::memset(base + page, 0x5A, page);

   heap.virtualDeAlloc(base + page, uint32_t(page), iHeap::eDecommit);
   // The page must be committed again before it can be read; the 0x5A pattern is then gone.
   ASSERT_EQ(heap.virtualAlloc(base + page, page, iHeap::eCommit, iHeap::eReadWrite), base + page);
   EXPECT_EQ(base[page], 0) << "decommitted contents are discarded";

   heap.virtualDeAlloc(base, uint32_t(4 * page), iHeap::eRelease);
}

TEST(HeapVirtualMemory, ReserveAndCommitInOneStepCanPlaceTheRangeExactly)
{
   Zb::OsHeap heap;
   const uint64_t page = uint64_t(sysconf(_SC_PAGESIZE));
   auto* base = static_cast<char*>(heap.virtualAlloc(nullptr, 2 * page, iHeap::eReserve, iHeap::eReadWrite));
   ASSERT_NE(base, nullptr);
   // Asks for the address of the range already reserved, and the result must be that very address.
   auto* fixed = static_cast<char*>(heap.virtualAlloc(base, 2 * page, iHeap::eReserveCommit, iHeap::eReadWrite));
   EXPECT_EQ(fixed, base);
   // Writing the last byte shows that the range is committed up to its end.
   fixed[2 * page - 1] = 1;
   EXPECT_EQ(heap.virtualAlloc(base, page, iHeap::eDecommit, iHeap::eReadWrite), nullptr) << "not an allocation type";
   heap.virtualDeAlloc(base, uint32_t(2 * page), iHeap::eRelease);
}

TEST(HeapVirtualMemory, AFailedReleaseIsReportedAndReturns)
{
   Zb::OsHeap heap;
   testing::internal::CaptureStdout();
   heap.virtualDeAlloc(reinterpret_cast<void*>(0x1001), 4096, iHeap::eRelease); // not page aligned
   heap.virtualDeAlloc(nullptr, 4096, iHeap::eCommit);                          // not a release type
   std::fflush(stdout);
   const std::string out = testing::internal::GetCapturedStdout();
   // 22 is EINVAL, for the address one byte past a page boundary. The second number is left open.
   // Two messages also show that both calls returned.
   EXPECT_THAT(out, testing::StartsWith("virtualDealloc failed (22)virtualDealloc failed ("));
}

// The statistics count for the life of the process, and other tests make heaps: they start
// at zero in a fresh run of the test program.
TEST(HeapStats, StartAtZero)
{
   ZbTest::inFreshProcess([] {
      const HeapStats* stats = Heap::getHeapStats();
      for (uint64_t v : stats->values)
         EXPECT_EQ(v, 0u);
   });
}
