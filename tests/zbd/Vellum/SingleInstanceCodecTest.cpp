#include "zbd/Vellum/SingleInstanceCodec.h"

#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

class Codec : public SingleInstanceCodec
{
};

// Another thread that takes the codec and keeps it.
class Taker
{
public:
   explicit Taker(const Zb::Ptr<Codec>& codec)
      : thread_([this, codec] {
           codec->lock();
           taken_ = true;
        })
   {
   }
   ~Taker() { thread_.join(); }

   // True once the other thread has the codec (waiting at most bound).
   bool took(std::chrono::milliseconds bound) { return ZbTest::waitFor([this] { return taken_.load(); }, bound); }

private:
   std::atomic<bool> taken_{false};
   std::thread thread_;
};

// Long enough for a thread that could take the codec to have done so.
constexpr std::chrono::milliseconds kChance(100);

} // namespace

TEST(SingleInstanceCodec, IsTakenByItsCreator)
{
   Zb::Ptr<Codec> codec(new Codec());
   EXPECT_EQ(codec->getLockCount(), 1);

   codec->free();
   EXPECT_EQ(codec->getLockCount(), 0);
   EXPECT_TRUE(codec->lock()) << "free: taken again at once";
   EXPECT_EQ(codec->getLockCount(), 1);
}

TEST(SingleInstanceCodec, ASecondUserWaitsUntilTheHolderFreesIt)
{
   Zb::Ptr<Codec> codec(new Codec());
   Taker other(codec);

   EXPECT_FALSE(other.took(kChance)) << "the creator still has it";
   codec->free();
   EXPECT_TRUE(other.took(std::chrono::seconds(10)));
   EXPECT_EQ(codec->getLockCount(), 1);
   codec->free();
}

TEST(SingleInstanceCodec, FreeingAnInstanceNobodyHoldsAddsNoSecondPermit)
{
   Zb::Ptr<Codec> codec(new Codec());
   codec->free();
   codec->free();
   EXPECT_EQ(codec->getLockCount(), 0);

   codec->lock();
   Taker other(codec);
   EXPECT_FALSE(other.took(kChance)) << "only one user at a time, however often it was freed";
   codec->free();
   EXPECT_TRUE(other.took(std::chrono::seconds(10)));
   codec->free();
}
