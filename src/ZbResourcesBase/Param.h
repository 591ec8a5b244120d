#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "Zb/Callback.h"
#include "Zb/ValServer.h"
#include "ZbResourcesBase/ParamBase.h"
#include "outside/utility/DataConvert.h"

namespace GenericParam {

// A parameter over a value of type T: the parameter manages its value server, so every new
// value passes the constraints (as text, through DataConvert) before it is stored, and the
// change handlers hear of it afterwards. T needs DataConvert::convert both ways.
template <class T>
class Param : public ValManagerBase<T>, public ParamBase
{
public:
   Param(const T& value, const LightweightString<char>& id, const UIString& legend, const UIString& tooltip,
         const LightweightString<char>& valueType)
      : ParamBase(id, valueType, legend, tooltip), server_(value), defaultValue_(value)
   {
      init();
   }

   // The copy has the value, its own server and its own registration on it, and no change
   // handlers (see ParamBase).
   Param(const Param& other)
      : Zb::InternalRefCount(), iVirtual(), ValManagerBase<T>(), ParamBase(other), server_(other.server_),
        defaultValue_(other.defaultValue_), minValue_(other.minValue_), maxValue_(other.maxValue_), flag_(other.flag_)
   {
      init();
   }
   Param& operator=(const Param&) = delete;

   // The registration goes first (members die in reverse order), so the dying server
   // calls nothing of this parameter.
   ~Param() override = default;

   const T& getValue() const { return server_.value(); }
   const T& getDefaultValue() const { return defaultValue_; }

   LightweightString<wchar_t> getValueAsString() const override
   {
      LightweightString<wchar_t> text;
      DataConvert::convert(server_.value(), text);
      return text;
   }

   void setValueFromString(const LightweightString<wchar_t>& text) override
   {
      T value{};
      DataConvert::convert(text, value);
      server_.updateAndNotify(value);
   }

   bool reset() override
   {
      if (server_.value() == defaultValue_)
         return false;
      server_.updateAndNotify(defaultValue_);
      return true;
   }

   // Whether the accepted text should become the value is left open: the current value's
   // text is run past the constraints and handed, unchanged, to the change handlers.
   void enforceConstraints() override
   {
      const LightweightString<wchar_t> text = getValueAsString();
      requestValueChange(text);
      handleDataChange(text);
   }

   // The constraints may change value; the change is never refused.
   bool requestValChange(ValServer<T>*, T& value) override
   {
      LightweightString<wchar_t> text;
      DataConvert::convert(value, text);
      DataConvert::convert(requestValueChange(text), value);
      return true;
   }

   void detachValServer(ValServer<T>*) override {}

protected:
   void init()
   {
      server_.setManager(this);
      guard_ = server_.addListener(Zb::Ptr<iCallbackBase<int, NotifierEvent<T>>>(
                                      new MethodCallback<Param, NotifierEvent<T>, int>(this, &Param::handleValueChange)),
                                   NotifyMsgTypeDictionary::instance().generalType());
   }

   int handleValueChange(const NotifierEvent<T>&)
   {
      handleDataChange(getValueAsString());
      return 0;
   }

private:
   ValServer<T> server_;
   T defaultValue_;
   // Kept and copied for parameters with a range; not read here.
   T minValue_{};
   T maxValue_{};
   bool flag_ = false;
   Zb::Ptr<Zb::Guard> guard_;
};

} // namespace GenericParam
