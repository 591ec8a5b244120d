#pragma once

#include "OS/iImageBase.h"

#include <cstdint>

class iPixelGuard;

// Marks what lives in GPU memory.
class iGPUResource
{
public:
   virtual ~iGPUResource() = default;
};

// An image held by the GPU. Its pixels cannot be reached by the processor: they move to and
// from host images through the media services.
class iGPUImage : public iImage, public iGPUResource
{
public:
   // The pixel format, a 32-bit value handed across deliverables. Pixels are exchanged in
   // blue, green, red, alpha order. Values not listed are taken as eRGBA8.
   enum eFormat : uint32_t
   {
      eRGBA8 = 0,          // 8 bits per channel
      eRGBA16 = 1,         // 16-bit integer channels
      eRGBA16F = 2,        // 16-bit float channels
      eRGBA32F = 3,        // 32-bit float channels
      eRGB10A2 = 2101010   // 10-bit colour and 2-bit alpha, packed in 32 bits
   };

   ~iGPUImage() override = default;

   virtual eFormat getFormat() const = 0;
   // Always null: the pixels cannot be locked for the processor.
   virtual Zb::Ptr<iPixelGuard> lock() = 0;
};

// An OpenGL texture, by name.
class iOpenGLTexture
{
public:
   virtual ~iOpenGLTexture() = default;

   // The texture name; 0 when there is no texture.
   virtual uint32_t getTextureID() const = 0;
};

// A GPU image that is one OpenGL 2-D texture of the shared context's objects.
class iOpenGLImage : public iGPUImage, public iOpenGLTexture
{
public:
   ~iOpenGLImage() override = default;
};
