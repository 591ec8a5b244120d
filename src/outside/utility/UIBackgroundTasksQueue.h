#pragma once

#include "OS/ZbExport.h"
#include "outside/utility/BackgroundTaskQueueBase.h"

// The user-interface background task queue ("UI Background Tasks", a user queue): the
// start-up task and the project's tasks run here. One per process: use instance().
class UTILITY_API UIBackgroundTasksQueue : public BackgroundTaskQueueBase
{
public:
   // Made on first use; lives for the process (it stops at shut-down).
   static UIBackgroundTasksQueue* instance();

   ~UIBackgroundTasksQueue() override;

private:
   UIBackgroundTasksQueue();
};
