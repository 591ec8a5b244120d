#pragma once

#include "OS/GraphicPrimitives.h"
#include "OS/Mac/OpenGLContextProtector.h"
#include "OS/Ptr.h"
#include "OS/iGraphicPrimitivesRenderer.h"
#include "OS/iHostImage.h"
#include "OS/iOpenGLContext.h"
#include "OS/iVideoWindowBackBuffer.h"
#include "platform/OpenGL/OpenGL.h"

// One frame of a video window. Made by the window's lock: from then on its thread holds the GL
// lock, the window's context is current there and the context's CGL lock is held, so the
// window's reshape and other threads' drawing wait. Releasing it draws the overlay (if it
// has an image), shows the frame and gives everything back, making the thread's earlier
// context current again. It must be released on the thread that made it, after the renderer
// it handed out.
class BackBufferGuard : public iVideoWindowBackBuffer
{
public:
   BackBufferGuard(Zb::Ptr<iOpenGLContext> context, const XY<int>& size);
   ~BackBufferGuard() override;
   BackBufferGuard(const BackBufferGuard&) = delete;
   BackBufferGuard& operator=(const BackBufferGuard&) = delete;

   // Drawn over the frame when the buffer is released.
   void setOverlay(const ImageDescriptionEx& overlay) { overlay_ = overlay; }

   // iImage
   int getLocation() const override { return eGPU; }
   XY<int> getSize() const override { return size_; }
   int getBitsPerPixel() const override { return 32; }
   // The first call makes the renderer into the window; every call returns that one.
   Zb::Ptr<iGraphicPrimitivesRenderer> getPrimitivesRenderer(bool flag) override;
   Zb::Ptr<iImageBase> createCompatibleImage(const XY<int>&) override { return {}; }

   // iGPUImage
   eFormat getFormat() const override { return eRGBA8; }
   Zb::Ptr<iPixelGuard> lock() override { return {}; }

private:
   Zb::Ptr<iOpenGLContext> context_;
   OpenGLContextProtector protector_;
   Zb::Ptr<iGraphicPrimitivesRenderer> renderer_;
   ImageDescriptionEx overlay_;
   XY<int> size_;
   CGLContextObj platformContext_ = nullptr;
};
