#pragma once

#include "OS/LightweightString.h"
#include "outside/utility/BackgroundTaskBase.h"
#include "Zb/NotifyMsg.h"

// A background task that runs one member function of an object with a stored message and
// the task's own log. It does not keep the object alive: the object must outlive the task
// (queues release a task right after it ran).
//
// Usage:
//    Zb::Ptr<iBackgroundTask> task(new MethodTask<Handler>(this, &Handler::work, L"", NotifyMsg()));
//    UIBackgroundTasksQueue::instance()->queue(task, false);
template <class T>
class MethodTask : public BackgroundTaskBase
{
public:
   using Method = int (T::*)(const NotifyMsg&, Zb::Ptr<iTaskLog>&);
   using ConstLogMethod = int (T::*)(const NotifyMsg&, const Zb::Ptr<iTaskLog>&);

   MethodTask(T* object, Method method, const LightweightString<wchar_t>& description, const NotifyMsg& message,
              int importance = eNormal, int lifetime = 1)
      : BackgroundTaskBase(lifetime, importance), object_(object), method_(method), description_(description),
        message_(message)
   {
   }

   MethodTask(T* object, ConstLogMethod method, const LightweightString<wchar_t>& description,
              const NotifyMsg& message, int importance = eNormal, int lifetime = 1)
      : BackgroundTaskBase(lifetime, importance), object_(object), constLogMethod_(method),
        description_(description), message_(message)
   {
   }

   LightweightString<char> getID() const override { return {}; }
   LightweightString<wchar_t> getDescription() const override { return description_; }
   bool isAbortable() const override { return true; }

   const NotifyMsg& getMessage() const { return message_; }

protected:
   int run() override
   {
      Zb::Ptr<iTaskLog> log = getLog();
      return method_ ? (object_->*method_)(message_, log) : (object_->*constLogMethod_)(message_, log);
   }

private:
   T* object_;
   Method method_ = nullptr;
   ConstLogMethod constLogMethod_ = nullptr;
   LightweightString<wchar_t> description_;
   NotifyMsg message_;
};
