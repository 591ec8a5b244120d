#pragma once

#include "OS/PtrFwd.h"
#include "OS/ZbExport.h"
#include "Zb/Callback.h"

// The process's shut-down callbacks: registered with a priority, run once, in ascending
// priority, by executeCallbacks after the event loop has ended. Callbacks of equal priority
// run in the order they were added.
//
// Thread contract: addCallback is safe from any thread, also from inside a running
// callback (the new callback runs in the same executeCallbacks when its priority has not
// been passed yet, otherwise right after the current one). executeCallbacks runs every
// callback on its calling thread, without holding any lock, so a callback may add
// callbacks or ask isExiting.
//
// Usage:
//    void saveAll(Shutdown::eExitType type);
//    Shutdown::addCallback(saveAll, 799);
//    Shutdown::addCallback(new Shutdown::MethodCallback<Panel>(panel, &Panel::shutdown), 0);
//    ...
//    Shutdown::executeCallbacks(0); // saveAll(eNormalExit) after Panel::shutdown
class UTILITY_API Shutdown
{
public:
   // The kind of exit handed to every callback; 0 is a normal exit.
   enum eExitType
   {
      eNormalExit = 0,
      eAbnormalExit = 1
   };

   using Callback = void (*)(eExitType);
   using iCallback = iCallbackBase<void, eExitType>;

   // Calls a member function of an object. It does not keep the object alive: the object
   // must outlive the shut-down or the process.
   template <class T>
   class MethodCallback : public iCallback
   {
   public:
      using Method = void (T::*)(eExitType);

      MethodCallback(T* object, Method method) : object_(object), method_(method) {}

      void execute(const eExitType& type) override { (object_->*method_)(type); }

   private:
      T* object_;
      Method method_;
   };

   static void addCallback(Callback function, int priority);
   static void addCallback(const Zb::Ptr<iCallback>& callback, int priority);
   // Takes a new callback object into the service's keeping.
   static void addCallback(iCallback* callback, int priority);

   // Runs every callback added so far (and those they add) in ascending priority, each
   // once, with exitType; afterwards the list is empty. From its first call on, isExiting
   // answers true for the rest of the process.
   static void executeCallbacks(int exitType);

   static bool isExiting();
};
