/*
 * Frames the drawing between a CGL lock and a buffer flush, with one renderer made on first
 * request and shared with the overlay.
 */
#include "OS/Mac/BackBufferGuard.h"

#include "OS/Mac/GLContext.h"
#include "OS/Mac/GPURenderer.h"
#include "platform/OpenGL/NSOpenGL.h"

BackBufferGuard::BackBufferGuard(Zb::Ptr<iOpenGLContext> context, const XY<int>& size)
   : context_(context), protector_(*context_), size_(size)
{
   // Read only once protector_ has made the context current; keeping the handle lets the
   // destructor unlock the same context.
   platformContext_ = CGLGetCurrentContext();
   CGLLockContext(platformContext_);
}

BackBufferGuard::~BackBufferGuard()
{
   if (overlay_.image) {
      const Zb::Ptr<iGraphicPrimitivesRenderer> renderer = getPrimitivesRenderer(true);
      renderer->renderMulti(&overlay_, 1);
   }
   // Flushing after the overlay is drawn puts it in the shown frame, and the CGL lock is still
   // held.
   if (auto* glContext = dynamic_cast<GLContext*>(context_.get()); glContext && glContext->getContext())
      glContext->getContext()->flushBuffer();
   CGLUnlockContext(platformContext_);
   overlay_ = ImageDescriptionEx();
   renderer_.reset();
   // The protector then makes the earlier context current again and lets the GL lock go.
}

Zb::Ptr<iGraphicPrimitivesRenderer> BackBufferGuard::getPrimitivesRenderer(bool)
{
   if (!renderer_) {
      auto* glContext = dynamic_cast<GLContext*>(context_.get());
      renderer_ = Zb::Ptr<iGraphicPrimitivesRenderer>(
         new GPURenderer(glContext ? glContext->getContext() : nullptr, size_));
   }
   return renderer_;
}
