#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "Zb/Callback.h"
#include "Zb/NotifyMsg.h"

// What a widget calls when the user acts on it: a counted callback with the name of the
// message it is given (empty: no name). An empty WidgetCallback does nothing.
class WidgetCallback
{
public:
   WidgetCallback() = default;
   WidgetCallback(const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback, const LightweightString<char>& messageName)
      : callback_(callback), messageName_(messageName)
   {
   }

   bool empty() const { return !callback_; }
   const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& getCallback() const { return callback_; }
   const LightweightString<char>& getMessageName() const { return messageName_; }

   // Calls the callback with the message name and no payload.
   void run() const { execute(); }
   // Calls the callback with the message name and payload (none: no payload).
   int execute(const Zb::Ptr<iObject>& payload = Zb::Ptr<iObject>()) const
   {
      return callback_ ? callback_->execute(NotifyMsg(messageName_, payload)) : 0;
   }

private:
   Zb::Ptr<iCallbackBase<int, NotifyMsg>> callback_;
   LightweightString<char> messageName_;
};
