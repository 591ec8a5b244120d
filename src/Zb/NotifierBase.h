#pragma once

#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "OS/iObject.h"
#include "Zb/CriticalSection.h"
#include "Zb/DLList.h"

class CallbackInvokerBase;
class NotifierListeners;

namespace Zb {

// A listener's registration with a notifier: the registration lasts until the last
// reference to the guard is released. Releasing it is safe on any thread, from inside a
// notification of the same notifier, and after the notifier itself has gone.
class UTILITY_API Guard : public iObject
{
public:
   Guard(const Zb::Ptr<NotifierListeners>& listeners, CallbackInvokerBase* record);
   ~Guard() override;
   Guard(const Guard&) = delete;
   Guard& operator=(const Guard&) = delete;

private:
   friend class ::CallbackInvokerBase;

   Zb::Ptr<NotifierListeners> listeners_; // keeps the list and its lock alive
   CallbackInvokerBase* record_;          // null once the notifier has dropped the record
};

} // namespace Zb

// A listener record: the message type it wants; the callback lives in CallbackInvoker<M>.
class UTILITY_API CallbackInvokerBase : public DLListRec
{
public:
   explicit CallbackInvokerBase(int messageType);
   ~CallbackInvokerBase() override;

   // Whether this record accepts a message of messageType: the same type, or any type
   // when the record was registered for the dictionary's general type.
   bool typeMatch(int messageType) const;
   int messageType() const { return messageType_; }

protected:
   // Cuts the link with the guard; called (under the notifier's lock) before the record
   // releases its callback, so the guard never reaches a record being destroyed.
   void detachGuard();

private:
   friend class Zb::Guard;
   friend class NotifierBase;

   int messageType_;
   Zb::Guard* guard_ = nullptr;
};

// The part of every notifier that holds its recursive lock and its listener list; the list
// owns its records. Both are shared with the guards, so a guard may outlive the notifier.
class UTILITY_API NotifierBase
{
public:
   NotifierBase();
   virtual ~NotifierBase();
   NotifierBase(const NotifierBase&) = delete;
   NotifierBase& operator=(const NotifierBase&) = delete;

   // Registers the notifier core's key-bindable commands (noted in the journal as
   // "NotifierBase::registerCommands").
   static void registerCommands();

protected:
   // Adds record (taking ownership) to the list and returns the guard of the registration.
   Zb::Ptr<Zb::Guard> registerInternal(CallbackInvokerBase* record);

   CriticalSection* lock_;
   DLList* listeners_;

private:
   Zb::Ptr<NotifierListeners> shared_;
};
