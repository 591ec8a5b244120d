#pragma once

#include "OS/Ptr.h"
#include "OS/XY.h"
#include "OS/iGPUBuffer.h"
#include "OS/iGPUImage.h"

#include <cstdint>

class iHostImage;

// The texture cache's key: textures of one pixel type and size are interchangeable.
// Ordered by pixel type, then width, then height.
struct TextureDetails
{
   uint16_t pixelType = 0;
   XY<int> size;

   bool operator<(const TextureDetails& other) const
   {
      if (pixelType != other.pixelType)
         return pixelType < other.pixelType;
      if (size.x != other.size.x)
         return size.x < other.size.x;
      return size.y < other.size.y;
   }
   bool operator==(const TextureDetails& other) const { return pixelType == other.pixelType && size == other.size; }
};

// A GPU image: one OpenGL 2-D texture of the shared context's objects. Its texture comes
// from the texture cache when one of the same pixel type and size is there, and goes back
// to the cache when the image is destroyed. Images are made and destroyed on any thread.
class GPUImage : public iOpenGLImage
{
public:
   // How textures of a format are made and exchanged.
   struct FormatInfo
   {
      uint32_t pixelType;
      uint32_t internalFormat;
      int bitsPerPixel;
   };
   static FormatInfo describe(eFormat format);

   // An image with an uninitialised texture; texture 0 when the size is not possible.
   GPUImage(const XY<int>& size, eFormat format);
   // An image holding a copy of the host image's pixels (8-bit blue, green, red, alpha);
   // without texture when the host image is null or its pixels cannot be reached.
   GPUImage(Zb::Ptr<iHostImage> image, eFormat format);
   ~GPUImage() override;
   GPUImage(const GPUImage&) = delete;
   GPUImage& operator=(const GPUImage&) = delete;

   // Null when the size is not possible.
   static Zb::Ptr<GPUImage> create(const XY<int>& size, eFormat format);
   static TextureDetails getStorageDetails(const XY<int>& size, eFormat format);

   // Makes or reuses the texture; pixels, when given, are laid out in the format's pixel
   // type, blue, green, red, alpha, rows bottom to top, size.x × size.y of them.
   void allocTexture(const XY<int>& size, void* pixels);

   // iImageBase
   int getLocation() const override { return eGPU; }
   XY<int> getSize() const override { return size_; }
   int getBitsPerPixel() const override { return describe(format_).bitsPerPixel; }
   // An OpenGL renderer drawing into this image.
   Zb::Ptr<iGraphicPrimitivesRenderer> getPrimitivesRenderer(bool flag) override;
   Zb::Ptr<iImageBase> createCompatibleImage(const XY<int>& size) override;

   // iGPUImage
   eFormat getFormat() const override { return format_; }
   Zb::Ptr<iPixelGuard> lock() override;

   // iOpenGLTexture
   uint32_t getTextureID() const override { return texture_; }

   XY<int> getPhysicalSize() const { return size_; }

   // The compute buffer made over this texture; it stays with the texture through the cache.
   Zb::Ptr<iGPUBuffer> getBuffer() const { return buffer_; }
   void setBuffer(const Zb::Ptr<iGPUBuffer>& buffer) { buffer_ = buffer; }

private:
   // dataType: the pixel type of pixels.
   void allocTexture(const XY<int>& size, const void* pixels, uint32_t dataType);

   uint32_t texture_ = 0;
   XY<int> size_;
   eFormat format_;
   bool allocated_ = false;
   Zb::Ptr<iGPUBuffer> buffer_;
};
