#pragma once

#include "platform/CoreFoundation/CFBase.h"

// Immutable arrays of the platform, as far as the file-system event streams need them.
using CFArrayRef = const struct __CFArray*;

using CFArrayRetainCallBack = const void* (*)(CFAllocatorRef allocator, const void* value);
using CFArrayReleaseCallBack = void (*)(CFAllocatorRef allocator, const void* value);

struct CFArrayCallBacks
{
   CFIndex version;
   CFArrayRetainCallBack retain;
   CFArrayReleaseCallBack release;
   const void* copyDescription; // not used here
   const void* equal;           // not used here
};

// Retains the values with CFRetain and releases them with CFRelease.
CF_EXPORT extern const CFArrayCallBacks kCFTypeArrayCallBacks;

// With null call-backs the values are kept as they are, neither retained nor released.
CF_EXPORT CFArrayRef CFArrayCreate(CFAllocatorRef allocator, const void** values, CFIndex numValues,
                                   const CFArrayCallBacks* callBacks);
CF_EXPORT CFIndex CFArrayGetCount(CFArrayRef array);
// Null when the index is out of range.
CF_EXPORT const void* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index);
