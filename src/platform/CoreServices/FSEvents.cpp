/*
 * Turns inotify events into batches handed to a call-back on a run loop. A stream is created,
 * scheduled, then started, which opens one inotify descriptor for its paths and puts a read source
 * and a latency timer on the loop. onReadable drains the descriptor into `pending`, then delivers
 * at once or arms the timer to deliver later. Both call-outs reach the stream through StreamCore,
 * whose lock guards the running state. Stopping waits for a call-back running on another thread,
 * then dismantles the run-loop objects and drops pending events.
 */
#include "platform/CoreServices/FSEvents.h"

#include "platform/CoreFoundation/CFString.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Shared by the streams of the process, each under its own lock, hence atomic. The first event
// gets 1; root changes carry 0 instead.
std::atomic<FSEventStreamEventId> nextEventId{1};

// IN_Q_OVERFLOW, IN_IGNORED and IN_ISDIR are set by the kernel unasked, so readEvents handles them
// though they are missing here.
constexpr uint32_t kWatchMask =
   IN_CREATE | IN_DELETE | IN_MODIFY | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;

// The platform's item flags for one inotify event of an entry.
FSEventStreamEventFlags itemFlags(uint32_t mask)
{
   FSEventStreamEventFlags flags = 0;
   if (mask & IN_CREATE)
      flags |= kFSEventStreamEventFlagItemCreated;
   if (mask & IN_DELETE)
      flags |= kFSEventStreamEventFlagItemRemoved;
   // A move between two watched folders arrives as two events, one for each end, and both become
   // renames.
   if (mask & (IN_MOVED_FROM | IN_MOVED_TO))
      flags |= kFSEventStreamEventFlagItemRenamed;
   if (mask & IN_MODIFY)
      flags |= kFSEventStreamEventFlagItemModified;
   if (mask & IN_ATTRIB)
      flags |= kFSEventStreamEventFlagItemInodeMetaMod;
   if (!flags)
      return 0;
   // The kind is added only to a known change: IN_CREATE with IN_ISDIR gives 0x100 | 0x20000 =
   // 0x20100. A result of 0 tells readEvents to drop the event.
   return flags | ((mask & IN_ISDIR) ? kFSEventStreamEventFlagItemIsDir : kFSEventStreamEventFlagItemIsFile);
}

// Avoids a doubled slash: "/tmp" and "a" give "/tmp/a", while "/" and "etc" give "/etc".
std::string entryPath(const std::string& folder, const char* name)
{
   std::string path = folder;
   if (path.empty() || path.back() != '/')
      path += '/';
   return path + name;
}

struct Event
{
   std::string path;
   FSEventStreamEventFlags flags;
   FSEventStreamEventId id;
};

} // namespace

// What the run-loop call-outs share with the stream. It outlives the stream while a call-out
// may still hold it, so a call-out that begins as the stream goes finds no stream and returns.
struct StreamCore : __CFType
{
   std::mutex lock;
   std::condition_variable idle;
   // A plain pointer, not a reference: the stream holds the core, and a counted pointer back would
   // keep both alive forever.
   FSEventStreamRef stream = nullptr; // null once the stream is freed
   bool delivering = false;           // a batch is with the call-back
   // Lets a stop made from inside the call-back recognise its own thread and not wait for itself.
   std::thread::id deliveringThread;
};

struct __FSEventStream : __CFType
{
   ~__FSEventStream() override;

   FSEventStreamCallback callback = nullptr;
   FSEventStreamContext context{};
   std::vector<std::string> paths;
   CFTimeInterval latency = 0;
   FSEventStreamCreateFlags flags = 0;
   StreamCore* core = nullptr; // holds a reference

   // Under core->lock:
   CFRunLoopRef loop = nullptr; // holds a reference while scheduled
   bool invalidated = false;
   bool started = false;
   int inotifyFd = -1;
   std::map<int, std::string> watches; // inotify watch -> watched path
   CFFileDescriptorRef descriptor = nullptr;
   CFRunLoopSourceRef source = nullptr;
   CFRunLoopTimerRef timer = nullptr; // delivers a deferred batch
   bool timerArmed = false;
   // Minus infinity makes any latency count as elapsed, so with no-defer the first event goes out
   // at once.
   CFAbsoluteTime lastDelivery = -std::numeric_limits<double>::infinity();
   std::vector<Event> pending;
};

namespace {

// Two pairs of reference functions exist because the timer context takes const info pointers and
// the descriptor context takes mutable ones.
const void* retainCore(const void* info)
{
   return CFRetain(info);
}

void releaseCore(const void* info)
{
   CFRelease(info);
}

void* retainCoreMutable(void* info)
{
   CFRetain(info);
   return info;
}

void releaseCoreMutable(void* info)
{
   CFRelease(info);
}

// Hands the pending batch to the call-back. Entered with the core's lock held in `hold`;
// lets go of it for the call-back, holds it again on return.
void deliver(StreamCore* core, std::unique_lock<std::mutex>& hold)
{
   FSEventStreamRef stream = core->stream;
   std::vector<Event> batch;
   // Swapping empties `pending` while the lock is still held, so later events start a new batch.
   batch.swap(stream->pending);
   stream->lastDelivery = CFAbsoluteTimeGetCurrent();
   if (batch.empty())
      return;
   // Set before the lock is let go, so a stop on another thread cannot slip in between and free
   // the stream under the call-back.
   core->delivering = true;
   core->deliveringThread = std::this_thread::get_id();
   const FSEventStreamCallback callback = stream->callback;
   void* info = stream->context.info;
   hold.unlock();

   // The path pointers refer to strings owned by `batch`, which lives until this function returns.
   std::vector<const char*> paths;
   std::vector<FSEventStreamEventFlags> flags;
   std::vector<FSEventStreamEventId> ids;
   for (const Event& event : batch) {
      paths.push_back(event.path.c_str());
      flags.push_back(event.flags);
      ids.push_back(event.id);
   }
   callback(stream, info, batch.size(), paths.data(), flags.data(), ids.data());

   // The call-back may have released the stream, so from here on only the core is touched. The
   // caller's reference keeps the core and its lock alive.
   hold.lock();
   core->delivering = false;
   // Wakes all waiters, since several threads may be in stopLocked at once.
   core->idle.notify_all();
}

// Reads every inotify event waiting and turns it into the platform's events. Lock held.
void readEvents(FSEventStreamRef stream)
{
   // Aligned because the bytes are read in place as inotify_event. The size leaves ample room for
   // an event with the longest file name, and a read returns whole events.
   alignas(inotify_event) char buffer[16384];
   while (true) {
      const ssize_t got = read(stream->inotifyFd, buffer, sizeof buffer);
      // The descriptor is non-blocking, so an emptied queue ends the loop with an error instead of
      // blocking with the lock held.
      if (got <= 0)
         return;
      for (ssize_t at = 0; at < got;) {
         const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
         // Advances before the event is handled, so each `continue` below moves on to the next
         // one. `len` includes the padding after the name.
         at += ssize_t(sizeof(inotify_event) + event->len);
         // An overflow belongs to no single watch (its wd is -1), so it must be caught before the
         // lookup. Each watched path is told to rescan.
         if (event->mask & IN_Q_OVERFLOW) {
            for (const auto& [watch, path] : stream->watches)
               stream->pending.push_back({path,
                                          kFSEventStreamEventFlagMustScanSubDirs | kFSEventStreamEventFlagKernelDropped,
                                          nextEventId.fetch_add(1)});
            continue;
         }
         const auto watched = stream->watches.find(event->wd);
         if (watched == stream->watches.end())
            continue;
         // The kernel has already dropped this watch, for example after its folder was deleted, so
         // the map entry goes too.
         if (event->mask & IN_IGNORED) {
            stream->watches.erase(watched);
            continue;
         }
         if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
            if (stream->flags & kFSEventStreamCreateFlagWatchRoot)
               stream->pending.push_back({watched->second, kFSEventStreamEventFlagRootChanged, 0});
            continue;
         }
         const FSEventStreamEventFlags flags = itemFlags(event->mask);
         if (!flags)
            continue;
         // An event without a name concerns the watched path itself (a watched file).
         std::string path = event->len && event->name[0] ? entryPath(watched->second, event->name) : watched->second;
         stream->pending.push_back({std::move(path), flags, nextEventId.fetch_add(1)});
      }
   }
}

void onReadable(CFFileDescriptorRef descriptor, CFOptionFlags, void* info)
{
   auto* core = static_cast<StreamCore*>(info);
   // The call-back may free the stream, which gives up the other references to the core. This one
   // keeps the mutex alive until `hold` has unlocked at the end of the inner block.
   CFRetain(core);
   {
      std::unique_lock<std::mutex> hold(core->lock);
      FSEventStreamRef stream = core->stream;
      // A stop or release may have won the lock after the descriptor became readable.
      if (stream && stream->started) {
         readEvents(stream);
         // CFFileDescriptor call-backs fire once per enabling, so without this no further events
         // would be noticed. It comes after the drain and before delivery, which may stop the
         // stream.
         CFFileDescriptorEnableCallBacks(descriptor, kCFFileDescriptorReadCallBack);
         // With the timer already armed, new events simply join the waiting batch and do not push
         // its date back.
         if (!stream->pending.empty() && !stream->timerArmed) {
            // Dates of the run loop's clock, which setting the calendar clock does not move.
            const CFAbsoluteTime now = CFAbsoluteTimeGetCurrent();
            const bool noDefer = stream->flags & kFSEventStreamCreateFlagNoDefer;
            if (noDefer && now - stream->lastDelivery >= stream->latency) {
               deliver(core, hold);
            } else {
               // Deferred: `latency` after the last delivery (no-defer) or after this event.
               const CFAbsoluteTime due = noDefer ? stream->lastDelivery + stream->latency : now + stream->latency;
               stream->timerArmed = true;
               CFRunLoopTimerSetNextFireDate(stream->timer, due);
            }
         }
      }
   }
   CFRelease(core);
}

void onLatencyTimer(CFRunLoopTimerRef, void* info)
{
   auto* core = static_cast<StreamCore*>(info);
   CFRetain(core);
   {
      std::unique_lock<std::mutex> hold(core->lock);
      FSEventStreamRef stream = core->stream;
      // An unarmed timer firing at its parked date has nothing to deliver.
      if (stream && stream->started && stream->timerArmed) {
         stream->timerArmed = false;
         deliver(core, hold);
      }
   }
   CFRelease(core);
}

// Stops watching. Lock held in `hold`; waits for a batch that is with the call-back on
// another thread. The run-loop objects to give up are handed back, to be released unlocked.
void stopLocked(FSEventStreamRef stream, std::unique_lock<std::mutex>& hold, std::vector<CFTypeRef>& releases)
{
   StreamCore* core = stream->core;
   // The wait lets go of the lock, so `started` is checked after it: another thread may have
   // stopped the stream meanwhile. It comes before that check so that a stream already stopped
   // from its call-back still waits for that call-back to end.
   core->idle.wait(hold, [&] { return !core->delivering || core->deliveringThread == std::this_thread::get_id(); });
   if (!stream->started)
      return;
   stream->started = false;
   CFRunLoopTimerInvalidate(stream->timer);
   CFFileDescriptorInvalidate(stream->descriptor); // closes the inotify descriptor
   releases.push_back(stream->timer);
   releases.push_back(stream->source);
   releases.push_back(stream->descriptor);
   stream->timer = nullptr;
   stream->source = nullptr;
   stream->descriptor = nullptr;
   stream->inotifyFd = -1;
   stream->watches.clear();
   stream->pending.clear();
   stream->timerArmed = false;
}

// Call it without the core's lock, since a final release can run clean-up code of the released
// objects.
void releaseAll(std::vector<CFTypeRef>& releases)
{
   for (CFTypeRef object : releases)
      CFRelease(object);
}

} // namespace

__FSEventStream::~__FSEventStream()
{
   std::vector<CFTypeRef> releases;
   {
      std::unique_lock<std::mutex> hold(core->lock);
      stopLocked(this, hold, releases);
      if (loop)
         releases.push_back(loop);
      loop = nullptr;
      // From here a late call-out finds no stream and returns.
      core->stream = nullptr;
   }
   releaseAll(releases);
   // Runs after the wait in stopLocked, so no call-back on another thread is still using the info.
   if (context.release)
      context.release(context.info);
   // Comes last because the lock used above lives in the core.
   CFRelease(core);
}

FSEventStreamRef FSEventStreamCreate(CFAllocatorRef, FSEventStreamCallback callback, FSEventStreamContext* context,
                                     CFArrayRef pathsToWatch, FSEventStreamEventId, CFTimeInterval latency,
                                     FSEventStreamCreateFlags flags)
{
   if (!callback || !(flags & kFSEventStreamCreateFlagFileEvents) || CFArrayGetCount(pathsToWatch) == 0)
      return nullptr;
   auto* stream = new __FSEventStream;
   for (CFIndex i = 0; i < CFArrayGetCount(pathsToWatch); ++i) {
      const char* path =
         CFStringGetCStringPtr(static_cast<CFStringRef>(CFArrayGetValueAtIndex(pathsToWatch, i)), kCFStringEncodingUTF8);
      if (path && *path) {
         std::string text = path;
         // Trailing slashes go, so "/tmp//" is reported as "/tmp"; a lone "/" stays.
         while (text.size() > 1 && text.back() == '/')
            text.pop_back();
         stream->paths.push_back(std::move(text));
      }
   }
   stream->callback = callback;
   if (context) {
      stream->context = *context;
      if (context->retain)
         context->retain(context->info);
   }
   // A negative or NaN latency becomes 0.
   stream->latency = latency > 0 ? latency : 0;
   stream->flags = flags;
   stream->core = new StreamCore;
   stream->core->stream = stream;
   return stream;
}

void FSEventStreamScheduleWithRunLoop(FSEventStreamRef stream, CFRunLoopRef runLoop, CFStringRef)
{
   if (!stream || !runLoop)
      return;
   std::lock_guard<std::mutex> hold(stream->core->lock);
   // The first run loop is kept; later calls change nothing, and an invalidated stream takes none.
   if (stream->invalidated || stream->loop)
      return;
   CFRetain(runLoop);
   stream->loop = runLoop;
}

Boolean FSEventStreamStart(FSEventStreamRef stream)
{
   if (!stream)
      return false;
   StreamCore* core = stream->core;
   // Held until the end, so a call-out firing on the loop's thread during set-up waits and then
   // sees a complete stream.
   std::lock_guard<std::mutex> hold(core->lock);
   if (!stream->loop || stream->invalidated || stream->started)
      return false;
   const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
   if (fd < 0)
      return false;
   for (const std::string& path : stream->paths) {
      const int watch = inotify_add_watch(fd, path.c_str(), kWatchMask);
      // Paths that cannot be watched are skipped, and one success is enough to start. Paths naming
      // the same inode share a watch number, so the last one listed is the path reported.
      if (watch >= 0)
         stream->watches[watch] = path;
   }
   if (stream->watches.empty()) {
      // No CFFileDescriptor owns the descriptor yet, so it is closed by hand.
      close(fd);
      return false;
   }
   stream->inotifyFd = fd;

   // The contexts retain the core and not the stream, so a started stream can still be freed by
   // its last release.
   CFFileDescriptorContext descriptorContext{0, core, retainCoreMutable, releaseCoreMutable, nullptr};
   stream->descriptor = CFFileDescriptorCreate(kCFAllocatorDefault, fd, true, onReadable, &descriptorContext);
   stream->source = CFFileDescriptorCreateRunLoopSource(kCFAllocatorDefault, stream->descriptor, 0);
   CFRunLoopAddSource(stream->loop, stream->source, kCFRunLoopDefaultMode);
   CFFileDescriptorEnableCallBacks(stream->descriptor, kCFFileDescriptorReadCallBack);

   // One timer for the whole run, parked far ahead between batches.
   constexpr CFTimeInterval kParked = 1.0e9;
   CFRunLoopTimerContext timerContext{0, core, retainCore, releaseCore, nullptr};
   // The repeat interval keeps the timer valid after it fires; a one-shot timer would be
   // invalidated and could not be armed again.
   stream->timer = CFRunLoopTimerCreate(kCFAllocatorDefault, CFAbsoluteTimeGetCurrent() + kParked, kParked, 0, 0,
                                        onLatencyTimer, &timerContext);
   CFRunLoopAddTimer(stream->loop, stream->timer, kCFRunLoopDefaultMode);
   stream->timerArmed = false;
   stream->lastDelivery = -std::numeric_limits<double>::infinity();
   stream->started = true;
   return true;
}

void FSEventStreamStop(FSEventStreamRef stream)
{
   if (!stream)
      return;
   std::vector<CFTypeRef> releases;
   {
      std::unique_lock<std::mutex> hold(stream->core->lock);
      stopLocked(stream, hold, releases);
   }
   // Done after the block has dropped the lock.
   releaseAll(releases);
}

void FSEventStreamInvalidate(FSEventStreamRef stream)
{
   if (!stream)
      return;
   std::vector<CFTypeRef> releases;
   {
      std::unique_lock<std::mutex> hold(stream->core->lock);
      stopLocked(stream, hold, releases);
      if (stream->loop)
         releases.push_back(stream->loop);
      stream->loop = nullptr;
      // Blocks later scheduling and starting, whereas a plain stop keeps the run loop and allows a
      // restart.
      stream->invalidated = true;
   }
   releaseAll(releases);
}

void FSEventStreamRetain(FSEventStreamRef stream)
{
   CFRetain(stream);
}

void FSEventStreamRelease(FSEventStreamRef stream)
{
   CFRelease(stream);
}
