#pragma once

#include "platform/OpenGL/OpenGL.h"
#include "platform/OpenGL/gl.h"

#include <atomic>
#include <cstdint>
#include <functional>

// The application kit's OpenGL pixel formats and contexts, over EGL with Mesa. Contexts are
// made on Mesa's surfaceless platform, so they work with no display at all; they use the
// compatibility profile, which keeps the fixed-function calls. Every context draws off-screen:
// into framebuffer objects, or into a drawable in client memory (setOffScreen).
//
// Both classes hand out objects holding one reference, which the receiver gives up with
// release(); the last release frees the object.

using NSOpenGLPixelFormatAttribute = uint32_t;

// The attributes the OS layer asks for. Flags stand alone; sizes are followed by a value.
enum : NSOpenGLPixelFormatAttribute
{
   NSOpenGLPFADoubleBuffer = 5,
   NSOpenGLPFAColorSize = 8,
   NSOpenGLPFAAlphaSize = 11,
   NSOpenGLPFADepthSize = 12,
   NSOpenGLPFAStencilSize = 13,
   NSOpenGLPFAAccumSize = 14,
   NSOpenGLPFANoRecovery = 72,
   NSOpenGLPFAAccelerated = 73,
   NSOpenGLPFAWindow = 80
};

class NSOpenGLPixelFormat
{
public:
   // attributes: a list ended by 0. Null when the list holds an attribute not listed above,
   // asks for accumulation bits (EGL has no accumulation buffers), or no EGL configuration
   // of the asked sizes exists. Mesa's renderer is the only renderer here: it stands for
   // the accelerated one, and the flags for windows, double buffering and no recovery are
   // accepted without effect (drawables are off-screen and single-buffered).
   static NSOpenGLPixelFormat* initWithAttributes(const NSOpenGLPixelFormatAttribute* attributes);

   void retain() const { count_.fetch_add(1); }
   void release() const;

   // The EGL configuration chosen for the attributes (an EGLConfig).
   void* eglConfig() const { return config_; }

private:
   explicit NSOpenGLPixelFormat(void* config) : config_(config) {}
   ~NSOpenGLPixelFormat() = default;

   void* config_;
   mutable std::atomic<int> count_{1};
};

using NSOpenGLContextParameter = int32_t;
constexpr NSOpenGLContextParameter NSOpenGLCPSwapInterval = 222;

class NSOpenGLContext
{
public:
   // A context of the format sharing the objects (textures, shaders, programs) of share,
   // which may be null. Null when EGL cannot make it.
   static NSOpenGLContext* initWithFormat(const NSOpenGLPixelFormat* format, NSOpenGLContext* share);

   void retain() const { count_.fetch_add(1); }
   // The last release destroys the context; when it is current on the calling thread, the
   // thread has no current context afterwards. It must not be current on another thread.
   void release() const;

   // Current on the calling thread, bound to its drawable when it has one.
   void makeCurrentContext();
   // The calling thread has no current context afterwards.
   static void clearCurrentContext();
   // The calling thread's current context; null when none, or when the current CGL context
   // belongs to no NSOpenGLContext.
   static NSOpenGLContext* currentContext();

   // The CGL context behind this one.
   ::CGLContextObj CGLContextObj() const { return cgl_; }

   // Gives the context a drawable of width × height pixels whose picture flushBuffer copies
   // to baseaddr: rows of rowbytes bytes, top row first, 32-bit pixels with blue, green, red
   // and alpha in memory (as host images and views hold them). The memory stays the
   // caller's and must outlive the drawable. A context current on the calling thread is
   // bound to the new drawable at once; elsewhere it takes it at its next makeCurrentContext.
   // False when the drawable cannot be made (sizes not positive, rows too short).
   bool setOffScreen(void* baseaddr, GLsizei width, GLsizei height, GLint rowbytes);
   // Drops the drawable (and the flush call-back); the context draws only into framebuffer
   // objects again.
   void clearDrawable();
   // Called by flushBuffer, on its thread, after each copy into the client memory: whoever
   // shows that memory learns of a new picture.
   void setFlushCallback(std::function<void()> callback);

   // Finishes the drawing and, with a drawable, copies its picture to the client memory. The
   // context must be current on the calling thread; otherwise nothing happens.
   void flushBuffer();

   // NSOpenGLCPSwapInterval is kept and answered; there is no display to wait for, so it
   // paces nothing. Other parameters are ignored.
   void setValues(const GLint* values, NSOpenGLContextParameter parameter);
   void getValues(GLint* values, NSOpenGLContextParameter parameter) const;

private:
   NSOpenGLContext() = default;
   ~NSOpenGLContext();

   _CGLContextObject* cgl_ = nullptr;
   void* baseaddr_ = nullptr;
   GLint rowbytes_ = 0;
   GLint swapInterval_ = 0;
   std::function<void()> flushed_; // under the CGL object's state lock
   mutable std::atomic<int> count_{1};
};
