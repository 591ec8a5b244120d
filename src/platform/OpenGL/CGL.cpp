#include "platform/OpenGL/CGLContextObject.h"

#include <cstdlib>
#include <cstring>

namespace {

// The CGL context current on this thread; EGL knows the EGL context, this maps it back.
thread_local _CGLContextObject* tCurrent = nullptr;

bool hasExtension(const char* list, const char* name)
{
   const size_t length = std::strlen(name);
   for (const char* p = list; p && (p = std::strstr(p, name)) != nullptr; p += length) {
      const bool startsWord = p == list || p[-1] == ' ';
      const bool endsWord = p[length] == ' ' || p[length] == '\0';
      if (startsWord && endsWord)
         return true;
   }
   return false;
}

} // namespace

namespace ZbEGL {

EGLDisplay display()
{
   static const EGLDisplay shared = [] {
      // The surfaceless platform needs no window system: the process may have no display.
      if (!hasExtension(eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS), "EGL_MESA_platform_surfaceless"))
         return EGL_NO_DISPLAY;
      // Mesa's software renderer (llvmpipe, 22.x) draws simple programs through a linear fast
      // path that picks the wrong components of swizzled uniforms (Colour.b reads red). The
      // driver reads this when it loads; a setting of the user's own is kept.
      setenv("LP_PERF", "no_rast_linear", 0);
      EGLDisplay d = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
      if (d == EGL_NO_DISPLAY || !eglInitialize(d, nullptr, nullptr))
         return EGL_NO_DISPLAY;
      return d;
   }();
   return shared;
}

void bindOpenGL()
{
   thread_local bool bound = false;
   if (!bound)
      bound = eglBindAPI(EGL_OPENGL_API) == EGL_TRUE;
}

bool bind(_CGLContextObject* ctx)
{
   const EGLDisplay d = display();
   if (d == EGL_NO_DISPLAY)
      return ctx == nullptr;
   bindOpenGL();
   if (!ctx)
      return eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT) == EGL_TRUE;
   std::lock_guard<std::mutex> guard(ctx->stateMutex);
   return eglMakeCurrent(d, ctx->surface, ctx->surface, ctx->context) == EGL_TRUE;
}

} // namespace ZbEGL

void _CGLContextObject::RecursiveLock::lock()
{
   const std::thread::id self = std::this_thread::get_id();
   std::unique_lock<std::mutex> guard(mutex);
   if (depth > 0 && owner == self) {
      ++depth;
      return;
   }
   released.wait(guard, [this] { return depth == 0; });
   owner = self;
   depth = 1;
}

bool _CGLContextObject::RecursiveLock::unlock()
{
   std::unique_lock<std::mutex> guard(mutex);
   if (depth == 0 || owner != std::this_thread::get_id())
      return false;
   if (--depth == 0) {
      owner = std::thread::id();
      guard.unlock();
      released.notify_one();
   }
   return true;
}

CGLContextObj CGLGetCurrentContext()
{
   return tCurrent;
}

CGLError CGLSetCurrentContext(CGLContextObj ctx)
{
   if (!ctx && !tCurrent)
      return kCGLNoError;
   if (!ZbEGL::bind(ctx))
      return kCGLBadContext;
   tCurrent = ctx;
   return kCGLNoError;
}

CGLError CGLLockContext(CGLContextObj ctx)
{
   if (!ctx)
      return kCGLBadContext;
   ctx->lock.lock();
   return kCGLNoError;
}

CGLError CGLUnlockContext(CGLContextObj ctx)
{
   if (!ctx)
      return kCGLBadContext;
   return ctx->lock.unlock() ? kCGLNoError : kCGLBadContext;
}

CGLShareGroupObj CGLGetShareGroup(CGLContextObj ctx)
{
   return ctx ? ctx->group : nullptr;
}
