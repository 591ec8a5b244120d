#pragma once

#include "OS/ZbExport.h"
#include "outside/utility/iBackgroundTask.h"
#include "outside/utility/iBackgroundTaskQueue.h"

#include <mutex>

// A background task queue: tasks run one at a time, in order, on the queue's own worker
// thread, which starts with the first queued task. Each queue is known to the
// BackgroundTaskQueueManager by its kind for as long as it exists; task creation and
// completion are announced there.
//
// Thread contract: every operation is safe from any thread. A task runs on the worker
// thread (or, in manual mode, on the thread that calls runQueuedTasks); the completion
// notice is issued on that thread after the task's execute has returned, and the queue
// releases the task right after it.
//
// Shut-down: the queue registers a shut-down callback at getShutdownPriority() when its
// worker starts. It asks the running task to stop (status iBackgroundTask::eStopped),
// drops the waiting tasks, waits for the running one to return and ends the worker; later
// queue calls are refused. Destroying the queue does the same.
class UTILITY_API BackgroundTaskQueueBase : public iBackgroundTaskQueue
{
public:
   explicit BackgroundTaskQueueBase(const LightweightString<wchar_t>& name, int kind = eInternalQueue);
   ~BackgroundTaskQueueBase() override;
   BackgroundTaskQueueBase(const BackgroundTaskQueueBase&) = delete;
   BackgroundTaskQueueBase& operator=(const BackgroundTaskQueueBase&) = delete;

   // iBackgroundTaskQueue
   bool queue(const Zb::Ptr<iBackgroundTask>& task, bool atFront) override;
   std::vector<Zb::Ptr<iBackgroundTask>> getQueuedTasks() const override;
   void clear() override;
   bool empty() const override;
   LightweightString<wchar_t> getName() const override;
   int getKind() const override;

   // The records of completed tasks, oldest first; the newest kMaxCompleted are kept.
   std::vector<CompletedTask> getCompletedTasks() const override;
   void clearCompletedTasks() override;
   static constexpr std::size_t kMaxCompleted = 100;

   // An iThread::ePriority for the worker (recorded; the worker runs at the normal
   // priority of the process).
   virtual int getThreadPriority() const;
   // The priority of the queue's shut-down callback: 201, after the user interface (200).
   virtual int getShutdownPriority() const;

   // Stops the queue as described above; safe to call more than once.
   void shutdown();

   // For tests. In manual mode the worker takes no task: runQueuedTasks runs the waiting
   // tasks on the calling thread, in order, until none is left, and returns how many ran.
   void setManualRun(bool manual);
   unsigned runQueuedTasks();
   // Waits until no task runs or waits, at most timeoutMs; true when the queue is idle.
   bool waitForIdle(unsigned timeoutMs) const;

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

private:
   void workerLoop();
   // Executes task (stopped first when dropped) and announces its completion.
   void finish(const Zb::Ptr<iBackgroundTask>& task, bool dropped);
   // Runs the front waiting task with the queue's lock released meanwhile; `hold` is held on
   // entry and on return.
   void runFront(std::unique_lock<std::mutex>& hold);

   struct Impl;
   Impl* impl_;
};
