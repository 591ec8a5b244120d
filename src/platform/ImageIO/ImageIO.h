#pragma once

#include "platform/CoreFoundation/CFDictionary.h"
#include "platform/CoreFoundation/CFString.h"
#include "platform/CoreFoundation/CFURL.h"
#include "platform/CoreGraphics/CGImage.h"

#include <cstddef>

// Image files of the platform: PNG (libpng), JPEG (libjpeg), TIFF (libtiff), BMP and TGA (our
// own coders; TGA files are known by the footer of the format's second edition), written from and read into CoreGraphics images. Images read come back premultiplied
// (bitmap info 8194). Destinations and sources are released with CFRelease.

// The file types, compared by their text.
extern const CFStringRef kUTTypePNG;
extern const CFStringRef kUTTypeJPEG;
extern const CFStringRef kUTTypeTIFF;
extern const CFStringRef kUTTypeBMP;
extern const CFStringRef kUTTypeTGA;

// Property key: a number from 0.0 to 1.0, the quality of lossy compression (JPEG).
extern const CFStringRef kCGImageDestinationLossyCompressionQuality;

// Property keys of CGImageSourceCopyPropertiesAtIndex: numbers, the size in pixels that the
// file's header gives.
extern const CFStringRef kCGImagePropertyPixelWidth;
extern const CFStringRef kCGImagePropertyPixelHeight;

// What decoding one file may cost. A header can claim any size, so an image is refused,
// before anything is allocated for its pixels, when it would take (at 4 bytes a pixel) more
// than its file's size times kCGImageSourceMaximumExpansion (far beyond what compression
// reaches in the files an editor meets) or more than a ceiling: the option
// kCGImageSourceMaximumDecodedBytes of CGImageSourceCreateImageAtIndex (a number, our
// stand-in's own), else kCGImageSourceDefaultMaximumDecodedBytes. The decoders' own buffers
// stay within the same bound.
extern const CFStringRef kCGImageSourceMaximumDecodedBytes;
constexpr size_t kCGImageSourceDefaultMaximumDecodedBytes = size_t(1) << 30;
constexpr size_t kCGImageSourceMaximumExpansion = 65536;
// The bound for a file of fileSize bytes under ceiling.
size_t CGImageSourceMaximumDecodedSize(size_t fileSize, size_t ceiling);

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
// The header's size (kCGImagePropertyPixelWidth, kCGImagePropertyPixelHeight); null when the
// index is not 0 or the header cannot be read. The caller releases it.
CFDictionaryRef CGImageSourceCopyPropertiesAtIndex(CGImageSourceRef source, size_t index, CFDictionaryRef options);
// The decoded image (premultiplied, 8194); null when the index is not 0, decoding fails or
// the image would cost more than allowed (above).
CGImageRef CGImageSourceCreateImageAtIndex(CGImageSourceRef source, size_t index, CFDictionaryRef options);
