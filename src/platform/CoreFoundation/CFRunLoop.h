#pragma once

#include "platform/CoreFoundation/CFBase.h"

#include <functional>

// The platform's per-thread run loop, over epoll and an eventfd: everything of this process
// that waits on a platform run loop (watches, window timers, cross-thread posts, serial-port
// and MIDI sources) waits here.
//
// Thread contract
// - Every thread has one run loop, made by its first CFRunLoopGetCurrent() and retired when
//   the thread ends: its timers and sources are then invalidated and blocks still queued are
//   dropped unrun. A reference from CFRunLoopGetCurrent() is not owned; whoever keeps a loop
//   beyond its thread's life retains it (CFRetain) and may still stop, wake or post to it,
//   which then does nothing.
// - CFRunLoopRun and CFRunLoopRunInMode run the calling thread's own loop. They may nest (a
//   call-out may run the loop again); CFRunLoopStop ends the innermost run.
// - CFRunLoopStop, CFRunLoopWakeUp, CFRunLoopPerformBlock, adding timers and sources,
//   invalidating them and changing a timer's fire date may be called from any thread.
// - Every call-out (block, timer, file-descriptor source) runs on the loop's own thread, with
//   no lock of the run loop held, so it may call any function here. Invalidating a timer or
//   source from another thread does not wait for a call-out that has already begun.
// - One turn of the loop: wait until a source is ready, a timer is due, a block is queued, the
//   loop is woken or the run's time is up; then call the ready sources, then the due timers
//   (earliest first), then every block queued so far, in the order they were posted. A run
//   checks for a stop before each turn, so a stop always lets the turn in progress finish.
// - A stop requested while the loop is not running is kept: the next run returns at once.
//
// Differences from the platform, none of which its callers here rely on: there is one mode
// (every mode name is accepted and means that mode); a loop with no timers or sources still
// runs until stopped; CFRunLoopPerformBlock also wakes the loop.

using CFRunLoopRef = struct __CFRunLoop*;
using CFRunLoopTimerRef = struct __CFRunLoopTimer*;
using CFRunLoopSourceRef = struct __CFRunLoopSource*;
using CFFileDescriptorRef = struct __CFFileDescriptor*;
using CFRunLoopMode = CFStringRef;

// Mode names: tags to pass, not strings to read.
extern const CFRunLoopMode kCFRunLoopDefaultMode;
extern const CFRunLoopMode kCFRunLoopCommonModes;

// Results of CFRunLoopRunInMode.
enum : SInt32
{
   kCFRunLoopRunFinished = 1,
   kCFRunLoopRunStopped = 2,
   kCFRunLoopRunTimedOut = 3,
   kCFRunLoopRunHandledSource = 4
};

CFRunLoopRef CFRunLoopGetCurrent();
// The main thread's loop (the process's first thread): made by whichever thread asks first, so
// other threads may post to it before the main thread runs it. Not owned by the caller; it
// stays valid for the life of the process (posts after the main thread has ended do nothing).
CFRunLoopRef CFRunLoopGetMain();
// Runs the calling thread's loop until it is stopped.
void CFRunLoopRun();
// Runs the calling thread's loop until it is stopped, `seconds` have passed or, when
// `returnAfterSourceHandled`, a turn has called a source or a block.
SInt32 CFRunLoopRunInMode(CFRunLoopMode mode, CFTimeInterval seconds, Boolean returnAfterSourceHandled);
// Ends the innermost run of the loop (or the next one, when none is in progress).
void CFRunLoopStop(CFRunLoopRef loop);
// Makes a waiting loop take a turn.
void CFRunLoopWakeUp(CFRunLoopRef loop);
// Queues `block` to run once on the loop's thread and wakes the loop. Blocks run in the order
// they were posted; a block posted by a block runs in the next turn.
void CFRunLoopPerformBlock(CFRunLoopRef loop, CFRunLoopMode mode, std::function<void()> block);

// Timers ------------------------------------------------------------------------------------
// A timer fires on the thread of the loop it was added to, once its fire date has come; a
// repeating one (interval > 0) then moves its fire date on by whole intervals past now, so
// missed firings are skipped, not caught up. A one-shot timer is invalidated after it fires.
// A timer belongs to at most one loop. The loop holds a reference to the timers added to it
// until they are invalidated.
// Fire dates are kept on the absolute-time clock (mach_absolute_time): setting the calendar
// clock moves no timer, and when a test moves a clock of its own on (mach_clock_moved) every
// loop wakes and fires the timers that have come due. A run's time-out is on that clock too.

struct CFRunLoopTimerContext
{
   CFIndex version;
   void* info;
   const void* (*retain)(const void* info);
   void (*release)(const void* info);
   CFStringRef (*copyDescription)(const void* info);
};

using CFRunLoopTimerCallBack = void (*)(CFRunLoopTimerRef timer, void* info);

// The current date: the calendar clock's reading at the first call, moved on since by the
// absolute-time clock, so that a date some seconds ahead comes due after exactly that long.
CFAbsoluteTime CFAbsoluteTimeGetCurrent();

// The context is copied; its retain call-back is called on the info now and its release
// call-back when the timer is freed.
CFRunLoopTimerRef CFRunLoopTimerCreate(CFAllocatorRef allocator, CFAbsoluteTime fireDate, CFTimeInterval interval,
                                       CFOptionFlags flags, CFIndex order, CFRunLoopTimerCallBack callout,
                                       CFRunLoopTimerContext* context);
CFRunLoopTimerRef CFRunLoopTimerCreateWithHandler(CFAllocatorRef allocator, CFAbsoluteTime fireDate,
                                                  CFTimeInterval interval, CFOptionFlags flags, CFIndex order,
                                                  std::function<void(CFRunLoopTimerRef)> block);
// Ignored when the timer is invalid or already in a loop.
void CFRunLoopAddTimer(CFRunLoopRef loop, CFRunLoopTimerRef timer, CFRunLoopMode mode);
// Removes the timer from its loop for good; it never fires again.
void CFRunLoopTimerInvalidate(CFRunLoopTimerRef timer);
Boolean CFRunLoopTimerIsValid(CFRunLoopTimerRef timer);
CFAbsoluteTime CFRunLoopTimerGetNextFireDate(CFRunLoopTimerRef timer);
void CFRunLoopTimerSetNextFireDate(CFRunLoopTimerRef timer, CFAbsoluteTime fireDate);

// Sources -----------------------------------------------------------------------------------
// A source belongs to at most one loop, which holds a reference to it until it is
// invalidated. Ignored when the source is invalid or already in a loop.
void CFRunLoopAddSource(CFRunLoopRef loop, CFRunLoopSourceRef source, CFRunLoopMode mode);
void CFRunLoopSourceInvalidate(CFRunLoopSourceRef source);
Boolean CFRunLoopSourceIsValid(CFRunLoopSourceRef source);
// Takes the source out of the loop (without invalidating it).
void CFRunLoopRemoveSource(CFRunLoopRef loop, CFRunLoopSourceRef source, CFRunLoopMode mode);
Boolean CFRunLoopContainsSource(CFRunLoopRef loop, CFRunLoopSourceRef source, CFRunLoopMode mode);

// Sources without a call-out: they carry `info` and are delivered to by whoever made them
// (the window server's event taps). The context's retain call-back is called on the info now
// and its release call-back when the source is freed.
struct CFRunLoopSourceContext
{
   CFIndex version;
   void* info;
   const void* (*retain)(const void* info);
   void (*release)(const void* info);
};

CFRunLoopSourceRef CFRunLoopSourceCreate(CFAllocatorRef allocator, CFIndex order, CFRunLoopSourceContext* context);

// File descriptors ----------------------------------------------------------------------------
// A descriptor source calls back when its descriptor is readable (or at its end, or failed)
// or writable, for the kinds of call-back enabled. As on the platform, each call-back is
// one-shot: the kinds reported are disabled before the call-out, which enables them again
// when it wants the next one.

enum : CFOptionFlags
{
   kCFFileDescriptorReadCallBack = 1,
   kCFFileDescriptorWriteCallBack = 2
};

struct CFFileDescriptorContext
{
   CFIndex version;
   void* info;
   void* (*retain)(void* info);
   void (*release)(void* info);
   CFStringRef (*copyDescription)(void* info);
};

using CFFileDescriptorCallBack = void (*)(CFFileDescriptorRef descriptor, CFOptionFlags callBackTypes, void* info);

// With `closeOnInvalidate` the descriptor is closed when the object is invalidated (or
// freed while still valid).
CFFileDescriptorRef CFFileDescriptorCreate(CFAllocatorRef allocator, int fd, Boolean closeOnInvalidate,
                                           CFFileDescriptorCallBack callout, const CFFileDescriptorContext* context);
int CFFileDescriptorGetNativeDescriptor(CFFileDescriptorRef descriptor);
void CFFileDescriptorEnableCallBacks(CFFileDescriptorRef descriptor, CFOptionFlags callBackTypes);
void CFFileDescriptorDisableCallBacks(CFFileDescriptorRef descriptor, CFOptionFlags callBackTypes);
// Also invalidates its run-loop source.
void CFFileDescriptorInvalidate(CFFileDescriptorRef descriptor);
Boolean CFFileDescriptorIsValid(CFFileDescriptorRef descriptor);
// The descriptor's source, to add to a loop: made by the first call; later calls hand out a
// new reference to the same source.
CFRunLoopSourceRef CFFileDescriptorCreateRunLoopSource(CFAllocatorRef allocator, CFFileDescriptorRef descriptor,
                                                       CFIndex order);
