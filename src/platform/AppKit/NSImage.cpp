#include "platform/AppKit/NSImage.h"

NSImage::NSImage(CGImageRef image)
   : image_(CGImageRetain(image))
{
   size_.width = CGFloat(CGImageGetWidth(image));
   size_.height = CGFloat(CGImageGetHeight(image));
}

NSImage::~NSImage()
{
   CGImageRelease(image_);
}

CGImageRef NSImage::CGImageForProposedRect(NSRect*, void*, void*) const
{
   return image_;
}
