#pragma once

#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/UIThreadCallback.h"

// A change an automation client asks of a widget, queued for the user-interface thread. It
// holds a handle on the widget and the value; when it runs it applies the value only if the
// widget is still the one it was made for, so a widget that went before then is left alone.
template <class W, class V>
class SetValueCommand : public iExecutableAction
{
public:
   // Runs on the user-interface thread with the widget, valid at the call.
   using Apply = void (*)(W& widget, const V& value);

   SetValueCommand(W* widget, const V& value, Apply apply) : widget_(widget), value_(value), apply_(apply) {}
   SetValueCommand(const GlobHandle<W>& widget, const V& value, Apply apply) : widget_(widget), value_(value), apply_(apply) {}

   void execute() override
   {
      if (W* widget = widget_.get())
         apply_(*widget, value_);
   }

private:
   GlobHandle<W> widget_;
   V value_;
   Apply apply_;
};

// Queues the change; the value's type is the command's (the function's is not deduced).
template <class W, class V>
void queueSetValue(const GlobHandle<W>& widget, const V& value, typename SetValueCommand<W, V>::Apply apply)
{
   executeInMainThread(Zb::Ptr<iExecutableAction>(new SetValueCommand<W, V>(widget, value, apply)));
}

template <class W, class V>
void queueSetValue(W* widget, const V& value, typename SetValueCommand<W, V>::Apply apply)
{
   queueSetValue(GlobHandle<W>(widget), value, apply);
}
