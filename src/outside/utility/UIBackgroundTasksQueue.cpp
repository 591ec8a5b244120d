#include "outside/utility/UIBackgroundTasksQueue.h"

UIBackgroundTasksQueue* UIBackgroundTasksQueue::instance()
{
   // The holder is never destroyed, so the queue outlives every user; it stops its worker
   // at shut-down.
   static auto* holder = new Zb::Ptr<UIBackgroundTasksQueue>(new UIBackgroundTasksQueue());
   return holder->get();
}

UIBackgroundTasksQueue::UIBackgroundTasksQueue() : BackgroundTaskQueueBase(L"UI Background Tasks", eUserQueue) {}

UIBackgroundTasksQueue::~UIBackgroundTasksQueue() = default;
