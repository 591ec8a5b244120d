#pragma once

#include "OS/ZbExport.h"

// The queue of export tasks. Journal stand-in: made once, recorded once
// ("ExportTasksQueue::instance").
class IMPORTEXPORT_API ExportTasksQueue
{
public:
   static ExportTasksQueue* instance();

   ExportTasksQueue(const ExportTasksQueue&) = delete;
   ExportTasksQueue& operator=(const ExportTasksQueue&) = delete;

private:
   ExportTasksQueue() = default;
};
