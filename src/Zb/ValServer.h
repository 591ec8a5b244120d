#pragma once

#include "OS/Ptr.h"
#include "OS/iObject.h"
#include "Zb/Callback.h"
#include "Zb/Notifier.h"
#include "Zb/ValServerBase.h"

#include <utility>

template <class T> class ValServer;

// The manager of a value server: asked before every change of the value, and able to
// change or refuse it. A server has at most one manager.
template <class T>
class ValManagerBase : public Notifier, public NotifyWithDisable
{
public:
   ~ValManagerBase() override = default;

   Notifier& getNotify() override { return *this; }

   // Whether value may become the server's value; the manager may change value.
   virtual bool requestValChange(ValServer<T>* server, T& value) = 0;
   // The manager no longer manages server.
   virtual void detachValServer(ValServer<T>* server) = 0;
};

// An observable value: asks its manager before each change and notifies its listeners after
// it, with NotifierEvent<T> messages of ValServerBase::valChangedMsgType_. Listeners run on
// the thread that changes the value (see Notifier.h); the value itself is not guarded.
template <class T>
class ValServer : public NotifierEx<T>, public ValServerBase, public iObject, public LastValServer
{
public:
   ValServer()
      : value_()
   {
      LastValServer::getLastValServer();
   }

   explicit ValServer(const T& value)
      : value_(value)
   {
      LastValServer::getLastValServer();
   }

   // Copies only the value: the copy has no listeners and no manager.
   ValServer(const ValServer& other)
      : Zb::InternalRefCount(), NotifierEx<T>(), ValServerBase(), iObject(), LastValServer(), value_(other.value_)
   {
      LastValServer::getLastValServer();
   }

   ~ValServer() override
   {
      if (ValManagerBase<T>* manager = manager_) {
         manager_ = nullptr;
         manager->detachValServer(this);
      }
   }

   virtual ValServer& operator=(const T& value)
   {
      updateAndNotify(value);
      return *this;
   }

   virtual ValServer& operator=(const ValServer& other)
   {
      updateAndNotify(other.value_);
      return *this;
   }

   // Equal values; for a type without ==, the same server.
   virtual bool operator==(const ValServer& other) const
   {
      if constexpr (requires(const T& a) { a == a; })
         return value_ == other.value_;
      else
         return this == &other;
   }

   // Tells the listeners, when there are any, that the value has changed.
   void notifyValChanged() override { notify(ValServerBase::valChangedMsgType_); }
   // Tells the listeners, when there are any, that the value is about to change.
   void preNotifyValChanged() override { notify(ValServerBase::preValChangedMsgType_); }

   // Stores value and notifies, even when it equals the current value. With a manager the
   // manager first sees (and may change) a copy; when it refuses, nothing changes.
   virtual bool updateAndNotify(const T& value)
   {
      if (manager_) {
         T proposed(value);
         if (!manager_->requestValChange(this, proposed))
            return false;
         value_ = proposed;
      } else {
         value_ = value;
      }
      notifyValChanged();
      return true;
   }

   const T& value() const { return value_; }
   // Sets the value without asking the manager and without a notification.
   void setWithoutNotify(const T& value) { value_ = value; }

   ValManagerBase<T>* getManager() const { return manager_; }

   // Makes manager the server's manager; a different previous manager is first told that
   // it no longer manages this server.
   void setManager(ValManagerBase<T>* manager)
   {
      if (manager == manager_)
         return;
      ValManagerBase<T>* previous = manager_;
      manager_ = manager;
      if (previous)
         previous->detachValServer(this);
   }

private:
   void notify(int messageType)
   {
      CriticalSectionScope hold(*this->lock_);
      if (this->listeners_->isEmpty())
         return;
      NotifierEvent<T> event;
      event.value_ = value_;
      // Through the table, so that a server type with a form of its own is heard.
      this->issueNotification(std::as_const(event), messageType);
   }

   T value_;
   ValManagerBase<T>* manager_ = nullptr;
};

// Observes one value server for its owner: tells the owner before and after each change.
template <class T>
class ValObserver : public ValClient<T>, public ValObserverBase
{
public:
   explicit ValObserver(ValObserverClient* owner = nullptr)
      : owner_(owner)
   {
   }
   ValObserver(const ValObserver&) = delete;
   ValObserver& operator=(const ValObserver&) = delete;

   // Listens to server (to nothing for null), ending any earlier registration.
   void registerWith(ValServer<T>* server) override
   {
      Zb::Ptr<Zb::Guard> guard;
      if (server)
         guard = server->addListener(
            Zb::Ptr<iCallbackBase<int, NotifierEvent<T>>>(new MethodCallback<ValObserver, NotifierEvent<T>, int>(this, &ValObserver::handleEvent)),
            NotifyMsgTypeDictionary::instance().generalType());
      guard_ = guard;
   }

   virtual void valChangedNtfy()
   {
      if (owner_)
         owner_->notifyValChanged(*this);
   }

   virtual void valPreChangedNtfy()
   {
      if (owner_)
         owner_->notifyValPreChanged(*this);
   }

   // Releasing the guard ends the registration.
   ~ValObserver() override = default;

   void setOwner(ValObserverClient* owner) { owner_ = owner; }
   ValObserverClient* getOwner() const { return owner_; }

private:
   int handleEvent(const NotifierEvent<T>& event)
   {
      if (event.type_ == ValServerBase::valChangedMsgType_)
         valChangedNtfy();
      else if (event.type_ == ValServerBase::preValChangedMsgType_)
         valPreChangedNtfy();
      return 0;
   }

   Zb::Ptr<Zb::Guard> guard_;
   ValObserverClient* owner_;
};
