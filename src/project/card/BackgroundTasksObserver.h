#pragma once

#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "Zb/NotifyMsg.h"
#include "Zb/ValServerBase.h"
#include "outside/toolkit/EventHandler.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/Logger.h"
#include "outside/utility/LoggerBase.h"
#include "outside/utility/Shutdown.h"
#include "outside/utility/iBackgroundTask.h"

#include <vector>

// The process-wide watcher of the editor's background task queues of category 1 (those
// whose tasks the user sees). It follows each task that matters (importance not 0) from
// creation to completion, on the user-interface thread:
// - it re-announces new tasks (notification 10, TaskCreationEvent) and the combined
//   progress of the running ones (notification 11, TaskProgressEvent) to its listeners,
//   and shows that progress in the root window's progress display;
// - a task that ends with errors in its log (output types 4 or 6), unless it was stopped,
//   has its log gathered into one task-log panel;
// - a memorable task that ends cleanly is named in a status message;
// - leaving a project clears the completed tasks of the export and user-interface queues.
//
// Listeners hear the notifications synchronously on the user-interface thread. Queue
// notices arrive on the queues' threads; only their relevance tests run there (they read
// the task alone), everything else is carried over to the user-interface thread and dropped
// when the observer has gone.
class PROJECT_API BackgroundTasksObserver : public EventHandler, public Notifier
{
public:
   // The notifications the observer issues.
   static constexpr int kTaskCreationMsg = 10;
   static constexpr int kTaskProgressMsg = 11;

   class PROJECT_API TaskCreationEvent : public iObject
   {
   public:
      explicit TaskCreationEvent(const Zb::Ptr<iBackgroundTask>& task) : task(task) {}
      Zb::Ptr<iBackgroundTask> task;
   };

   class PROJECT_API TaskProgressEvent : public iObject
   {
   public:
      explicit TaskProgressEvent(float progress) : progress(progress) {}
      float progress;
   };

   // The one observer of the program, made on first use (by the program's start-up) and
   // deleted at process exit.
   static BackgroundTasksObserver* instance();

   // A further observer (the program uses instance()); it watches the queues that exist now.
   BackgroundTasksObserver();
   ~BackgroundTasksObserver() override;

   int handleTaskCreation(const NotifyMsg& message);
   int handleTaskCompletion(const NotifyMsg& message);
   int handleProjectExit(const NotifyMsg& message);
   int isCreationNotificationRelevant(const NotifyMsg& message);
   int isCompletionNotificationRelevant(const NotifyMsg& message);

   // Time events: every eighth, while tasks may run, announces the combined progress.
   int handleEvent(Event& event) override;

   // Whether some queued task of a watched queue has an importance other than 0.
   bool anyObservableTasks() const;
   // Whether some item is an error (output type 4 or 6).
   static bool requiresUserAttention(const std::vector<LoggerBase::Item>& items);
   // Announces a combined progress and shows it in the root window.
   void showProgress(float progress);
   // Stops listening to the queues, the project exit and the time events.
   void shutdown(Shutdown::eExitType type);

   // The panel that shows gathered task logs; null when there is none.
   Logger* getTaskLogPanel() const { return taskLogPanel_.get(); }

private:
   unsigned timeEvents_ = 0;
   GlobHandle<Logger> taskLogPanel_;
   std::vector<Zb::Ptr<Zb::Guard>> guards_;
   Zb::Ptr<iTaskLog> gatheredLog_;
   bool tasksActive_ = false;
   bool timeEventsRegistered_ = false;
};
