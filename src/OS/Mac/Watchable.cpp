/*
 * Turns file system events on one folder into calls of a handler. The constructor makes an event
 * stream, schedules it on the current run loop and runs that loop, which calls onEvents with
 * batches of events. onEvents lets counts judge them one by one and sends at most one notification
 * for a batch. The destructor takes the stream down again.
 */
#include "OS/Mac/Watchable.h"

#include "OS/iOperatingSystem.h"
#include "OS/iUtils.h"
#include "platform/CoreFoundation/CFString.h"

#include <cstring>

namespace {

// Together with the NoDefer flag, this delivers the first event after a quiet spell at once and
// gathers those that follow for up to a second.
constexpr CFTimeInterval kLatencySeconds = 1.0;

// A file counts when removed, renamed, modified or cloned; a folder also when created. A new
// file alone does not count until it is also written or renamed.
constexpr FSEventStreamEventFlags kFileChanges = kFSEventStreamEventFlagItemRemoved |
                                                 kFSEventStreamEventFlagItemRenamed |
                                                 kFSEventStreamEventFlagItemModified | kFSEventStreamEventFlagItemCloned;
constexpr FSEventStreamEventFlags kFolderChanges = kFileChanges | kFSEventStreamEventFlagItemCreated;

// Change code of the one record a notification carries.
constexpr uint32_t kFolderChangedCode = 10;

} // namespace

Watchable::Watchable(Zb::Ptr<iWatchHandler> handler, const LightweightString<wchar_t>& path)
   : path_(path), handler_(std::move(handler))
{
   // The stream gets a bare pointer to this object and no retain or release callbacks, so it does
   // not keep the watch alive. The object must outlive the stream.
   context_ = FSEventStreamContext{0, this, nullptr, nullptr, nullptr};
   const LightweightString<char> osPath = OS()->utils()->toUTF8(path_);
   if (CFStringRef text = CFStringCreateWithCString(kCFAllocatorDefault, osPath.c_str(), kCFStringEncodingUTF8)) {
      const void* paths[] = {text};
      CFArrayRef list = CFArrayCreate(kCFAllocatorDefault, paths, 1, &kCFTypeArrayCallBacks);
      stream_ = FSEventStreamCreate(kCFAllocatorDefault, onEvents, &context_, list, kFSEventStreamEventIdSinceNow,
                                    kLatencySeconds,
                                    kFSEventStreamCreateFlagNoDefer | kFSEventStreamCreateFlagWatchRoot |
                                       kFSEventStreamCreateFlagFileEvents);
      // The array retains the string and the stream keeps what it needs of the array, so both
      // references made here are given up.
      CFRelease(list);
      CFRelease(text);
   }
   if (stream_) {
      FSEventStreamScheduleWithRunLoop(stream_, CFRunLoopGetCurrent(), kCFRunLoopDefaultMode);
      FSEventStreamStart(stream_);
   }
   CFRunLoopRun();
}

Watchable::~Watchable()
{
   if (stream_) {
      // The order matters: stop ends the callbacks, invalidate takes the stream off its run loop,
      // and only then may the last reference go.
      FSEventStreamStop(stream_);
      FSEventStreamInvalidate(stream_);
      FSEventStreamRelease(stream_);
   }
}

void Watchable::onEvents(ConstFSEventStreamRef, void* info, size_t count, void* paths,
                         const FSEventStreamEventFlags flags[], const FSEventStreamEventId[])
{
   auto* self = static_cast<Watchable*>(info);
   // The paths come as plain C strings because the stream was created without the flag for CF
   // types.
   const auto* const* eventPaths = static_cast<const char* const*>(paths);
   const LightweightString<char> watched = OS()->utils()->toUTF8(self->path_);
   bool changed = false;
   // One event that counts is enough, so the rest of the batch is not looked at.
   for (size_t i = 0; i < count && !changed; ++i)
      changed = self->counts(watched, eventPaths[i], flags[i]);
   if (!changed)
      return;
   Zb::Ptr<iWatchable::Result> result(new iWatchable::Result);
   result->path = self->path_;
   result->changeCode = kFolderChangedCode;
   // An empty record: the handler learns that the folder changed, but not which entry, and has to
   // look for itself.
   result->changes.push_back(iWatchable::FileChangeInfo{});
   self->handler_->notifyChanged(result);
}

// Needs an item type and a matching change in the same event, then looks at the path below the
// folder. With "/a/b" watched, a change of the file "/a/b/c.txt" leaves "c.txt" and counts;
// "/a/b/.c" fails on the dot and "/a/b/c/d" on the second slash.
bool Watchable::counts(const LightweightString<char>& watched, const char* eventPath,
                       FSEventStreamEventFlags flags) const
{
   const bool file = (flags & kFSEventStreamEventFlagItemIsFile) && (flags & kFileChanges);
   const bool folder = (flags & kFSEventStreamEventFlagItemIsDir) && (flags & kFolderChanges);
   if (!file && !folder)
      return false;
   // Only direct entries of the watched folder that are not hidden.
   if (!eventPath || std::strlen(eventPath) < watched.size())
      return false;
   const char* entry = eventPath + watched.size();
   if (*entry == '/')
      ++entry;
   return *entry != '.' && !std::strchr(entry, '/');
}
