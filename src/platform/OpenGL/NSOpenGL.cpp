/*
 * Implements NSOpenGL pixel formats and contexts on EGL and delivers a context's picture by
 * copying it into client memory. Attributes are parsed into an EGL config, the format passes that
 * config to a new context, and setOffScreen gives the context a pbuffer and the client buffer to
 * copy into. flushBuffer reads the pbuffer back, flips it and calls the client's callback. The
 * drawable and its size are changed under stateMutex, which ZbEGL::bind also locks, so a rebind
 * has to come after that mutex is released.
 */
#include "platform/OpenGL/NSOpenGL.h"

#include "platform/OpenGL/CGLContextObject.h"

#include <cstring>
#include <vector>

namespace {

struct RequestedFormat
{
   // Bits per colour channel, not per pixel. The sizes go to EGL as minimums, so 0 demands
   // nothing.
   EGLint channel = 0;
   EGLint alpha = 0;
   EGLint depth = 0;
   EGLint stencil = 0;
   EGLint accum = 0;
};

// Walks a list ended by 0, in which flags stand alone and sizes are followed by their value. A
// null list counts as empty and leaves the defaults; an unknown attribute fails the whole list.
bool parse(const NSOpenGLPixelFormatAttribute* attributes, RequestedFormat& out)
{
   for (const NSOpenGLPixelFormatAttribute* a = attributes; a && *a != 0; ++a) {
      switch (*a) {
      // Accepted, but without effect on the config that is chosen.
      case NSOpenGLPFADoubleBuffer:
      case NSOpenGLPFANoRecovery:
      case NSOpenGLPFAAccelerated:
      case NSOpenGLPFAWindow:
         break;
      case NSOpenGLPFAColorSize:
      case NSOpenGLPFAAlphaSize:
      case NSOpenGLPFADepthSize:
      case NSOpenGLPFAStencilSize:
      case NSOpenGLPFAAccumSize: {
         const NSOpenGLPixelFormatAttribute name = *a;
         // Stepping onto the value here keeps a size of 0 from being taken for the end of the
         // list.
         const EGLint value = EGLint(*++a);
         // Smaller sizes are split over three channels: 16 gives 5 bits each.
         if (name == NSOpenGLPFAColorSize)
            // A colour size of 24 or more means 8 bits per channel, as on the platform.
            out.channel = value >= 24 ? 8 : value / 3;
         else if (name == NSOpenGLPFAAlphaSize)
            out.alpha = value;
         else if (name == NSOpenGLPFADepthSize)
            out.depth = value;
         else if (name == NSOpenGLPFAStencilSize)
            out.stencil = value;
         else
            out.accum = value;
         break;
      }
      default:
         return false;
      }
   }
   return true;
}

} // namespace

NSOpenGLPixelFormat* NSOpenGLPixelFormat::initWithAttributes(const NSOpenGLPixelFormatAttribute* attributes)
{
   RequestedFormat format;
   // EGL configs have no accumulation buffer, so asking for one fails, while a size of 0 passes.
   if (!parse(attributes, format) || format.accum > 0)
      return nullptr;
   const EGLDisplay d = ZbEGL::display();
   if (d == EGL_NO_DISPLAY)
      return nullptr;
   // Pbuffer-capable, so that a context of the format can be given a drawable later.
   const EGLint wanted[] = {EGL_SURFACE_TYPE,
                            EGL_PBUFFER_BIT,
                            EGL_RENDERABLE_TYPE,
                            EGL_OPENGL_BIT,
                            EGL_RED_SIZE,
                            format.channel,
                            EGL_GREEN_SIZE,
                            format.channel,
                            EGL_BLUE_SIZE,
                            format.channel,
                            EGL_ALPHA_SIZE,
                            format.alpha,
                            EGL_DEPTH_SIZE,
                            format.depth,
                            EGL_STENCIL_SIZE,
                            format.stencil,
                            EGL_NONE};
   EGLConfig config = nullptr;
   EGLint count = 0;
   // eglChooseConfig also succeeds when nothing matches, so the count has to be checked too.
   if (!eglChooseConfig(d, wanted, &config, 1, &count) || count < 1)
      return nullptr;
   return new NSOpenGLPixelFormat(config);
}

void NSOpenGLPixelFormat::release() const
{
   // fetch_sub returns the count before the decrement, so just the caller that drops the last
   // reference sees 1 and deletes.
   if (count_.fetch_sub(1) == 1)
      delete this;
}

NSOpenGLContext* NSOpenGLContext::initWithFormat(const NSOpenGLPixelFormat* format, NSOpenGLContext* share)
{
   const EGLDisplay d = ZbEGL::display();
   if (!format || d == EGL_NO_DISPLAY)
      return nullptr;
   // eglCreateContext creates a context for the thread's current API, which is OpenGL ES unless
   // changed.
   ZbEGL::bindOpenGL();
   // flushBuffer needs the compatibility profile: glPushClientAttrib does not exist in a core
   // profile.
   const EGLint attributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                EGL_NONE};
   const EGLContext context = eglCreateContext(d, EGLConfig(format->eglConfig()),
                                               share ? share->cgl_->context : EGL_NO_CONTEXT, attributes);
   if (context == EGL_NO_CONTEXT)
      return nullptr;
   auto* result = new NSOpenGLContext();
   result->cgl_ = new _CGLContextObject();
   result->cgl_->context = context;
   result->cgl_->config = EGLConfig(format->eglConfig());
   result->cgl_->owner = result;
   // A new group starts with a count of 1, which stands for this context, so only joining an
   // existing group adds to it.
   if (share) {
      result->cgl_->group = share->cgl_->group;
      result->cgl_->group->count.fetch_add(1);
   } else {
      result->cgl_->group = new _CGLShareGroupObject();
   }
   return result;
}

NSOpenGLContext::~NSOpenGLContext()
{
   // Unbinding first keeps the thread's current pointer from outliving the object deleted below.
   if (CGLGetCurrentContext() == cgl_)
      CGLSetCurrentContext(nullptr);
   const EGLDisplay d = ZbEGL::display();
   if (cgl_->surface != EGL_NO_SURFACE)
      eglDestroySurface(d, cgl_->surface);
   eglDestroyContext(d, cgl_->context);
   if (cgl_->group->count.fetch_sub(1) == 1)
      delete cgl_->group;
   delete cgl_;
}

void NSOpenGLContext::release() const
{
   if (count_.fetch_sub(1) == 1)
      delete this;
}

void NSOpenGLContext::makeCurrentContext()
{
   CGLSetCurrentContext(cgl_);
}

void NSOpenGLContext::clearCurrentContext()
{
   CGLSetCurrentContext(nullptr);
}

NSOpenGLContext* NSOpenGLContext::currentContext()
{
   const ::CGLContextObj current = CGLGetCurrentContext();
   return current ? current->owner : nullptr;
}

bool NSOpenGLContext::setOffScreen(void* baseaddr, GLsizei width, GLsizei height, GLint rowbytes)
{
   // Rows must hold 4 bytes per pixel: a width of 100 needs at least 400 rowbytes. Dividing
   // rowbytes avoids the overflow that multiplying a large width could cause, and negative values
   // are refused as well.
   if (!baseaddr || width <= 0 || height <= 0 || rowbytes / 4 < width)
      return false;
   const EGLDisplay d = ZbEGL::display();
   const EGLint size[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
   // Created before the old surface is given up, so a failure leaves the previous drawable in use.
   const EGLSurface surface = eglCreatePbufferSurface(d, cgl_->config, size);
   if (surface == EGL_NO_SURFACE)
      return false;
   EGLSurface old;
   {
      std::lock_guard<std::mutex> guard(cgl_->stateMutex);
      old = cgl_->surface;
      cgl_->surface = surface;
      cgl_->width = width;
      cgl_->height = height;
   }
   baseaddr_ = baseaddr;
   rowbytes_ = rowbytes;
   // EGL still has the old surface bound, so a context current on this thread is bound again to
   // draw into the new one. This stays outside the block above because bind locks the same
   // non-recursive mutex.
   if (CGLGetCurrentContext() == cgl_)
      ZbEGL::bind(cgl_);
   // EGL keeps a surface that is still bound alive until it is unbound.
   if (old != EGL_NO_SURFACE)
      eglDestroySurface(d, old);
   return true;
}

void NSOpenGLContext::clearDrawable()
{
   EGLSurface old;
   {
      std::lock_guard<std::mutex> guard(cgl_->stateMutex);
      old = cgl_->surface;
      cgl_->surface = EGL_NO_SURFACE;
      cgl_->width = cgl_->height = 0;
      // The callback goes with the drawable and has to be set again afterwards, whereas
      // setOffScreen keeps it.
      flushed_ = nullptr;
   }
   baseaddr_ = nullptr;
   rowbytes_ = 0;
   if (old == EGL_NO_SURFACE)
      return;
   // Binds the context without a surface, so it stays current while the old one is destroyed.
   if (CGLGetCurrentContext() == cgl_)
      ZbEGL::bind(cgl_);
   eglDestroySurface(ZbEGL::display(), old);
}

void NSOpenGLContext::setFlushCallback(std::function<void()> callback)
{
   std::lock_guard<std::mutex> guard(cgl_->stateMutex);
   flushed_ = std::move(callback);
}

void NSOpenGLContext::flushBuffer()
{
   // OpenGL calls act on the thread's current context, so going on would read another context's
   // picture.
   if (CGLGetCurrentContext() != cgl_)
      return;
   int width, height;
   std::function<void()> flushed;
   {
      std::lock_guard<std::mutex> guard(cgl_->stateMutex);
      width = cgl_->width;
      height = cgl_->height;
      // Copied so that it can be called after the lock is released; a callback that calls
      // setFlushCallback or clearDrawable would otherwise deadlock.
      flushed = flushed_;
   }
   // Without a drawable there is nothing to copy, and the callback is not called.
   if (!baseaddr_ || width <= 0 || height <= 0) {
      glFlush();
      return;
   }
   // Read the drawable itself, whatever framebuffer object or pixel buffer is bound, with
   // the default packing; OpenGL's rows go upwards, the client's downwards.
   GLint readFramebuffer = 0, packBuffer = 0;
   glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
   glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
   glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
   glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
   glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
   glPixelStorei(GL_PACK_ALIGNMENT, 4);
   glPixelStorei(GL_PACK_ROW_LENGTH, 0);
   glPixelStorei(GL_PACK_SKIP_ROWS, 0);
   glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
   // Rows of 4-byte pixels are multiples of 4, so the pack alignment of 4 adds no padding.
   std::vector<unsigned char> picture(size_t(width) * size_t(height) * 4);
   glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, picture.data());
   glPopClientAttrib();
   glBindBuffer(GL_PIXEL_PACK_BUFFER, GLuint(packBuffer));
   glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFramebuffer));
   auto* out = static_cast<unsigned char*>(baseaddr_);
   const size_t row = size_t(width) * 4;
   // With a height of 3, OpenGL's row 0 lands in client row 2. Bytes beyond width x 4 in each
   // client row are left untouched.
   for (int y = 0; y < height; ++y)
      std::memcpy(out + size_t(height - 1 - y) * size_t(rowbytes_), picture.data() + size_t(y) * row, row);
   if (flushed)
      flushed();
}

void NSOpenGLContext::setValues(const GLint* values, NSOpenGLContextParameter parameter)
{
   // The interval is only stored for getValues; flushBuffer does not consult it.
   if (values && parameter == NSOpenGLCPSwapInterval)
      swapInterval_ = *values;
}

void NSOpenGLContext::getValues(GLint* values, NSOpenGLContextParameter parameter) const
{
   // For other parameters the caller's variable keeps its value.
   if (values && parameter == NSOpenGLCPSwapInterval)
      *values = swapInterval_;
}
