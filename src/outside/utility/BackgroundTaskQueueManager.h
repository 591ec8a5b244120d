#pragma once

#include "OS/PtrFwd.h"
#include "OS/ZbExport.h"
#include "Zb/Callback.h"
#include "Zb/NotifierBase.h"
#include "Zb/NotifyMsg.h"

#include <vector>

class iBackgroundTaskQueue;

// Every background task queue of the process, by kind, and the notices of task creation
// and completion for each kind.
//
// Notices: a NotifyMsg whose payload is the task (an iBackgroundTask) and whose name is
// "BackgroundTaskQueued" (type taskQueuedType(), issued on the thread that queued it,
// before queue returns) or "BackgroundTaskCompleted" (type taskCompletedType(), issued
// on the thread that ran it, after its execute returned). Listeners run on those threads
// under the kind's notifier lock: a listener that needs the user-interface thread posts
// itself there (UIThreadCallback).
//
// Usage:
//    guard_ = BackgroundTaskQueueManager::instance()->addListener(
//       iBackgroundTaskQueue::eUserQueue, callback, NotifyMsgTypeDictionary::instance().generalType());
class UTILITY_API BackgroundTaskQueueManager
{
public:
   // The process-wide manager, made on first use and never destroyed.
   static BackgroundTaskQueueManager* instance();

   // The queues of kind that exist now, oldest first. The pointers stay valid while those
   // queues exist (the editor's queues live for the process).
   std::vector<iBackgroundTaskQueue*> getQueues(int kind) const;
   // True when no queue of kind has a task running or waiting.
   bool empty(int kind) const;

   // Registers callback for the notices of every queue of kind, present or future, of
   // messageType (taskQueuedType, taskCompletedType, or the dictionary's general type for
   // both); the registration lasts as long as the guard.
   Zb::Ptr<Zb::Guard> addListener(int kind, const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback, int messageType);

   static int taskQueuedType();
   static int taskCompletedType();

   // Called by the queues themselves.
   void addQueue(iBackgroundTaskQueue* queue);
   void removeQueue(iBackgroundTaskQueue* queue);
   void notify(int kind, const NotifyMsg& message, int messageType);

private:
   BackgroundTaskQueueManager();
   ~BackgroundTaskQueueManager() = delete;

   struct Impl;
   Impl* impl_;
};
