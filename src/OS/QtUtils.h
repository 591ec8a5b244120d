#pragma once

#include "OS/ZbExport.h"

#include <cstddef>

// Platform helpers exported for outside libraries.
using CFStringRef = const struct __CFString*;
using CFMachPortRef = struct __CFMachPort*;

namespace QtUtils {

enum ePresentationStyle
{
   ePresentationNormal = 0,
   ePresentationAutoHide = 1 // dock and menu bar hidden until the pointer reaches them
};

// The buffer size the one-argument getOSVersion writes within.
constexpr size_t kOSVersionBufferSize = 256;

HOSTOS_API void setPresentationStyle(ePresentationStyle style);
HOSTOS_API ePresentationStyle getPresentationStyle();

// The operating system's version (UTF-8, e.g. "Linux 6.1.0-18-amd64"), cut to fit size bytes
// with its terminator; nothing is written when size is 0.
HOSTOS_API void getOSVersion(char* out, size_t size);
// The same into a buffer of at least kOSVersionBufferSize bytes.
HOSTOS_API void getOSVersion(char* out);

// Adds the event tap's port to the calling thread's run loop, in the common modes.
HOSTOS_API void addEventTap(CFMachPortRef port);

// Removes the file or the folder (with its content) at path; true when it is gone.
HOSTOS_API bool deleteFile(CFStringRef path);

// Moves from to to; false when to exists (whatever overwrite says: an existing destination
// is never removed) or the move fails.
HOSTOS_API bool moveFile(CFStringRef from, CFStringRef to, bool overwrite);

} // namespace QtUtils

// Records the main display for five seconds into the movie file at path. True: the
// recording was asked for (screens cannot be captured here, so none is made).
HOSTOS_API bool recordFor5Seconds(CFStringRef path);
