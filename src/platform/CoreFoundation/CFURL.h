#pragma once

#include "platform/CoreFoundation/CFBase.h"

// File URLs of the platform, as far as bundles need them.
using CFURLRef = const struct __CFURL*;

enum CFURLPathStyle
{
   kCFURLPOSIXPathStyle = 0
};

// A relative path is taken relative to the current folder, as the platform does. A folder
// URL keeps its path with a trailing '/'. Null when the path is null or empty.
CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef allocator, CFStringRef filePath, CFURLPathStyle pathStyle,
                                       Boolean isDirectory);
Boolean CFURLHasDirectoryPath(CFURLRef url);
// The path as the file system takes it (no trailing '/' but for the root), with a
// terminator; false when the buffer is too small.
Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean resolveAgainstBase, UInt8* buffer, CFIndex maxBufLen);
