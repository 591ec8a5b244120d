#include "outside/utility/BackgroundTaskQueueBase.h"

namespace {

thread_local iBackgroundTask* currentTask = nullptr;

} // namespace

int BackgroundTaskQueueBase::getCurrentTaskStatus()
{
   return currentTask ? currentTask->getStatus() : iBackgroundTask::eNoOutcome;
}

BackgroundTaskQueueBase::RunningTask::RunningTask(iBackgroundTask* task)
   : previous_(currentTask)
{
   currentTask = task;
}

BackgroundTaskQueueBase::RunningTask::~RunningTask()
{
   currentTask = previous_;
}
