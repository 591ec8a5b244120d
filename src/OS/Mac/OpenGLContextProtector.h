#pragma once

#include "OS/Ptr.h"
#include "OS/iCriticalSection.h"

#include <deque>

class iOpenGLContext;

// The contexts made current by the protectors that are alive, innermost last. One stack for
// the process: only the thread holding the GL lock pushes and pops, and every protector pops
// what it pushed before it releases the lock. A null entry stands for the context that was
// current when it was pushed.
class OpenGLContextStack
{
public:
   static OpenGLContextStack& instance();

   // Makes ctx current unless it is null or already on top; every push is matched by a pop.
   void push(iOpenGLContext* ctx);
   // Makes the entry below current again when it is a different, real context; the last pop
   // of a real context leaves the thread with no current context.
   void pop();

private:
   OpenGLContextStack() = default;

   std::deque<iOpenGLContext*> entries_;
};

// The guard every piece of OpenGL code holds while it issues OpenGL calls: it takes the GL
// lock and makes a suitable context current, and undoes exactly that when it goes. It must
// end on the thread that made it, in reverse order of creation.
class OpenGLContextProtector
{
public:
   // Keeps the context current on the calling thread, or makes the thread's render context
   // current when none is. Before the OpenGL utilities exist it does nothing.
   OpenGLContextProtector();
   // Makes context current (the flag is not used). Takes the GL lock once the OpenGL
   // utilities exist.
   explicit OpenGLContextProtector(iOpenGLContext& context, bool flag = false);
   virtual ~OpenGLContextProtector();
   OpenGLContextProtector(const OpenGLContextProtector&) = delete;
   OpenGLContextProtector& operator=(const OpenGLContextProtector&) = delete;

private:
   // What this protector did, so that its end undoes that even when the utilities came into
   // being meanwhile.
   Zb::Ptr<iCriticalSection> lock_;
   bool pushed_ = false;
};
