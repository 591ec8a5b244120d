/*
 * Answers size and layout queries from a CGImage and hands out its bytes through guards. Each lock
 * makes a new guard with its own copy of the data, so guards share no pixels.
 */
#include "OS/Mac/CGImageWrapper.h"

#include "OS/iGraphicPrimitivesRenderer.h"

CGImageWrapper::CGImageWrapper(CGImageRef image)
   : size_(int(CGImageGetWidth(image)), int(CGImageGetHeight(image))), image_(image)
{
}

CGImageWrapper::~CGImageWrapper()
{
   // Balances the reference taken over at construction; guards hold their own, so they may outlive
   // the wrapper.
   CGImageRelease(image_);
}

int CGImageWrapper::getBitsPerPixel() const
{
   return int(CGImageGetBitsPerPixel(image_));
}

Zb::Ptr<iGraphicPrimitivesRenderer> CGImageWrapper::getPrimitivesRenderer(bool)
{
   return Zb::Ptr<iGraphicPrimitivesRenderer>();
}

Zb::Ptr<iImageBase> CGImageWrapper::createCompatibleImage(const XY<int>&)
{
   return Zb::Ptr<iImageBase>();
}

Zb::Ptr<iPixelGuard> CGImageWrapper::lock()
{
   if (!image_)
      return Zb::Ptr<iPixelGuard>();
   return Zb::Ptr<iPixelGuard>(new CGImageGuard(image_));
}

int CGImageWrapper::getStride() const
{
   // The bytes per row of the image, which the platform may pad beyond width × 4.
   return int(CGImageGetBytesPerRow(image_));
}

// The data provider comes back unowned from the getter, so it is retained here to match the
// release in the destructor.
CGImageWrapper::CGImageGuard::CGImageGuard(CGImageRef image)
   : image_(CGImageRetain(image)), provider_(CGDataProviderRetain(CGImageGetDataProvider(image)))
{
   data_ = CGDataProviderCopyData(provider_);
}

CGImageWrapper::CGImageGuard::~CGImageGuard()
{
   // The copy can fail and leave null, which CFRelease does not accept, unlike the two
   // CoreGraphics releases below.
   if (data_)
      CFRelease(data_);
   CGDataProviderRelease(provider_);
   CGImageRelease(image_);
}

const void* CGImageWrapper::CGImageGuard::getPixels() const
{
   return data_ ? CFDataGetBytePtr(data_) : nullptr;
}

void* CGImageWrapper::CGImageGuard::getPixels()
{
   // A private copy: writing to it changes nothing of the image.
   return data_ ? const_cast<UInt8*>(CFDataGetBytePtr(data_)) : nullptr;
}

int CGImageWrapper::CGImageGuard::getStride() const
{
   return int(CGImageGetBytesPerRow(image_));
}

XY<int> CGImageWrapper::CGImageGuard::getSize() const
{
   return XY<int>(int(CGImageGetWidth(image_)), int(CGImageGetHeight(image_)));
}
