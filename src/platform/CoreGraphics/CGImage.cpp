/*
 * Describes images as a layout over bytes lent by a data provider. A provider pairs a byte range
 * with a callback that runs when its last reference goes, which is how file contents, caller
 * memory and a parent image's bytes are each let go. An image retains its provider and colour
 * space, and a cut-out shares its parent's pixels instead of copying them. CGImageCreate checks
 * the layout up front, so rows reached through the getters lie within the provider's bytes.
 */
#include "platform/CoreGraphics/CGImage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

struct CGDataProvider : __CFType
{
   ~CGDataProvider() override
   {
      // Without a callback the bytes are left alone, for a caller who keeps ownership.
      if (release)
         release(info, data, size);
   }

   void* info = nullptr;
   const void* data = nullptr;
   size_t size = 0;
   CGDataProviderReleaseDataCallback release = nullptr;
};

struct CGImage : __CFType
{
   // Gives back the two references taken when the image was made.
   ~CGImage() override
   {
      CGDataProviderRelease(provider);
      CGColorSpaceRelease(space);
   }

   size_t width = 0;
   size_t height = 0;
   size_t bitsPerComponent = 8;
   size_t bitsPerPixel = 32;
   size_t bytesPerRow = 0;
   CGBitmapInfo bitmapInfo = 0;
   CGColorSpaceRef space = nullptr;
   CGDataProviderRef provider = nullptr;
   bool shouldInterpolate = false;
};

namespace {

void freeFileBytes(void*, const void* data, size_t)
{
   std::free(const_cast<void*>(data));
}

// A sub-image's provider lends part of its parent's bytes and holds the parent.
void releaseParentProvider(void* info, const void*, size_t)
{
   CGDataProviderRelease(static_cast<CGDataProviderRef>(info));
}

} // namespace

// Nothing is copied, so the bytes must stay valid and in place until the callback runs.
CGDataProviderRef CGDataProviderCreateWithData(void* info, const void* data, size_t size,
                                               CGDataProviderReleaseDataCallback release)
{
   auto* provider = new CGDataProvider;
   provider->info = info;
   provider->data = data;
   provider->size = size;
   provider->release = release;
   return provider;
}

CGDataProviderRef CGDataProviderCreateWithFilename(const char* filename)
{
   if (!filename)
      return nullptr;
   // Only regular files: a folder opens, but reports a meaningless size.
   struct stat info;
   if (::stat(filename, &info) != 0 || !S_ISREG(info.st_mode))
      return nullptr;
   FILE* file = std::fopen(filename, "rb");
   if (!file)
      return nullptr;
   // One read of the whole file; grown only if it grows while being read.
   size_t capacity = 0;
   // If seeking fails, the capacity stays 0 and the loop below grows the buffer as it reads.
   if (std::fseek(file, 0, SEEK_END) == 0) {
      const long end = std::ftell(file);
      capacity = end > 0 ? size_t(end) : 0;
      std::rewind(file);
   }
   // malloc'd so the release call-back can free it whatever allocator the caller uses.
   auto* data = static_cast<unsigned char*>(std::malloc(capacity + 1));
   size_t size = 0;
   bool failed = data == nullptr;
   while (!failed) {
      // Asks for one byte beyond the expected size. A 1000-byte file leaves size at 1000 and ends
      // the loop, while a 1001st byte shows that the file has grown.
      size += std::fread(data + size, 1, capacity + 1 - size, file);
      if (size <= capacity)
         break;
      // A capacity of 1000 grows to 67536; the fixed part lets it grow from 0 as well.
      capacity = capacity * 2 + 65536;
      // A failed realloc leaves the old block allocated, so data keeps pointing to it for the free
      // below.
      auto* grown = static_cast<unsigned char*>(std::realloc(data, capacity + 1));
      failed = grown == nullptr;
      if (grown)
         data = grown;
   }
   // A short read can also mean an error, not just the end of the file.
   failed = failed || std::ferror(file) != 0;
   std::fclose(file);
   if (failed) {
      std::free(data);
      return nullptr;
   }
   // An empty file still gives a provider, with size 0 and a non-null pointer.
   return CGDataProviderCreateWithData(nullptr, data, size, freeFileBytes);
}

CGDataProviderRef CGDataProviderRetain(CGDataProviderRef provider)
{
   CFRetain(provider);
   return provider;
}

void CGDataProviderRelease(CGDataProviderRef provider)
{
   if (provider)
      CFRelease(provider);
}

// The caller owns the returned data object, which has its own copy of the bytes and may outlive
// the provider.
CFDataRef CGDataProviderCopyData(CGDataProviderRef provider)
{
   if (!provider)
      return nullptr;
   return CFDataCreate(kCFAllocatorDefault, static_cast<const UInt8*>(provider->data), CFIndex(provider->size));
}

const void* CGDataProviderGetBytePointer(CGDataProviderRef provider)
{
   return provider ? provider->data : nullptr;
}

size_t CGDataProviderGetSize(CGDataProviderRef provider)
{
   return provider ? provider->size : 0;
}

// The decode array and the rendering intent are ignored. The alpha part of the bitmap info is
// stored unchecked, for the drawing code to interpret.
CGImageRef CGImageCreate(size_t width, size_t height, size_t bitsPerComponent, size_t bitsPerPixel,
                         size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo bitmapInfo,
                         CGDataProviderRef provider, const CGFloat*, bool shouldInterpolate, CGColorRenderingIntent)
{
   if (!provider || !provider->data || width == 0 || height == 0)
      return nullptr;
   if (bitsPerComponent != 8 || bitsPerPixel != 32 || (bitmapInfo & kCGBitmapByteOrderMask) != kCGBitmapByteOrder32Little)
      return nullptr;
   // Dividing avoids the overflow that width * 4 could have. It also shows that bytesPerRow is at
   // least 4, as width is not 0, so the division by it below is sound.
   if (width > bytesPerRow / 4 || bytesPerRow % 4 != 0)
      return nullptr;
   // The last row needs only its own pixels, but every caller hands whole rows.
   if (height > provider->size / bytesPerRow)
      return nullptr;
   auto* image = new CGImage;
   image->width = width;
   image->height = height;
   image->bitsPerComponent = bitsPerComponent;
   image->bitsPerPixel = bitsPerPixel;
   image->bytesPerRow = bytesPerRow;
   image->bitmapInfo = bitmapInfo;
   // Retained or newly made, the image ends up owning exactly one reference to its space.
   image->space = space ? CGColorSpaceRetain(space) : CGColorSpaceCreateDeviceRGB();
   image->provider = CGDataProviderRetain(provider);
   image->shouldInterpolate = shouldInterpolate;
   return image;
}

// The result shares the parent's pixels and keeps them alive, so the parent image may be released
// first.
CGImageRef CGImageCreateWithImageInRect(CGImageRef image, CGRect rect)
{
   if (!image)
      return nullptr;
   // The platform rounds the rectangle outwards to whole pixels and clips it to the image.
   double x0 = std::floor(rect.origin.x), y0 = std::floor(rect.origin.y);
   // An x of 1.5 with a width of 2 ends at 3.5, so the cut runs from pixel 1 up to 4 and is three
   // pixels wide.
   double x1 = std::ceil(rect.origin.x + rect.size.width), y1 = std::ceil(rect.origin.y + rect.size.height);
   if (rect.size.width < 0)
      std::swap(x0, x1);
   if (rect.size.height < 0)
      std::swap(y0, y1);
   x0 = std::max(x0, 0.0);
   y0 = std::max(y0, 0.0);
   x1 = std::min(x1, double(image->width));
   y1 = std::min(y1, double(image->height));
   // A rectangle wholly outside the image gives null, not an empty image.
   if (x1 <= x0 || y1 <= y0)
      return nullptr;
   auto* part = new CGImage;
   part->width = size_t(x1 - x0);
   part->height = size_t(y1 - y0);
   part->bitsPerComponent = image->bitsPerComponent;
   part->bitsPerPixel = image->bitsPerPixel;
   part->bytesPerRow = image->bytesPerRow;
   part->bitmapInfo = image->bitmapInfo;
   part->space = CGColorSpaceRetain(image->space);
   // Its provider's bytes begin at its own top-left pixel, as every image's do.
   const auto* first = static_cast<const uint8_t*>(image->provider->data) + size_t(y0) * image->bytesPerRow + size_t(x0) * 4;
   // The stride stays the parent's, so the last row counts only its own pixels; a full stride
   // could run past the parent's bytes. A part 20 wide and 3 high at 400 bytes per row spans 800 +
   // 80 = 880 bytes.
   const size_t size = (part->height - 1) * part->bytesPerRow + part->width * 4;
   // The retained parent provider travels as the info pointer and is given back by the callback. A
   // cut from a cut forms a chain of providers down to the original bytes.
   part->provider = CGDataProviderCreateWithData(CGDataProviderRetain(image->provider), first, size, releaseParentProvider);
   part->shouldInterpolate = image->shouldInterpolate;
   return part;
}

CGImageRef CGImageRetain(CGImageRef image)
{
   CFRetain(image);
   return image;
}

void CGImageRelease(CGImageRef image)
{
   if (image)
      CFRelease(image);
}

size_t CGImageGetWidth(CGImageRef image)
{
   return image ? image->width : 0;
}

size_t CGImageGetHeight(CGImageRef image)
{
   return image ? image->height : 0;
}

size_t CGImageGetBitsPerComponent(CGImageRef image)
{
   return image ? image->bitsPerComponent : 0;
}

size_t CGImageGetBitsPerPixel(CGImageRef image)
{
   return image ? image->bitsPerPixel : 0;
}

size_t CGImageGetBytesPerRow(CGImageRef image)
{
   return image ? image->bytesPerRow : 0;
}

CGBitmapInfo CGImageGetBitmapInfo(CGImageRef image)
{
   return image ? image->bitmapInfo : 0;
}

// Strips the byte order from the bitmap info, so 8194 gives 2, premultiplied alpha first.
uint32_t CGImageGetAlphaInfo(CGImageRef image)
{
   return image ? image->bitmapInfo & kCGBitmapAlphaInfoMask : 0;
}

// Borrowed, like the provider below: no reference is added, so a caller who keeps it past the
// image must retain it.
CGColorSpaceRef CGImageGetColorSpace(CGImageRef image)
{
   return image ? image->space : nullptr;
}

CGDataProviderRef CGImageGetDataProvider(CGImageRef image)
{
   return image ? image->provider : nullptr;
}

bool CGImageGetShouldInterpolate(CGImageRef image)
{
   return image && image->shouldInterpolate;
}

// Points at the image's own top-left pixel, inside the parent's bytes for a cut-out. Step between
// rows by CGImageGetBytesPerRow, as a row may be longer than width * 4.
const void* CGImageGetBaseAddress(CGImageRef image)
{
   if (!image)
      return nullptr;
   return image->provider->data;
}
