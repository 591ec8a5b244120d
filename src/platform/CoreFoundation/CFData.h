#pragma once

#include "platform/CoreFoundation/CFBase.h"

// Immutable byte buffers of the platform.
using CFDataRef = const struct __CFData*;

// Copies the bytes; null for a negative length.
CFDataRef CFDataCreate(CFAllocatorRef allocator, const UInt8* bytes, CFIndex length);
const UInt8* CFDataGetBytePtr(CFDataRef data);
CFIndex CFDataGetLength(CFDataRef data);
