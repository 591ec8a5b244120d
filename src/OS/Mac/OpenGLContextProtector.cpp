/*
 * Keeps an OpenGL context current for the life of a guard object. A guard's constructor pushes an
 * entry on the process-wide stack, under the GL lock once the utilities exist, and its destructor
 * pops that entry and then unlocks, so nested guards hand the context back step by step.
 */
#include "OS/Mac/OpenGLContextProtector.h"

#include "OS/Mac/GLContext.h"
#include "OS/Mac/OpenGLUtils.h"
#include "OS/iCriticalSection.h"
#include "platform/OpenGL/OpenGL.h"

OpenGLContextStack& OpenGLContextStack::instance()
{
   // Never destroyed: a protector may still run while static objects are torn down.
   static OpenGLContextStack* stack = new OpenGLContextStack();
   return *stack;
}

void OpenGLContextStack::push(iOpenGLContext* ctx)
{
   if (ctx && (entries_.empty() || entries_.back() != ctx))
      ctx->makeCurrent();
   entries_.push_back(ctx);
}

void OpenGLContextStack::pop()
{
   if (entries_.empty())
      return;
   iOpenGLContext* oldTop = entries_.back();
   entries_.pop_back();
   if (!entries_.empty()) {
      iOpenGLContext* newTop = entries_.back();
      if (newTop && newTop != oldTop)
         newTop->makeCurrent();
   } else if (oldTop) {
      oldTop->unMakeCurrent();
   }
}

OpenGLContextProtector::OpenGLContextProtector()
{
   if (!OpenGLUtils::isInitialised())
      return;
   lock_ = OpenGLUtils::instance()->getLock();
   lock_->lock();
   // A context that is already current stays as it is: the null entry makes push skip makeCurrent
   // and keeps the matching pop from clearing it.
   if (CGLGetCurrentContext())
      OpenGLContextStack::instance().push(nullptr);
   else
      OpenGLContextStack::instance().push(OpenGLUtils::getRenderContext());
   pushed_ = true;
}

OpenGLContextProtector::OpenGLContextProtector(iOpenGLContext& context, bool)
{
   if (OpenGLUtils::isInitialised()) {
      lock_ = OpenGLUtils::instance()->getLock();
      lock_->lock();
   }
   OpenGLContextStack::instance().push(&context);
   pushed_ = true;
}

OpenGLContextProtector::~OpenGLContextProtector()
{
   // The pop can switch contexts, so it comes before the unlock.
   if (pushed_)
      OpenGLContextStack::instance().pop();
   if (lock_)
      lock_->unlock();
}
