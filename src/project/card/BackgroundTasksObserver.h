#pragma once

#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "outside/toolkit/EventHandler.h"
#include "Zb/NotifierBase.h"
#include "Zb/NotifyMsg.h"

#include <vector>

// The process-wide watcher of the project's background task queues (kind 1): hears every
// task's creation and completion on the user-interface thread.
class PROJECT_API BackgroundTasksObserver : public EventHandler
{
public:
   // Made on the first call; lives for the process (never destroyed).
   static BackgroundTasksObserver* instance();

   ~BackgroundTasksObserver() override;

   // A task was queued or has completed (the message's payload is the task). Returns 0.
   int handleTaskEvent(const NotifyMsg& message);

   // Task notices heard so far.
   unsigned noticesHeard() const { return notices_; }

private:
   BackgroundTasksObserver();

   std::vector<Zb::Ptr<Zb::Guard>> guards_;
   unsigned notices_ = 0;
};
