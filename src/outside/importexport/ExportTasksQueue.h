#pragma once

#include "OS/ZbExport.h"
#include "outside/utility/BackgroundTaskQueueBase.h"

// The queue of export tasks ("Export Tasks", a user queue), with the records of its
// completed tasks. One per process, made on first use (recorded once,
// "ExportTasksQueue::instance"); it lives for the process and stops at shut-down.
class IMPORTEXPORT_API ExportTasksQueue : public BackgroundTaskQueueBase
{
public:
   static ExportTasksQueue* instance();

   ExportTasksQueue();
   ~ExportTasksQueue() override;
};
