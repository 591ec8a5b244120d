#pragma once

#include "platform/CoreFoundation/CFBase.h"

// Immutable byte buffers of the platform.
using CFDataRef = const struct __CFData*;

// Copies the bytes; null for a negative length.
CF_EXPORT CFDataRef CFDataCreate(CFAllocatorRef allocator, const UInt8* bytes, CFIndex length);
CF_EXPORT const UInt8* CFDataGetBytePtr(CFDataRef data);
CF_EXPORT CFIndex CFDataGetLength(CFDataRef data);
