#pragma once

// Small helpers of the OpenGL tests: drawing into GPU images with plain OpenGL calls and
// reading host pixels.

#include "OS/Mac/GPUImage.h"
#include "OS/Mac/OpenGLContextProtector.h"
#include "OS/Mac/OpenGLUtils.h"
#include "OS/iHostImage.h"
#include "platform/OpenGL/gl.h"

#include <cstdint>
#include <cstring>

namespace ZbGLTest {

// 0xAARRGGBB as the 32-bit host pixel holds it (blue first in memory).
inline uint32_t pixelAt(const Zb::Ptr<iPixelGuard>& lock, int x, int y)
{
   const auto* row = static_cast<const uint8_t*>(lock->getPixels()) + size_t(y) * size_t(lock->getStride());
   uint32_t p;
   std::memcpy(&p, row + size_t(x) * 4, 4);
   return p;
}

inline void setPixel(const Zb::Ptr<iPixelGuard>& lock, int x, int y, uint32_t argb)
{
   auto* row = static_cast<uint8_t*>(lock->getPixels()) + size_t(y) * size_t(lock->getStride());
   std::memcpy(row + size_t(x) * 4, &argb, 4);
}

// Fills the image with one colour and, when rows > 0, paints the lowest rows (OpenGL's
// y from 0) with a second colour, through the render-target stack.
inline void paint(const Zb::Ptr<GPUImage>& image, float r, float g, float b, int rows = 0, float r2 = 0, float g2 = 0,
                  float b2 = 0)
{
   OpenGLContextProtector protector;
   OpenGLUtils* utils = OpenGLUtils::instance();
   utils->pushRenderTarget(image);
   glClearColor(r, g, b, 1.0f);
   glClear(GL_COLOR_BUFFER_BIT);
   if (rows > 0) {
      glDisable(GL_TEXTURE_2D);
      glColor4f(r2, g2, b2, 1.0f);
      glBegin(GL_QUADS);
      glVertex2i(0, 0);
      glVertex2i(0, rows);
      glVertex2i(image->getSize().x, rows);
      glVertex2i(image->getSize().x, 0);
      glEnd();
      glEnable(GL_TEXTURE_2D);
   }
   glFinish();
   utils->popRenderTarget();
}

} // namespace ZbGLTest
