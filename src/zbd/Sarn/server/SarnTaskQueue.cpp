#include "zbd/Sarn/server/SarnTaskQueue.h"

#include "outside/utility/BackgroundTaskBase.h"
#include "outside/utility/LogBoth.h"
#include "zbd/Sarn/server/LoggingJSONServer.h"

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

TaskQueue::TaskQueue(const LoggingJSONServer& watched, std::function<void()> lost)
   : BackgroundTaskQueueBase(L"Sarn Tasks"), watched_(watched), lost_(std::move(lost))
{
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
