#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/ZbExport.h"
#include "Zb/Notifier.h"
#include "Zb/DLList.h"
#include "Zb/NotifyMsg.h"

template <class T> class ValServer;
template <class T> class ValObserver;

// The untyped part of every ValServer<T>: its two notifications and their message types.
class UTILITY_API ValServerBase : public DLListRec
{
public:
   // Process-wide types of the notifications issued after and before a value change.
   static int valChangedMsgType_;
   static int preValChangedMsgType_;

   virtual void notifyValChanged() = 0;
   virtual void preNotifyValChanged() = 0;
};

// Remembers, per thread, the value server constructed last.
class UTILITY_API LastValServer
{
public:
   LastValServer();
   LastValServer(const LastValServer&);
   LastValServer& operator=(const LastValServer&) { return *this; }
   virtual ~LastValServer();

   static LastValServer* getLastValServer();
};

// A client that attaches itself to a value server.
template <class T>
class ValClient
{
public:
   virtual void registerWith(ValServer<T>* server) = 0;

protected:
   ~ValClient() = default;
};

// The untyped part of a ValObserver<T>; its owner learns which observer fired by it.
class UTILITY_API ValObserverBase
{
public:
   virtual ~ValObserverBase();
};

// The owner of value observers.
class UTILITY_API ValObserverClient
{
public:
   virtual ~ValObserverClient();
   // After a change of an observed value.
   virtual void notifyValChanged(const ValObserverBase& observer);
   // Before a change of an observed value.
   virtual void notifyValPreChanged(const ValObserverBase& observer);
};

// The notifier of NotifyMsg messages.
class UTILITY_API Notifier : public GenericNotifier<NotifyMsg>
{
public:
   Notifier();
   ~Notifier() override;

   virtual void issueNotification(const NotifyMsg& message, int messageType) const;
};

// Something that notifies through a Notifier it hands out.
class UTILITY_API NotifyWithDisable
{
public:
   virtual ~NotifyWithDisable();
   virtual Notifier& getNotify() = 0;
};

namespace Zb {

// The product information (the product's name and version as shown to the user); it
// changes when the running product's identity is set.
UTILITY_API ValServer<LightweightString<wchar_t>>& productInformation();

// Attaches observer, owned by owner, to the product information.
UTILITY_API void registerForProductChangeNotification(ValObserver<LightweightString<wchar_t>>& observer, ValObserverClient* owner);

} // namespace Zb
