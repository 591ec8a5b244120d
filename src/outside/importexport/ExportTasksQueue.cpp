/*
 * Makes the export task queue on first use through a Loki singleton holder; its NoDestroy policy
 * never deletes the queue, so code running late at exit can still reach it.
 */
#include "outside/importexport/ExportTasksQueue.h"

#include "outside/utility/Journal.h"
#include "outside/utility/SingletonLock.h"

#include <loki/Singleton.h>

namespace {

using Holder = Loki::SingletonHolder<ExportTasksQueue, CreateCounted, Loki::NoDestroy, SingletonLock>;

} // namespace

ExportTasksQueue* ExportTasksQueue::instance()
{
   return &Holder::Instance();
}

ExportTasksQueue::ExportTasksQueue() : BackgroundTaskQueueBase(L"Export Tasks", eUserQueue)
{
   Journal::record("ExportTasksQueue::instance");
}

ExportTasksQueue::~ExportTasksQueue() = default;
