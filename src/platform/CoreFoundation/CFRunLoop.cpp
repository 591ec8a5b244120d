#include "platform/CoreFoundation/CFRunLoop.h"

#include "platform/mach/mach_time.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <deque>
#include <mutex>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <utility>
#include <vector>

// All bookkeeping of every loop, timer and source sits under one process-wide lock: loops are
// few and their bookkeeping is short, and one lock leaves no lock order to get wrong. It is
// never held across a call-out or a release that could free an object (a freed timer or
// descriptor calls its context's release call-back).

namespace {

std::mutex& bookkeeping()
{
   static std::mutex lock;
   return lock;
}

// The absolute-time clock in seconds (its timebase here is 1/1): deadlines do not move when
// the calendar clock is set, and follow a clock that a test moves by hand.
double monotonicNow()
{
   return double(mach_absolute_time()) * 1e-9;
}

// What to add to a reading of the absolute-time clock to make it a date, fixed at the first
// look: a date some seconds ahead then comes due after exactly that many seconds of the
// clock, whoever drives it.
double dateOffset()
{
   static const double offset = [] {
      constexpr double kSecondsFrom1970To2001 = 978307200.0;
      timespec calendar{};
      host_calendar_time(&calendar);
      return double(calendar.tv_sec) + double(calendar.tv_nsec) * 1e-9 - kSecondsFrom1970To2001 - monotonicNow();
   }();
   return offset;
}

// Whether a deadline has come. Dates are doubles of some 10^9 seconds, good to about 0.1 µs,
// so a deadline made from a date may stand a hair after the instant it names; within a
// microsecond it counts as come, or a clock moved on by exactly an interval would miss it.
constexpr double kSameInstant = 1e-6;

bool hasCome(double deadline, double now)
{
   return deadline <= now + kSameInstant;
}

// Wakes every loop when the clock has been moved by hand, so that each looks at its timers.
void wakeEveryLoop();

// A reference raised only while the object still has one, so that an object whose last
// reference is going cannot be picked up again from a weak pointer.
bool retainIfAlive(const __CFType* object)
{
   int count = object->retainCount.load();
   while (count > 0)
      if (object->retainCount.compare_exchange_weak(count, count + 1))
         return true;
   return false;
}

// References to give up once the lock is let go.
using Releases = std::vector<CFTypeRef>;

void releaseAll(Releases& releases)
{
   for (CFTypeRef object : releases)
      CFRelease(object);
   releases.clear();
}

const char defaultModeTag = 0;
const char commonModesTag = 0;

} // namespace

const CFRunLoopMode kCFRunLoopDefaultMode = reinterpret_cast<CFRunLoopMode>(&defaultModeTag);
const CFRunLoopMode kCFRunLoopCommonModes = reinterpret_cast<CFRunLoopMode>(&commonModesTag);

struct __CFRunLoop : __CFType
{
   __CFRunLoop()
      : epollFd(epoll_create1(EPOLL_CLOEXEC)), wakeFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
   {
      epoll_event event{};
      event.events = EPOLLIN;
      event.data.u64 = 0; // source ids start at 1
      epoll_ctl(epollFd, EPOLL_CTL_ADD, wakeFd, &event);
      static const bool watchingTheClock = (mach_clock_set_waker(wakeEveryLoop), true);
      (void)watchingTheClock;
      std::lock_guard<std::mutex> hold(bookkeeping());
      everyLoop().push_back(this);
   }

   ~__CFRunLoop() override
   {
      {
         std::lock_guard<std::mutex> hold(bookkeeping());
         std::vector<__CFRunLoop*>& loops = everyLoop();
         loops.erase(std::find(loops.begin(), loops.end(), this));
      }
      close(wakeFd);
      close(epollFd);
   }

   // Every loop not yet freed. Lock held.
   static std::vector<__CFRunLoop*>& everyLoop()
   {
      static auto* loops = new std::vector<__CFRunLoop*>;
      return *loops;
   }

   void wake() const
   {
      const uint64_t one = 1;
      [[maybe_unused]] const ssize_t written = write(wakeFd, &one, sizeof one);
   }

   const int epollFd;
   const int wakeFd;
   // Under the bookkeeping lock:
   bool alive = true; // false once its thread has ended
   bool stopRequested = false;
   bool sleeping = false; // between a wait's choice of a timeout and its return
   std::deque<std::function<void()>> blocks;
   std::vector<CFRunLoopTimerRef> timers;   // each holds a reference
   std::vector<CFRunLoopSourceRef> sources; // each holds a reference
};

struct __CFRunLoopTimer : __CFType
{
   ~__CFRunLoopTimer() override
   {
      if (context.release)
         context.release(context.info);
   }

   CFRunLoopTimerCallBack callout = nullptr;
   CFRunLoopTimerContext context{};
   std::function<void(CFRunLoopTimerRef)> handler;
   CFTimeInterval interval = 0;
   // Under the bookkeeping lock:
   double deadline = 0; // monotonic seconds
   bool valid = true;
   CFRunLoopRef loop = nullptr; // holds a reference while the timer is in a loop
};

struct __CFFileDescriptor : __CFType
{
   ~__CFFileDescriptor() override
   {
      if (valid && closeOnInvalidate)
         close(fd);
      if (context.release)
         context.release(context.info);
   }

   int fd = -1;
   bool closeOnInvalidate = false;
   CFFileDescriptorCallBack callout = nullptr;
   CFFileDescriptorContext context{};
   // Under the bookkeeping lock:
   bool valid = true;
   CFOptionFlags enabled = 0;
   CFRunLoopSourceRef source = nullptr; // weak: the source holds the descriptor
};

struct __CFRunLoopSource : __CFType
{
   ~__CFRunLoopSource() override
   {
      if (descriptor) {
         {
            std::lock_guard<std::mutex> hold(bookkeeping());
            if (descriptor->source == this)
               descriptor->source = nullptr;
         }
         CFRelease(descriptor);
      }
      if (context.release)
         context.release(context.info);
   }

   // A descriptor's source, or (null) a source without a call-out that carries its context.
   CFFileDescriptorRef descriptor = nullptr; // holds a reference
   CFRunLoopSourceContext context{};
   uint64_t id = 0;                          // the key of its epoll registration
   // Under the bookkeeping lock:
   bool valid = true;
   bool registered = false; // in its loop's epoll set
   CFRunLoopRef loop = nullptr; // holds a reference while the source is in a loop
};

namespace {

// The epoll registration a descriptor's enabled call-backs ask for. Lock held.
void updateRegistration(CFRunLoopSourceRef source)
{
   if (!source->loop || !source->descriptor)
      return;
   const CFOptionFlags enabled = source->descriptor->valid ? source->descriptor->enabled : 0;
   uint32_t events = 0;
   if (enabled & kCFFileDescriptorReadCallBack)
      events |= EPOLLIN | EPOLLRDHUP;
   if (enabled & kCFFileDescriptorWriteCallBack)
      events |= EPOLLOUT;
   const int epollFd = source->loop->epollFd;
   if (!events) {
      // Deregistered rather than left with no events: epoll reports a hang-up regardless.
      if (source->registered)
         epoll_ctl(epollFd, EPOLL_CTL_DEL, source->descriptor->fd, nullptr);
      source->registered = false;
      return;
   }
   epoll_event event{};
   event.events = events;
   event.data.u64 = source->id;
   if (epoll_ctl(epollFd, source->registered ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, source->descriptor->fd, &event) == 0)
      source->registered = true;
}

// Takes a source out of its loop. Lock held; the references to give up go to `releases`.
void detachSource(CFRunLoopSourceRef source, Releases& releases)
{
   CFRunLoopRef loop = source->loop;
   if (!loop)
      return;
   if (source->registered)
      epoll_ctl(loop->epollFd, EPOLL_CTL_DEL, source->descriptor->fd, nullptr);
   source->registered = false;
   source->loop = nullptr;
   auto& sources = loop->sources;
   const auto at = std::find(sources.begin(), sources.end(), source);
   if (at != sources.end()) {
      sources.erase(at);
      releases.push_back(source);
   }
   releases.push_back(loop);
}

void detachTimer(CFRunLoopTimerRef timer, Releases& releases)
{
   CFRunLoopRef loop = timer->loop;
   if (!loop)
      return;
   timer->loop = nullptr;
   auto& timers = loop->timers;
   const auto at = std::find(timers.begin(), timers.end(), timer);
   if (at != timers.end()) {
      timers.erase(at);
      releases.push_back(timer);
   }
   releases.push_back(loop);
}

// The thread's loop, retired when the thread ends.
struct CurrentLoop
{
   ~CurrentLoop()
   {
      if (!loop)
         return;
      Releases releases;
      std::deque<std::function<void()>> dropped;
      {
         std::lock_guard<std::mutex> hold(bookkeeping());
         loop->alive = false;
         while (!loop->timers.empty()) {
            CFRunLoopTimerRef timer = loop->timers.back();
            timer->valid = false;
            detachTimer(timer, releases);
         }
         while (!loop->sources.empty()) {
            CFRunLoopSourceRef source = loop->sources.back();
            source->valid = false;
            detachSource(source, releases);
         }
         dropped.swap(loop->blocks);
      }
      dropped.clear();
      releaseAll(releases);
      CFRelease(loop);
   }

   CFRunLoopRef loop = nullptr;
};

thread_local CurrentLoop currentLoop;

void wakeEveryLoop()
{
   std::lock_guard<std::mutex> hold(bookkeeping());
   for (CFRunLoopRef loop : __CFRunLoop::everyLoop())
      loop->wake();
}

double absoluteToMonotonic(CFAbsoluteTime date)
{
   return date - dateOffset();
}

// Calls the sources epoll reported ready; true when any was called.
bool callReadySources(CFRunLoopRef loop, const epoll_event* events, int count)
{
   bool called = false;
   for (int i = 0; i < count; ++i) {
      if (events[i].data.u64 == 0) {
         // One read takes the whole count back to zero.
         uint64_t drained;
         [[maybe_unused]] const ssize_t got = ::read(loop->wakeFd, &drained, sizeof drained);
         continue;
      }
      CFFileDescriptorRef descriptor = nullptr;
      CFOptionFlags types = 0;
      {
         std::lock_guard<std::mutex> hold(bookkeeping());
         const auto at = std::find_if(loop->sources.begin(), loop->sources.end(),
                                      [&](CFRunLoopSourceRef s) { return s->id == events[i].data.u64; });
         if (at == loop->sources.end() || !(*at)->valid || !(*at)->descriptor || !(*at)->descriptor->valid)
            continue;
         CFRunLoopSourceRef source = *at;
         const uint32_t ready = events[i].events;
         if (ready & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR))
            types |= kCFFileDescriptorReadCallBack;
         if (ready & (EPOLLOUT | EPOLLHUP | EPOLLERR))
            types |= kCFFileDescriptorWriteCallBack;
         types &= source->descriptor->enabled;
         if (!types)
            continue;
         source->descriptor->enabled &= ~types;
         updateRegistration(source);
         descriptor = source->descriptor;
         CFRetain(descriptor);
      }
      descriptor->callout(descriptor, types, descriptor->context.info);
      CFRelease(descriptor);
      called = true;
   }
   return called;
}

void fireDueTimers(CFRunLoopRef loop)
{
   std::vector<CFRunLoopTimerRef> due;
   {
      std::lock_guard<std::mutex> hold(bookkeeping());
      const double now = monotonicNow();
      for (CFRunLoopTimerRef timer : loop->timers)
         if (hasCome(timer->deadline, now)) {
            CFRetain(timer);
            due.push_back(timer);
         }
      std::stable_sort(due.begin(), due.end(),
                       [](CFRunLoopTimerRef a, CFRunLoopTimerRef b) { return a->deadline < b->deadline; });
   }
   for (CFRunLoopTimerRef timer : due) {
      bool fire;
      {
         std::lock_guard<std::mutex> hold(bookkeeping());
         fire = timer->valid && timer->loop == loop;
      }
      if (fire) {
         if (timer->handler)
            timer->handler(timer);
         else
            timer->callout(timer, timer->context.info);
      }
      Releases releases;
      {
         std::lock_guard<std::mutex> hold(bookkeeping());
         if (fire && timer->valid && timer->loop == loop) {
            const double now = monotonicNow();
            if (timer->interval > 0) {
               if (hasCome(timer->deadline, now)) {
                  const double behind = std::max(now - timer->deadline + kSameInstant, 0.0);
                  timer->deadline += timer->interval * (std::floor(behind / timer->interval) + 1);
               }
            } else if (hasCome(timer->deadline, now)) {
               // One-shot: done, unless the call-out gave it a new fire date.
               timer->valid = false;
               detachTimer(timer, releases);
            }
         }
      }
      releaseAll(releases);
      CFRelease(timer);
   }
}

// Runs every block queued so far; true when there was one.
bool runQueuedBlocks(CFRunLoopRef loop)
{
   std::deque<std::function<void()>> batch;
   {
      std::lock_guard<std::mutex> hold(bookkeeping());
      batch.swap(loop->blocks);
   }
   for (auto& block : batch)
      block();
   return !batch.empty();
}

// Milliseconds epoll may sleep: until the run's end or the earliest timer, rounded up so that
// the loop never wakes just before a deadline; none when blocks are waiting. A loop that may
// sleep is marked sleeping until its wait returns (awake).
int waitMilliseconds(CFRunLoopRef loop, double runDeadline)
{
   double until = runDeadline;
   std::lock_guard<std::mutex> hold(bookkeeping());
   if (!loop->blocks.empty() || loop->stopRequested)
      return 0;
   for (CFRunLoopTimerRef timer : loop->timers)
      until = std::min(until, timer->deadline);
   const double ms = std::ceil((until - kSameInstant - monotonicNow()) * 1000.0);
   if (ms <= 0)
      return 0;
   loop->sleeping = true;
   return ms >= double(INT_MAX) ? -1 : int(ms);
}

void awake(CFRunLoopRef loop)
{
   std::lock_guard<std::mutex> hold(bookkeeping());
   loop->sleeping = false;
}

} // namespace

CFRunLoopRef CFRunLoopGetMain()
{
   // Holds one reference for the life of the process.
   static std::atomic<CFRunLoopRef> mainLoop{nullptr};
   CFRunLoopRef loop = mainLoop.load(std::memory_order_acquire);
   if (loop)
      return loop;
   CFRunLoopRef made = new __CFRunLoop;
   if (mainLoop.compare_exchange_strong(loop, made, std::memory_order_acq_rel))
      return made;
   CFRelease(made);
   return loop;
}

CFRunLoopRef CFRunLoopGetCurrent()
{
   if (!currentLoop.loop) {
      // The kernel gives the process's first thread the process's own id.
      if (gettid() == getpid()) {
         currentLoop.loop = CFRunLoopGetMain();
         CFRetain(currentLoop.loop);
      } else {
         currentLoop.loop = new __CFRunLoop;
      }
   }
   return currentLoop.loop;
}

void CFRunLoopRun()
{
   while (true) {
      const SInt32 result = CFRunLoopRunInMode(kCFRunLoopDefaultMode, 1.0e10, false);
      if (result == kCFRunLoopRunStopped || result == kCFRunLoopRunFinished)
         return;
   }
}

SInt32 CFRunLoopRunInMode(CFRunLoopMode, CFTimeInterval seconds, Boolean returnAfterSourceHandled)
{
   CFRunLoopRef loop = CFRunLoopGetCurrent();
   const double runDeadline = monotonicNow() + std::max(seconds, 0.0);
   constexpr int kMaxEvents = 32;
   epoll_event events[kMaxEvents];
   while (true) {
      {
         std::lock_guard<std::mutex> hold(bookkeeping());
         if (loop->stopRequested) {
            loop->stopRequested = false;
            return kCFRunLoopRunStopped;
         }
      }
      const int wait = waitMilliseconds(loop, runDeadline);
      int count = epoll_wait(loop->epollFd, events, kMaxEvents, wait);
      if (wait != 0)
         awake(loop);
      if (count < 0)
         count = 0; // interrupted by a signal: take the turn anyway
      bool handled = callReadySources(loop, events, count);
      fireDueTimers(loop);
      handled = runQueuedBlocks(loop) || handled;
      if (returnAfterSourceHandled && handled)
         return kCFRunLoopRunHandledSource;
      if (hasCome(runDeadline, monotonicNow())) {
         std::lock_guard<std::mutex> hold(bookkeeping());
         if (!loop->stopRequested)
            return kCFRunLoopRunTimedOut;
      }
   }
}

void CFRunLoopStop(CFRunLoopRef loop)
{
   if (!loop)
      return;
   {
      std::lock_guard<std::mutex> hold(bookkeeping());
      loop->stopRequested = true;
   }
   loop->wake();
}

void CFRunLoopWakeUp(CFRunLoopRef loop)
{
   if (loop)
      loop->wake();
}

void CFRunLoopPerformBlock(CFRunLoopRef loop, CFRunLoopMode, std::function<void()> block)
{
   if (!loop || !block)
      return;
   {
      std::lock_guard<std::mutex> hold(bookkeeping());
      if (!loop->alive)
         return; // the block is freed here, unrun
      loop->blocks.push_back(std::move(block));
      // A loop that is not sleeping finds the block before it next chooses to sleep.
      if (!loop->sleeping)
         return;
   }
   loop->wake();
}

// Timers ------------------------------------------------------------------------------------

CFAbsoluteTime CFAbsoluteTimeGetCurrent()
{
   return monotonicNow() + dateOffset();
}

CFRunLoopTimerRef CFRunLoopTimerCreate(CFAllocatorRef, CFAbsoluteTime fireDate, CFTimeInterval interval, CFOptionFlags,
                                       CFIndex, CFRunLoopTimerCallBack callout, CFRunLoopTimerContext* context)
{
   if (!callout)
      return nullptr;
   auto* timer = new __CFRunLoopTimer;
   timer->callout = callout;
   if (context) {
      timer->context = *context;
      if (context->retain)
         context->retain(context->info);
   }
   timer->interval = interval;
   timer->deadline = absoluteToMonotonic(fireDate);
   return timer;
}

CFRunLoopTimerRef CFRunLoopTimerCreateWithHandler(CFAllocatorRef, CFAbsoluteTime fireDate, CFTimeInterval interval,
                                                  CFOptionFlags, CFIndex, std::function<void(CFRunLoopTimerRef)> block)
{
   if (!block)
      return nullptr;
   auto* timer = new __CFRunLoopTimer;
   timer->handler = std::move(block);
   timer->interval = interval;
   timer->deadline = absoluteToMonotonic(fireDate);
   return timer;
}

void CFRunLoopAddTimer(CFRunLoopRef loop, CFRunLoopTimerRef timer, CFRunLoopMode)
{
   if (!loop || !timer)
      return;
   {
      std::lock_guard<std::mutex> hold(bookkeeping());
      if (!timer->valid || timer->loop || !loop->alive)
         return;
      timer->loop = loop;
      CFRetain(loop);
      loop->timers.push_back(timer);
      CFRetain(timer);
   }
   loop->wake(); // to take the new deadline into its wait
}

void CFRunLoopTimerInvalidate(CFRunLoopTimerRef timer)
{
   if (!timer)
      return;
   Releases releases;
   {
      std::lock_guard<std::mutex> hold(bookkeeping());
      timer->valid = false;
      detachTimer(timer, releases);
   }
   releaseAll(releases);
}

Boolean CFRunLoopTimerIsValid(CFRunLoopTimerRef timer)
{
   std::lock_guard<std::mutex> hold(bookkeeping());
   return timer && timer->valid;
}

CFAbsoluteTime CFRunLoopTimerGetNextFireDate(CFRunLoopTimerRef timer)
{
   if (!timer)
      return 0;
   double deadline;
   {
      std::lock_guard<std::mutex> hold(bookkeeping());
      deadline = timer->deadline;
   }
   return deadline + dateOffset();
}

void CFRunLoopTimerSetNextFireDate(CFRunLoopTimerRef timer, CFAbsoluteTime fireDate)
{
   if (!timer)
      return;
   CFRunLoopRef loop = nullptr;
   {
      std::lock_guard<std::mutex> hold(bookkeeping());
      timer->deadline = absoluteToMonotonic(fireDate);
      loop = timer->loop;
      if (loop)
         CFRetain(loop);
   }
   if (loop) {
      loop->wake();
      CFRelease(loop);
   }
}

// Sources -----------------------------------------------------------------------------------

void CFRunLoopAddSource(CFRunLoopRef loop, CFRunLoopSourceRef source, CFRunLoopMode)
{
   if (!loop || !source)
      return;
   std::lock_guard<std::mutex> hold(bookkeeping());
   if (!source->valid || source->loop || !loop->alive)
      return;
   source->loop = loop;
   CFRetain(loop);
   loop->sources.push_back(source);
   CFRetain(source);
   updateRegistration(source);
}

void CFRunLoopSourceInvalidate(CFRunLoopSourceRef source)
{
   if (!source)
      return;
   Releases releases;
   {
      std::lock_guard<std::mutex> hold(bookkeeping());
      source->valid = false;
      detachSource(source, releases);
   }
   releaseAll(releases);
}

Boolean CFRunLoopSourceIsValid(CFRunLoopSourceRef source)
{
   std::lock_guard<std::mutex> hold(bookkeeping());
   return source && source->valid;
}

void CFRunLoopRemoveSource(CFRunLoopRef loop, CFRunLoopSourceRef source, CFRunLoopMode)
{
   if (!loop || !source)
      return;
   Releases releases;
   {
      std::lock_guard<std::mutex> hold(bookkeeping());
      if (source->loop == loop)
         detachSource(source, releases);
   }
   releaseAll(releases);
}

Boolean CFRunLoopContainsSource(CFRunLoopRef loop, CFRunLoopSourceRef source, CFRunLoopMode)
{
   if (!loop || !source)
      return false;
   std::lock_guard<std::mutex> hold(bookkeeping());
   return source->valid && source->loop == loop;
}

CFRunLoopSourceRef CFRunLoopSourceCreate(CFAllocatorRef, CFIndex, CFRunLoopSourceContext* context)
{
   auto* source = new __CFRunLoopSource;
   if (context) {
      source->context = *context;
      if (context->retain)
         context->retain(context->info);
   }
   return source;
}

// File descriptors ----------------------------------------------------------------------------

CFFileDescriptorRef CFFileDescriptorCreate(CFAllocatorRef, int fd, Boolean closeOnInvalidate,
                                           CFFileDescriptorCallBack callout, const CFFileDescriptorContext* context)
{
   if (fd < 0 || !callout)
      return nullptr;
   auto* descriptor = new __CFFileDescriptor;
   descriptor->fd = fd;
   descriptor->closeOnInvalidate = closeOnInvalidate;
   descriptor->callout = callout;
   if (context) {
      descriptor->context = *context;
      if (context->retain)
         context->retain(context->info);
   }
   return descriptor;
}

int CFFileDescriptorGetNativeDescriptor(CFFileDescriptorRef descriptor)
{
   return descriptor ? descriptor->fd : -1;
}

void CFFileDescriptorEnableCallBacks(CFFileDescriptorRef descriptor, CFOptionFlags callBackTypes)
{
   if (!descriptor)
      return;
   std::lock_guard<std::mutex> hold(bookkeeping());
   if (!descriptor->valid)
      return;
   descriptor->enabled |= callBackTypes & (kCFFileDescriptorReadCallBack | kCFFileDescriptorWriteCallBack);
   if (descriptor->source)
      updateRegistration(descriptor->source);
}

void CFFileDescriptorDisableCallBacks(CFFileDescriptorRef descriptor, CFOptionFlags callBackTypes)
{
   if (!descriptor)
      return;
   std::lock_guard<std::mutex> hold(bookkeeping());
   descriptor->enabled &= ~callBackTypes;
   if (descriptor->source)
      updateRegistration(descriptor->source);
}

void CFFileDescriptorInvalidate(CFFileDescriptorRef descriptor)
{
   if (!descriptor)
      return;
   Releases releases;
   {
      std::lock_guard<std::mutex> hold(bookkeeping());
      if (!descriptor->valid)
         return;
      if (descriptor->source) {
         descriptor->source->valid = false;
         detachSource(descriptor->source, releases);
      }
      descriptor->valid = false;
      descriptor->enabled = 0;
      if (descriptor->closeOnInvalidate)
         close(descriptor->fd);
   }
   releaseAll(releases);
}

Boolean CFFileDescriptorIsValid(CFFileDescriptorRef descriptor)
{
   std::lock_guard<std::mutex> hold(bookkeeping());
   return descriptor && descriptor->valid;
}

CFRunLoopSourceRef CFFileDescriptorCreateRunLoopSource(CFAllocatorRef, CFFileDescriptorRef descriptor, CFIndex)
{
   if (!descriptor)
      return nullptr;
   static std::atomic<uint64_t> nextId{1};
   std::lock_guard<std::mutex> hold(bookkeeping());
   if (descriptor->source && retainIfAlive(descriptor->source))
      return descriptor->source;
   auto* source = new __CFRunLoopSource;
   source->descriptor = descriptor;
   CFRetain(descriptor);
   source->id = nextId.fetch_add(1);
   source->valid = descriptor->valid;
   descriptor->source = source;
   return source;
}
