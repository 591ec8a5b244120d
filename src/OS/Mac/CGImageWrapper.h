#pragma once

#include "OS/iHostImage.h"
#include "platform/CoreGraphics/CGImage.h"

// A read-only host image over a CoreGraphics image (a screen grab): no renderer, no
// compatible image; locking gives a copy of its bytes.
class CGImageWrapper : public iHostImage
{
public:
   // Holds a copy of the image's bytes for as long as the guard lives.
   class CGImageGuard : public iPixelGuard
   {
   public:
      explicit CGImageGuard(CGImageRef image);
      ~CGImageGuard() override;
      CGImageGuard(const CGImageGuard&) = delete;
      CGImageGuard& operator=(const CGImageGuard&) = delete;

      const void* getPixels() const override;
      void* getPixels() override;
      int getStride() const override;
      XY<int> getSize() const override;

   private:
      CGImageRef image_ = nullptr;
      CGDataProviderRef provider_ = nullptr;
      CFDataRef data_ = nullptr;
   };

   // Takes over the caller's reference to the image.
   explicit CGImageWrapper(CGImageRef image);
   ~CGImageWrapper() override;
   CGImageWrapper(const CGImageWrapper&) = delete;
   CGImageWrapper& operator=(const CGImageWrapper&) = delete;

   int getLocation() const override { return eHostMemory; }
   XY<int> getSize() const override { return size_; }
   int getBitsPerPixel() const override;
   Zb::Ptr<iGraphicPrimitivesRenderer> getPrimitivesRenderer(bool flag) override;
   Zb::Ptr<iImageBase> createCompatibleImage(const XY<int>& size) override;

   Zb::Ptr<iPixelGuard> lock() override;
   int getStride() const override;
   bool isAlphaPreMultiplied() const override { return false; }
   void setAlphaIsPreMultiplied(bool) override {}

   CGImageRef getCGImage() const { return image_; }

private:
   XY<int> size_;
   CGImageRef image_ = nullptr;
};
