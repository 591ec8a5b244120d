/*
 * Checks that each thread gets its own run loop and that blocks, stops, timers and file-descriptor
 * sources behave across threads. Tests either run the calling thread's loop for a bounded time and
 * read the result code, or start a helper thread whose loop they post to and wait on. Timers that
 * must fire are driven by a fake clock instead of sleeping. Call-outs record into a struct passed
 * as context, whose atomic counters tell the waiting test that a call has happened. A loop used
 * after its thread has ended must have been retained first.
 */
#include "platform/CoreFoundation/CFRunLoop.h"

#include "support/FakeClock.h"
#include "support/RunOnLoop.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A thread that runs its run loop until stopped, and hands out the loop.
class LoopThread
{
public:
   // Returns once the loop is published, which may be before it runs; a stop sent in between is
   // not lost, as a loop keeps it for its next run.
   LoopThread()
      : thread_([this] {
           CFRunLoopRef loop = CFRunLoopGetCurrent();
           // The destructor releases the loop after the thread has ended, so it needs a reference
           // beyond the thread's own.
           CFRetain(loop);
           loop_.store(loop);
           CFRunLoopRun();
           done_.store(true);
        })
   {
      ZbTest::waitFor([&] { return loop_.load() != nullptr; });
   }

   // A test may have stopped the loop already, so the stop is sent only if the run has not
   // returned. The join comes before the release because the thread uses the loop until it ends.
   ~LoopThread()
   {
      if (!done_.load())
         CFRunLoopStop(loop_.load());
      thread_.join();
      CFRelease(loop_.load());
   }

   CFRunLoopRef loop() const { return loop_.load(); }
   std::thread::id id() const { return thread_.get_id(); }
   bool done() const { return done_.load(); }

   // Runs `work` on the loop's thread and waits for it.
   void runOn(std::function<void()> work) const
   {
      ZbTest::runOnLoop(loop(), work);
   }

private:
   std::atomic<CFRunLoopRef> loop_{nullptr};
   std::atomic<bool> done_{false};
   // Declared last so that loop_ and done_ are set up before the thread, which writes them,
   // starts.
   std::thread thread_;
};

TEST(RunLoop, EveryThreadHasItsOwnLoop)
{
   CFRunLoopRef mine = CFRunLoopGetCurrent();
   EXPECT_EQ(CFRunLoopGetCurrent(), mine);
   CFRunLoopRef other = nullptr;
   std::thread([&] { other = CFRunLoopGetCurrent(); }).join();
   EXPECT_NE(other, mine);
}

TEST(RunLoop, StopFromAnotherThreadEndsTheRun)
{
   LoopThread thread;
   thread.runOn([] {}); // the loop is running
   EXPECT_FALSE(thread.done());
   CFRunLoopStop(thread.loop());
   EXPECT_TRUE(ZbTest::waitFor([&] { return thread.done(); })) << "CFRunLoopRun returned";
}

TEST(RunLoop, StopBeforeRunIsKeptForTheNextRun)
{
   CFRunLoopStop(CFRunLoopGetCurrent());
   // The ten seconds are only an upper bound, since the kept stop ends this run. The second run
   // has nothing to serve, yet it must wait out its 0.01 seconds and report a timeout.
   EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 10.0, false), kCFRunLoopRunStopped);
   EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.01, false), kCFRunLoopRunTimedOut)
      << "the stop was used up by the first run";
}

TEST(RunLoop, StopFromABlockEndsOnlyTheInnermostRun)
{
   std::vector<SInt32> results;
   // The outer run calls this block, which posts the stop and then runs the loop again from
   // inside. The nested run takes the stop and its result is pushed first; the outer run goes on
   // until its 0.05 seconds are up and gives the second.
   CFRunLoopPerformBlock(CFRunLoopGetCurrent(), kCFRunLoopDefaultMode, [&] {
      CFRunLoopPerformBlock(CFRunLoopGetCurrent(), kCFRunLoopDefaultMode,
                            [] { CFRunLoopStop(CFRunLoopGetCurrent()); });
      results.push_back(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 10.0, false));
   });
   results.push_back(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.05, false));
   EXPECT_EQ(results, (std::vector<SInt32>{kCFRunLoopRunStopped, kCFRunLoopRunTimedOut}));
}

TEST(RunLoop, PostedBlocksRunOnTheLoopThreadInOrder)
{
   LoopThread thread;
   std::mutex lock;
   std::vector<int> order;
   std::vector<std::thread::id> threads;
   std::atomic<int> finished{0};
   auto record = [&](int n) {
      std::lock_guard<std::mutex> hold(lock);
      order.push_back(n);
      threads.push_back(std::this_thread::get_id());
   };
   // The loop waits in a first block while the others are posted, so they all go into its
   // next turn together.
   std::atomic<bool> gate{false};
   CFRunLoopPerformBlock(thread.loop(), kCFRunLoopDefaultMode, [&] { ZbTest::waitFor([&] { return gate.load(); }); });
   constexpr int kBlocks = 200;
   for (int i = 0; i < kBlocks; ++i)
      CFRunLoopPerformBlock(thread.loop(), kCFRunLoopDefaultMode, [&, i] {
         record(i);
         // Block 0 posts number 200 while 1 to 199 are still queued, so it must come out last: the
         // order is 0 to 200, 201 entries.
         if (i == 0) // posted from a block: after every block already queued
            CFRunLoopPerformBlock(CFRunLoopGetCurrent(), kCFRunLoopDefaultMode, [&] {
               record(kBlocks);
               finished.store(1);
            });
      });
   gate.store(true);
   ASSERT_TRUE(ZbTest::waitFor([&] { return finished.load() == 1; }));
   std::lock_guard<std::mutex> hold(lock);
   ASSERT_EQ(order.size(), size_t(kBlocks + 1));
   for (int i = 0; i <= kBlocks; ++i)
      EXPECT_EQ(order[size_t(i)], i);
   for (const auto& id : threads)
      EXPECT_EQ(id, thread.id());
}

// Each block is posted as soon as the one before has run, while the loop goes back to its
// wait: a block posted while the loop decides to sleep must still wake it.
TEST(RunLoop, ABlockPostedWhileTheLoopGoesToSleepWakesIt)
{
   LoopThread thread;
   std::atomic<int> ran{0};
   // Many rounds, because the moment between the loop's last look at its queue and its sleep is
   // short and a single post would seldom hit it.
   constexpr int kBlocks = 20000;
   for (int i = 1; i <= kBlocks; ++i) {
      CFRunLoopPerformBlock(thread.loop(), kCFRunLoopDefaultMode, [&] { ran.fetch_add(1); });
      ASSERT_TRUE(ZbTest::waitFor([&] { return ran.load() == i; })) << "block " << i << " never ran";
   }
}

TEST(RunLoop, BlocksPostedToTheLoopOfAnEndedThreadAreDroppedUnrun)
{
   CFRunLoopRef loop = nullptr;
   std::thread([&] {
      loop = CFRunLoopGetCurrent();
      // Without this reference the loop could be freed with its thread, and the calls below still
      // use it.
      CFRetain(loop);
   }).join();
   auto token = std::make_shared<int>(0);
   bool ran = false;
   CFRunLoopPerformBlock(loop, kCFRunLoopDefaultMode, [token, &ran] { ran = true; });
   // The block's copy of token is the only other owner, so a count of 1 shows that the block has
   // been destroyed, not just left unrun.
   EXPECT_EQ(token.use_count(), 1) << "the block was freed at once";
   CFRunLoopStop(loop);
   CFRunLoopWakeUp(loop);
   EXPECT_FALSE(ran);
   CFRelease(loop);
}

// Timers -------------------------------------------------------------------------------------

struct TimerRecord
{
   std::atomic<int> fired{0};
   std::atomic<int> retained{0};
   std::atomic<int> released{0};
   std::thread::id thread;
   // Zero, the default, never matches, because fired is at least 1 when the two are compared.
   int invalidateAfter = 0; // firings after which the call-out invalidates its timer

   static const void* retain(const void* info)
   {
      static_cast<TimerRecord*>(const_cast<void*>(info))->retained++;
      return info;
   }
   static void release(const void* info) { static_cast<TimerRecord*>(const_cast<void*>(info))->released++; }
   static void fire(CFRunLoopTimerRef timer, void* info)
   {
      auto* self = static_cast<TimerRecord*>(info);
      // The thread is stored before fired goes up, so a test that has seen the count may read it.
      self->thread = std::this_thread::get_id();
      if (++self->fired == self->invalidateAfter)
         CFRunLoopTimerInvalidate(timer);
   }
   CFRunLoopTimerContext context() { return {0, this, retain, release, nullptr}; }
};

// One turn of the calling thread's loop, without waiting: the timers due now fire.
void takeATurn()
{
   // A limit of 0 seconds makes one pass, and the result is a timeout even when timers fired in
   // it.
   EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false), kCFRunLoopRunTimedOut);
}

TEST(RunLoopTimer, OneShotTimerFiresOnceOnTheLoopThreadWhenTheClockReachesItsDate)
{
   ZbTest::FakeClock clock;
   LoopThread thread;
   TimerRecord record;
   CFRunLoopTimerContext context = record.context();
   CFRunLoopTimerRef timer = CFRunLoopTimerCreate(kCFAllocatorDefault, CFAbsoluteTimeGetCurrent() + 3600, 0, 0, 0,
                                                  TimerRecord::fire, &context);
   EXPECT_EQ(record.retained.load(), 1);
   CFRunLoopAddTimer(thread.loop(), timer, kCFRunLoopDefaultMode); // added while the loop waits
   clock.advance(3600s - 1ms);
   thread.runOn([] {}); // a later turn: it fires due timers before it runs blocks
   EXPECT_EQ(record.fired.load(), 0) << "not before its date";
   clock.advance(1ms);
   // The loop waits for an hour of the clock; only moving the clock can wake it this soon.
   ASSERT_TRUE(ZbTest::waitFor([&] { return record.fired.load() == 1; }));
   EXPECT_EQ(record.thread, thread.id());
   // fired goes up inside the call-out, before the loop is done with the timer; one more turn lets
   // it finish before the validity is checked.
   thread.runOn([] {});
   EXPECT_FALSE(CFRunLoopTimerIsValid(timer)) << "a one-shot timer is done after firing";
   EXPECT_EQ(record.fired.load(), 1);
   EXPECT_EQ(record.released.load(), 0);
   CFRelease(timer);
   EXPECT_EQ(record.released.load(), 1) << "the context is released with the timer";
}

TEST(RunLoopTimer, RepeatingTimerFiresEachIntervalSkipsMissedFiringsAndStopsWhenInvalidated)
{
   ZbTest::FakeClock clock;
   TimerRecord record;
   record.invalidateAfter = 4;
   CFRunLoopTimerContext context = record.context();
   CFRunLoopTimerRef timer = CFRunLoopTimerCreate(kCFAllocatorDefault, CFAbsoluteTimeGetCurrent() + 0.01, 0.01, 0, 0,
                                                  TimerRecord::fire, &context);
   CFRunLoopAddTimer(CFRunLoopGetCurrent(), timer, kCFRunLoopDefaultMode);
   const struct
   {
      std::chrono::milliseconds at;
      int fired;
      const char* why;
   } steps[] = {
      {9ms, 0, "before the first date"},
      {10ms, 1, "at the first date"},
      {20ms, 2, "one interval later"},
      {45ms, 3, "the firings due at 30 and 40 ms make one"},
      {49ms, 3, "the next date stays on the beat of the first"},
      {50ms, 4, "on the beat; this call-out invalidates the timer"},
      {100ms, 4, "invalidated from its own call-out"},
   };
   std::chrono::milliseconds now{0};
   for (const auto& step : steps) {
      // The steps count from the start, so the clock moves by the difference: from 20 ms to 45 ms
      // is 25 ms. The dates 30 and 40 are then both past, one call is made for them, and the next
      // date is 50.
      clock.advance(step.at - now);
      now = step.at;
      takeATurn();
      EXPECT_EQ(record.fired.load(), step.fired) << step.why;
   }
   EXPECT_FALSE(CFRunLoopTimerIsValid(timer));
   CFRelease(timer);
}

TEST(RunLoopTimer, InvalidatedOrMovedTimerDoesNotFireEarly)
{
   ZbTest::FakeClock clock;
   // Both timers below are due at once. They add 1 and 10, so the sum tells which of them fired.
   int fired = 0;
   CFRunLoopTimerRef invalid = CFRunLoopTimerCreateWithHandler(kCFAllocatorDefault, CFAbsoluteTimeGetCurrent(), 0, 0,
                                                               0, [&](CFRunLoopTimerRef) { ++fired; });
   CFRunLoopAddTimer(CFRunLoopGetCurrent(), invalid, kCFRunLoopDefaultMode);
   CFRunLoopTimerInvalidate(invalid);
   CFRunLoopTimerRef moved = CFRunLoopTimerCreateWithHandler(kCFAllocatorDefault, CFAbsoluteTimeGetCurrent(), 0, 0, 0,
                                                             [&](CFRunLoopTimerRef) { fired += 10; });
   CFRunLoopAddTimer(CFRunLoopGetCurrent(), moved, kCFRunLoopDefaultMode);
   const CFAbsoluteTime later = CFAbsoluteTimeGetCurrent() + 3600;
   CFRunLoopTimerSetNextFireDate(moved, later);
   EXPECT_NEAR(CFRunLoopTimerGetNextFireDate(moved), later, 1e-6);
   takeATurn();
   clock.advance(3600s - 1ms);
   takeATurn();
   EXPECT_EQ(fired, 0);
   clock.advance(1ms);
   takeATurn();
   EXPECT_EQ(fired, 10) << "the moved timer fires at its new date";
   EXPECT_FALSE(CFRunLoopTimerIsValid(moved));
   CFRelease(moved);
   CFRelease(invalid);
}

TEST(RunLoopTimer, TimersOfAnEndedThreadAreInvalidated)
{
   CFRunLoopTimerRef timer = CFRunLoopTimerCreateWithHandler(
      kCFAllocatorDefault, CFAbsoluteTimeGetCurrent() + 3600, 0, 0, 0, [](CFRunLoopTimerRef) {});
   // The thread never runs its loop; its end alone must invalidate the timer.
   std::thread([&] { CFRunLoopAddTimer(CFRunLoopGetCurrent(), timer, kCFRunLoopDefaultMode); }).join();
   EXPECT_FALSE(CFRunLoopTimerIsValid(timer));
   CFRelease(timer);
}

// File-descriptor sources --------------------------------------------------------------------

struct PipeRecord
{
   std::atomic<int> calls{0};
   std::atomic<bool> reenable{true};
   std::thread::id thread;
   std::string bytes;

   // Each call reads at most 64 bytes, and another call comes only after the callbacks are enabled
   // again, here or by the test. bytes and thread are written before calls goes up, since the
   // tests wait on calls.
   static void readable(CFFileDescriptorRef descriptor, CFOptionFlags types, void* info)
   {
      auto* self = static_cast<PipeRecord*>(info);
      EXPECT_EQ(types, CFOptionFlags(kCFFileDescriptorReadCallBack));
      char buffer[64];
      const ssize_t got = read(CFFileDescriptorGetNativeDescriptor(descriptor), buffer, sizeof buffer);
      if (got > 0)
         self->bytes.append(buffer, size_t(got));
      self->thread = std::this_thread::get_id();
      self->calls++;
      if (self->reenable.load())
         CFFileDescriptorEnableCallBacks(descriptor, kCFFileDescriptorReadCallBack);
   }
};

class FileDescriptorSource : public testing::Test
{
protected:
   void SetUp() override
   {
      ASSERT_EQ(pipe2(fds_, O_NONBLOCK | O_CLOEXEC), 0);
      // No retain or release functions are given: record_ belongs to the fixture and outlasts the
      // descriptor's use, which TearDown ends.
      CFFileDescriptorContext context{0, &record_, nullptr, nullptr, nullptr};
      descriptor_ = CFFileDescriptorCreate(kCFAllocatorDefault, fds_[0], true, PipeRecord::readable, &context);
      source_ = CFFileDescriptorCreateRunLoopSource(kCFAllocatorDefault, descriptor_, 0);
   }

   void TearDown() override
   {
      // Invalidation also closes fds_[0], the read end, as asked for when the descriptor was
      // created; closing it here again could hit a number reused by then. Only the write end is
      // left to close.
      CFFileDescriptorInvalidate(descriptor_);
      CFRelease(source_);
      CFRelease(descriptor_);
      close(fds_[1]);
   }

   void send(const char* text) { ASSERT_EQ(write(fds_[1], text, strlen(text)), ssize_t(strlen(text))); }

   int fds_[2] = {-1, -1};
   PipeRecord record_;
   CFFileDescriptorRef descriptor_ = nullptr;
   CFRunLoopSourceRef source_ = nullptr;
};

TEST_F(FileDescriptorSource, FiresOnTheLoopThreadWhenReadable)
{
   LoopThread thread;
   CFRunLoopAddSource(thread.loop(), source_, kCFRunLoopDefaultMode);
   CFFileDescriptorEnableCallBacks(descriptor_, kCFFileDescriptorReadCallBack);
   send("one");
   ASSERT_TRUE(ZbTest::waitFor([&] { return record_.calls.load() == 1; }));
   send("two");
   ASSERT_TRUE(ZbTest::waitFor([&] { return record_.calls.load() == 2; }));
   // Read in a block on the loop's thread, the one that writes bytes, so no lock is needed.
   thread.runOn([&] { EXPECT_EQ(record_.bytes, "onetwo"); });
   EXPECT_EQ(record_.thread, thread.id());
}

TEST_F(FileDescriptorSource, CallBackIsOneShotUntilEnabledAgain)
{
   LoopThread thread;
   record_.reenable.store(false);
   CFRunLoopAddSource(thread.loop(), source_, kCFRunLoopDefaultMode);
   CFFileDescriptorEnableCallBacks(descriptor_, kCFFileDescriptorReadCallBack);
   send("a");
   ASSERT_TRUE(ZbTest::waitFor([&] { return record_.calls.load() == 1; }));
   send("b");
   // Ready sources are called before the blocks of the same turn: had the source still been
   // enabled, its call would have come first.
   thread.runOn([&] { EXPECT_EQ(record_.calls.load(), 1); });
   // "b" is already in the pipe and nothing more is sent, so enabling must also report data that
   // came while the callbacks were off.
   CFFileDescriptorEnableCallBacks(descriptor_, kCFFileDescriptorReadCallBack);
   ASSERT_TRUE(ZbTest::waitFor([&] { return record_.calls.load() == 2; }));
   thread.runOn([&] { EXPECT_EQ(record_.bytes, "ab"); });
}

TEST_F(FileDescriptorSource, InvalidatingClosesTheDescriptorAndRemovesTheSource)
{
   CFRunLoopAddSource(CFRunLoopGetCurrent(), source_, kCFRunLoopDefaultMode);
   CFFileDescriptorEnableCallBacks(descriptor_, kCFFileDescriptorReadCallBack);
   CFFileDescriptorInvalidate(descriptor_);
   EXPECT_FALSE(CFFileDescriptorIsValid(descriptor_));
   EXPECT_FALSE(CFRunLoopSourceIsValid(source_));
   errno = 0;
   // F_GETFD fails with EBADF when the number is not open; errno is cleared first so that an older
   // value cannot pass for it.
   EXPECT_EQ(fcntl(fds_[0], F_GETFD), -1);
   EXPECT_EQ(errno, EBADF) << "closed on invalidation";
   // The run is asked to return after a handled source, so a timeout shows that no source was
   // called.
   EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.02, true), kCFRunLoopRunTimedOut);
   EXPECT_EQ(record_.calls.load(), 0);
}

TEST_F(FileDescriptorSource, RunReturnsAfterAHandledSourceWhenAsked)
{
   CFRunLoopAddSource(CFRunLoopGetCurrent(), source_, kCFRunLoopDefaultMode);
   CFFileDescriptorEnableCallBacks(descriptor_, kCFFileDescriptorReadCallBack);
   send("now");
   // Data is already waiting, so the run ends after the one call-out instead of staying for its
   // ten seconds.
   EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 10.0, true), kCFRunLoopRunHandledSource);
   EXPECT_EQ(record_.calls.load(), 1);
   EXPECT_EQ(record_.bytes, "now");
}

} // namespace
