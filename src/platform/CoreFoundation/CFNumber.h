#pragma once

#include "platform/CoreFoundation/CFBase.h"

// Boxed numbers of the platform.
using CFNumberRef = const struct __CFNumber*;

enum CFNumberType
{
   kCFNumberSInt32Type = 3,
   kCFNumberSInt64Type = 4,
   kCFNumberFloat32Type = 5,
   kCFNumberFloat64Type = 6,
   kCFNumberIntType = 9,
   kCFNumberDoubleType = 13,
   kCFNumberCGFloatType = 16
};

// Null for a null value pointer.
CF_EXPORT CFNumberRef CFNumberCreate(CFAllocatorRef allocator, CFNumberType type, const void* valuePtr);
CF_EXPORT CFNumberType CFNumberGetType(CFNumberRef number);
// Converts to the requested type; false when the conversion loses the value's exactness.
CF_EXPORT Boolean CFNumberGetValue(CFNumberRef number, CFNumberType type, void* valuePtr);

// The two boolean objects; retaining and releasing them never frees them.
using CFBooleanRef = const struct __CFBoolean*;
CF_EXPORT extern const CFBooleanRef kCFBooleanTrue;
CF_EXPORT extern const CFBooleanRef kCFBooleanFalse;
CF_EXPORT Boolean CFBooleanGetValue(CFBooleanRef boolean);
