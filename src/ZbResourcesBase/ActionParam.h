#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/iObject.h"
#include "Zb/Callback.h"
#include "ZbResourcesBase/ParamBase.h"

namespace GenericParam {

// A parameter the editor shows as a command: pressing it calls its owner back with the
// command's data. It holds no value.
class ActionParam : public ParamBase
{
public:
   // What the press carries: the payload the caller put there (the browser's selection, for
   // a repository's command).
   struct CallbackData
   {
      Zb::Ptr<iObject> payload;
   };
   using Callback = iCallbackBase<bool, CallbackData>;

   ActionParam(const UIString& legend, const LightweightString<char>& id, const UIString& tooltip,
               const Zb::Ptr<Callback>& callback)
      : ParamBase(id, "action", legend, tooltip), callback_(callback)
   {
   }

   ActionParam(const ActionParam& other)
      : Zb::InternalRefCount(), iVirtual(), ParamBase(other), callback_(other.callback_)
   {
   }
   ActionParam& operator=(const ActionParam&) = delete;

   // The press: the owner's answer; false while the command is inactive or has no owner.
   bool press(const CallbackData& data) const { return isActive() && callback_ && callback_->execute(data); }

   LightweightString<wchar_t> getValueAsString() const override { return LightweightString<wchar_t>(); }
   void setValueFromString(const LightweightString<wchar_t>&) override {}
   bool reset() override { return false; }
   Zb::Ptr<iParam> clone() const override { return Zb::Ptr<iParam>(new ActionParam(*this)); }
   void enforceConstraints() override {}

private:
   Zb::Ptr<Callback> callback_;
};

} // namespace GenericParam
