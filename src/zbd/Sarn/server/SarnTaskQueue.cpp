#include "zbd/Sarn/server/SarnTaskQueue.h"

#include "outside/utility/BackgroundTaskBase.h"
#include "outside/utility/BackgroundTaskQueueManager.h"
#include "outside/utility/LogBoth.h"
#include "zbd/Sarn/server/LoggingJSONServer.h"

#include <algorithm>
#include <mutex>

namespace ZbSarn {

// Shows the wrapped task (its description, log and lifetime) and runs it through the queue;
// it cannot be aborted.
struct TaskQueue::WrapperTask : public BackgroundTaskBase
{
   WrapperTask(const Zb::Ptr<iBackgroundTask>& task, TaskQueue* queue, int importance)
      : BackgroundTaskBase(task->getLifetime(), importance), task_(task), queue_(queue)
   {
   }

   LightweightString<char> getID() const override { return "WrapperTask"; }
   LightweightString<wchar_t> getDescription() const override { return task_->getDescription(); }
   Zb::Ptr<iTaskLog> getLog() const override { return task_->getLog(); }
   int getLifetime() const override { return task_->getLifetime(); }
   bool isAbortable() const override { return false; }
   // That of its log, the wrapped task's, kept above 0 and below 1 until the task has run:
   // a task waiting on a reply has no share done to tell, yet it is under way (the task
   // displays show nothing at 0 or 1).
   float getProgress() const override { return std::clamp(task_->getProgress(), 0.01f, 0.99f); }

   const Zb::Ptr<iBackgroundTask>& wrapped() const { return task_; }

protected:
   // Runs on the queue's thread, so the queue is alive.
   int run() override { return queue_->executeTask(task_); }

private:
   Zb::Ptr<iBackgroundTask> task_;
   TaskQueue* queue_;
};

Zb::Ptr<iBackgroundTask> TaskQueue::getWrappedTask(const Zb::Ptr<iBackgroundTask>& queued)
{
   const Zb::Ptr<WrapperTask> wrapper = Zb::dynamicCast<WrapperTask>(queued);
   return wrapper ? wrapper->wrapped() : queued;
}

// The queue's tasks that a person is shown: those with a description, while they wait or run
// (the records of completed tasks stay with the queue itself).
class TaskQueue::ShownTasks : public iBackgroundTaskQueue
{
public:
   explicit ShownTasks(TaskQueue* queue) : queue_(queue) { BackgroundTaskQueueManager::instance()->addQueue(this); }

   // The queue is going: nothing is shown any more.
   void detach()
   {
      BackgroundTaskQueueManager::instance()->removeQueue(this);
      std::lock_guard<std::mutex> hold(lock_);
      queue_ = nullptr;
   }

   // A task shown says what it does: its description is words, not empty nor its id (the
   // drag-and-drop generators give their class names).
   static bool isShown(const Zb::Ptr<iBackgroundTask>& task)
   {
      if (!task)
         return false;
      const LightweightString<wchar_t> description = task->getDescription();
      const LightweightString<char> id = getWrappedTask(task)->getID();
      return !description.empty() && !std::equal(description.begin(), description.end(), id.begin(), id.end(),
                                                 [](wchar_t d, char i) { return d == wchar_t(static_cast<unsigned char>(i)); });
   }
   bool holds(const Zb::Ptr<iBackgroundTask>& task) const
   {
      std::lock_guard<std::mutex> hold(lock_);
      return task && queue_ && task->getQueue() == queue_;
   }

   // Tasks are queued on the queue itself.
   bool queue(const Zb::Ptr<iBackgroundTask>& task, bool) override
   {
      if (task)
         task->setStatus(iBackgroundTask::eStopped);
      return false;
   }

   std::vector<Zb::Ptr<iBackgroundTask>> getQueuedTasks() const override
   {
      std::vector<Zb::Ptr<iBackgroundTask>> shown;
      std::lock_guard<std::mutex> hold(lock_);
      if (!queue_)
         return shown;
      for (const Zb::Ptr<iBackgroundTask>& task : queue_->getQueuedTasks()) {
         // One that has run is still listed until its completion has been announced.
         const int status = task->getStatus();
         if (isShown(task) && status != iBackgroundTask::eComplete && status != iBackgroundTask::eFailed &&
             status != iBackgroundTask::eStopped)
            shown.push_back(task);
      }
      return shown;
   }

   void clear() override {}
   bool empty() const override { return getQueuedTasks().empty(); }
   LightweightString<wchar_t> getName() const override { return L"Sarn Tasks"; }
   int getKind() const override { return eUserQueue; }

private:
   mutable std::mutex lock_;
   TaskQueue* queue_;
};

// Announces a shown task's creation or completion to the listeners of queues of kind 1.
class TaskQueue::Forward : public iCallbackBase<int, NotifyMsg>
{
public:
   Forward(const Zb::Ptr<ShownTasks>& shown, int type) : shown_(shown), type_(type) {}

   int execute(const NotifyMsg& message) override
   {
      const Zb::Ptr<iBackgroundTask> task = message.getData<iBackgroundTask>();
      if (shown_->holds(task) && ShownTasks::isShown(task))
         BackgroundTaskQueueManager::instance()->notify(iBackgroundTaskQueue::eUserQueue, message, type_);
      return 0;
   }

private:
   Zb::Ptr<ShownTasks> shown_;
   int type_;
};

TaskQueue::TaskQueue(const LoggingJSONServer& watched, std::function<void()> lost)
   : BackgroundTaskQueueBase(L"Sarn Tasks"), watched_(watched), lost_(std::move(lost)), shown_(new ShownTasks(this))
{
   BackgroundTaskQueueManager* manager = BackgroundTaskQueueManager::instance();
   for (const int type : {BackgroundTaskQueueManager::taskQueuedType(), BackgroundTaskQueueManager::taskCompletedType()})
      guards_.push_back(manager->addListener(eInternalQueue, Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new Forward(shown_, type)), type));
}

TaskQueue::~TaskQueue()
{
   guards_.clear();
   shown_->detach();
}

void TaskQueue::queueTask(const Zb::Ptr<iBackgroundTask>& task, int importance)
{
   if (task)
      queue(Zb::Ptr<iBackgroundTask>(new WrapperTask(task, this, importance)), false);
}

int TaskQueue::executeTask(const Zb::Ptr<iBackgroundTask>& task)
{
   if (!task)
      return 0;
   if (watched_.isUnreachable()) {
      LogBoth("connection lost\n");
      task->setStatus(iBackgroundTask::eStopped);
   }
   const int result = task->execute();
   if (watched_.isUnreachable() && lost_)
      lost_();
   return result;
}

} // namespace ZbSarn
