#pragma once

#include "OS/Mac/GLContext.h"
#include "OS/Mac/GPUImage.h"
#include "OS/Mac/OpenGLContextProtector.h"
#include "OS/Mac/OpenGLUtils.h"
#include "platform/OpenGL/gl.h"

// Drawing into a GPU image with the state a renderer into an image owns: the thread's render
// context under the GL lock, all attributes and the projection saved, the image as render
// target (viewport and y-up projection of its size). Everything is restored at the end.
class ImageRenderScope
{
public:
   explicit ImageRenderScope(const Zb::Ptr<GPUImage>& image)
      : protector_(*OpenGLUtils::getRenderContext()), image_(image)
   {
      glPushAttrib(0xFFFFF);
      glMatrixMode(GL_PROJECTION);
      glPushMatrix();
      OpenGLUtils::instance()->pushRenderTarget(image_);
   }
   ~ImageRenderScope()
   {
      glFlush();
      OpenGLUtils::instance()->popRenderTarget();
      glPopAttrib();
      glMatrixMode(GL_PROJECTION);
      glPopMatrix();
   }
   ImageRenderScope(const ImageRenderScope&) = delete;
   ImageRenderScope& operator=(const ImageRenderScope&) = delete;

private:
   OpenGLContextProtector protector_;
   Zb::Ptr<GPUImage> image_;
};
