#pragma once

// Private to the OpenGL stand-in: what a CGL context is made of, and the one EGL display.

#include "platform/OpenGL/OpenGL.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

class NSOpenGLContext;

// Counted by the contexts of the group; freed with the last of them.
struct _CGLShareGroupObject
{
   std::atomic<int> count{1};
};

struct _CGLContextObject
{
   EGLContext context = EGL_NO_CONTEXT;
   EGLConfig config = nullptr;
   _CGLShareGroupObject* group = nullptr;
   NSOpenGLContext* owner = nullptr;
   // The context's CGL lock: recursive, and an unlock by a thread that does not hold it is
   // refused rather than undefined.
   struct RecursiveLock
   {
      void lock();
      bool unlock();

      std::mutex mutex;
      std::condition_variable released;
      std::thread::id owner;
      int depth = 0;
   } lock;

   // The drawable (EGL_NO_SURFACE without one), made and dropped by the owner. Guarded by
   // stateMutex: another thread may bind the context while the owner changes it.
   std::mutex stateMutex;
   EGLSurface surface = EGL_NO_SURFACE;
   int width = 0;
   int height = 0;
};

namespace ZbEGL {

// The process's display on Mesa's surfaceless platform, initialised on the first call and
// kept to the end; EGL_NO_DISPLAY when EGL or the platform is missing.
EGLDisplay display();
// Selects desktop OpenGL as the calling thread's EGL API (EGL keeps the choice per thread).
void bindOpenGL();
// Binds ctx and its drawable to the calling thread, or unbinds (null); true on success.
bool bind(_CGLContextObject* ctx);

} // namespace ZbEGL
