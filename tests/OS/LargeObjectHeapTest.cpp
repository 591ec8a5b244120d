/*
 * Exercises a heap for large blocks that carves them out of one reserved address range and keeps
 * the free parts as records of start and length. The pool tests share a fixture and one heap
 * instance in one process, so each gives its blocks back and the records join into one before the
 * next test begins. They look at addresses, sizes, statistics, printed messages and the residency
 * of pages. Two further tests need another pool size, so they run in a child process that writes
 * the setting before the heap is first touched and reports through its exit code.
 */
#include "OS/Shared/Heap.h"
#include "OS/Shared/ZbHeap_LargeObject.h"
#include "OS/iOperatingSystem.h"
#include "OS/iSettings.h"
#include "OS/iShell.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sys/mman.h>
#include <thread>
#include <vector>

using Zb::LargeObjectHeap;
using Zb::MemAlloc;

namespace {

// Hole sizes and page masks below are worked out with this value, and mincore wants an address on
// a real page boundary, so the tests count on 4096-byte pages.
constexpr uint64_t kPage = 4096;
// 64 bits wide from the start, so that 5 * kGiB does not overflow an int.
constexpr uint64_t kGiB = uint64_t(1) << 30;

LargeObjectHeap* loh()
{
   return LargeObjectHeap::instance();
}

char* bytes(void* p)
{
   return static_cast<char*>(p);
}

// The first flush sends text buffered earlier to its old destination and so keeps it out of the
// result. The second pushes the action's own output into the capture before it is read.
std::string captureStdout(const std::function<void()>& action)
{
   fflush(stdout);
   testing::internal::CaptureStdout();
   action();
   fflush(stdout);
   return testing::internal::GetCapturedStdout();
}

// mincore takes page-aligned addresses, so the address is masked down to its page: 4100 becomes
// 4096. Only the lowest bit of the state byte tells residency. A failed call, as for an unmapped
// page, also counts as not resident.
bool resident(const void* address)
{
   unsigned char state = 0;
   void* page = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(address) & ~(kPage - 1));
   return mincore(page, kPage, &state) == 0 && (state & 1);
}

// A record that begins at start but has another length ends the search with false, so a hole that
// was merged or cut to the wrong size is noticed.
bool hasFreeRecord(char* start, uint64_t length)
{
   for (const MemAlloc& record : LargeObjectHeap::freePool())
      if (record.start == start)
         return record.length == length;
   return false;
}

// Tests of the pool's layout run against a pool; without one (the reservation refused)
// there is nothing to lay out. Every test gives back what it takes, so the pool is one
// free record again when the next test starts.
class LargeObjectPool : public testing::Test
{
protected:
   void SetUp() override
   {
      // Skipping or failing fatally in SetUp keeps the test body from running, so no body has to
      // cope with a missing pool or with blocks left by another test.
      if (!loh()->poolLimit())
         GTEST_SKIP() << "no pool could be reserved: every block comes from malloc";
      ASSERT_EQ(LargeObjectHeap::freePool().size(), 1u) << "an earlier test left blocks behind";
   }
};

// Runs `body` in a fresh process whose global settings give the pool `megabytes`; the
// body's result is the exit code. Needs the settings store.
void inProcessWithPoolSize(const char* megabytes, const std::function<bool()>& body)
{
   // GTEST_SKIP returns from this helper alone and not from its caller, so the callers make it
   // their last statement.
   if (!OS()->shell()->getSettings(iSettings::eGlobal))
      GTEST_SKIP() << "no global settings store to configure the pool";
   // The threadsafe style starts the test program anew for the child and runs it up to this
   // statement, instead of going on in a forked copy whose heap may already have its pool.
   GTEST_FLAG_SET(death_test_style, "threadsafe");
   // The setting must be written before body makes its first call to loh(). The tests using this
   // helper therefore stay outside the LargeObjectPool fixture, whose SetUp already asks the heap
   // for its limit. The empty pattern accepts any text on stderr.
   EXPECT_EXIT(
      {
         OS()->shell()->getSettings(iSettings::eGlobal)->setValue("VirtualPoolSizeMb", megabytes, "Configuration");
         std::exit(body() ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

} // namespace

TEST_F(LargeObjectPool, BlocksAreTheSizeRoundedDownToSixteenPlusSixteenAndLaidEndToEnd)
{
   // 40000, 40008 and 40015 round down to 40000 and take 40016 bytes; 40016 is itself a multiple
   // of 16 and takes 40032. A block is thus at least one byte larger than the request.
   const struct
   {
      uint64_t requested;
      uint64_t taken;
   } cases[] = {{40000, 40016}, {40008, 40016}, {40015, 40016}, {40016, 40032}};
   for (const auto& c : cases) {
      void* block = loh()->Alloc(c.requested);
      EXPECT_EQ(loh()->Size(block), c.taken) << "request of " << c.requested;
      EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
      loh()->Free(block);
   }

   // Two blocks taken in a row from a single free record must touch: their distance is the first
   // block's full size.
   void* first = loh()->Alloc(40000);
   void* second = loh()->Alloc(40000);
   EXPECT_EQ(bytes(second) - bytes(first), 40016);
   EXPECT_TRUE(loh()->Validate(first));
   EXPECT_FALSE(loh()->Validate(bytes(first) + 16)) << "only a block's start is a block";
   EXPECT_EQ(loh()->Size(bytes(first) + 16), 0u);
   loh()->Free(first);
   loh()->Free(second);
}

TEST_F(LargeObjectPool, BestFitTakesTheShortestHoleAndAnExactFitWhole)
{
   // Holes of 3 and 2 pages between live blocks, then the rest of the pool.
   void* a = loh()->Alloc(40000);
   // 3 * 4096 - 16 = 12272 is a multiple of 16, so 16 more bytes make exactly three pages, 12288;
   // likewise 8176 gives 8192. The 40000-byte blocks stay live so that the holes can't join each
   // other or the rest of the pool.
   void* threePages = loh()->Alloc(3 * kPage - 16);
   void* b = loh()->Alloc(40000);
   void* twoPages = loh()->Alloc(2 * kPage - 16);
   void* c = loh()->Alloc(40000);
   loh()->Free(threePages);
   loh()->Free(twoPages);
   ASSERT_EQ(LargeObjectHeap::freePool().size(), 3u);

   // 8092 rounds down to 8080 and takes 8096 of the 8192 bytes, so a record of 96 bytes remains.
   void* fits = loh()->Alloc(2 * kPage - 100);
   EXPECT_EQ(fits, twoPages) << "the shorter hole fits best";
   EXPECT_EQ(LargeObjectHeap::freePool().size(), 3u) << "a partial fit leaves the rest of the hole";
   loh()->Free(fits);

   // Freeing fits has joined it with its 96-byte remainder, so there are three records again. This
   // request needs precisely the 12288 bytes of the larger hole, nothing stays behind, and the
   // count drops to two.
   void* exact = loh()->Alloc(3 * kPage - 16);
   EXPECT_EQ(exact, threePages);
   EXPECT_FALSE(hasFreeRecord(bytes(threePages), 3 * kPage)) << "an exact fit takes the whole record";
   EXPECT_EQ(LargeObjectHeap::freePool().size(), 2u);

   for (void* p : {a, b, c, exact})
      loh()->Free(p);
}

TEST_F(LargeObjectPool, ReleasingAdjacentBlocksInEitherOrderLeavesOneRecord)
{
   // The fence keeps the pair apart from the rest of the pool, so the joined record must measure
   // 50016 + 70016 = 120032 bytes. Both orders are needed: in one the second release joins a free
   // range below it, in the other a range above it.
   for (const bool lowerFirst : {true, false}) {
      void* lower = loh()->Alloc(50000);
      void* upper = loh()->Alloc(70000);
      void* fence = loh()->Alloc(40000);
      const uint64_t both = loh()->Size(lower) + loh()->Size(upper);
      loh()->Free(lowerFirst ? lower : upper);
      loh()->Free(lowerFirst ? upper : lower);
      EXPECT_TRUE(hasFreeRecord(bytes(lower), both)) << (lowerFirst ? "lower first" : "upper first");
      EXPECT_EQ(LargeObjectHeap::freePool().size(), 2u);
      loh()->Free(fence);
      EXPECT_EQ(LargeObjectHeap::freePool().size(), 1u) << "the fence joins both records";
   }
}

TEST_F(LargeObjectPool, UsageIsCountedInTheHeapStatistics)
{
   // The pointer is taken once and read again after each call, so the heap must update these
   // statistics in place. Slot 1 counts whole blocks, not requests: 100000 adds 100016.
   const HeapStats* stats = Heap::getHeapStats();
   const uint64_t poolSize = uint64_t(LargeObjectHeap::poolLimit() - LargeObjectHeap::poolBase());
   EXPECT_EQ(stats->values[0], poolSize);
   EXPECT_EQ(stats->values[2], poolSize);
   const uint64_t before = stats->values[1];

   void* block = loh()->Alloc(100000);
   EXPECT_EQ(stats->values[1], before + 100016);
   EXPECT_EQ(LargeObjectHeap::bytesInUse(), before + 100016);
   loh()->Free(block);
   EXPECT_EQ(stats->values[1], before);
}

TEST_F(LargeObjectPool, ReleasingTwicePrintsDoubleDeletionAndChangesNothing)
{
   void* block = loh()->Alloc(40000);
   loh()->Free(block);
   // Counted after the first release, so that a difference found later can only come from the
   // second.
   const size_t records = LargeObjectHeap::freePool().size();
   char expected[64];
   snprintf(expected, sizeof expected, "double deletion at %p\n", block);
   EXPECT_EQ(captureStdout([&] { loh()->Free(block); }), expected);
   EXPECT_EQ(LargeObjectHeap::freePool().size(), records);
}

TEST_F(LargeObjectPool, ReallocNeverShrinksAndGrowsIntoTheFreeRangeBehind)
{
   char* block = bytes(loh()->Alloc(40000));
   memset(block, 'x', 40000);
   // A smaller request returns the same address and leaves the size alone, so the growth below
   // starts from 40016 bytes and not from 1000.
   EXPECT_EQ(loh()->Realloc(block, 1000), block);
   EXPECT_EQ(loh()->Size(block), 40016u) << "blocks never shrink";

   // Behind the block lies the rest of the pool: far more than twice the size, so only
   // the size rounded as a block is taken.
   EXPECT_EQ(loh()->Realloc(block, 100000), block);
   // 100000 - 40016 = 59984 bytes are missing, already a multiple of 16; with 16 more the block
   // takes 60000 and measures 100016.
   EXPECT_EQ(loh()->Size(block), 40016u + ((100000 - 40016) & ~15u) + 16);
   EXPECT_EQ(block[39999], 'x');
   block[99999] = 'y';

   // A hole behind the block shorter than twice the new size is taken whole.
   void* fence = loh()->Alloc(40000);
   // This leaves a hole of 60016 bytes. Once front has taken 40016 of them, 20000 lie free behind
   // it. That is less than 2 * 55000, so growing to 55000 takes them all and front ends where wall
   // begins.
   void* hole = loh()->Alloc(60000);
   void* wall = loh()->Alloc(40000);
   loh()->Free(hole);
   char* front = bytes(loh()->Alloc(40000));
   ASSERT_EQ(front, hole) << "the hole is the best fit";
   EXPECT_EQ(loh()->Realloc(front, 55000), front);
   EXPECT_EQ(loh()->Size(front), 60016u) << "the rest of the hole joins the block";
   // The absorbed record must leave the list, or the same bytes could be handed out a second time.
   EXPECT_EQ(loh()->freePoolFindAddress(front + 40016), LargeObjectHeap::freePool().end());

   for (void* p : {static_cast<void*>(block), fence, static_cast<void*>(front), wall})
      loh()->Free(p);
}

TEST_F(LargeObjectPool, ReallocMovesABlockWithALiveNeighbourAndKeepsItsBytes)
{
   char* block = bytes(loh()->Alloc(40000));
   // Lies directly behind the block, so the block can't grow where it is and has to move.
   void* neighbour = loh()->Alloc(40000);
   // Multiplying by 7 gives 256 bytes in a row different values, so a copy that is off by a few
   // bytes shows up.
   for (int i = 0; i < 40000; ++i)
      block[i] = char(i * 7);
   char* moved = bytes(loh()->Realloc(block, 90000));
   ASSERT_NE(moved, block);
   EXPECT_FALSE(loh()->Validate(block)) << "the old block is released";
   for (int i = 0; i < 40000; ++i)
      ASSERT_EQ(moved[i], char(i * 7)) << "byte " << i;
   loh()->Free(moved);
   loh()->Free(neighbour);
}

TEST_F(LargeObjectPool, ReallocOfAnAddressInsideThePoolThatIsNoBlockAlertsAndFails)
{
   char* block = bytes(loh()->Alloc(40000));
   // Starts as a non-null value, so that the null seen afterwards must come from Realloc.
   void* result = block;
   EXPECT_EQ(captureStdout([&] { result = loh()->Realloc(block + 32, 50000); }), "realloc alert!\n");
   EXPECT_EQ(result, nullptr);
   loh()->Free(block);
}

TEST_F(LargeObjectPool, ReleaseGivesBackInteriorPagesAndKeepsTheNeighboursBytes)
{
   // Three blocks whose boundaries fall inside pages: the middle one's first and last pages
   // are shared with its neighbours.
   char* below = bytes(loh()->Alloc(40000));
   char* middle = bytes(loh()->Alloc(10 * kPage));
   char* above = bytes(loh()->Alloc(40000));
   // On a page boundary the middle block would not share its first page with below, and the check
   // of below's bytes would prove little.
   ASSERT_NE(reinterpret_cast<uintptr_t>(middle) % kPage, 0u);
   memset(below, 'b', 40016);
   memset(middle, 'm', loh()->Size(middle));
   memset(above, 'a', 40016);

   loh()->Free(middle);
   // Five pages in, the probed page belongs to the middle block alone. Giving back a shared edge
   // page as well would lose bytes of a neighbour, which the loop below looks for.
   EXPECT_FALSE(resident(middle + 5 * kPage)) << "an interior page is given back";
   for (int i = 0; i < 40016; ++i) {
      ASSERT_EQ(below[i], 'b') << "below, byte " << i;
      ASSERT_EQ(above[i], 'a') << "above, byte " << i;
   }

   char* again = bytes(loh()->Alloc(10 * kPage));
   ASSERT_EQ(again, middle);
   memset(again, 'n', loh()->Size(again)); // committed again before it was handed out
   // These two bytes border on the middle block, so a write one byte too far on either side would
   // change them.
   EXPECT_EQ(below[40015], 'b');
   EXPECT_EQ(above[0], 'a');
   for (char* p : {below, again, above})
      loh()->Free(p);
}

TEST_F(LargeObjectPool, BlocksBeyondFourGigabytesAreCountedAndGivenBackWhole)
{
   // Cut to 32 bits, 5 GiB would read as 1 GiB, so a size or length held too narrowly fails here.
   const uint64_t size = 5 * kGiB;
   char* block = bytes(loh()->Alloc(size));
   ASSERT_TRUE(LargeObjectHeap::poolBase() <= block && block < LargeObjectHeap::poolLimit())
      << "the pool serves a 5 GiB block";
   EXPECT_EQ(loh()->Size(block), size + 16);
   // 4.5 GiB into the block is further than a 32-bit length reaches. One byte is written there
   // instead of filling the block, so the test needs little physical memory.
   char* far = block + 4 * kGiB + kGiB / 2;
   *far = 1;
   ASSERT_TRUE(resident(far));
   // The report shows whole megabytes, so the 16 extra bytes vanish: 5 * 1024 = 5120.
   EXPECT_THAT(captureStdout([] { loh()->reportUsage(); }), testing::HasSubstr("5120Mb used size 1\n"));

   loh()->Free(block);
   EXPECT_FALSE(resident(far)) << "pages beyond the first 4 GiB are given back too";
   EXPECT_EQ(LargeObjectHeap::freePool().size(), 1u);
}

TEST_F(LargeObjectPool, ReportShowsTheWholePoolFreeInOneRecordWhenNothingIsInUse)
{
   // Shifting by 20 turns bytes into whole megabytes, as the report prints them. The full output
   // is compared, so one additional line is enough to fail.
   const uint64_t poolMb = uint64_t(LargeObjectHeap::poolLimit() - LargeObjectHeap::poolBase()) >> 20;
   const std::string expected = std::to_string(poolMb) + "Mb in pool size 1, 0Mb used size 0\n";
   EXPECT_EQ(captureStdout([] { loh()->reportUsage(); }), expected) << "no difference line";
   EXPECT_TRUE(loh()->debugChecks());
}

TEST_F(LargeObjectPool, CoalescingALaidOutPoolChangesNothing)
{
   void* a = loh()->Alloc(40000);
   void* b = loh()->Alloc(40000);
   void* c = loh()->Alloc(40000);
   // The live b keeps this record apart, while c joins the rest of the pool. That leaves two
   // records with nothing more to join.
   loh()->Free(a);
   loh()->Free(c);
   // Copied by value, because coalesceBlocks works on the live list.
   const std::vector<MemAlloc> before(LargeObjectHeap::freePool().begin(), LargeObjectHeap::freePool().end());
   loh()->coalesceBlocks(loh()->freePoolFindAddress(bytes(a)));
   const std::vector<MemAlloc> after(LargeObjectHeap::freePool().begin(), LargeObjectHeap::freePool().end());
   ASSERT_EQ(after.size(), before.size());
   for (size_t i = 0; i < after.size(); ++i)
      EXPECT_TRUE(after[i].start == before[i].start && after[i].length == before[i].length);
   EXPECT_EQ(loh()->freePoolFindAddress(bytes(b)), LargeObjectHeap::freePool().end());
   loh()->Free(b);
}

TEST_F(LargeObjectPool, ThreadsAllocatingAtOnceGetDisjointBlocks)
{
   const uint64_t inUse = LargeObjectHeap::bytesInUse();
   std::vector<std::thread> threads;
   std::atomic<int> overlaps{0};
   for (int t = 0; t < 8; ++t) {
      threads.emplace_back([t, &overlaps] {
         for (int round = 0; round < 200; ++round) {
            // Sizes range from 33000 to at most 232999 and vary with thread and round, so the
            // threads compete with unlike lengths.
            const uint64_t size = 33000 + uint64_t((round * 7919 + t * 104729) % 200000);
            char* block = bytes(loh()->Alloc(size));
            memset(block, 'A' + t, size);
            if (round % 3 == 0)
               block = bytes(loh()->Realloc(block, size + 50000));
            // Samples every 997th of the first size bytes; those added by Realloc were never
            // written. Each thread fills with its own letter, 'A' + t, so a foreign write is
            // recognised.
            for (uint64_t i = 0; i < size; i += 997)
               if (block[i] != 'A' + t)
                  ++overlaps;
            loh()->Free(block);
         }
      });
   }
   // The totals are steady only once the threads have ended, so joining comes before the checks.
   for (std::thread& thread : threads)
      thread.join();
   EXPECT_EQ(overlaps.load(), 0) << "no thread saw another's bytes in its block";
   EXPECT_EQ(LargeObjectHeap::bytesInUse(), inUse);
   EXPECT_EQ(LargeObjectHeap::freePool().size(), 1u);
}

TEST(LargeObjectHeap, WithAPoolSizeOfZeroEveryBlockComesFromMalloc)
{
   inProcessWithPoolSize("0", [] {
      // A failed gtest check in the child would not reach the parent, so the conditions are
      // gathered in ok, which becomes the exit code.
      bool ok = true;
      // The body first uses the heap inside the capture, so messages printed while it is set up
      // are caught too.
      const std::string said = captureStdout([&] {
         char* block = bytes(loh()->Alloc(40000));
         ok = ok && LargeObjectHeap::poolLimit() == nullptr && block != nullptr && Heap::getHeapStats()->values[0] == 0;
         memset(block, 1, 40000);
         block = bytes(loh()->Realloc(block, 80000));
         memset(block, 2, 80000);
         loh()->Free(block);
      });
      ok = ok && said.find("No physical memory available") != std::string::npos &&
           said.find("unexpected address for delete at") != std::string::npos;
      // Details go to stderr because gtest shows the child's stderr when the exit code is not the
      // expected one.
      if (!ok)
         fprintf(stderr, "pool %p, output: %s", static_cast<void*>(LargeObjectHeap::poolLimit()), said.c_str());
      return ok;
   });
}

TEST(LargeObjectHeap, LoweringTheCommitMarkKeepsThePageOfTheBlockBelow)
{
   // A 1 MiB pool: the last block ends at the pool's end, so releasing it lowers the
   // commit mark to a record that starts inside a page of a live block.
   inProcessWithPoolSize("1", [] {
      char* gap = bytes(loh()->Alloc(40000));
      char* live = bytes(loh()->Alloc(50000));
      // From the base, gap and live take 40016 + 50016 = 90032 bytes and leave 1048576 - 90032 =
      // 958544. Asking for 16 less makes a block of exactly that size. It starts 4016 bytes into a
      // page whose first part holds the end of live.
      const uint64_t rest = uint64_t(LargeObjectHeap::poolLimit() - (live + loh()->Size(live)));
      char* top = bytes(loh()->Alloc(rest - 16));
      bool ok = top + loh()->Size(top) == LargeObjectHeap::poolLimit() && reinterpret_cast<uintptr_t>(top) % kPage != 0;
      memset(live, 'L', loh()->Size(live));
      loh()->Free(gap);
      // Any text printed by this release counts as a failure, even if live keeps its bytes.
      const std::string said = captureStdout([&] { loh()->Free(top); });
      ok = ok && said.empty();
      for (uint64_t i = 0; i < loh()->Size(live); ++i)
         ok = ok && live[i] == 'L';
      if (!ok)
         fprintf(stderr, "top %p, output: %s", static_cast<void*>(top), said.c_str());
      return ok;
   });
}
