#pragma once

#include "platform/CoreFoundation/CFDictionary.h"
#include "platform/CoreFoundation/CFString.h"
#include "platform/CoreFoundation/CFURL.h"
#include "platform/CoreGraphics/CGImage.h"

#include <cstddef>

// Image files of the platform: PNG (libpng), JPEG (libjpeg), TIFF (libtiff) and BMP (our own
// coder), written from and read into CoreGraphics images. Images read come back premultiplied
// (bitmap info 8194). Destinations and sources are released with CFRelease.

// The file types, compared by their text.
extern const CFStringRef kUTTypePNG;
extern const CFStringRef kUTTypeJPEG;
extern const CFStringRef kUTTypeTIFF;
extern const CFStringRef kUTTypeBMP;

// Property key: a number from 0.0 to 1.0, the quality of lossy compression (JPEG).
extern const CFStringRef kCGImageDestinationLossyCompressionQuality;

using CGImageDestinationRef = struct CGImageDestination*;
using CGImageSourceRef = struct CGImageSource*;

// Null for a type other than the four above, a URL that is no file path, or a count of 0.
// Nothing is written before CGImageDestinationFinalize.
CGImageDestinationRef CGImageDestinationCreateWithURL(CFURLRef url, CFStringRef type, size_t count,
                                                      CFDictionaryRef options);
// Keeps the image (retained) and the properties for the write; images beyond the count
// given at creation are ignored.
void CGImageDestinationAddImage(CGImageDestinationRef destination, CGImageRef image, CFDictionaryRef properties);
// Writes the file; false when no image was added, an image cannot be encoded or the file
// cannot be written (no partial file is left behind).
bool CGImageDestinationFinalize(CGImageDestinationRef destination);

// Reads the file at once; null when it cannot be read. The type is found from the bytes.
CGImageSourceRef CGImageSourceCreateWithURL(CFURLRef url, CFDictionaryRef options);
// 1 for a readable image file of the four types, else 0.
size_t CGImageSourceGetCount(CGImageSourceRef source);
// One of the type constants; null when the bytes are of none of them.
CFStringRef CGImageSourceGetType(CGImageSourceRef source);
// The decoded image (premultiplied, 8194); null when the index is not 0 or decoding fails.
CGImageRef CGImageSourceCreateImageAtIndex(CGImageSourceRef source, size_t index, CFDictionaryRef options);
