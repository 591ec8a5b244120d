#include "AppKitTestSupport.h"

#include "platform/Foundation/NSTimer.h"

#include <chrono>

using namespace AppKitTest;

using TimerTest = Fixture;

TEST_F(TimerTest, ARepeatingTimerTicksWhileTheApplicationRunsUntilInvalidated)
{
   NSApplication::sharedApplication();
   int ticks = 0;
   const auto start = std::chrono::steady_clock::now();
   NSTimer* timer = NSTimer::scheduledTimerWithTimeInterval(
      0.002,
      [&](NSTimer* self) {
         if (++ticks == 5) {
            self->invalidate();
            NSApp->stop(nullptr);
         }
      },
      nullptr, true);
   timer->retain(); // to ask it after its invalidation
   EXPECT_TRUE(timer->isValid());
   EXPECT_TRUE(WindowServer::runApplicationFor(30));
   EXPECT_EQ(ticks, 5);
   EXPECT_FALSE(timer->isValid());
   EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(10)) << "five periods at least";
   EXPECT_EQ(timer->retainCount(), 1u) << "the run loop let its reference go";
   timer->release();
}

TEST_F(TimerTest, AOneShotTimerTicksOnceAndIsInvalidated)
{
   NSApplication::sharedApplication();
   int ticks = 0;
   auto info = make<NSObject>();
   NSTimer* timer = NSTimer::scheduledTimerWithTimeInterval(0.001, [&](NSTimer*) { ++ticks; }, info.get(), false);
   timer->retain();
   EXPECT_EQ(timer->userInfo(), info.get());
   EXPECT_EQ(info->retainCount(), 2u) << "the timer keeps its user information";
   NSTimer::scheduledTimerWithTimeInterval(0.05, [](NSTimer*) { NSApp->stop(nullptr); }, nullptr, false);
   EXPECT_TRUE(WindowServer::runApplicationFor(30));
   EXPECT_EQ(ticks, 1);
   EXPECT_FALSE(timer->isValid());
   timer->fire();
   EXPECT_EQ(ticks, 1) << "an invalid timer does not fire";
   timer->release();
   EXPECT_EQ(info->retainCount(), 1u);
}

TEST_F(TimerTest, AnInvalidatedTimerNeverTicks)
{
   NSApplication::sharedApplication();
   int ticks = 0;
   NSTimer* timer = NSTimer::scheduledTimerWithTimeInterval(0.001, [&](NSTimer*) { ++ticks; }, nullptr, true);
   timer->invalidate();
   NSTimer::scheduledTimerWithTimeInterval(0.02, [](NSTimer*) { NSApp->stop(nullptr); }, nullptr, false);
   EXPECT_TRUE(WindowServer::runApplicationFor(30));
   EXPECT_EQ(ticks, 0);
}
