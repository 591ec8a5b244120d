/*
 * Pairs one retained CoreGraphics image with a size in points, and loads such an image from a
 * file. Loading goes from path to string, URL, image source and image; each step releases the
 * object it came from and gives null when it fails.
 */
#include "platform/AppKit/NSImage.h"

#include "platform/CoreFoundation/CFString.h"
#include "platform/CoreFoundation/CFURL.h"
#include "platform/ImageIO/ImageIO.h"

#include <sys/stat.h>

NSImage::NSImage(CGImageRef image)
   : image_(CGImageRetain(image))
{
   size_.width = CGFloat(CGImageGetWidth(image));
   size_.height = CGFloat(CGImageGetHeight(image));
}

// The size need not follow the pixels: a 64 by 64 pixel image can be shown at 32 by 32 points.
NSImage::NSImage(CGImageRef image, NSSize size)
   : image_(CGImageRetain(image)), size_(size)
{
}

NSImage::~NSImage()
{
   CGImageRelease(image_);
}

NSImage* NSImage::initByReferencingFile(const std::string& path)
{
   // Only regular files: a folder opens for reading too, and its size reads as nonsense.
   struct stat info{};
   if (path.empty() || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
      return nullptr;
   CFStringRef text = CFStringCreateWithCString(kCFAllocatorDefault, path.c_str(), kCFStringEncodingUTF8);
   if (!text)
      return nullptr;
   CFURLRef url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, text, kCFURLPOSIXPathStyle, false);
   CFRelease(text);
   if (!url)
      return nullptr;
   CGImageSourceRef source = CGImageSourceCreateWithURL(url, nullptr);
   CFRelease(url);
   if (!source)
      return nullptr;
   // Takes only the first image of a file that holds several.
   CGImageRef image = CGImageSourceGetCount(source) > 0 ? CGImageSourceCreateImageAtIndex(source, 0, nullptr) : nullptr;
   CFRelease(source);
   if (!image)
      return nullptr;
   auto* made = new NSImage(image);
   // The constructor took its own retain, so the creation reference is dropped here.
   CGImageRelease(image);
   return made;
}

CGImageRef NSImage::CGImageForProposedRect(NSRect*, void*, void*) const
{
   return image_;
}
