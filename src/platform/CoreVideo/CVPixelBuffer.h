#pragma once

#include "platform/CoreFoundation/CFDictionary.h"
#include "platform/CoreFoundation/CFString.h"
#include "platform/CoreVideo/CVReturn.h"

#include <cstddef>

// Pixel buffers: one picture in main memory, in one packed (chunky) pixel format. Core-type
// objects: CFRetain/CFRelease, CVBufferRetain/CVBufferRelease and CVPixelBufferRetain/
// CVPixelBufferRelease are the same counting. Locking does not move the memory; the lock count
// only has to balance.
using CVBufferRef = struct __CVBuffer*;
using CVImageBufferRef = CVBufferRef;
using CVPixelBufferRef = CVImageBufferRef;

// Pixel format codes, first character in the highest byte. Y'CbCr formats are video range,
// samples of more than 8 bits little-endian.
constexpr OSType kCVPixelFormatType_32ARGB = 0x00000020;          // A R G B, 8 bits each
constexpr OSType kCVPixelFormatType_32BGRA = 0x42475241;          // 'BGRA'
constexpr OSType kCVPixelFormatType_32ABGR = 0x41424752;          // 'ABGR'
constexpr OSType kCVPixelFormatType_32RGBA = 0x52474241;          // 'RGBA'
constexpr OSType kCVPixelFormatType_422YpCbCr8 = 0x32767579;      // '2vuy': Cb Y0 Cr Y1, 8 bits
constexpr OSType kCVPixelFormatType_422YpCbCr8_yuvs = 0x79757673; // 'yuvs': Y0 Cb Y1 Cr, 8 bits
// 'v210': six pixels in four 32-bit words of three 10-bit samples each (bits 0-9, 10-19,
// 20-29): Cb0 Y0 Cr0 | Y1 Cb1 Y2 | Cr1 Y3 Cb2 | Y4 Cr2 Y5; a row is whole groups of 48 pixels.
constexpr OSType kCVPixelFormatType_422YpCbCr10 = 0x76323130;
constexpr OSType kCVPixelFormatType_422YpCbCr16 = 0x76323136;     // 'v216': Cb Y0 Cr Y1, 16 bits
// 'v410': one 32-bit word per pixel, Cr in bits 22-31, Y in 12-21, Cb in 2-11.
constexpr OSType kCVPixelFormatType_444YpCbCr10 = 0x76343130;
constexpr OSType kCVPixelFormatType_4444AYpCbCr16 = 0x79343136;   // 'y416': A Y Cb Cr, 16 bits

using CVPixelBufferLockFlags = CVOptionFlags;
constexpr CVPixelBufferLockFlags kCVPixelBufferLock_ReadOnly = 1;

// Called when the buffer made over caller's memory goes away.
using CVPixelBufferReleaseBytesCallback = void (*)(void* releaseRefCon, const void* baseAddress);

// Attribute keys of pixel buffers (a CFNumber each).
CV_EXPORT extern const CFStringRef kCVPixelBufferPixelFormatTypeKey;
CV_EXPORT extern const CFStringRef kCVPixelBufferWidthKey;
CV_EXPORT extern const CFStringRef kCVPixelBufferHeightKey;

// Whether this machine can make and convert pixel buffers of the format.
CV_EXPORT Boolean CVPixelFormatIsSupported(OSType pixelFormatType);
// The bytes a row of `width` pixels needs at least (v210: whole groups of 48 pixels, 128 bytes);
// 0 for an unknown format.
CV_EXPORT size_t CVPixelFormatGetMinimumBytesPerRow(OSType pixelFormatType, size_t width);

// A buffer with its own memory, zeroed, rows aligned to 64 bytes.
CV_EXPORT CVReturn CVPixelBufferCreate(CFAllocatorRef allocator, size_t width, size_t height, OSType pixelFormatType,
                                       CFDictionaryRef pixelBufferAttributes, CVPixelBufferRef* pixelBufferOut);
// A buffer over the caller's memory, not copied; releaseCallback (may be null) is called with
// releaseRefCon when the buffer is destroyed. bytesPerRow must hold a row of the format.
CV_EXPORT CVReturn CVPixelBufferCreateWithBytes(CFAllocatorRef allocator, size_t width, size_t height,
                                                OSType pixelFormatType, void* baseAddress, size_t bytesPerRow,
                                                CVPixelBufferReleaseBytesCallback releaseCallback,
                                                void* releaseRefCon, CFDictionaryRef pixelBufferAttributes,
                                                CVPixelBufferRef* pixelBufferOut);

CV_EXPORT CVBufferRef CVBufferRetain(CVBufferRef buffer);
CV_EXPORT void CVBufferRelease(CVBufferRef buffer);
CV_EXPORT CVPixelBufferRef CVPixelBufferRetain(CVPixelBufferRef pixelBuffer);
CV_EXPORT void CVPixelBufferRelease(CVPixelBufferRef pixelBuffer);

CV_EXPORT CVReturn CVPixelBufferLockBaseAddress(CVPixelBufferRef pixelBuffer, CVPixelBufferLockFlags lockFlags);
// kCVReturnError when the buffer is not locked.
CV_EXPORT CVReturn CVPixelBufferUnlockBaseAddress(CVPixelBufferRef pixelBuffer, CVPixelBufferLockFlags unlockFlags);
CV_EXPORT void* CVPixelBufferGetBaseAddress(CVPixelBufferRef pixelBuffer);
CV_EXPORT size_t CVPixelBufferGetBytesPerRow(CVPixelBufferRef pixelBuffer);
CV_EXPORT size_t CVPixelBufferGetWidth(CVPixelBufferRef pixelBuffer);
CV_EXPORT size_t CVPixelBufferGetHeight(CVPixelBufferRef pixelBuffer);
CV_EXPORT OSType CVPixelBufferGetPixelFormatType(CVPixelBufferRef pixelBuffer);
// Height × bytes per row.
CV_EXPORT size_t CVPixelBufferGetDataSize(CVPixelBufferRef pixelBuffer);
CV_EXPORT Boolean CVPixelBufferIsPlanar(CVPixelBufferRef pixelBuffer);
