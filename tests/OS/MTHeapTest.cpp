/*
 * Checks where a multi-threaded heap places its blocks, how it resizes them and how it takes them
 * back. Small sizes are served from bins in steps of 16 bytes, larger ones by a large-object heap
 * shared by the process, and the caller's size is kept just before the payload. Helpers read that
 * field and ask the large-object heap whether a block is its own. The fixture gives each test a
 * new heap, which makes addresses and reuse predictable; tests that need to recognise large blocks
 * are skipped where there is no pool.
 */
#include "OS/Shared/ZbHeap_LargeObject.h"
#include "OS/Shared/ZbHeap_MultiThreaded.h"
#include "Zb/ZbException.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

using Zb::MTHeap;

namespace {

constexpr uint64_t kGiB = uint64_t(1) << 30;

char* bytes(void* p)
{
   return static_cast<char*>(p);
}

// The size is in the four bytes just before the payload, and memcpy reads it without assumptions
// about type or alignment.
uint32_t sizeFieldOf(void* payload)
{
   uint32_t size;
   memcpy(&size, bytes(payload) - 4, sizeof size);
   return size;
}

// Large blocks are told by the pool; without one they come from malloc.
bool havePool()
{
   return Zb::LargeObjectHeap::instance()->poolLimit() != nullptr;
}

// The large-object heap knows a block by its start, 16 bytes before the payload. The tests also
// ask after a release, when the answer must be false.
bool isLargeBlock(void* payload)
{
   return Zb::LargeObjectHeap::instance()->Validate(bytes(payload) - 16);
}

// A heap of its own per test: its bins start empty, so blocks of a bin come in address order.
class MTHeapTest : public testing::Test
{
protected:
   std::unique_ptr<MTHeap> heap_ = std::make_unique<MTHeap>();
};

} // namespace

// The four bytes of the size field count towards the block: 12 + 4 = 16 fits bin 0, while 13 + 4 =
// 17 needs bin 1. The last bin ends at 32764 + 4 = 32768; larger sizes get 0xFFFF, meaning no bin.
TEST(MTHeapBins, SizesMapToBinsOfSixteenByteSteps)
{
   const struct
   {
      uint64_t size;
      uint32_t bin;
   } cases[] = {{0, 0}, {1, 0}, {12, 0}, {13, 1}, {28, 1}, {29, 2}, {32764, 2047}, {32765, 0xFFFF}, {1000000, 0xFFFF}};
   for (const auto& c : cases)
      EXPECT_EQ(MTHeap::getBinIndexFromSize(c.size), c.bin) << "size " << c.size;
   // Bin 1 covers blocks of 17 to 32 bytes with the size field included, which leaves 28 for the
   // caller.
   EXPECT_EQ(MTHeap::getBinMaxSize(1), 32u);
   EXPECT_EQ(MTHeap::getBinFreeSize(1), 28u);
   EXPECT_EQ(MTHeap::getBinMinSize(1), 17u);
}

TEST_F(MTHeapTest, SmallBlocksComeFromTheirBinAlignedAndOneStrideApart)
{
   const struct
   {
      uint64_t size;
      // The size plus 4, rounded up to 16: 100 + 4 = 104 gives 112.
      ptrdiff_t stride;
   } cases[] = {{1, 16}, {12, 16}, {13, 32}, {100, 112}, {32764, 32768}};
   for (const auto& c : cases) {
      void* first = heap_->alloc(c.size);
      void* second = heap_->alloc(c.size);
      EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 16, 0u) << "size " << c.size;
      EXPECT_EQ(sizeFieldOf(first), c.size);
      // The payload starts 16 bytes into a 65536-byte chunk, so a second block of 32768 does not
      // fit behind it. The stride in this row is therefore not compared.
      if (c.size == 32764)
         EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 65536, 16u) << "one block per chunk";
      else
         EXPECT_EQ(bytes(second) - bytes(first), c.stride) << "size " << c.size;
      memset(first, 0x5A, c.size);
      // The bin hands out the block released last, so first is released after second in order to
      // come back next.
      heap_->deAlloc(second);
      heap_->deAlloc(first);
      EXPECT_EQ(heap_->alloc(c.size), first) << "a released block is the next one handed out";
   }
   EXPECT_EQ(sizeFieldOf(heap_->alloc(0)), 1u) << "0 bytes take 1";
}

TEST_F(MTHeapTest, LargerBlocksGoToTheLargeObjectHeap)
{
   if (!havePool())
      GTEST_SKIP() << "no large-object pool";
   void* large = heap_->alloc(32765);
   EXPECT_TRUE(isLargeBlock(large));
   EXPECT_EQ(sizeFieldOf(large), 32765u);
   memset(large, 1, 32765);
   heap_->deAlloc(large);
   EXPECT_FALSE(isLargeBlock(large)) << "released to the large-object heap";
}

TEST_F(MTHeapTest, ReallocStaysInPlaceWhileTheBinHasRoom)
{
   // Exactly 20 characters are copied, without the terminator, so the later comparison uses
   // memcmp.
   char* block = bytes(heap_->alloc(20));
   memcpy(block, "twenty bytes, almost", 20);
   EXPECT_EQ(heap_->reAlloc(block, 28), block) << "bin 1 holds up to 28 bytes";
   EXPECT_EQ(sizeFieldOf(block), 28u);

   // 29 + 4 = 33 bytes no longer fit the 32 of bin 1, so the block must move to bin 2 and take its
   // contents along.
   char* moved = bytes(heap_->reAlloc(block, 29));
   ASSERT_NE(moved, block);
   EXPECT_EQ(memcmp(moved, "twenty bytes, almost", 20), 0);
   EXPECT_EQ(sizeFieldOf(moved), 29u);
   heap_->deAlloc(moved);

   void* fresh = heap_->reAlloc(nullptr, 40);
   EXPECT_EQ(sizeFieldOf(fresh), 40u) << "a null block is allocated";
   heap_->deAlloc(fresh);
}

TEST_F(MTHeapTest, ABlockShrunkInPlaceIsReleasedToItsOwnBin)
{
   // Blocks of bin 2 (48-byte stride) shrunk to sizes of bins 0 and 1: the odd ones lie
   // where a 32-byte stride would not put them.
   std::vector<void*> blocks;
   for (int i = 0; i < 6; ++i)
      blocks.push_back(heap_->alloc(40));
   // The size field now names a smaller bin than the one the block came from, so a release that
   // trusted it would go to the wrong list. Shrinking to 0 keeps the block as well.
   const uint64_t shrunk[] = {1, 12, 13, 20, 28, 0};
   for (int i = 0; i < 6; ++i)
      EXPECT_EQ(heap_->reAlloc(blocks[i], shrunk[i]), blocks[i]);
   for (void* block : blocks)
      EXPECT_NO_THROW(heap_->deAlloc(block));
   // The blocks come back in the reverse order of their release.
   for (int i = 5; i >= 0; --i)
      EXPECT_EQ(heap_->alloc(40), blocks[i]) << "bin 2 has its blocks back";
}

TEST_F(MTHeapTest, ReleasingAPointerThatIsNoBlockThrowsAndChangesNothing)
{
   char* block = bytes(heap_->alloc(40));
   // Puts known zeros where the size field of the false pointer block + 8 would be, in bytes 4 to
   // 7.
   memset(block, 0, 40);
   void* next = heap_->alloc(40);
   // Gives the bin's list a known head, which the last check must find untouched.
   heap_->deAlloc(next);
   try {
      heap_->deAlloc(block + 8);
      FAIL() << "expected an exception";
   } catch (const Zb::Exception::RuntimeError& e) {
      // Text, file and line are compared exactly, so a change to what the heap reports needs the
      // same change here.
      EXPECT_STREQ(e.message(), "Attempt to free invalid pointer (invalid alignment)");
      EXPECT_STREQ(e.file(), "OS/Shared/ZbHeap_MultiThreaded");
      EXPECT_EQ(e.line(), 277);
      EXPECT_STREQ(e.typeName(), "RuntimeError");
   }
   EXPECT_EQ(heap_->alloc(40), next) << "the bin's list is unchanged";
}

TEST_F(MTHeapTest, LargeBlocksGrowShrinkAndMoveWithTheirBytes)
{
   if (!havePool())
      GTEST_SKIP() << "no large-object pool";
   char* block = bytes(heap_->alloc(100000));
   // A period of 251 does not line up with powers of two, so bytes copied from a shifted place
   // would show.
   for (int i = 0; i < 100000; ++i)
      block[i] = char(i % 251);

   char* grown = bytes(heap_->reAlloc(block, 300000));
   EXPECT_EQ(sizeFieldOf(grown), 300000u);
   EXPECT_TRUE(isLargeBlock(grown));
   for (int i = 0; i < 100000; i += 13)
      ASSERT_EQ(grown[i], char(i % 251)) << "byte " << i;

   // 1000 bytes fit a bin, so the block leaves the large-object heap and only its first 1000 bytes
   // are kept.
   char* small = bytes(heap_->reAlloc(grown, 1000));
   EXPECT_FALSE(isLargeBlock(small));
   EXPECT_EQ(sizeFieldOf(small), 1000u);
   for (int i = 0; i < 1000; ++i)
      ASSERT_EQ(small[i], char(i % 251)) << "byte " << i;
   EXPECT_FALSE(isLargeBlock(grown)) << "the large block is released";
   heap_->deAlloc(small);
}

TEST_F(MTHeapTest, BlocksOfFourGigabytesOrMoreAreReleasedAsLargeBlocks)
{
   if (!havePool())
      GTEST_SKIP() << "no large-object pool";
   const uint64_t inUse = Zb::LargeObjectHeap::bytesInUse();
   // Cut to 32 bits these sizes are 0 and 100, which look like blocks of bins 0 and 6. The release
   // must still recognise them as large.
   for (const uint64_t size : {4 * kGiB, 4 * kGiB + 100}) {
      void* block = heap_->alloc(size);
      ASSERT_TRUE(isLargeBlock(block)) << "size " << size;
      EXPECT_NO_THROW(heap_->deAlloc(block)) << "size " << size;
      EXPECT_FALSE(isLargeBlock(block)) << "size " << size;
   }
   EXPECT_EQ(Zb::LargeObjectHeap::bytesInUse(), inUse);
   char* first = bytes(heap_->alloc(20));
   char* second = bytes(heap_->alloc(20));
   EXPECT_EQ(second - first, 32) << "no stray block entered a bin";
}

TEST_F(MTHeapTest, ManyBinsTakeFurtherRegions)
{
   EXPECT_EQ(heap_->regionCount(), 1u);
   // Asks for the largest size of each bin, from 12 up to 1596 bytes. Each bin takes a chunk of
   // its own, and 100 chunks exceed the 63 of one region.
   for (uint32_t bin = 0; bin < 100; ++bin)
      heap_->alloc(16 * bin + 12);
   EXPECT_EQ(heap_->regionCount(), 2u) << "one region holds at most 63 chunks";
   EXPECT_FALSE(heap_->outOfMemory());
   EXPECT_TRUE(heap_->isPointerValid(nullptr));
}

TEST_F(MTHeapTest, ThreadsAllocatingAtOnceGetDisjointBlocks)
{
   std::atomic<int> overlaps{0};
   std::vector<std::thread> threads;
   for (int t = 0; t < 8; ++t) {
      // Each thread fills its blocks with its own letter and checks every seventh byte before
      // releasing them, so blocks that overlap between threads show up as a foreign letter.
      threads.emplace_back([this, t, &overlaps] {
         std::vector<std::pair<char*, uint64_t>> live;
         uint32_t seed = 12345u + uint32_t(t);
         for (int round = 0; round < 5000; ++round) {
            seed = seed * 1664525u + 1013904223u;
            // Always allocates below 64 live blocks; above that the top bit of the seed chooses
            // between allocating and releasing.
            if (live.size() < 64 || (seed >> 31)) {
               // About one size in five lies between 33000 and 72999 and goes to the large-object
               // heap; the others, 1 to 300 bytes, use the bins.
               const uint64_t size = (seed >> 8) % 5 == 0 ? 33000 + (seed >> 12) % 40000 : 1 + (seed >> 12) % 300;
               char* block = bytes(heap_->alloc(size));
               memset(block, 'A' + t, size);
               live.emplace_back(block, size);
            } else {
               const size_t which = (seed >> 8) % live.size();
               auto [block, size] = live[which];
               for (uint64_t i = 0; i < size; i += 7)
                  if (block[i] != 'A' + t)
                     ++overlaps;
               heap_->deAlloc(block);
               // Fills the gap with the last entry, so that removal does not shift the list.
               live[which] = live.back();
               live.pop_back();
            }
         }
         for (auto [block, size] : live)
            heap_->deAlloc(block);
      });
   }
   for (std::thread& thread : threads)
      thread.join();
   EXPECT_EQ(overlaps.load(), 0) << "no thread saw another's bytes in its block";
}

TEST_F(MTHeapTest, ReportAddsTheLargeObjectHeapsUsage)
{
   // Empties the stdio buffer first, so that text printed earlier does not end up in the capture.
   fflush(stdout);
   testing::internal::CaptureStdout();
   heap_->report();
   fflush(stdout);
   // Only the form is checked, since the large-object heap's figures depend on what else the
   // process has allocated.
   EXPECT_THAT(testing::internal::GetCapturedStdout(), testing::MatchesRegex("[0-9]+Mb in pool size [0-9]+, [0-9]+Mb used size [0-9]+\n"));
}
