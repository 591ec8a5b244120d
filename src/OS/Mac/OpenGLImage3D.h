#pragma once

#include "OS/PtrFwd.h"
#include "OS/XYZ.h"
#include "OS/iGPUImage.h"
#include "OS/iImage3D.h"

#include <cstdint>

// A colour lookup volume as one OpenGL 3-D texture of the shared context's objects.
class OpenGLImage3D : public iGPUImage3D, public iOpenGLTexture
{
public:
   // A texture with the volume's colours, 8 bits per channel and opaque; null for a null
   // volume.
   static Zb::Ptr<OpenGLImage3D> create(const Zb::Ptr<iHostImage3D>& volume);

   // Takes the texture; both sizes become the texture's own (logicalSize is not used).
   OpenGLImage3D(uint32_t texture, const XYZ<unsigned char>& logicalSize);
   ~OpenGLImage3D() override;
   OpenGLImage3D(const OpenGLImage3D&) = delete;
   OpenGLImage3D& operator=(const OpenGLImage3D&) = delete;

   XYZ<unsigned char> getLogicalSize() const override { return logicalSize_; }
   XYZ<unsigned char> getPhysicalSize() const override { return physicalSize_; }
   uint32_t getTextureID() const override { return texture_; }

   // One colour component as an 8-bit channel: 0 at or below 0, 255 at or above 1.
   static uint32_t toChannel(float component);

private:
   uint32_t texture_;
   XYZ<unsigned char> physicalSize_;
   XYZ<unsigned char> logicalSize_;
};
