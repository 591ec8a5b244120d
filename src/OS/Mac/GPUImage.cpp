/*
 * Wraps one OpenGL texture whose storage is recycled through the texture cache. Construction asks
 * the cache for a texture of the same key and makes a new one only when none is there; destruction
 * hands the texture back under that same key. GL calls are made inside an OpenGLContextProtector
 * scope, and a cache hit without pixels to upload needs no GL work. An image that got no texture
 * keeps texture_ at 0 and stays out of the cache.
 */
#include "OS/Mac/GPUImage.h"

#include "OS/Mac/GPURenderer.h"
#include "OS/Mac/OpenGLContextProtector.h"
#include "OS/Mac/OpenGLTextureCache.h"
#include "OS/Mac/OpenGLUtils.h"
#include "OS/iGraphicPrimitivesRenderer.h"
#include "OS/iHostImage.h"
#include "platform/OpenGL/gl.h"

GPUImage::FormatInfo GPUImage::describe(eFormat format)
{
   switch (format) {
   case eRGBA16:
      return {GL_UNSIGNED_SHORT, GL_RGBA16, 64};
   case eRGBA16F:
      return {GL_HALF_FLOAT, GL_RGBA16F_ARB, 64};
   case eRGBA32F:
      return {GL_FLOAT, GL_RGBA32F_ARB, 128};
   case eRGB10A2:
      return {GL_UNSIGNED_INT_2_10_10_10_REV, GL_RGBA, 32};
   case eRGBA8:
   default:
      return {GL_UNSIGNED_BYTE, GL_RGBA, 32};
   }
}

GPUImage::GPUImage(const XY<int>& size, eFormat format)
   : size_(size), format_(format)
{
   // When the size is not possible texture_ stays 0, yet getSize() still reports the requested
   // size.
   allocTexture(size, nullptr);
}

GPUImage::GPUImage(Zb::Ptr<iHostImage> image, eFormat format)
   : format_(format)
{
   if (!image)
      return;
   // The guard stays in scope until the upload is done, because the pixel pointer comes from it.
   Zb::Ptr<iPixelGuard> pixels = image->lock();
   if (!pixels || !pixels->getPixels())
      return;
   const XY<int> size = image->getSize();
   const XY<int> held = pixels->getSize();
   // Host pixels are 32 bits wide; the upload reads size.x × size.y of them in a row, which
   // must lie within what the lock holds.
   if (held.x < size.x || held.y < size.y || pixels->getStride() < size.x * 4)
      return;
   // Formats of wider pixels take the host's 8-bit channels and widen them.
   const FormatInfo info = describe(format);
   const uint32_t dataType = info.bitsPerPixel == 32 ? info.pixelType : uint32_t(GL_UNSIGNED_BYTE);
   allocTexture(size, pixels->getPixels(), dataType);
}

GPUImage::~GPUImage()
{
   if (allocated_) {
      OpenGLTextureCache::instance().insert(*this, getStorageDetails(size_, format_));
   } else {
      OpenGLContextProtector protector;
      glDeleteTextures(1, &texture_);
   }
   buffer_ = nullptr;
}

Zb::Ptr<GPUImage> GPUImage::create(const XY<int>& size, eFormat format)
{
   if (!OpenGLUtils::isTextureSizePossible(size))
      return Zb::Ptr<GPUImage>();
   return Zb::Ptr<GPUImage>(new GPUImage(size, format));
}

TextureDetails GPUImage::getStorageDetails(const XY<int>& size, eFormat format)
{
   TextureDetails details;
   // The key leaves out the internal format. That works because each format described above has
   // its own pixel type; a new format reusing one would be handed textures of the wrong kind.
   details.pixelType = uint16_t(describe(format).pixelType);
   details.size = size;
   return details;
}

void GPUImage::allocTexture(const XY<int>& size, void* pixels)
{
   allocTexture(size, pixels, describe(format_).pixelType);
}

void GPUImage::allocTexture(const XY<int>& size, const void* pixels, uint32_t dataType)
{
   if (!OpenGLUtils::isTextureSizePossible(size))
      return;
   size_ = size;
   const TextureDetails details = getStorageDetails(size, format_);
   OpenGLTextureCache::CacheValue cached = OpenGLTextureCache::instance().extract(details);
   texture_ = cached.texture;
   buffer_ = cached.buffer;
   // A reused texture without new pixels keeps its previous contents, so callers must draw over
   // all they show.
   if (pixels || texture_ == 0) {
      OpenGLContextProtector protector;
      if (pixels) {
         // Unpack settings persist in the context, so they are saved here and put back after the
         // upload.
         glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
         glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
         glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
         glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
         glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
      }
      if (texture_ != 0) {
         glEnable(GL_TEXTURE_2D);
         glBindTexture(GL_TEXTURE_2D, texture_);
         // The key guarantees equal size, so the existing storage is overwritten in place.
         glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, size.x, size.y, GL_BGRA, dataType, pixels);
      } else {
         GLuint texture = 0;
         glGenTextures(1, &texture);
         texture_ = texture;
         glBindTexture(GL_TEXTURE_2D, texture_);
         // The default minifying filter expects mipmaps; with only level 0 present the texture
         // would be incomplete and could not be sampled.
         glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
         glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
         glTexImage2D(GL_TEXTURE_2D, 0, GLint(describe(format_).internalFormat), size.x, size.y, 0, GL_BGRA,
                      dataType, pixels);
      }
      glBindTexture(GL_TEXTURE_2D, 0);
      if (pixels)
         glPopClientAttrib();
   }
   // Only a real texture goes to the cache when the image ends.
   allocated_ = texture_ != 0;
}

Zb::Ptr<iGraphicPrimitivesRenderer> GPUImage::getPrimitivesRenderer(bool)
{
   // Orientation 0 is bottom-up, so records use OpenGL's own y. The flag has no effect.
   return Zb::Ptr<iGraphicPrimitivesRenderer>(new GPURenderer(this, 0));
}

Zb::Ptr<iImageBase> GPUImage::createCompatibleImage(const XY<int>& size)
{
   return Zb::Ptr<iImageBase>(new GPUImage(size, format_));
}

Zb::Ptr<iPixelGuard> GPUImage::lock()
{
   return Zb::Ptr<iPixelGuard>();
}
