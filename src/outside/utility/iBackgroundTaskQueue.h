#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "Zb/Callback.h"
#include "Zb/NotifierBase.h"
#include "Zb/NotifyMsg.h"
#include "outside/utility/iBackgroundTask.h"

#include <cstdint>
#include <vector>

// A queue that runs background tasks one at a time on a thread of its own.
class iBackgroundTaskQueue : public virtual iObject
{
public:
   // Kinds of queue. Tasks of user queues belong to the open project: the project may not
   // be left while one of lifetime 0 waits or runs.
   enum eQueueKind
   {
      eInternalQueue = 0,
      eUserQueue = 1
   };

   // Adds task; with atFront it runs before the tasks already waiting (the running one
   // finishes first), otherwise after them. False, and the task is marked stopped, once
   // the queue has shut down.
   virtual bool queue(const Zb::Ptr<iBackgroundTask>& task, bool atFront) = 0;

   // The task running now (first) and the waiting tasks in the order they will run.
   virtual std::vector<Zb::Ptr<iBackgroundTask>> getQueuedTasks() const = 0;

   // Drops the tasks not yet started (each is marked stopped); the running one goes on.
   virtual void clear() = 0;

   // True when no task runs or waits.
   virtual bool empty() const = 0;

   virtual LightweightString<wchar_t> getName() const = 0;

   // What is kept of a task once it has completed: its log, description, completion time
   // (iFileManager::timeNow units) and final status.
   struct CompletedTask
   {
      Zb::Ptr<iTaskLog> log;
      LightweightString<wchar_t> description;
      uint64_t completedAt = 0;
      int status = 0;
   };
   // The records of completed tasks, oldest first (none kept here).
   virtual std::vector<CompletedTask> getCompletedTasks() const { return {}; }
   virtual void clearCompletedTasks() {}
   virtual int getKind() const = 0;

   // Events a queue may offer its own listeners; the payload is the task.
   enum eEventType
   {
      eTaskQueued = 10,
      eTaskCompleted = 11
   };
   // Registers callback for one event type of this queue; the registration lasts as long as
   // the guard. Queues without events of their own answer an empty guard.
   virtual Zb::Ptr<Zb::Guard> addListener(const Zb::Ptr<iCallbackBase<int, NotifyMsg>>&, eEventType)
   {
      return Zb::Ptr<Zb::Guard>();
   }
   // Capability bits; 1: the queue drives its tasks itself and offers events 10 and 11.
   virtual int getCaps() const { return 0; }
};
