// The image file readers: PNG through the image manager, and every type (PNG, JPEG, TIFF,
// BMP, TGA, found from the bytes) through the platform's image sources. Promises: no file costs
// more than the bound for its size (here under a ceiling of 16 MB, set as a user would), and
// an image that loads has the size its header gives.

#include "OS/iImageManager.h"
#include "OS/iOperatingSystem.h"
#include "OS/iSettings.h"
#include "OS/iShell.h"
#include "OS/iUtils.h"
#include "fuzz/FuzzTarget.h"
#include "platform/CoreFoundation/CFNumber.h"
#include "platform/ImageIO/ImageIO.h"

#include <fstream>

namespace {

constexpr size_t kCeiling = size_t(16) << 20;

const std::string& imageFile()
{
   static const std::string path = [] {
      // The global settings hold the ceiling in megabytes.
      OS()->shell()->getSettings(iSettings::eGlobal)->setValue("MaxImageMb", "16", "Configuration");
      return ZbFuzz::home() + "/image.png";
   }();
   return path;
}

int64_t number(CFDictionaryRef dictionary, CFStringRef key)
{
   int64_t value = -1;
   CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(dictionary, key)), kCFNumberSInt64Type, &value);
   return value;
}

void readThroughImageSource(size_t size)
{
   CFStringRef text = CFStringCreateWithCString(kCFAllocatorDefault, imageFile().c_str(), kCFStringEncodingUTF8);
   CFURLRef url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, text, kCFURLPOSIXPathStyle, false);
   CFRelease(text);
   CGImageSourceRef source = CGImageSourceCreateWithURL(url, nullptr);
   CFRelease(url);
   ZB_FUZZ_CHECK(source);
   const int64_t ceiling = int64_t(kCeiling);
   CFNumberRef value = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt64Type, &ceiling);
   CFMutableDictionaryRef options =
      CFDictionaryCreateMutable(kCFAllocatorDefault, 1, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
   CFDictionarySetValue(options, kCGImageSourceMaximumDecodedBytes, value);
   CFRelease(value);
   if (CGImageRef image = CGImageSourceCreateImageAtIndex(source, 0, options)) {
      ZB_FUZZ_CHECK(CGImageGetWidth(image) * CGImageGetHeight(image) * 4 <= CGImageSourceMaximumDecodedSize(size, kCeiling));
      CFDictionaryRef properties = CGImageSourceCopyPropertiesAtIndex(source, 0, nullptr);
      ZB_FUZZ_CHECK(properties);
      ZB_FUZZ_CHECK(number(properties, kCGImagePropertyPixelWidth) == int64_t(CGImageGetWidth(image)));
      ZB_FUZZ_CHECK(number(properties, kCGImagePropertyPixelHeight) == int64_t(CGImageGetHeight(image)));
      CFRelease(properties);
      CGImageRelease(image);
   }
   CFRelease(options);
   CFRelease(source);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   if (size > 1 << 20)
      return 0;
   std::ofstream(imageFile(), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), std::streamsize(size));
   readThroughImageSource(size);
   const LightweightString<wchar_t> path = OS()->utils()->fromUTF8(imageFile().c_str(), -1);
   if (const Zb::Ptr<iHostImage> image = OS()->imageManager()->loadImage(path)) {
      const XY<int> pixels = image->getSize();
      ZB_FUZZ_CHECK(size_t(pixels.x) * size_t(pixels.y) * 4 <= CGImageSourceMaximumDecodedSize(size, kCeiling));
   }
   return 0;
}
