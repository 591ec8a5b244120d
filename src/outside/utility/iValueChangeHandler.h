#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/PtrFwd.h"
#include "OS/iObject.h"
#include "outside/utility/DataConvert.h"

namespace GenericParam {

// Told of each change of a parameter's value, on the thread that changed it: the
// parameter's id and its new value as text.
class iValueChangeHandler : public iObject
{
public:
   virtual void handleValueChange(const LightweightString<char>& id, const LightweightString<wchar_t>& value) = 0;
};

// Hands each new value, converted to T, to a member function of an object. It does not
// keep the object alive: the object must outlive the parameters it listens to.
template <class Obj, class T>
class Listener : public iValueChangeHandler
{
public:
   using Method = void (Obj::*)(const LightweightString<char>& id, const T& value);

   Listener(Obj* object, Method method)
      : object_(object), method_(method)
   {
   }

   void handleValueChange(const LightweightString<char>& id, const LightweightString<wchar_t>& text) override
   {
      T value{};
      DataConvert::convert(text, value);
      (object_->*method_)(id, value);
   }

private:
   Obj* object_;
   Method method_;
};

} // namespace GenericParam
