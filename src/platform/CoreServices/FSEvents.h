#pragma once

#include "platform/CoreFoundation/CFArray.h"
#include "platform/CoreFoundation/CFRunLoop.h"

#include <cstddef>
#include <cstdint>

// The platform's file-system event streams, over inotify. A stream watches the folders it was
// made for (not their subfolders: inotify watches one level) and reports, for each change of
// an entry, the entry's path (the watched path as given, '/', the entry's name) with the
// platform's item flags: whether it is a file or a folder, and whether it was created,
// removed, renamed (either end of a move), modified (written) or had its attributes changed.
// With kFSEventStreamCreateFlagWatchRoot, the removal or move of a watched folder itself is
// reported as a root change of its path.
//
// Events are read on the thread of the run loop the stream is scheduled on and handed to the
// call-back there in batches: the first event after a quiet spell of `latency` seconds at once
// with kFSEventStreamCreateFlagNoDefer, otherwise `latency` seconds after the first event of
// the batch. Within a batch, events keep the order in which they happened.
//
// Not offered here: streams of folder-level events (a stream must be made with
// kFSEventStreamCreateFlagFileEvents), history (every stream reports from now on) and events
// of subfolders.
//
// Stop, invalidate and release may come from any thread; when a batch is being handed to the
// call-back on another thread, FSEventStreamStop waits until the call-back has returned.

using ConstFSEventStreamRef = const struct __FSEventStream*;
using FSEventStreamRef = struct __FSEventStream*;
using FSEventStreamEventId = uint64_t;
using FSEventStreamEventFlags = uint32_t;
using FSEventStreamCreateFlags = uint32_t;

constexpr FSEventStreamEventId kFSEventStreamEventIdSinceNow = 0xFFFFFFFFFFFFFFFFull;

constexpr FSEventStreamCreateFlags kFSEventStreamCreateFlagNone = 0x00;
constexpr FSEventStreamCreateFlags kFSEventStreamCreateFlagUseCFTypes = 0x01;
constexpr FSEventStreamCreateFlags kFSEventStreamCreateFlagNoDefer = 0x02;
constexpr FSEventStreamCreateFlags kFSEventStreamCreateFlagWatchRoot = 0x04;
constexpr FSEventStreamCreateFlags kFSEventStreamCreateFlagIgnoreSelf = 0x08;
constexpr FSEventStreamCreateFlags kFSEventStreamCreateFlagFileEvents = 0x10;

constexpr FSEventStreamEventFlags kFSEventStreamEventFlagNone = 0x00000000;
constexpr FSEventStreamEventFlags kFSEventStreamEventFlagMustScanSubDirs = 0x00000001;
constexpr FSEventStreamEventFlags kFSEventStreamEventFlagKernelDropped = 0x00000004;
constexpr FSEventStreamEventFlags kFSEventStreamEventFlagRootChanged = 0x00000020;
constexpr FSEventStreamEventFlags kFSEventStreamEventFlagItemCreated = 0x00000100;
constexpr FSEventStreamEventFlags kFSEventStreamEventFlagItemRemoved = 0x00000200;
constexpr FSEventStreamEventFlags kFSEventStreamEventFlagItemInodeMetaMod = 0x00000400;
constexpr FSEventStreamEventFlags kFSEventStreamEventFlagItemRenamed = 0x00000800;
constexpr FSEventStreamEventFlags kFSEventStreamEventFlagItemModified = 0x00001000;
constexpr FSEventStreamEventFlags kFSEventStreamEventFlagItemIsFile = 0x00010000;
constexpr FSEventStreamEventFlags kFSEventStreamEventFlagItemIsDir = 0x00020000;
constexpr FSEventStreamEventFlags kFSEventStreamEventFlagItemCloned = 0x00400000;

struct FSEventStreamContext
{
   CFIndex version;
   void* info;
   const void* (*retain)(const void* info);
   void (*release)(const void* info);
   CFStringRef (*copyDescription)(const void* info);
};

// `eventPaths` is an array of `numEvents` UTF-8 paths (char**), valid during the call.
using FSEventStreamCallback = void (*)(ConstFSEventStreamRef stream, void* clientCallBackInfo, size_t numEvents,
                                       void* eventPaths, const FSEventStreamEventFlags eventFlags[],
                                       const FSEventStreamEventId eventIds[]);

// `pathsToWatch`: an array of path strings. The context is copied; its retain call-back is
// called on the info now, its release call-back when the stream is freed. Null without
// kFSEventStreamCreateFlagFileEvents, or without a call-back or a path.
FSEventStreamRef FSEventStreamCreate(CFAllocatorRef allocator, FSEventStreamCallback callback,
                                     FSEventStreamContext* context, CFArrayRef pathsToWatch,
                                     FSEventStreamEventId sinceWhen, CFTimeInterval latency,
                                     FSEventStreamCreateFlags flags);
void FSEventStreamScheduleWithRunLoop(FSEventStreamRef stream, CFRunLoopRef runLoop, CFStringRef runLoopMode);
// False when the stream is not scheduled, already started, invalidated, or none of its paths
// can be watched.
Boolean FSEventStreamStart(FSEventStreamRef stream);
// Stops watching; events not yet delivered are dropped. It may be started again.
void FSEventStreamStop(FSEventStreamRef stream);
// Unschedules the stream from its run loop for good.
void FSEventStreamInvalidate(FSEventStreamRef stream);
void FSEventStreamRetain(FSEventStreamRef stream);
// The last release of a started stream stops it first.
void FSEventStreamRelease(FSEventStreamRef stream);
