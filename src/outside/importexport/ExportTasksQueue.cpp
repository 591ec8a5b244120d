#include "outside/importexport/ExportTasksQueue.h"

#include "outside/utility/Journal.h"

ExportTasksQueue* ExportTasksQueue::instance()
{
   static ExportTasksQueue* const instance = [] {
      Journal::record("ExportTasksQueue::instance");
      return new ExportTasksQueue;
   }();
   return instance;
}
