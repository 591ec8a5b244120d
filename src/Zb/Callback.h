#pragma once

#include "OS/PtrFwd.h"
#include "OS/iObject.h"

// A counted callback taking a message of type M and returning R. Notifier listeners use
// R = int (the result is ignored by the notifier).
template <class R, class M>
class iCallbackBase : public iObject
{
public:
   ~iCallbackBase() override = default;
   virtual R execute(const M& message) = 0;
};

// Calls a member function of an object. It does not keep the object alive: the owner ends
// the registration (releases its guard) before the object goes.
template <class Obj, class M, class R>
class MethodCallback : public iCallbackBase<R, M>
{
public:
   using Method = R (Obj::*)(const M&);

   MethodCallback(Obj* object, Method method)
      : object_(object), method_(method)
   {
   }

   R execute(const M& message) override { return (object_->*method_)(message); }

private:
   Obj* object_;
   Method method_;
};
