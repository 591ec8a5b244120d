#pragma once

#include "platform/CoreFoundation/CFData.h"
#include "platform/CoreGraphics/CGColorSpace.h"
#include "platform/CoreGraphics/CGContext.h"
#include "platform/CoreGraphics/CGGeometry.h"

#include <cstddef>
#include <cstdint>

// Immutable images of the platform over a data provider's bytes, read in place: writing to
// the bytes after the image is made changes what the image shows. The only layout is
// 8 bits per component, 32 bits per pixel, 32-bit little-endian words with alpha in the
// highest byte (in memory blue, green, red, alpha), rows top-down. Retain and release from
// any thread; CFRelease works too.

using CGBitmapInfo = uint32_t;

enum : uint32_t
{
   kCGImageAlphaFirst = 4,          // alpha first, colour not premultiplied
   kCGImageAlphaNoneSkipFirst = 6,  // the alpha byte is ignored: opaque
   kCGBitmapAlphaInfoMask = 0x1F,
   kCGBitmapByteOrderMask = 0x7000,
};

enum CGColorRenderingIntent
{
   kCGRenderingIntentDefault = 0
};

// Data providers: bytes handed to images, owned by whoever `release` gives them back to.
struct CGDataProvider;
using CGDataProviderRef = CGDataProvider*;
using CGDataProviderReleaseDataCallback = void (*)(void* info, const void* data, size_t size);

// The bytes stay where they are; `release` (may be null) is called with info, data and size
// when the last image or holder lets the provider go.
CGDataProviderRef CGDataProviderCreateWithData(void* info, const void* data, size_t size,
                                               CGDataProviderReleaseDataCallback release);
// The file's bytes, read at once; null when it cannot be opened or read.
CGDataProviderRef CGDataProviderCreateWithFilename(const char* filename);
CGDataProviderRef CGDataProviderRetain(CGDataProviderRef provider);
void CGDataProviderRelease(CGDataProviderRef provider);
// A copy of the provider's bytes; the caller releases it.
CFDataRef CGDataProviderCopyData(CGDataProviderRef provider);
// Not of the platform: the provider's bytes in place and their count, for the stand-ins
// that decode without a copy.
const void* CGDataProviderGetBytePointer(CGDataProviderRef provider);
size_t CGDataProviderGetSize(CGDataProviderRef provider);

// Null unless bitsPerComponent is 8, bitsPerPixel 32, the byte order 32-bit little, the
// stride at least width × 4 and a multiple of 4, and the provider holds stride × height
// bytes. Retains the colour space (null: DeviceRGB) and the provider. No decode array.
CGImageRef CGImageCreate(size_t width, size_t height, size_t bitsPerComponent, size_t bitsPerPixel,
                         size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo bitmapInfo,
                         CGDataProviderRef provider, const CGFloat* decode, bool shouldInterpolate,
                         CGColorRenderingIntent intent);
// The part of the image inside rect (pixels, origin at the image's top-left, as the platform
// counts for images), sharing its bytes; null when nothing of the image is inside.
CGImageRef CGImageCreateWithImageInRect(CGImageRef image, CGRect rect);
// Decodes a PNG file's bytes into a new premultiplied image (bitmap info 8194); null when
// the bytes are no readable PNG. Made by the image files' stand-in (ImageIO).
CGImageRef CGImageCreateWithPNGDataProvider(CGDataProviderRef source, const CGFloat* decode, bool shouldInterpolate,
                                            CGColorRenderingIntent intent);
CGImageRef CGImageRetain(CGImageRef image);
void CGImageRelease(CGImageRef image);

size_t CGImageGetWidth(CGImageRef image);
size_t CGImageGetHeight(CGImageRef image);
size_t CGImageGetBitsPerComponent(CGImageRef image);
size_t CGImageGetBitsPerPixel(CGImageRef image);
size_t CGImageGetBytesPerRow(CGImageRef image);
CGBitmapInfo CGImageGetBitmapInfo(CGImageRef image);
// The alpha part of the bitmap info: kCGImageAlphaPremultipliedFirst, kCGImageAlphaFirst ...
uint32_t CGImageGetAlphaInfo(CGImageRef image);
CGColorSpaceRef CGImageGetColorSpace(CGImageRef image);
CGDataProviderRef CGImageGetDataProvider(CGImageRef image);
bool CGImageGetShouldInterpolate(CGImageRef image);

// Not of the platform: the address of the image's top-left pixel in its provider's bytes,
// rows CGImageGetBytesPerRow apart, for the stand-ins that draw or encode without a copy.
const void* CGImageGetBaseAddress(CGImageRef image);
