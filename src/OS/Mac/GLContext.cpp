/*
 * Makes the process's shared OpenGL context and the render contexts that share its objects. Either
 * kind ends up with a null context_ when none can be made, and makeCurrent() then answers false. A
 * render context has to be built before the shared one is shut down, or it stays empty.
 */
#include "OS/Mac/GLContext.h"

#include "OS/Mac/OpenGLContextProtector.h"
#include "OS/Mac/OpenGLUtils.h"
#include "OS/iCriticalSection.h"
#include "platform/OpenGL/NSOpenGL.h"

namespace {

// No depth or stencil buffer and no double buffering: contexts draw into textures.
const NSOpenGLPixelFormatAttribute kAttributes[] = {NSOpenGLPFANoRecovery, NSOpenGLPFAColorSize, 24,
                                                    NSOpenGLPFAAlphaSize, 8, NSOpenGLPFADepthSize, 0,
                                                    NSOpenGLPFAStencilSize, 0, NSOpenGLPFAAccumSize, 0, 0};

NSOpenGLContext* makeContext(NSOpenGLContext* share)
{
   NSOpenGLPixelFormat* format = NSOpenGLPixelFormat::initWithAttributes(kAttributes);
   if (!format)
      return nullptr;
   NSOpenGLContext* context = NSOpenGLContext::initWithFormat(format, share);
   format->release();
   return context;
}

} // namespace

bool GLContext::makeCurrent()
{
   if (!context_)
      return false;
   context_->makeCurrentContext();
   return true;
}

bool GLContext::unMakeCurrent()
{
   // Clears whatever context is current, even when that is not this one.
   NSOpenGLContext::clearCurrentContext();
   return true;
}

OpenGLSharedContext::OpenGLSharedContext()
   : GLContext(makeContext(nullptr))
{
}

void OpenGLSharedContext::shutdown()
{
   if (context_)
      context_->release();
   // The null makes a second call do nothing instead of releasing twice.
   context_ = nullptr;
}

OpenGLRenderContext::OpenGLRenderContext()
   : GLContext(nullptr)
{
   OpenGLUtils* utils = OpenGLUtils::instance();
   CriticalSectionLock lock(utils->getLock());
   // After the shared context is released no context can share its objects: none is made.
   NSOpenGLContext* shared = OpenGLUtils::getSharedContext()->getContext();
   context_ = shared ? makeContext(shared) : nullptr;
   if (!context_)
      return;
   // Texture units are state of each context, so this one has to be current while they are
   // prepared.
   OpenGLContextProtector protector(*this);
   OpenGLUtils::prepareTextureUnits();
}
