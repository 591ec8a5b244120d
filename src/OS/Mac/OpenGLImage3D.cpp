/*
 * Turns a host colour volume into an OpenGL 3-D texture. The factory packs each voxel into a
 * 32-bit word, uploads the array under a context protector and passes the texture name to the
 * constructor, which reads the size back from OpenGL. From then on the object owns the name.
 */
#include "OS/Mac/OpenGLImage3D.h"

#include "OS/Mac/OpenGLContextProtector.h"
#include "platform/OpenGL/gl.h"

#include <vector>

uint32_t OpenGLImage3D::toChannel(float component)
{
   // Not a number has no channel value; it is taken as 0 rather than converted.
   if (!(component > 0.0f))
      return 0;
   if (component >= 1.0f)
      return 255;
   // Adding 0.5 rounds to the nearest value: 0.5 becomes 127.5 + 0.5 = 128.
   return uint32_t(component * 255.0f + 0.5f);
}

Zb::Ptr<OpenGLImage3D> OpenGLImage3D::create(const Zb::Ptr<iHostImage3D>& volume)
{
   if (!volume)
      return Zb::Ptr<OpenGLImage3D>();
   const XYZ<unsigned char> size = volume->getLogicalSize();
   const int x = size.x, y = size.y, z = size.z;
   std::vector<uint32_t> pixels(size_t(x) * size_t(y) * size_t(z));
   for (int i = 0; i < x; ++i) {
      for (int j = 0; j < y; ++j) {
         for (int k = 0; k < z; ++k) {
            const NormalisedRGB colour =
               volume->getPixel(XYZ<unsigned char>((unsigned char)i, (unsigned char)j, (unsigned char)k));
            // Little-endian memory holds this word as blue, green, red, alpha, which is what
            // GL_BGRA with GL_UNSIGNED_BYTE reads; the colour (1, 0.5, 0) packs to 0xFFFF8000.
            pixels[size_t((i * y + j) * z + k)] =
               (255u << 24) | (toChannel(colour.r) << 16) | (toChannel(colour.g) << 8) | toChannel(colour.b);
         }
      }
   }
   GLuint texture = 0;
   {
      OpenGLContextProtector protector;
      glGenTextures(1, &texture);
      glBindTexture(GL_TEXTURE_3D, texture);
      // The default minifying filter needs mipmaps, and with only level 0 uploaded the texture
      // would be incomplete.
      glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      // Unpack settings left by other code would skew the upload, so they are saved, set for
      // tightly packed data and restored afterwards.
      glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
      glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
      glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, 0);
      glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
      glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
      glPixelStorei(GL_UNPACK_SKIP_IMAGES, 0);
      glTexImage3D(GL_TEXTURE_3D, 0, GL_RGBA, x, y, z, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
      glPopClientAttrib();
      glBindTexture(GL_TEXTURE_3D, 0);
   }
   return Zb::Ptr<OpenGLImage3D>(new OpenGLImage3D(texture, size));
}

OpenGLImage3D::OpenGLImage3D(uint32_t texture, const XYZ<unsigned char>&)
   : texture_(texture)
{
   GLint width = 0, height = 0, depth = 0;
   {
      OpenGLContextProtector protector;
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_3D, texture_);
      glGetTexLevelParameteriv(GL_TEXTURE_3D, 0, GL_TEXTURE_WIDTH, &width);
      glGetTexLevelParameteriv(GL_TEXTURE_3D, 0, GL_TEXTURE_HEIGHT, &height);
      glGetTexLevelParameteriv(GL_TEXTURE_3D, 0, GL_TEXTURE_DEPTH, &depth);
      glBindTexture(GL_TEXTURE_3D, 0);
   }
   physicalSize_ = XYZ<unsigned char>((unsigned char)width, (unsigned char)height, (unsigned char)depth);
   logicalSize_ = physicalSize_;
}

OpenGLImage3D::~OpenGLImage3D()
{
   // Deleting the name needs a current context.
   OpenGLContextProtector protector;
   glDeleteTextures(1, &texture_);
}
