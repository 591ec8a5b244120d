/*
 * Checks how a pool finds, makes and keeps codec instances. For each frame the pool compares the
 * kept instances through the function passed in, takes a match with lock(), or calls the maker and
 * keeps what it returns. Counters in the instances and in this file show which of these happened.
 * The user hands an instance back with free(); the pool keeps its own reference until clear().
 */
#include "outside/plugins/CodecPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// An instance that counts how often it is taken and handed back.
class CountingCodec : public CodecInstance
{
public:
   bool lock() override
   {
      // Taking always succeeds here, so a matching instance is always reused.
      ++locks;
      return true;
   }
   void free() override { ++frees; }

   std::atomic<int> locks{0};
   std::atomic<int> frees{0};
};

// Shared by the plain functions below, which have no object to hold state. SetUp() resets both
// before each test.
std::vector<CodecSpec> seenSpecs;
int created = 0;

Zb::Ptr<CodecInstance> makeCounting(const Zb::Ptr<FrameBufferRep>&)
{
   // Returns the instance without calling lock(): the maker hands it over as already taken.
   ++created;
   return Zb::Ptr<CodecInstance>(new CountingCodec());
}

Zb::Ptr<CodecInstance> makeNothing(const Zb::Ptr<FrameBufferRep>&)
{
   // Attempts are counted even though they fail, which shows whether the pool tries again.
   ++created;
   return nullptr;
}

bool sameFormat(const CodecSpec& a, const CodecSpec& b)
{
   // The second argument is the spec of the frame being asked for; the first belongs to the kept
   // instance.
   seenSpecs.push_back(b);
   return a.format_ == b.format_;
}

Zb::Ptr<FrameBufferRep> frame(uint32_t format, uint32_t width, uint32_t height, uint32_t requestedWidth)
{
   // The same size goes into the metadata and the decompression info; only the requested width can
   // differ.
   return Zb::Ptr<FrameBufferRep>(new FrameBufferRep(ShotVideoMetadata(format, width, height),
                                                     VideoDecompressionInfo{width, height},
                                                     DecodeFormat{requestedWidth, 0}));
}

class Pool : public testing::Test
{
protected:
   void SetUp() override
   {
      seenSpecs.clear();
      created = 0;
   }

   CodecPool pool_;
};

} // namespace

TEST_F(Pool, MakesAnInstanceForTheFirstFrameAndHandsItOutTakenByItsMaker)
{
   Zb::Ptr<CodecInstance> codec = pool_.getCodec(frame(1, 64, 32, 64), makeCounting, sameFormat);

   ASSERT_TRUE(codec);
   EXPECT_EQ(created, 1);
   EXPECT_EQ(static_cast<CountingCodec*>(codec.get())->locks, 0) << "a new instance is already taken";
   EXPECT_EQ(pool_.size(), 1u);
}

TEST_F(Pool, ReusesAMatchingInstanceByTakingItAgain)
{
   Zb::Ptr<CodecInstance> first = pool_.getCodec(frame(1, 64, 32, 64), makeCounting, sameFormat);
   first->free();
   // Size and requested width differ from the first frame, but sameFormat looks at the format
   // alone, so it is a match. The single lock comes from this second call.
   Zb::Ptr<CodecInstance> second = pool_.getCodec(frame(1, 128, 64, 16), makeCounting, sameFormat);

   EXPECT_EQ(second.get(), first.get());
   EXPECT_EQ(created, 1);
   EXPECT_EQ(static_cast<CountingCodec*>(second.get())->locks, 1);
}

TEST_F(Pool, ComparesSpecsMadeFromTheFrame)
{
   pool_.getCodec(frame(7, 64, 32, 64), makeCounting, sameFormat);
   pool_.getCodec(frame(9, 1920, 1080, 480), makeCounting, sameFormat);

   // The first call found an empty pool and had nothing to compare, so only the second call, for
   // format 9, reached sameFormat.
   ASSERT_EQ(seenSpecs.size(), 1u);
   EXPECT_EQ(seenSpecs[0].format_, 9u);
   EXPECT_EQ(seenSpecs[0].requestedWidth_, 480u);
   // Width sits in the low 16 bits and height in the high 16: 1920 + 1080 * 65536 = 70780800.
   EXPECT_EQ(seenSpecs[0].frameSize_, 1920u | 1080u << 16);
   EXPECT_EQ(created, 2) << "another format needs another instance";
   EXPECT_EQ(pool_.size(), 2u);
}

TEST_F(Pool, KeepsNothingWhenNoInstanceCanBeMade)
{
   EXPECT_FALSE(pool_.getCodec(frame(1, 64, 32, 64), makeNothing, sameFormat));
   // A failed attempt is not remembered: the maker is called again for the same frame.
   EXPECT_FALSE(pool_.getCodec(frame(1, 64, 32, 64), makeNothing, sameFormat));
   EXPECT_EQ(created, 2);
   EXPECT_EQ(pool_.size(), 0u);
}

TEST_F(Pool, ClearLetsGoOfTheInstances)
{
   Zb::Ptr<CodecInstance> codec = pool_.getCodec(frame(1, 64, 32, 64), makeCounting, sameFormat);
   // Only the pool's reference goes; an instance still in use lives on with its holder.
   pool_.clear();

   EXPECT_EQ(pool_.size(), 0u);
   EXPECT_EQ(codec.useCount(), 1) << "only the caller holds it now";
}
