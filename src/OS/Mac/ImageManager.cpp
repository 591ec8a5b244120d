/*
 * Loads image files into host images and writes host images to disk through ImageIO. Loading hands
 * back either an image with a size or a null pointer, with a printed message for each kind of
 * failure. Saving goes from saveImage to savePNG, which despite its name picks one of five formats
 * by extension, turns the image into a CGImage and encodes that.
 */
#include "OS/Mac/ImageManager.h"

#include "OS/Mac/CocoaImage.h"
#include "OS/Mac/FileManager.h"
#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "OS/iUtils.h"
#include "platform/CoreFoundation/CFNumber.h"
#include "platform/ImageIO/ImageIO.h"

#include <cstdio>

Zb::Ptr<iHostImage> ImageManager::loadImage(const LightweightString<wchar_t>& path)
{
   if (!OS()->fileMgr()->fileExists(path)) {
      printf("MediaServices::loadImage() : failed to load %s (file not found)\n", OS()->utils()->toUTF8(path).c_str());
      return Zb::Ptr<iHostImage>();
   }
   Zb::Ptr<iHostImage> image(new CocoaImage(path));
   // The constructor reports no failure itself; a size of (0, 0) is taken to mean that the file
   // could not be read as an image.
   if (image->getSize() != XY<int>(0, 0))
      return image;
   printf("MediaServices::loadImage() : failed to load %s\n", OS()->utils()->toUTF8(path).c_str());
   return Zb::Ptr<iHostImage>();
}

bool ImageManager::saveImage(Zb::Ptr<iHostImage> image, const LightweightString<wchar_t>& path, int quality)
{
   return savePNG(image, path, quality);
}

// A null image or an extension not listed below returns false before any file is created.
bool ImageManager::savePNG(Zb::Ptr<iHostImage> image, const LightweightString<wchar_t>& path, int quality)
{
   if (!image)
      return false;

   // The extension after the dot decides, so a name merely ending in the letters does not.
   const LightweightString<char> osPath = FileManager::ZbtoOS(path);
   // Points into osPath, which has to outlive the creation of the path string below.
   const char* name = osPath.c_str();
   CFStringRef type = nullptr;
   if (FileManager::extMatch(name, ".tiff") || FileManager::extMatch(name, ".tif"))
      type = kUTTypeTIFF;
   else if (FileManager::extMatch(name, ".png"))
      type = kUTTypePNG;
   else if (FileManager::extMatch(name, ".jpg") || FileManager::extMatch(name, ".jpeg"))
      type = kUTTypeJPEG;
   else if (FileManager::extMatch(name, ".bmp"))
      type = kUTTypeBMP;
   else if (FileManager::extMatch(name, ".tga"))
      type = kUTTypeTGA;
   else
      return false;

   CFMutableDictionaryRef options = nullptr;
   // Quality 1 to 100 becomes 0.01 to 1.0, so 75 gives 0.75. Anything else, 0 included, leaves
   // options null and the choice to the encoder.
   if (quality >= 1 && quality <= 100) {
      const float compression = float(quality) / 100.0f;
      CFNumberRef value = CFNumberCreate(kCFAllocatorDefault, kCFNumberFloat32Type, &compression);
      options = CFDictionaryCreateMutable(kCFAllocatorDefault, 1, &kCFTypeDictionaryKeyCallBacks,
                                         &kCFTypeDictionaryValueCallBacks);
      CFDictionarySetValue(options, kCGImageDestinationLossyCompressionQuality, value);
      // The dictionary has retained the number, so this drops only the local reference.
      CFRelease(value);
   }

   bool written = false;
   CGImageRef cgImage = CocoaImage::makeCGImage(image, nullptr);
   if (cgImage) {
      CFStringRef pathString = CFStringCreateWithCString(kCFAllocatorDefault, name, kCFStringEncodingUTF8);
      // Each step runs only if the one before gave an object; a null falls through to the
      // releases, and written stays false.
      CFURLRef url = pathString ? CFURLCreateWithFileSystemPath(kCFAllocatorDefault, pathString,
                                                                kCFURLPOSIXPathStyle, false)
                                : nullptr;
      CGImageDestinationRef destination = url ? CGImageDestinationCreateWithURL(url, type, 1, nullptr) : nullptr;
      if (destination) {
         // Adding only hands the image over. Finalize writes the file, so its result is the one
         // returned, and the single image matches the count of 1 given above.
         CGImageDestinationAddImage(destination, cgImage, options);
         written = CGImageDestinationFinalize(destination);
         CFRelease(destination);
      }
      if (url)
         CFRelease(url);
      if (pathString)
         CFRelease(pathString);
      CGImageRelease(cgImage);
   }
   if (options)
      CFRelease(options);
   return written;
}
