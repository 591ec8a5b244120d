/*
 * Loads, stores and shares images that live either as a platform image or as a pixel buffer. Files
 * and NSImages start as image_, and the first lock or renderer has convertToPixels draw them into
 * pixels_ and drop image_; images made by size start with pixels_. Renderers share one bitmap
 * context over that buffer. makeCGImage goes the other way and wraps the pixels for CoreGraphics,
 * with a DataGuard holding their owner for as long as the data provider needs them.
 */
#include "OS/Mac/CocoaImage.h"

#include "OS/Mac/FileManager.h"
#include "OS/Mac/GraphicPrimitivesRenderer.h"
#include "OS/iHeap.h"
#include "OS/iOperatingSystem.h"
#include "OS/iSettings.h"
#include "OS/iShell.h"
#include "platform/AppKit/NSImage.h"
#include "platform/CoreFoundation/CFNumber.h"
#include "platform/CoreGraphics/CGContext.h"
#include "platform/ImageIO/ImageIO.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace {

// The sum of 4 for straight alpha first and 8192 for 32-bit little; getPixelFormat differs only in
// its 2 for premultiplied alpha first. makeCGImage picks between them.
constexpr CGBitmapInfo kStraightAlphaFormat = CGBitmapInfo(kCGImageAlphaFirst) | kCGBitmapByteOrder32Little; // 8196

// The most bytes one decoded image may take: "MaxImageMb" of the global settings' section
// "Configuration", 1024 (MB) by default.
size_t maximumDecodedBytes()
{
   LightweightString<char> text("1024");
   if (Zb::Ptr<iSettings> settings = OS()->shell()->getSettings(iSettings::eGlobal))
      text = settings->getValue("MaxImageMb", "1024", "Configuration");
   const long long megabytes = std::atoll(text.c_str());
   // The shift turns megabytes into bytes, so "512" gives 536,870,912. Zero, a negative number or
   // text that does not start with a number falls back to the platform's default.
   return megabytes > 0 ? size_t(megabytes) << 20 : kCGImageSourceDefaultMaximumDecodedBytes;
}

// Whether the header's size may be decoded from a file of its size; a log line says why not.
bool affordable(CGImageSourceRef source, const char* path)
{
   // Reads the size from the image's properties, so an oversized picture is turned down before
   // memory is taken for its pixels.
   CFDictionaryRef properties = CGImageSourceCopyPropertiesAtIndex(source, 0, nullptr);
   if (!properties)
      return false;
   int64_t width = 0, height = 0;
   CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(properties, kCGImagePropertyPixelWidth)), kCFNumberSInt64Type,
                    &width);
   CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(properties, kCGImagePropertyPixelHeight)), kCFNumberSInt64Type,
                    &height);
   CFRelease(properties);
   struct stat info = {};
   const size_t fileSize = ::stat(path, &info) == 0 ? size_t(info.st_size) : 0;
   const size_t allowed = CGImageSourceMaximumDecodedSize(fileSize, maximumDecodedBytes());
   // Four bytes a pixel, multiplied in 64 bits: 4000 x 3000 wants 48,000,000 bytes. A size exactly
   // at the limit passes.
   const unsigned long long wanted = (unsigned long long)width * (unsigned long long)height * 4;
   if (wanted <= allowed)
      return true;
   printf("MediaServices::loadImage() : %s is %lld x %lld pixels, %llu bytes decoded, more than the %llu bytes a file of "
          "%llu bytes may take; not loaded\n",
          path, (long long)width, (long long)height, wanted, (unsigned long long)allowed, (unsigned long long)fileSize);
   return false;
}

} // namespace

// A width or height of zero or less, or a failed allocation, leaves bytes() null and byteCount()
// 0, which callers test for. The casts come before the multiplication because 40000 x 40000 x 4 is
// 6,400,000,000, too much for a 32-bit int.
CocoaImage::PixelData::PixelData(int width, int height)
{
   if (width > 0 && height > 0)
      byteCount_ = size_t(width) * size_t(height) * 4;
   if (byteCount_) {
      bytes_ = static_cast<uint8_t*>(OS()->heap()->alloc(byteCount_));
      // An image saved or drawn before anything was drawn into it shows transparent black,
      // never what the heap held before.
      if (bytes_)
         std::memset(bytes_, 0, byteCount_);
      else
         byteCount_ = 0;
   }
}

CocoaImage::PixelData::~PixelData()
{
   if (bytes_)
      OS()->heap()->deAlloc(bytes_);
}

CocoaImage::CocoaImage(const LightweightString<wchar_t>& path)
   : path_(path)
{
   const LightweightString<char> osPath = FileManager::ZbtoOS(path);
   // The file's extension and its contents must agree: PNG, or the room thumbnails' TGA.
   const bool png = FileManager::extMatch(osPath.c_str(), ".png");
   if (!png && !FileManager::extMatch(osPath.c_str(), ".tga"))
      return;
   CFStringRef text = CFStringCreateWithCString(kCFAllocatorDefault, osPath.c_str(), kCFStringEncodingUTF8);
   // Each object is made only if the one before it exists. The loop below skips the null ones,
   // since CFRelease must not be given null.
   CFURLRef url = text ? CFURLCreateWithFileSystemPath(kCFAllocatorDefault, text, kCFURLPOSIXPathStyle, false) : nullptr;
   CGImageSourceRef source = url ? CGImageSourceCreateWithURL(url, nullptr) : nullptr;
   // Marked premultiplied once the file could be opened, as the image would be.
   premultiplied_ = source != nullptr;
   if (source && CGImageSourceGetType(source) == (png ? kUTTypePNG : kUTTypeTGA) && affordable(source, osPath.c_str())) {
      // The decoder gets the configured ceiling too, so the limit does not rest on the header
      // check alone.
      const int64_t ceiling = int64_t(maximumDecodedBytes());
      CFNumberRef number = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt64Type, &ceiling);
      CFMutableDictionaryRef options =
         CFDictionaryCreateMutable(kCFAllocatorDefault, 1, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
      CFDictionarySetValue(options, kCGImageSourceMaximumDecodedBytes, number);
      image_ = CGImageSourceCreateImageAtIndex(source, 0, options);
      CFRelease(options);
      CFRelease(number);
   }
   for (CFTypeRef object : {CFTypeRef(source), CFTypeRef(url), CFTypeRef(text)})
      if (object)
         CFRelease(object);
   if (image_) {
      // A loaded file has no separate scale: logical and pixel size are equal, and
      // getDevicePixelRatio gives 1.
      size_ = XY<int>(int(CGImageGetWidth(image_)), int(CGImageGetHeight(image_)));
      pixelSize_ = size_;
   }
}

// size is logical and the buffer is scale times larger both ways: 100 x 50 at scale 2 makes 200 x
// 100 pixels, 80,000 bytes.
CocoaImage::CocoaImage(const XY<int>& size, uint8_t scale)
   : size_(size),
     pixelSize_(size.x * scale, size.y * scale),
     pixels_(new PixelData(size.x * scale, size.y * scale))
{
}

CocoaImage::CocoaImage(const NSImage* image)
{
   // Written as !(x > 0) so that a NaN size is turned away as well as zero and negative ones.
   if (!image || !(image->size().width > 0) || !(image->size().height > 0))
      return;
   NSRect rect = NSMakeRect(0, 0, image->size().width, image->size().height);
   // The call may change rect, which is why the size is read from it afterwards. The image it
   // returns is not owned, so it is retained here to balance the release in the destructor.
   image_ = CGImageRetain(image->CGImageForProposedRect(&rect, nullptr, nullptr));
   if (!image_)
      return;
   size_ = XY<int>(int(rect.size.width), int(rect.size.height));
   pixelSize_ = size_;
}

CocoaImage::~CocoaImage()
{
   // The context draws into the memory of pixels_, so it goes first; the members are destroyed
   // only after this body has run.
   if (context_)
      CGContextRelease(context_);
   CGImageRelease(image_);
}

bool CocoaImage::convertToPixels()
{
   if (pixels_)
      return true;
   if (!image_)
      return false;
   // Built in a local and stored only at the end: if the buffer or context cannot be made, image_
   // is still there and a later call can try again.
   Zb::Ptr<PixelData> pixels(new PixelData(pixelSize_.x, pixelSize_.y));
   if (!pixels->bytes())
      return false;
   CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
   CGContextRef context = CGBitmapContextCreate(pixels->bytes(), size_t(pixelSize_.x), size_t(pixelSize_.y), 8,
                                                size_t(pixelSize_.x) * 4, space, getPixelFormat());
   CGColorSpaceRelease(space);
   if (!context)
      return false;
   // Copy mode writes the source pixels, alpha included, in place of what the buffer holds instead
   // of blending with it.
   CGContextSetBlendMode(context, kCGBlendModeCopy);
   CGContextDrawImage(context, CGRectMake(0, 0, pixelSize_.x, pixelSize_.y), image_);
   CGContextRelease(context);
   CGImageRelease(image_);
   image_ = nullptr;
   pixels_ = pixels;
   return true;
}

Zb::Ptr<iGraphicPrimitivesRenderer> CocoaImage::getPrimitivesRenderer(bool)
{
   // A loaded image is turned into pixels first: drawing needs a buffer to draw into.
   if (!convertToPixels() || !pixels_->bytes() || size_.x <= 0 || size_.y <= 0)
      return Zb::Ptr<iGraphicPrimitivesRenderer>();
   // Made once and kept, so later renderers draw through the same context.
   if (!context_) {
      CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
      context_ = CGBitmapContextCreate(pixels_->bytes(), size_t(pixelSize_.x), size_t(pixelSize_.y), 8,
                                       size_t(pixelSize_.x) * 4, space, getPixelFormat());
      CGColorSpaceRelease(space);
      if (!context_)
         return Zb::Ptr<iGraphicPrimitivesRenderer>();
   }
   // The ratio of the two widths, 200 / 100 = 2 for instance; the test at the top has ruled out a
   // zero divisor.
   const auto scale = uint8_t(pixelSize_.x / size_.x);
   return Zb::Ptr<iGraphicPrimitivesRenderer>(new GraphicPrimitivesRenderer(context_, size_, scale, nullptr));
}

Zb::Ptr<iImageBase> CocoaImage::createCompatibleImage(const XY<int>& size)
{
   // The new image has scale 1, whatever the scale of this one.
   return Zb::Ptr<iImageBase>(new CocoaImage(size, 1));
}

Zb::Ptr<iPixelGuard> CocoaImage::lock()
{
   // Conversion also drops image_, so a later makeCGImage reads the buffer that is written through
   // the guard, not the old platform image.
   if (!convertToPixels())
      return Zb::Ptr<iPixelGuard>();
   return Zb::Ptr<iPixelGuard>(new CocoaImageLock(pixels_, pixelSize_));
}

int CocoaImage::getStride() const
{
   // The stride of the pixels, which for a scaled image is wider than the logical width says.
   return pixelSize_.x * 4;
}

CGImageRef CocoaImage::makeCGImage(Zb::Ptr<iImageBase> image, CGColorSpace* space)
{
   Zb::Ptr<iHostImage> host = Zb::dynamicCast<iHostImage>(image);
   if (!host)
      return nullptr;

   size_t width = 0;
   size_t height = 0;
   size_t stride = 0;
   const void* pixels = nullptr;
   Zb::Ptr<iObject> owner;
   if (auto* cocoa = dynamic_cast<CocoaImage*>(host.get())) {
      // A held platform image is handed out with one more reference, as the caller will release
      // it; space plays no part here.
      if (cocoa->image_)
         return CGImageRetain(cocoa->image_);
      if (!cocoa->pixels_)
         return nullptr;
      width = size_t(cocoa->pixelSize_.x);
      height = size_t(cocoa->pixelSize_.y);
      stride = width * 4;
      pixels = cocoa->pixels_->bytes();
      owner = cocoa->pixels_;
   } else {
      Zb::Ptr<iPixelGuard> lock = host->lock();
      if (!lock)
         return nullptr;
      // The lock describes the bytes it exposes; the image's own figures may not.
      width = size_t(lock->getSize().x > 0 ? lock->getSize().x : 0);
      height = size_t(lock->getSize().y > 0 ? lock->getSize().y : 0);
      stride = size_t(lock->getStride() > 0 ? lock->getStride() : 0);
      pixels = lock->getPixels();
      // Keeping the guard as owner holds the lock until CoreGraphics has finished with the pixels.
      owner = lock;
   }
   if (!pixels)
      return nullptr;

   // Retained or newly created, the colour space carries one reference of our own, so the single
   // release below fits both cases.
   CGColorSpaceRef colourSpace = space ? CGColorSpaceRetain(space) : CGColorSpaceCreateDeviceRGB();
   // The provider takes over the DataGuard. The image retains the provider, so our release below
   // does not end the pixels' life; if no image was made, that release frees the guard.
   CGDataProviderRef provider =
      CGDataProviderCreateWithData(new DataGuard(owner), pixels, stride * height, releaseDataGuard);
   const CGBitmapInfo info = host->isAlphaPreMultiplied() ? getPixelFormat() : kStraightAlphaFormat;
   CGImageRef result = CGImageCreate(width, height, 8, 32, stride, colourSpace, info, provider, nullptr, false,
                                     kCGRenderingIntentDefault);
   CGDataProviderRelease(provider);
   CGColorSpaceRelease(colourSpace);
   return result;
}

uint8_t CocoaImage::getDevicePixelRatio(Zb::Ptr<iImageBase> image)
{
   auto* cocoa = dynamic_cast<CocoaImage*>(image.get());
   // Null and other kinds of image fail the cast and count as 1, as does a zero width, which could
   // not be divided by.
   if (!cocoa || cocoa->size_.x == 0)
      return 1;
   return uint8_t(cocoa->pixelSize_.x / cocoa->size_.x);
}

void CocoaImage::releaseDataGuard(void* info, const void*, size_t)
{
   delete static_cast<DataGuard*>(info);
}

// Takes the pixel size, not the logical one, so that the guard's stride of width x 4 matches the
// rows in the buffer.
CocoaImageLock::CocoaImageLock(Zb::Ptr<CocoaImage::PixelData> pixels, const XY<int>& pixelSize)
   : pixels_(std::move(pixels)), size_(pixelSize)
{
}
