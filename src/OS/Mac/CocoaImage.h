#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/iHostImage.h"
#include "platform/CoreGraphics/CGImage.h"

#include <cstddef>
#include <cstdint>

class NSImage;

// A host image: a 32-bit pixel buffer in the platform's premultiplied BGRA layout (bitmap
// info 8194), which may instead hold a platform image loaded from a PNG file or taken from
// an NSImage until its pixels are first needed.
class CocoaImage : public iHostImage
{
public:
   // The pixels, counted apart from the image so that locks and CoreGraphics images made
   // over them outlive it. Cleared on creation.
   class PixelData : public iObject
   {
   public:
      PixelData(int width, int height);
      ~PixelData() override;
      PixelData(const PixelData&) = delete;
      PixelData& operator=(const PixelData&) = delete;

      uint8_t* bytes() const { return bytes_; }
      size_t byteCount() const { return byteCount_; }

   private:
      uint8_t* bytes_ = nullptr;
      size_t byteCount_ = 0;
   };

   // Keeps alive whatever owns the pixels a CoreGraphics image reads; owned by its data provider.
   struct DataGuard
   {
      explicit DataGuard(Zb::Ptr<iObject> owner) : owner_(std::move(owner)) {}
      Zb::Ptr<iObject> owner_;
   };

   explicit CocoaImage(const LightweightString<wchar_t>& path);
   CocoaImage(const XY<int>& size, uint8_t scale);
   explicit CocoaImage(const NSImage* image);
   ~CocoaImage() override;
   CocoaImage(const CocoaImage&) = delete;
   CocoaImage& operator=(const CocoaImage&) = delete;

   // The platform's bitmap info of the pixels: premultiplied alpha first, 32-bit little.
   static constexpr CGBitmapInfo getPixelFormat() { return 8194; }

   // iImageBase
   int getLocation() const override { return eHostMemory; }
   XY<int> getSize() const override { return size_; }
   int getBitsPerPixel() const override { return 32; }
   // Null for an image without pixels or platform image, or with zero width.
   Zb::Ptr<iGraphicPrimitivesRenderer> getPrimitivesRenderer(bool flag) override;
   Zb::Ptr<iImageBase> createCompatibleImage(const XY<int>& size) override;

   // iHostImage
   Zb::Ptr<iPixelGuard> lock() override;
   // Bytes per row of the pixels (pixel width × 4).
   int getStride() const override;
   bool isAlphaPreMultiplied() const override { return premultiplied_; }
   void setAlphaIsPreMultiplied(bool premultiplied) override { premultiplied_ = premultiplied; }

   // Turns a held platform image into pixels (the platform image is let go); true when the
   // image has pixels afterwards. Renderers and locks call this before touching pixels.
   bool convertToPixels();

   bool hasPixels() const { return pixels_.isValid(); }
   bool hasPlatformImage() const { return image_ != nullptr; }
   XY<int> getPixelSize() const { return pixelSize_; }
   const LightweightString<wchar_t>& getPath() const { return path_; }

   // A CoreGraphics image over any host image's pixels, without copying them; null for
   // images that are not host images or whose pixels cannot be reached. The caller releases it.
   static CGImageRef makeCGImage(Zb::Ptr<iImageBase> image, CGColorSpace* space);
   // Pixel width ÷ logical width of a CocoaImage; 1 for any other image.
   static uint8_t getDevicePixelRatio(Zb::Ptr<iImageBase> image);
   // The data provider's release call-back: deletes the DataGuard passed as info.
   static void releaseDataGuard(void* info, const void* data, size_t size);

private:
   XY<int> size_;
   CGImageRef image_ = nullptr;
   XY<int> pixelSize_;
   LightweightString<wchar_t> path_;
   CGContextRef context_ = nullptr;
   bool premultiplied_ = false;
   Zb::Ptr<PixelData> pixels_;
};

// Direct access to a CocoaImage's pixels; holds the buffer, not the image.
class CocoaImageLock : public iPixelGuard
{
public:
   CocoaImageLock(Zb::Ptr<CocoaImage::PixelData> pixels, const XY<int>& pixelSize);
   ~CocoaImageLock() override = default;

   const void* getPixels() const override { return pixels_ ? pixels_->bytes() : nullptr; }
   void* getPixels() override { return pixels_ ? pixels_->bytes() : nullptr; }
   int getStride() const override { return size_.x * 4; }
   XY<int> getSize() const override { return size_; }

private:
   Zb::Ptr<CocoaImage::PixelData> pixels_;
   XY<int> size_;
};
