#pragma once

#include "platform/MacTypes.h"

#include <cstdint>

// Immutable strings of the platform, in the few forms the OS layer uses. Text is held as
// UTF-8; creation from UTF-32 refuses code points that are not Unicode scalar values.
struct __CFString;
struct __CFAllocator;
using CFStringRef = const __CFString*;
using CFAllocatorRef = const __CFAllocator*;
using CFIndex = long;
using CFStringEncoding = uint32_t;
using CFTypeRef = const void*;

constexpr CFStringEncoding kCFStringEncodingUTF8 = 0x08000100;
constexpr CFStringEncoding kCFStringEncodingUTF32LE = 0x1c000100;

extern const CFAllocatorRef kCFAllocatorDefault;
extern const CFAllocatorRef kCFAllocatorNull;

CFStringRef CFStringCreateWithBytes(CFAllocatorRef alloc, const UInt8* bytes, CFIndex numBytes,
                                    CFStringEncoding encoding, Boolean isExternalRepresentation);
// The bytes are read at once here; the deallocator (kCFAllocatorNull: none) is not called.
CFStringRef CFStringCreateWithBytesNoCopy(CFAllocatorRef alloc, const UInt8* bytes, CFIndex numBytes,
                                          CFStringEncoding encoding, Boolean isExternalRepresentation,
                                          CFAllocatorRef contentsDeallocator);
CFStringRef CFStringCreateWithCString(CFAllocatorRef alloc, const char* text, CFStringEncoding encoding);
// Number of UTF-16 units, as the platform counts.
CFIndex CFStringGetLength(CFStringRef string);
CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding);
// Copies the text with a terminator; false when the buffer is too small.
Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex bufferSize, CFStringEncoding encoding);
// The UTF-8 text when it is held that way (always, here).
const char* CFStringGetCStringPtr(CFStringRef string, CFStringEncoding encoding);
void CFRelease(CFTypeRef object);
CFTypeRef CFRetain(CFTypeRef object);
