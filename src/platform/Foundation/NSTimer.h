#pragma once

#include "platform/CoreFoundation/CFRunLoop.h"
#include "platform/Foundation/NSObject.h"

#include <functional>

// Run-loop timers of the platform, over the run loop's timers on the monotonic clock.
//
// Thread and timing contract
// - scheduledTimerWithTimeInterval schedules on the calling thread's run loop (default mode):
//   the callback runs on that thread, and only while its loop runs (for the main thread: inside
//   NSApplication::run or a test's pumping).
// - The first tick comes one interval after scheduling. A repeating timer that falls behind
//   skips the ticks it missed rather than catching up; precision is that of the run loop's wait
//   (whole milliseconds).
// - The run loop holds one reference to a scheduled timer until it is invalidated (for a
//   one-shot timer: after its tick). invalidate() stops it for good and gives that reference
//   up; call it on the timer's own thread. A callback may invalidate its own timer.
class NSTimer : public NSObject
{
public:
   using Callback = std::function<void(NSTimer*)>;

   // The returned timer is owned by the run loop, not by the caller: retain it to use it after
   // it may have been invalidated. `userInfo` is retained for the timer's life.
   static NSTimer* scheduledTimerWithTimeInterval(NSTimeInterval interval, Callback callback, NSObject* userInfo,
                                                  bool repeats);

   void invalidate();
   bool isValid() const;
   NSTimeInterval timeInterval() const { return interval_; }
   NSObject* userInfo() const { return userInfo_; }
   // Runs the callback now, outside the schedule; a one-shot timer is then invalidated.
   void fire();

private:
   NSTimer(NSTimeInterval interval, Callback callback, NSObject* userInfo, bool repeats);
   ~NSTimer() override;

   void tick();

   NSTimeInterval interval_;
   Callback callback_;
   NSObject* userInfo_;
   bool repeats_;
   CFRunLoopTimerRef timer_ = nullptr;
   bool scheduled_ = false; // holds the run loop's reference
};
