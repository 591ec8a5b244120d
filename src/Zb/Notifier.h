#pragma once

// Notifiers: lists of listeners, each a message type with a counted callback.
//
// Guarantees of the listener list:
// - issueNotification calls the matching listeners in the order they were added, on the
//   issuing thread, while that thread holds the notifier's recursive lock. Other threads
//   that add, remove or issue on the same notifier wait for it.
// - A listener may, from inside a notification, release its own guard or another
//   listener's: a released listener is not called again (not later in this notification
//   either), and its record and callback are freed once the outermost notification has
//   returned. It may add listeners: they are first called by the next notification. It may
//   issue a further notification through the same notifier (the lock is recursive).
// - A listener must not wait for another thread that issues through the same notifier, and
//   must not destroy the notifier from inside its own notification.
// - Releasing a guard is safe on any thread and after the notifier has gone; the
//   notifier's destruction ends every registration (NotifierEx first tells its listeners).
//
// Usage:
//    class Panel
//    {
//       int handleChange(const NotifyMsg& msg);      // the result is ignored
//       std::vector<Zb::Ptr<Zb::Guard>> guards_;       // released with the panel
//    };
//    guards_.push_back(notifier.addListener(
//       Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new MethodCallback<Panel, NotifyMsg, int>(this, &Panel::handleChange)),
//       NotifyMsgTypeDictionary::instance().generalType()));
//    notifier.issueNotification(NotifyMsg(), type);  // calls handleChange

#include "OS/Ptr.h"
#include "Zb/Callback.h"
#include "Zb/NotifierBase.h"
#include "Zb/NotifyMsg.h"

// The listener record of a GenericNotifier<M>.
template <class M>
class CallbackInvoker : public CallbackInvokerBase
{
public:
   CallbackInvoker(const Zb::Ptr<iCallbackBase<int, M>>& callback, int messageType)
      : CallbackInvokerBase(messageType), callback_(callback)
   {
   }

   ~CallbackInvoker() override { detachGuard(); }

   bool operator==(const DLListRec& other) const override { return this == &other; }

   const Zb::Ptr<iCallbackBase<int, M>>& callback() const { return callback_; }

private:
   Zb::Ptr<iCallbackBase<int, M>> callback_;
};

template <class M>
class GenericNotifier : public NotifierBase
{
public:
   // Registers callback for messageType; the registration lasts as long as the guard.
   Zb::Ptr<Zb::Guard> addListener(const Zb::Ptr<iCallbackBase<int, M>>& callback, int messageType)
   {
      return registerInternal(new CallbackInvoker<M>(callback, messageType));
   }

   // Calls each listener whose type accepts messageType, in list order, under the lock.
   void issueNotification(const M& message, int messageType) const
   {
      Issue issue{&message, messageType};
      CriticalSectionScope hold(*lock_);
      listeners_->apply(&GenericNotifier::listCallback, &issue);
   }

   // One step of issueNotification.
   static void listCallback(DLListRec* record, void* context)
   {
      const Issue& issue = *static_cast<const Issue*>(context);
      auto* invoker = static_cast<CallbackInvoker<M>*>(record);
      if (invoker->typeMatch(issue.messageType))
         invoker->callback()->execute(*issue.message);
   }

private:
   struct Issue
   {
      const M* message;
      int messageType;
   };
};

template <class T> class NotifierEx;

// The message of a NotifierEx: the type it was issued with, the value and the notifier.
template <class T>
struct NotifierEvent
{
   int type_ = 0;
   T value_ = T();
   NotifierEx<T>* sender_ = nullptr;
};

// A notifier of NotifierEvent<T> that stamps the type and itself into each event, and tells
// its remaining listeners when it goes away.
template <class T>
class NotifierEx : public GenericNotifier<NotifierEvent<T>>
{
public:
   NotifierEx() = default;

   // When listeners remain, each matching one is called once with the dictionary's
   // dying-notifier type and the default value of T; then every registration ends.
   ~NotifierEx() override
   {
      CriticalSectionScope hold(*this->lock_);
      if (!this->listeners_->isEmpty()) {
         const int dying = NotifyMsgTypeDictionary::instance().dyingNotifierType();
         NotifierEvent<T> event;
         event.type_ = dying;
         event.sender_ = this;
         GenericNotifier<NotifierEvent<T>>::issueNotification(event, dying);
      }
   }

   // Stamps the type and this notifier into the caller's event, then issues it.
   void issueNotification(NotifierEvent<T>& event, int messageType) const
   {
      event.type_ = messageType;
      event.sender_ = const_cast<NotifierEx*>(this);
      GenericNotifier<NotifierEvent<T>>::issueNotification(event, messageType);
   }

   // The form the value servers' table holds: an event the caller cannot lend is stamped
   // and issued as a copy.
   virtual void issueNotification(const NotifierEvent<T>& event, int messageType) const
   {
      NotifierEvent<T> stamped(event);
      issueNotification(stamped, messageType);
   }
};
