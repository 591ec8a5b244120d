/*
 * Gives the view a double-buffered OpenGL context tied to the shared one, then keeps its drawing
 * state in step with the view. The constructor attaches the context, prepareOpenGL sets its
 * starting state, and reshape renews projection and viewport under the GL lock.
 */
#include "OS/Mac/VideoWindowView.h"

#include "OS/Mac/GLContext.h"
#include "OS/Mac/OpenGLUtils.h"
#include "OS/iCriticalSection.h"
#include "platform/OpenGL/gl.h"

namespace {

// A zero ends the list only where an attribute name is due. The zeros before it are values: no
// depth, stencil or accumulation buffer is asked for.
const NSOpenGLPixelFormatAttribute kAttributes[] = {NSOpenGLPFANoRecovery,
                                                    NSOpenGLPFAWindow,
                                                    NSOpenGLPFAAccelerated,
                                                    NSOpenGLPFADoubleBuffer,
                                                    NSOpenGLPFAColorSize,
                                                    24,
                                                    NSOpenGLPFAAlphaSize,
                                                    8,
                                                    NSOpenGLPFADepthSize,
                                                    0,
                                                    NSOpenGLPFAStencilSize,
                                                    0,
                                                    NSOpenGLPFAAccumSize,
                                                    0,
                                                    0};

} // namespace

VideoWindowView::VideoWindowView(NSRect frame)
   : NSOpenGLView(frame, nullptr)
{
   NSOpenGLPixelFormat* format = NSOpenGLPixelFormat::initWithAttributes(kAttributes);
   if (!format)
      return;
   // Sharing can only be set up when a context is created, so the shared context must exist by
   // now.
   NSOpenGLContext* context = NSOpenGLContext::initWithFormat(format, OpenGLUtils::getSharedContext()->getContext());
   if (context) {
      setOpenGLContext(context);
      context->release(); // the view keeps it
   }
   format->release();
   // One backing pixel per point.
   setWantsBestResolutionOpenGLSurface(false);
}

VideoWindowView::~VideoWindowView() = default;

void VideoWindowView::prepareOpenGL()
{
   // An interval of 1 makes each buffer swap wait for the display's vertical retrace.
   const GLint swapInterval = 1;
   openGLContext()->setValues(&swapInterval, NSOpenGLCPSwapInterval);
   OpenGLUtils::prepareTextureUnits();
   glClearColor(0, 0, 0, 1);
   glClear(GL_COLOR_BUFFER_BIT);
   NSOpenGLView::prepareOpenGL();
}

void VideoWindowView::reshape()
{
   NSOpenGLContext* context = openGLContext();
   if (context) {
      CriticalSectionLock lock(OpenGLUtils::instance()->getLock());
      const NSSize size = frame().size;
      context->makeCurrentContext();
      glMatrixMode(GL_PROJECTION);
      glLoadIdentity();
      // One unit is one point, with the origin at the bottom left: in a 640 by 360 view the top
      // right corner is (640, 360).
      glOrtho(0, size.width, 0, size.height, 0, 1);
      glViewport(0, 0, GLsizei(size.width), GLsizei(size.height));
      // Done while the lock is still held, so this thread does not keep the context current once
      // another may use it.
      NSOpenGLContext::clearCurrentContext();
   }
   NSOpenGLView::reshape();
}

void VideoWindowView::drawRect(NSRect)
{
}
