#pragma once

#include "platform/MacTypes.h"

#include <atomic>
#include <cstdint>

// The core types live in HostOS alone (one copy per process); what the libraries beside it
// call by name is exported with this mark.
#ifndef CF_EXPORT
#define CF_EXPORT __attribute__((visibility("default")))
#endif

// What every object of the platform's core types shares: one reference count, and a virtual
// destructor so that CFRelease frees an object of any type. Objects are created holding one
// reference (the platform's create rule); CFRetain and CFRelease may be called from any thread.

using CFTypeRef = const void*;
using CFIndex = long;
using CFOptionFlags = unsigned long;
using CFTimeInterval = double;
// Seconds since 1 January 2001 UTC.
using CFAbsoluteTime = double;
using CFAllocatorRef = const struct __CFAllocator*;
using CFStringRef = const struct __CFString*;

struct __CFType
{
   __CFType() = default;
   __CFType(const __CFType&) = delete;
   __CFType& operator=(const __CFType&) = delete;
   virtual ~__CFType() = default;

   mutable std::atomic<int> retainCount{1};
};

CF_EXPORT extern const CFAllocatorRef kCFAllocatorDefault;

CF_EXPORT CFTypeRef CFRetain(CFTypeRef object);
CF_EXPORT void CFRelease(CFTypeRef object);
