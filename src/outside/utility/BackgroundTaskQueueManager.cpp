/*
 * Keeps the list of live queues and one notifier for each kind, and passes the queues' notices on
 * to listeners. Queues add themselves when constructed and remove themselves when destroyed. One
 * lock guards both collections, but it is not held while a notice is issued, so listeners may call
 * the manager.
 */
#include "outside/utility/BackgroundTaskQueueManager.h"

#include "Zb/Notifier.h"
#include "outside/utility/iBackgroundTaskQueue.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

struct BackgroundTaskQueueManager::Impl
{
   mutable std::mutex lock;
   std::vector<iBackgroundTaskQueue*> queues;
   // One notifier per kind, made on first use and kept for the process, so a notice never
   // races with the notifier's destruction.
   std::map<int, GenericNotifier<NotifyMsg>*> notifiers;

   GenericNotifier<NotifyMsg>& notifierFor(int kind)
   {
      std::lock_guard<std::mutex> hold(lock);
      // A new kind gets a null entry here, which the next test fills. The reference returned
      // outlives the lock because entries are not erased.
      GenericNotifier<NotifyMsg>*& notifier = notifiers[kind];
      if (!notifier)
         notifier = new GenericNotifier<NotifyMsg>();
      return *notifier;
   }
};

BackgroundTaskQueueManager* BackgroundTaskQueueManager::instance()
{
   static BackgroundTaskQueueManager* manager = new BackgroundTaskQueueManager();
   return manager;
}

BackgroundTaskQueueManager::BackgroundTaskQueueManager() : impl_(new Impl) {}

int BackgroundTaskQueueManager::taskQueuedType()
{
   // Looked up once and then cached. The text must match the message name that
   // BackgroundTaskQueueBase::queue uses.
   static const int type = NotifyMsgTypeDictionary::instance().getType("BackgroundTaskQueued");
   return type;
}

int BackgroundTaskQueueManager::taskCompletedType()
{
   static const int type = NotifyMsgTypeDictionary::instance().getType("BackgroundTaskCompleted");
   return type;
}

std::vector<iBackgroundTaskQueue*> BackgroundTaskQueueManager::getQueues(int kind) const
{
   std::lock_guard<std::mutex> hold(impl_->lock);
   std::vector<iBackgroundTaskQueue*> found;
   for (iBackgroundTaskQueue* queue : impl_->queues)
      if (queue->getKind() == kind)
         found.push_back(queue);
   return found;
}

Zb::Ptr<Zb::Guard> BackgroundTaskQueueManager::addListener(int kind,
                                                           const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback,
                                                           int messageType)
{
   if (!callback)
      return {};
   // Creates the notifier if needed, so listeners can register before any queue of that kind
   // exists.
   return impl_->notifierFor(kind).addListener(callback, messageType);
}

void BackgroundTaskQueueManager::addQueue(iBackgroundTaskQueue* queue)
{
   std::lock_guard<std::mutex> hold(impl_->lock);
   impl_->queues.push_back(queue);
}

void BackgroundTaskQueueManager::removeQueue(iBackgroundTaskQueue* queue)
{
   std::lock_guard<std::mutex> hold(impl_->lock);
   // Compares pointers only, and a queue that is not in the list changes nothing.
   impl_->queues.erase(std::remove(impl_->queues.begin(), impl_->queues.end(), queue), impl_->queues.end());
}

void BackgroundTaskQueueManager::notify(int kind, const NotifyMsg& message, int messageType)
{
   impl_->notifierFor(kind).issueNotification(message, messageType);
}

bool BackgroundTaskQueueManager::empty(int kind) const
{
   // Works on a copy of the list, so the manager's lock is not held while each queue takes its
   // own. The queues are asked in turn, so the answer is not a single moment's state: one already
   // passed may get a task meanwhile. A kind without queues counts as empty.
   for (iBackgroundTaskQueue* queue : getQueues(kind))
      if (!queue->empty())
         return false;
   return true;
}
