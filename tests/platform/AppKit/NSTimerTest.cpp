/*
 * Checks repeating, one-shot and invalidated timers against a fake clock. Time moves only when a
 * test advances it, and a due timer ticks only when WindowServer::processEvents runs, so each
 * check is an advance followed by a processing pass.
 */
#include "AppKitTestSupport.h"

#include "platform/Foundation/NSTimer.h"
#include "support/FakeClock.h"

#include <algorithm>
#include <chrono>

using namespace AppKitTest;
using namespace std::chrono_literals;

using TimerTest = Fixture;

TEST_F(TimerTest, ARepeatingTimerTicksEveryIntervalUntilInvalidated)
{
   ZbTest::FakeClock clock;
   int ticks = 0;
   NSTimer* timer = NSTimer::scheduledTimerWithTimeInterval(
      0.002,
      [&](NSTimer* self) {
         // The timer is invalidated from inside its own callback, so the sixth pass of the loop
         // below must still find five ticks.
         if (++ticks == 5)
            self->invalidate();
      },
      nullptr, true);
   timer->retain(); // to ask it after its invalidation
   EXPECT_TRUE(timer->isValid());
   clock.advance(1ms);
   WindowServer::processEvents();
   EXPECT_EQ(ticks, 0) << "the first tick comes one interval after scheduling";
   // This completes the 2 ms interval, so the loop's first pass already finds a tick due; each
   // later pass gets its 2 ms from the end of the one before.
   clock.advance(1ms);
   for (int period = 1; period <= 6; ++period) {
      WindowServer::processEvents();
      EXPECT_EQ(ticks, std::min(period, 5)) << "after " << period << " periods";
      clock.advance(2ms);
   }
   EXPECT_FALSE(timer->isValid());
   EXPECT_EQ(timer->retainCount(), 1u) << "the run loop let its reference go";
   timer->release();
}

TEST_F(TimerTest, AOneShotTimerTicksOnceAndIsInvalidated)
{
   ZbTest::FakeClock clock;
   int ticks = 0;
   auto info = make<NSObject>();
   NSTimer* timer = NSTimer::scheduledTimerWithTimeInterval(0.001, [&](NSTimer*) { ++ticks; }, info.get(), false);
   timer->retain();
   EXPECT_EQ(timer->userInfo(), info.get());
   EXPECT_EQ(info->retainCount(), 2u) << "the timer keeps its user information";
   for (int period = 0; period < 3; ++period) {
      clock.advance(1ms);
      WindowServer::processEvents();
   }
   EXPECT_EQ(ticks, 1);
   EXPECT_FALSE(timer->isValid());
   // Even a direct call must respect the invalidation that followed the single tick.
   timer->fire();
   EXPECT_EQ(ticks, 1) << "an invalid timer does not fire";
   timer->release();
   EXPECT_EQ(info->retainCount(), 1u);
}

TEST_F(TimerTest, AnInvalidatedTimerNeverTicks)
{
   ZbTest::FakeClock clock;
   int ticks = 0;
   NSTimer* timer = NSTimer::scheduledTimerWithTimeInterval(0.001, [&](NSTimer*) { ++ticks; }, nullptr, true);
   // The test holds no reference of its own, so the timer is not touched after this.
   timer->invalidate();
   clock.advance(10ms);
   WindowServer::processEvents();
   EXPECT_EQ(ticks, 0);
}
