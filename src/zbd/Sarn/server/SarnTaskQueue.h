#pragma once

#include "outside/utility/BackgroundTaskQueueBase.h"
#include "outside/utility/iBackgroundTask.h"

#include <functional>
#include <vector>

class LoggingJSONServer;

namespace ZbSarn {

// "Sarn Tasks": the queue on which the plug-in's server work runs, one task at a time, at
// thread priority 3; shut down by the task framework at its priority 201.
//
// Every task is queued wrapped, so that a server that stopped answering is noticed in one
// place: the REST client's connection-lost flag is read around each task, and once a task
// ends with it set the queue calls its lost-connection handler, on the queue's thread.
//
// The queue itself is internal (kind 0): most of its tasks are nothing a person follows. The
// tasks that say what they do (a description: the project synchronisation) are shown beside
// the editor's own background tasks by a second queue of kind 1, also named "Sarn Tasks",
// which lists them while they wait or run and announces their creation and completion.
class TaskQueue : public BackgroundTaskQueueBase
{
public:
   // watched: the REST client whose flag is read; it outlives the queue.
   TaskQueue(const LoggingJSONServer& watched, std::function<void()> lost);
   ~TaskQueue() override;

   int getThreadPriority() const override { return 3; }

   // Wraps the task and queues the wrapper with the importance; a null task is ignored.
   void queueTask(const Zb::Ptr<iBackgroundTask>& task, int importance);
   // Runs the task (stopped first while the server is lost) and gives its result; 0 for a
   // null task.
   int executeTask(const Zb::Ptr<iBackgroundTask>& task);
   // The task a queued task of this queue wraps; the task itself when it wraps none.
   static Zb::Ptr<iBackgroundTask> getWrappedTask(const Zb::Ptr<iBackgroundTask>& queued);

private:
   struct WrapperTask;
   class ShownTasks;
   class Forward;

   const LoggingJSONServer& watched_;
   std::function<void()> lost_;
   Zb::Ptr<ShownTasks> shown_;
   std::vector<Zb::Ptr<Zb::Guard>> guards_;
};

} // namespace ZbSarn
