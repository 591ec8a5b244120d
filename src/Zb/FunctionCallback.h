/*
 * Wraps a plain function pointer as a counted callback; execute calls it unchecked, so it must not
 * be null.
 */
#pragma once

#include "Zb/Callback.h"

// Calls a free function.
template <class M, class R>
class FunctionCallback : public iCallbackBase<R, M>
{
public:
   using Function = R (*)(const M&);

   explicit FunctionCallback(Function function) : function_(function) {}

   R execute(const M& message) override { return function_(message); }

private:
   Function function_;
};
