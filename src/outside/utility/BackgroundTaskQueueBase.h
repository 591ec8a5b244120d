#pragma once

#include "OS/ZbExport.h"
#include "outside/utility/iBackgroundTask.h"

// Background task queues. So far only what code running inside a task asks of its queue:
// the status of the task the calling thread runs, which another thread may change to ask
// the task to stop (iBackgroundTask::eStopped).
class UTILITY_API BackgroundTaskQueueBase
{
public:
   // The status of the task that runs on the calling thread; eNoOutcome on a thread that
   // runs none.
   static int getCurrentTaskStatus();

   // Marks the task the calling thread runs for the life of the scope; a queue's worker
   // holds one around each task it executes. Scopes nest; the task must outlive its scope.
   class UTILITY_API RunningTask
   {
   public:
      explicit RunningTask(iBackgroundTask* task);
      ~RunningTask();
      RunningTask(const RunningTask&) = delete;
      RunningTask& operator=(const RunningTask&) = delete;

   private:
      iBackgroundTask* previous_;
   };
};
