/*
 * Checks the page-based debugging heap from the outside and then its list of free ranges on its
 * own. The STHeap tests allocate real blocks, write inside or just beside them, and read the
 * outcome from the text printed on release, from the statistics or from a fault. Those statistics,
 * the release counter and the bin list are shared by the process, so the tests compare differences
 * and not absolute values. The StompTrackerBinList tests build private lists from made-up
 * addresses and follow how ranges are stored, cut and merged.
 */
#include "OS/Shared/ZbHeap_StompTracker.h"
#include "Zb/ZbException.h"

#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

using Zb::STHeap;
using Zb::StompTrackerBinList;
using Zb::StompTrackerInfo;

namespace {

constexpr uint64_t kPage = 4096;

char* bytes(void* p)
{
   return static_cast<char*>(p);
}

uintptr_t address(const void* p)
{
   return reinterpret_cast<uintptr_t>(p);
}

// Returns what the action prints to stdout. The first flush keeps earlier buffered text out of the
// capture, and the second pushes the action's own text into it. Calls can't be nested, since
// GoogleTest allows one stdout capture at a time.
std::string captureStdout(const std::function<void()>& action)
{
   fflush(stdout);
   testing::internal::CaptureStdout();
   action();
   fflush(stdout);
   return testing::internal::GetCapturedStdout();
}

// The name in the heap's reports is that of void*. Its spelling depends on the compiler, so it is
// computed here and not written out.
std::string typeName()
{
   return typeid(void*).name();
}

// The data length of a block of n bytes, in pages.
uint64_t pagesFor(uint64_t n)
{
   // Adds the 16-byte header, rounds up to 8 bytes, then up to whole pages: 4080 + 16 fills one
   // page exactly, while 4081 + 16 = 4097 becomes 4104 and needs two.
   return (((n + 16 + 7) & ~uint64_t(7)) + kPage - 1) / kPage;
}

// An address for the list tests only. They compare addresses and sizes and map no memory there, so
// it must not be read or written.
const char* const kRange1 = reinterpret_cast<const char*>(0x100000000);

// Flattens the list into start and size pairs. The slots of all bins hang on one chain, so a
// single walk from the first range shows both the order of the bins and the order within them.
std::vector<std::pair<uintptr_t, uint64_t>> ranges(const StompTrackerBinList& list)
{
   std::vector<std::pair<uintptr_t, uint64_t>> all;
   for (const Zb::Slot* slot = list.firstRange(); slot; slot = slot->next)
      all.emplace_back(address(slot->start), slot->size);
   return all;
}

char* at(uint64_t pages)
{
   return const_cast<char*>(kRange1) + pages * kPage;
}

} // namespace

TEST(STHeap, APayloadEndsWithinSevenBytesOfItsLastCommittedPage)
{
   STHeap heap;
   const struct
   {
      uint64_t size;
      uint64_t pages;
   } cases[] = {{1, 1}, {100, 1}, {4080, 1}, {4081, 2}, {10000, 3}};
   for (const auto& c : cases) {
      const uint64_t committed = Zb::stats.committed;
      const uint64_t requested = Zb::stats.requested;
      char* payload = bytes(heap.alloc(c.size));
      EXPECT_EQ(pagesFor(c.size), c.pages);
      EXPECT_EQ(Zb::stats.committed - committed, c.pages * kPage) << "size " << c.size;
      EXPECT_EQ(Zb::stats.requested - requested, c.size);
      // Bytes between the end of the payload and the end of its page. For size 1 the payload
      // starts 8 bytes before the page end, which leaves 7; for 4080 nothing is left and there is
      // no marker to check.
      const uint64_t slack = (kPage - (address(payload) + c.size) % kPage) % kPage;
      EXPECT_LT(slack, 8u) << "size " << c.size;
      const auto* header = reinterpret_cast<const StompTrackerInfo*>(payload) - 1;
      EXPECT_EQ(header->size, c.size);
      EXPECT_EQ(header->check, ~c.size);
      if (slack) {
         EXPECT_EQ(static_cast<unsigned char>(payload[c.size]), 0xBB) << "the rest of the page holds the marker";
      }
      // Writes the full payload and nothing more, so a report on release would mean that the heap
      // takes legal writes for damage.
      memset(payload, 0, c.size);
      EXPECT_EQ(captureStdout([&] { heap.deAlloc(payload); }), "") << "an untouched block is released quietly";
      EXPECT_EQ(Zb::stats.committed, committed);
      EXPECT_EQ(Zb::stats.requested, requested);
   }
   EXPECT_EQ(STHeap::ptrSize(nullptr), 0u);
   heap.deAlloc(nullptr);
   EXPECT_FALSE(heap.outOfMemory());
   EXPECT_TRUE(heap.isPointerValid(nullptr));
}

TEST(STHeap, ChangedMarkerBytesAreReportedOnRelease)
{
   STHeap heap;
   const std::string beyond = "Beyond-end stompage detected in stFree!\nObject type: '" + typeName() + "'\n";
   const std::string before = "Before-start stompage detected in stFree!\nObject type: '" + typeName() + "'\n";
   // Offset -17 is the last byte before the 16-byte header, and an offset equal to the size is the
   // first one after the payload. Two changed bytes behind the payload give two reports, and
   // damage behind is reported ahead of damage in front.
   const struct
   {
      uint64_t size;
      std::vector<ptrdiff_t> writes; // offsets from the payload
      std::string expected;
   } cases[] = {
      {1, {1}, beyond},
      {1, {1, 7}, beyond + beyond},
      {100, {-17}, before},
      {5001, {-17, 5001}, beyond + before},
   };
   for (const auto& c : cases) {
      char* payload = bytes(heap.alloc(c.size));
      for (ptrdiff_t offset : c.writes)
         payload[offset] = 0;
      EXPECT_EQ(captureStdout([&] { heap.deAlloc(payload); }), c.expected) << "size " << c.size;
   }
}

TEST(STHeap, AReleaseWithADamagedHeaderIsRefusedAndTheBlockStays)
{
   STHeap heap;
   char* payload = bytes(heap.alloc(100));
   EXPECT_EQ(STHeap::ptrSize(payload), 100u);
   auto* header = reinterpret_cast<StompTrackerInfo*>(payload) - 1;
   // The check must be the complement of the size, so 0 doesn't fit a size of 100 and the header
   // no longer counts as valid.
   header->check = 0;
   EXPECT_EQ(STHeap::ptrSize(payload), 0u);

   const uint64_t committed = Zb::stats.committed;
   EXPECT_EQ(captureStdout([&] { heap.deAlloc(payload); }), "Header corrupted in stFree! (" + typeName() + ")");
   EXPECT_EQ(Zb::stats.committed, committed);
   // This write would fault if the refused release had given the page back.
   payload[99] = 1; // still committed
}

TEST(STHeap, ReallocCopiesWhatBothBlocksHold)
{
   STHeap heap;
   char* fresh = bytes(heap.reAlloc(nullptr, 10));
   EXPECT_EQ(STHeap::ptrSize(fresh), 10u);
   memcpy(fresh, "0123456789", 10);

   char* grown = bytes(heap.reAlloc(fresh, 5000));
   EXPECT_NE(grown, fresh);
   EXPECT_EQ(memcmp(grown, "0123456789", 10), 0);
   // Going from 5000 to 4 bytes must copy 4, the smaller of the two sizes; copying the old size
   // would run past the new block.
   char* shrunk = bytes(heap.reAlloc(grown, 4));
   EXPECT_EQ(memcmp(shrunk, "0123", 4), 0);
   EXPECT_EQ(STHeap::ptrSize(shrunk), 4u);
   heap.deAlloc(shrunk);
}

TEST(STHeap, AReleasedRangeIsQuarantinedForTwoMilliseconds)
{
   // 23 data pages: a range of 24 pages, a bin of its own among these tests.
   STHeap heap;
   const uint64_t size = 22 * kPage + 100;
   void* first = heap.alloc(size);
   // Taken before the release, while askedBy is taken after the next allocation. The measured span
   // is thus never shorter than the real one, and a slow machine can't make the check fail
   // wrongly.
   const double releasedBefore = Zb::now();
   heap.deAlloc(first);
   void* second = heap.alloc(size);
   const double askedBy = Zb::now();
   EXPECT_TRUE(second != first || askedBy >= releasedBefore + 2) << "handed out again before its quarantine ended";
   heap.deAlloc(second);

   const double lastRelease = Zb::now();
   ASSERT_TRUE(ZbTest::waitFor([&] { return Zb::now() >= lastRelease + 3; }));
   void* third = heap.alloc(size);
   EXPECT_TRUE(third == first || third == second) << "a ready range of the bin is used again";
   heap.deAlloc(third);
}

TEST(STHeap, EveryTenThousandthReleaseMergesTheReadyRanges)
{
   STHeap heap;
   heap.deAlloc(heap.alloc(1)); // set up the shared state
   // Makes sure that at least 1000 releases remain before the next merge. With the counter at
   // 9500, for example, 500 are used up here and pending becomes 10000; at 3000 nothing is done
   // and pending is 7000.
   if (10000 - Zb::totalFrees % 10000 < 1000) {
      while (Zb::totalFrees % 10000)
         heap.deAlloc(heap.alloc(1));
   }
   const uint64_t pending = 10000 - Zb::totalFrees % 10000;
   const uint64_t strayBefore = Zb::bl->rangesInBin(1);
   std::vector<void*> blocks;
   for (uint64_t i = 0; i < pending; ++i)
      blocks.push_back(heap.alloc(1));
   // Stops one short, so that the release which triggers the merge can wait until the quarantine
   // of these ranges is over.
   for (uint64_t i = 0; i + 1 < pending; ++i)
      heap.deAlloc(blocks[i]);
   const double released = Zb::now();
   ASSERT_TRUE(ZbTest::waitFor([&] { return Zb::now() >= released + 3; }));
   ASSERT_GE(Zb::bl->rangesInBin(1), pending - 1) << "each released 1-byte block is a 2-page range";

   heap.deAlloc(blocks.back());
   EXPECT_EQ(Zb::totalFrees % 10000, 0u);
   // The last block's own range has only just been released, isn't ready and so can't join the
   // merge; that accounts for the extra one.
   EXPECT_LE(Zb::bl->rangesInBin(1), strayBefore + 1) << "the ready ranges merged; the last release waits";
   bool merged = false;
   for (const Zb::Slot* slot = Zb::bl->firstRange(); slot; slot = slot->next)
      merged = merged || slot->size >= (pending - 1) * 2 * kPage;
   EXPECT_TRUE(merged) << "one range spans the released blocks";
}

TEST(STHeap, ThreadsAllocatingAtOnceGetDisjointBlocks)
{
   STHeap heap;
   // Sets up the shared state before the threads start, so that the requested count read next is a
   // proper base.
   heap.deAlloc(heap.alloc(1));
   const uint64_t requested = Zb::stats.requested;
   std::atomic<int> overlaps{0};
   std::vector<std::thread> threads;
   for (int t = 0; t < 8; ++t) {
      threads.emplace_back([&heap, t, &overlaps] {
         // A fixed seed for each thread gives the same sizes, from 1 to 9000 bytes, in every run.
         // Each thread fills its blocks with its own letter, so a foreign letter read back means
         // that two live blocks overlap.
         uint32_t seed = 777u + uint32_t(t);
         for (int round = 0; round < 500; ++round) {
            seed = seed * 1664525u + 1013904223u;
            const uint64_t size = 1 + (seed >> 8) % 9000;
            char* block = bytes(heap.alloc(size));
            memset(block, 'A' + t, size);
            for (uint64_t i = 0; i < size; i += 61)
               if (block[i] != 'A' + t)
                  ++overlaps;
            heap.deAlloc(block);
         }
      });
   }
   for (std::thread& thread : threads)
      thread.join();
   EXPECT_EQ(overlaps.load(), 0);
   EXPECT_EQ(Zb::stats.requested, requested);
}

TEST(STHeapDeathTest, WritingEightBytesPastAOneByteBlockFaults)
{
   // Runs the death test in a freshly started copy of the program, which is the style meant for
   // programs that may have started threads.
   GTEST_FLAG_SET(death_test_style, "threadsafe");
   STHeap heap;
   char* payload = bytes(heap.alloc(1));
   payload[7] = 0; // still the block's page
   // The payload starts 8 bytes before the end of its page, so index 8 is the first byte of the
   // next page, which isn't committed. The volatile access keeps the compiler from dropping the
   // write.
   EXPECT_DEATH(static_cast<volatile char*>(heap.alloc(1))[8] = 0, "");
}

TEST(STHeapDeathTest, ReadingAReleasedBlockFaults)
{
   GTEST_FLAG_SET(death_test_style, "threadsafe");
   // Everything, including the heap, happens in the child process. The fault has to come from the
   // read in fprintf, which volatile keeps from being replaced by the 1 stored earlier.
   EXPECT_DEATH(
      {
         STHeap heap;
         volatile char* payload = bytes(heap.alloc(64));
         payload[0] = 1;
         heap.deAlloc(const_cast<char*>(payload));
         fprintf(stderr, "read %d\n", payload[0]);
      },
      "");
}

TEST(StompTrackerBinList, RangesAreCutFromTheFirstReadyRangeOfTheSizesBinOrAbove)
{
   // Four bins: 0 to 2 hold ranges of one, two and three pages, and bin 3 takes everything longer.
   // The last argument limits the number of slots.
   StompTrackerBinList list(kPage, 4, 1, 16);
   list.initPoolAndBins();
   const double ready = Zb::now() - 1;
   const double later = Zb::now() + 100000;
   list.freeBlock(2 * kPage, at(0), later);   // bin 1, not ready
   list.freeBlock(3 * kPage, at(10), ready);  // bin 2
   list.freeBlock(6 * kPage, at(20), ready);  // bin 3, the last: every longer range
   list.freeBlock(9 * kPage, at(40), ready);
   EXPECT_EQ(list.deduceBinIndex(kPage), 0u);
   EXPECT_EQ(list.deduceBinIndex(100 * kPage), 3u);

   double readyTime = 0;
   EXPECT_EQ(list.allocBlock(2 * kPage, readyTime), at(10)) << "bin 1 is not ready: bin 2 serves";
   EXPECT_EQ(readyTime, ready);
   EXPECT_EQ(list.rangesInBin(0), 1u) << "the remaining page is free again";
   // The 6-page range comes first in the last bin but is too short for 8 pages, so the search has
   // to go on to the 9-page one. What is left can't serve 10 pages, hence the null result after
   // it.
   EXPECT_EQ(list.allocBlock(8 * kPage, readyTime), at(40)) << "the last bin's first long-enough range";
   EXPECT_EQ(list.allocBlock(10 * kPage, readyTime), nullptr);
   EXPECT_EQ(list.allocBlock(6 * kPage, readyTime), at(20));
   EXPECT_EQ(list.rangesInBin(3), 0u);
}

TEST(StompTrackerBinList, RangesOfABinLieTogetherInArrivalOrder)
{
   StompTrackerBinList list(kPage, 4, 1, 16);
   list.initPoolAndBins();
   const double before = Zb::now();
   list.freeBlock(kPage, at(0), -1);
   list.freeBlock(2 * kPage, at(10), -1);
   list.freeBlock(kPage, at(20), -1);
   // The second one-page range arrived last but stands before the two-page range, because bins
   // follow each other by size and arrival counts only within a bin.
   const std::vector<std::pair<uintptr_t, uint64_t>> expected = {
      {address(at(0)), kPage}, {address(at(20)), kPage}, {address(at(10)), 2 * kPage}};
   EXPECT_EQ(ranges(list), expected);
   EXPECT_GE(list.firstRange()->readyTime, before + 2) << "a negative ready time means 2 ms from now";
}

TEST(StompTrackerBinList, RebuildingMergesTouchingReadyRangesAndQueuesTheRestByReadyTime)
{
   StompTrackerBinList list(kPage, 4, 1, 16);
   list.initPoolAndBins();
   const double ready = Zb::now() - 1;
   const double soon = Zb::now() + 50000;
   const double later = Zb::now() + 100000;
   list.freeBlock(kPage, at(2), ready);
   list.freeBlock(kPage, at(7), later);
   list.freeBlock(kPage, at(0), ready);
   list.freeBlock(kPage, at(6), soon);
   list.freeBlock(kPage, at(1), ready); // joins 0 and 2
   list.freeBlock(2 * kPage, at(3), ready);
   list.defrag();
   // Pages 0 to 4 are ready and touch, so they become one range, which moves to the last bin.
   // Pages 6 and 7 touch as well but aren't ready and stay apart; page 7 arrived first, yet page 6
   // leads because it is ready sooner.
   const std::vector<std::pair<uintptr_t, uint64_t>> expected = {
      {address(at(0)), 5 * kPage}, {address(at(6)), kPage}, {address(at(7)), kPage}};
   EXPECT_EQ(ranges(list), expected);
   EXPECT_EQ(list.rangesInBin(0), 2u);
   EXPECT_EQ(list.rangesInBin(3), 1u);
}

TEST(StompTrackerBinList, RunningOutOfSlotsThrows)
{
   // Room for two slots. The ranges freed below leave a page between them, so none could be joined
   // and the third needs a slot of its own.
   StompTrackerBinList list(kPage, 4, 1, 2);
   list.initPoolAndBins();
   list.freeBlock(kPage, at(0), -1);
   list.freeBlock(kPage, at(2), -1);
   try {
      list.freeBlock(kPage, at(4), -1);
      FAIL() << "expected an exception";
   } catch (const Zb::Exception::RuntimeError& e) {
      EXPECT_STREQ(e.message(), "Failed");
      EXPECT_STREQ(e.file(), "OS/Shared/ZbHeap_StompTracker");
      EXPECT_EQ(e.line(), 779);
   }
}
