#include "project/card/BackgroundTasksObserver.h"

#include "outside/toolkit/UIThreadCallback.h"
#include "outside/utility/BackgroundTaskQueueManager.h"
#include "outside/utility/Journal.h"
#include "outside/utility/iBackgroundTaskQueue.h"

BackgroundTasksObserver* BackgroundTasksObserver::instance()
{
   // Never destroyed: notices may still arrive while the process ends, and the toolkit's
   // interception stacks it would leave may already be gone.
   static BackgroundTasksObserver* observer = new BackgroundTasksObserver;
   return observer;
}

BackgroundTasksObserver::BackgroundTasksObserver()
{
   Journal::record("BackgroundTasksObserver::instance");
   using Callback = iCallbackBase<int, NotifyMsg>;
   const Zb::Ptr<Callback> handler(new MethodCallback<BackgroundTasksObserver, NotifyMsg, int>(
      this, &BackgroundTasksObserver::handleTaskEvent));
   const Zb::Ptr<Callback> onUIThread(
      new UIThreadCallback<NotifyMsg>(handler, false, EventHandlerExistenceCheck(idStamp())));
   BackgroundTaskQueueManager* manager = BackgroundTaskQueueManager::instance();
   for (int type : {BackgroundTaskQueueManager::taskQueuedType(), BackgroundTaskQueueManager::taskCompletedType()})
      guards_.push_back(manager->addListener(iBackgroundTaskQueue::eUserQueue, onUIThread, type));
}

BackgroundTasksObserver::~BackgroundTasksObserver()
{
   guards_.clear();
}

int BackgroundTasksObserver::handleTaskEvent(const NotifyMsg&)
{
   ++notices_;
   return 0;
}
