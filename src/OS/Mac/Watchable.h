#pragma once

#include "OS/LightweightString.h"
#include "OS/PtrFwd.h"
#include "OS/iWatchable.h"
#include "platform/CoreServices/FSEvents.h"

// A watch on a folder: tells its handler, on the thread that made the watch, when a direct,
// not hidden entry of the folder was added, removed, renamed, modified or cloned.
//
// The constructor schedules the watch on the calling thread's run loop and then runs that
// loop until it is stopped (by the handler, or by another thread with CFRunLoopStop), so a
// watch is made on a thread set aside for it. Notifications come only while that thread runs
// its loop. Release the watch on that thread, or while its loop is not running.
class Watchable : public iWatchable
{
public:
   Watchable(Zb::Ptr<iWatchHandler> handler, const LightweightString<wchar_t>& path);
   ~Watchable() override;
   Watchable(const Watchable&) = delete;
   Watchable& operator=(const Watchable&) = delete;

private:
   static void onEvents(ConstFSEventStreamRef stream, void* info, size_t count, void* paths,
                        const FSEventStreamEventFlags flags[], const FSEventStreamEventId ids[]);
   // Whether one event of a batch calls for a notification.
   bool counts(const LightweightString<char>& watched, const char* eventPath, FSEventStreamEventFlags flags) const;

   FSEventStreamRef stream_ = nullptr;
   FSEventStreamContext context_{};
   LightweightString<wchar_t> path_;
   Zb::Ptr<iWatchHandler> handler_;
};
