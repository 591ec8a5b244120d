/*
 * Runs a callback from the current thread's run loop, once or repeatedly. The object's first
 * reference belongs to the schedule and is given up by invalidate(), so a caller that uses the
 * pointer after that must retain it. The run loop and fire() both go through tick().
 */
#include "platform/Foundation/NSTimer.h"

NSTimer* NSTimer::scheduledTimerWithTimeInterval(NSTimeInterval interval, Callback callback, NSObject* userInfo,
                                                 bool repeats)
{
   // The platform takes anything below 0.1 ms as 0.1 ms.
   if (interval < 0.0001)
      interval = 0.0001;
   auto* timer = new NSTimer(interval, std::move(callback), userInfo, repeats);
   // An interval of 0 makes the run loop timer fire once only.
   timer->timer_ = CFRunLoopTimerCreateWithHandler(kCFAllocatorDefault, CFAbsoluteTimeGetCurrent() + interval,
                                                   repeats ? interval : 0, 0, 0,
                                                   [timer](CFRunLoopTimerRef) { timer->tick(); });
   timer->scheduled_ = true;
   CFRunLoopAddTimer(CFRunLoopGetCurrent(), timer->timer_, kCFRunLoopDefaultMode);
   return timer;
}

NSTimer::NSTimer(NSTimeInterval interval, Callback callback, NSObject* userInfo, bool repeats)
   : interval_(interval), callback_(std::move(callback)), userInfo_(NSRetain(userInfo)), repeats_(repeats)
{
}

NSTimer::~NSTimer()
{
   if (timer_) {
      CFRunLoopTimerInvalidate(timer_);
      CFRelease(timer_);
   }
   NSRelease(userInfo_);
}

void NSTimer::invalidate()
{
   if (!scheduled_)
      return;
   // Cleared first, so a second call returns early and the reference is given up only once.
   scheduled_ = false;
   CFRunLoopTimerInvalidate(timer_);
   release(); // the run loop's reference
}

bool NSTimer::isValid() const
{
   return scheduled_;
}

void NSTimer::tick()
{
   if (!scheduled_)
      return;
   retain(); // the callback may invalidate this timer
   if (callback_)
      callback_(this);
   // Does nothing if the callback has already invalidated the timer.
   if (!repeats_)
      invalidate();
   release();
}

void NSTimer::fire()
{
   tick();
}
