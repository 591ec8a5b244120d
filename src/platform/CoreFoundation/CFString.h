#pragma once

#include "platform/CoreFoundation/CFBase.h"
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

// Mac Roman: CFStringGetCString gives only text within ASCII, which it shares with UTF-8;
// CFStringGetCStringPtr answers null for it.
constexpr CFStringEncoding kCFStringEncodingMacRoman = 0;
constexpr CFStringEncoding kCFStringEncodingUTF8 = 0x08000100;
constexpr CFStringEncoding kCFStringEncodingUTF32LE = 0x1c000100;

CF_EXPORT extern const CFAllocatorRef kCFAllocatorDefault;
CF_EXPORT extern const CFAllocatorRef kCFAllocatorNull;

CF_EXPORT CFStringRef CFStringCreateWithBytes(CFAllocatorRef alloc, const UInt8* bytes, CFIndex numBytes,
                                              CFStringEncoding encoding, Boolean isExternalRepresentation);
// The bytes are read at once here; the deallocator (kCFAllocatorNull: none) is not called.
CF_EXPORT CFStringRef CFStringCreateWithBytesNoCopy(CFAllocatorRef alloc, const UInt8* bytes, CFIndex numBytes,
                                                    CFStringEncoding encoding, Boolean isExternalRepresentation,
                                                    CFAllocatorRef contentsDeallocator);
CF_EXPORT CFStringRef CFStringCreateWithCString(CFAllocatorRef alloc, const char* text, CFStringEncoding encoding);
// Number of UTF-16 units, as the platform counts.
CF_EXPORT CFIndex CFStringGetLength(CFStringRef string);
CF_EXPORT CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding);
// Copies the text with a terminator; false when the buffer is too small.
CF_EXPORT Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex bufferSize, CFStringEncoding encoding);
// The UTF-8 text when it is held that way (always, here).
CF_EXPORT const char* CFStringGetCStringPtr(CFStringRef string, CFStringEncoding encoding);
CF_EXPORT void CFRelease(CFTypeRef object);
CF_EXPORT CFTypeRef CFRetain(CFTypeRef object);
