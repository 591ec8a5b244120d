#pragma once

#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "OS/iObject.h"
#include "Zb/Callback.h"
#include "Zb/NotifyMsg.h"
#include "misc/IdStamp.h"

// A piece of work for the user-interface thread.
class TOOLKIT_API iExecutableAction : public iObject
{
public:
   ~iExecutableAction() override = default;
   virtual void execute() = 0;
};

// Runs the action on the user-interface thread: queued (any thread, also that one) and run
// in queuing order at the loop's next turn, or by Glib::runPendingCalls. Wakes the loop.
TOOLKIT_API void executeInMainThread(const Zb::Ptr<iExecutableAction>& action);

// The user-interface thread: the thread that runs glib_init, or the process's main thread
// before.
TOOLKIT_API bool isUIThread();

// Whether the object with an identity stamp still exists. Widgets, EventHandlers and
// RootWindowEventHandlers are known for their whole life; other objects may note
// themselves. A check made from the null stamp always answers true.
class TOOLKIT_API EventHandlerExistenceCheck
{
public:
   EventHandlerExistenceCheck() = default;
   explicit EventHandlerExistenceCheck(const IdStamp& stamp) : stamp_(stamp) {}

   bool exists() const;
   const IdStamp& stamp() const { return stamp_; }

   static void noteAlive(const IdStamp& stamp);
   static void noteGone(const IdStamp& stamp);

private:
   IdStamp stamp_;
};

// A callback that runs another on the user-interface thread. execute returns at once (0);
// the message is copied and the wrapped callback runs later on that thread, unless the
// existence check says its object has gone by then. With `runNowOnUIThread` set, a call made
// on the user-interface thread runs at once instead.
template <class M>
class UIThreadCallback : public iCallbackBase<int, M>
{
public:
   UIThreadCallback(const Zb::Ptr<iCallbackBase<int, M>>& callback, bool runNowOnUIThread)
      : callback_(callback), runNow_(runNowOnUIThread)
   {
   }
   UIThreadCallback(const Zb::Ptr<iCallbackBase<int, M>>& callback, bool runNowOnUIThread,
                    const EventHandlerExistenceCheck& check)
      : callback_(callback), runNow_(runNowOnUIThread), check_(check)
   {
   }

   void setExistenceCheck(const EventHandlerExistenceCheck& check) { check_ = check; }

   int execute(const M& message) override
   {
      if (runNow_ && isUIThread()) {
         if (check_.exists())
            callback_->execute(message);
         return 0;
      }
      executeInMainThread(Zb::Ptr<iExecutableAction>(new Call(callback_, message, check_)));
      return 0;
   }

private:
   class Call : public iExecutableAction
   {
   public:
      Call(const Zb::Ptr<iCallbackBase<int, M>>& callback, const M& message, const EventHandlerExistenceCheck& check)
         : callback_(callback), message_(message), check_(check)
      {
      }
      void execute() override
      {
         if (check_.exists())
            callback_->execute(message_);
      }

   private:
      Zb::Ptr<iCallbackBase<int, M>> callback_;
      M message_;
      EventHandlerExistenceCheck check_;
   };

   Zb::Ptr<iCallbackBase<int, M>> callback_;
   bool runNow_;
   EventHandlerExistenceCheck check_;
};

// A callback that runs object->method on the user-interface thread, built as the toolkit's
// UIThreadCallback with the flag. When the object is a widget or an EventHandler, a call
// arriving after it has gone is dropped.
template <class Obj>
Zb::Ptr<iCallbackBase<int, NotifyMsg>> makeUIThreadCallback(Obj* object, int (Obj::*method)(const NotifyMsg&),
                                                            bool runNowOnUIThread)
{
   auto* callback = new UIThreadCallback<NotifyMsg>(
      Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new MethodCallback<Obj, NotifyMsg, int>(object, method)), runNowOnUIThread);
   if constexpr (requires { object->idStamp(); })
      callback->setExistenceCheck(EventHandlerExistenceCheck(object->idStamp()));
   return Zb::Ptr<iCallbackBase<int, NotifyMsg>>(callback);
}

// As makeUIThreadCallback, but only the notifications for which object->isRelevant answers
// non-zero are carried over. The relevance test runs on the notifying thread, so it may
// only read what is safe to read there.
template <class Obj>
class ConditionalUIThreadCallback : public iCallbackBase<int, NotifyMsg>
{
public:
   ConditionalUIThreadCallback(Obj* object, int (Obj::*isRelevant)(const NotifyMsg&), const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& onUIThread)
      : object_(object), isRelevant_(isRelevant), onUIThread_(onUIThread)
   {
   }
   int execute(const NotifyMsg& message) override
   {
      return (object_->*isRelevant_)(message) ? onUIThread_->execute(message) : 0;
   }

private:
   Obj* object_;
   int (Obj::*isRelevant_)(const NotifyMsg&);
   Zb::Ptr<iCallbackBase<int, NotifyMsg>> onUIThread_;
};

template <class Obj>
Zb::Ptr<iCallbackBase<int, NotifyMsg>> makeConditionalUIThreadCallback(Obj* object, int (Obj::*method)(const NotifyMsg&),
                                                                       int (Obj::*isRelevant)(const NotifyMsg&),
                                                                       bool runNowOnUIThread)
{
   return Zb::Ptr<iCallbackBase<int, NotifyMsg>>(
      new ConditionalUIThreadCallback<Obj>(object, isRelevant, makeUIThreadCallback(object, method, runNowOnUIThread)));
}
