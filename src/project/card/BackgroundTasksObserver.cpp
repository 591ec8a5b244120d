/*
 * Turns notices from the background task queues into progress, status messages and a panel of task
 * problems. The constructor subscribes to the queues, the project exit and the time events; the
 * relevance tests filter queue notices before the handlers see them. Creation sets tasksActive_,
 * which lets the time events poll the queues for progress, and the completion that leaves no
 * observable task clears it again. The subscriptions live as long as guards_, which both shutdown
 * and the destructor empty.
 */
#include "project/card/BackgroundTasksObserver.h"

#include "misc/ResourceStrings.h"
#include "outside/editing/EditManager.h"
#include "outside/importexport/ExportTasksQueue.h"
#include "outside/toolkit/EventTimeServer.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/MessageBase.h"
#include "outside/toolkit/RootWindowProgress.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/utility/BackgroundTaskQueueManager.h"
#include "outside/utility/Journal.h"
#include "outside/utility/SingletonLock.h"
#include "outside/utility/TaskLog.h"
#include "outside/utility/UIBackgroundTasksQueue.h"
#include "outside/utility/iBackgroundTaskQueue.h"
#include "project/texts/ProjectCardTexts.h"

#include <loki/Singleton.h>

#include <algorithm>

namespace {

using Holder = Loki::SingletonHolder<BackgroundTasksObserver, Loki::CreateUsingNew, Loki::DeletableSingleton, SingletonLock>;

constexpr int kQueueCategory = 1;
// The toolkit's time event.
constexpr uint32_t kTimeEvent = 0x1001;

// The shut-down callback: skipped when its observer has gone first.
class ShutdownCall : public Shutdown::iCallback
{
public:
   explicit ShutdownCall(BackgroundTasksObserver* observer) : observer_(observer), check_(observer->idStamp()) {}
   void execute(const Shutdown::eExitType& type) override
   {
      if (check_.exists())
         observer_->shutdown(type);
   }

private:
   BackgroundTasksObserver* observer_;
   EventHandlerExistenceCheck check_;
};

Zb::Ptr<iBackgroundTask> taskOf(const NotifyMsg& message)
{
   return message.getData<iBackgroundTask>();
}

std::vector<iBackgroundTaskQueue*> watchedQueues()
{
   return BackgroundTaskQueueManager::instance()->getQueues(kQueueCategory);
}

} // namespace

BackgroundTasksObserver* BackgroundTasksObserver::instance()
{
   // A static's initialiser runs once, so the journal gets one entry however often instance is
   // called.
   static const bool recorded = (Journal::record("BackgroundTasksObserver::instance"), true);
   (void)recorded;
   return &Holder::Instance();
}

BackgroundTasksObserver::BackgroundTasksObserver()
{
   BackgroundTaskQueueManager* manager = BackgroundTaskQueueManager::instance();
   guards_.push_back(manager->addListener(
      kQueueCategory,
      makeConditionalUIThreadCallback(this, &BackgroundTasksObserver::handleTaskCreation,
                                      &BackgroundTasksObserver::isCreationNotificationRelevant, false),
      BackgroundTaskQueueManager::taskQueuedType()));
   guards_.push_back(manager->addListener(
      kQueueCategory,
      makeConditionalUIThreadCallback(this, &BackgroundTasksObserver::handleTaskCompletion,
                                      &BackgroundTasksObserver::isCompletionNotificationRelevant, false),
      BackgroundTaskQueueManager::taskCompletedType()));
   // Run at once when the project changes on this thread: the handler must see the project
   // that is being left.
   guards_.push_back(EditManager::registerNotification(
      makeUIThreadCallback(this, &BackgroundTasksObserver::handleProjectExit, true), EditManager::projExitMsgType_));
   // Tasks queued earlier sent this observer no notice, so the flag starts from the queues'
   // present state. Reading it after the listeners are in place leaves no gap in which a new task
   // could be missed.
   tasksActive_ = !manager->empty(kQueueCategory);
   EventTimeServer::registerForTimeEvents(this);
   timeEventsRegistered_ = true;
   Shutdown::addCallback(new ShutdownCall(this), 100);
}

BackgroundTasksObserver::~BackgroundTasksObserver()
{
   gatheredLog_ = nullptr;
   guards_.clear();
   // shutdown may have deregistered already; the flag keeps that from happening twice.
   if (timeEventsRegistered_)
      EventTimeServer::deregisterForTimeEvents(this);
   taskLogPanel_.clear();
}

int BackgroundTasksObserver::isCreationNotificationRelevant(const NotifyMsg& message)
{
   const Zb::Ptr<iBackgroundTask> task = taskOf(message);
   // Finished and unseen tasks are turned away here, before any work is handed to the
   // user-interface thread.
   return task && task->getProgress() < 1.0f && task->getImportance() != iBackgroundTask::eUnseen;
}

int BackgroundTasksObserver::isCompletionNotificationRelevant(const NotifyMsg& message)
{
   const Zb::Ptr<iBackgroundTask> task = taskOf(message);
   return task && task->getImportance() != iBackgroundTask::eUnseen;
}

int BackgroundTasksObserver::handleTaskCreation(const NotifyMsg& message)
{
   const Zb::Ptr<iBackgroundTask> task = taskOf(message);
   // Tested again because the task may have finished while the notice was on its way to this
   // thread. tasksActive_ is set even then; the time events tolerate empty queues.
   if (task && task->getProgress() < 1.0f)
      issueNotification(NotifyMsg(Zb::Ptr<iObject>(new TaskCreationEvent(task))), kTaskCreationMsg);
   tasksActive_ = true;
   return 0;
}

bool BackgroundTasksObserver::requiresUserAttention(const std::vector<LoggerBase::Item>& items)
{
   return std::any_of(items.begin(), items.end(), [](const LoggerBase::Item& item) {
      return item.outputType == iTaskLog::eError || item.outputType == iTaskLog::eSevere;
   });
}

int BackgroundTasksObserver::handleTaskCompletion(const NotifyMsg& message)
{
   const Zb::Ptr<iBackgroundTask> task = taskOf(message);
   if (!task)
      return 0;
   const Zb::Ptr<iTaskLog> log = task->getLog();
   auto* kept = dynamic_cast<LoggerBase*>(log.get());
   // Only a log derived from LoggerBase can be read back. With any other log, or none, the reports
   // are skipped, but the check for remaining tasks at the end still runs.
   if (kept && kept->hasOutput()) {
      const std::vector<LoggerBase::Item> items = kept->getOutput();
      if (requiresUserAttention(items)) {
         if (task->getStatus() != iBackgroundTask::eStopped) {
            // While the panel is open, further problems are added to the log it shows. Once it is
            // gone, the next problem starts a fresh log, so old entries do not return.
            if (!taskLogPanel_.valid())
               gatheredLog_ = Zb::Ptr<iTaskLog>(new TaskLog);
            gatheredLog_->write(task->getDescription(), iTaskLog::eHeading);
            // The task's description stands as a heading with its log items indented below it, so
            // several tasks stay apart in one log.
            gatheredLog_->incIndent();
            for (const LoggerBase::Item& item : items)
               gatheredLog_->write(item.text, item.outputType);
            gatheredLog_->decIndent();
            // An open panel was given this same log when it was made, so it only needs raising.
            if (Logger* panel = taskLogPanel_.get()) {
               panel->popToTop(false);
            } else {
               Logger::InitArgs args(20, 0, 0);
               args.log = gatheredLog_;
               args.title = resourceStrW(ProjectCardTexts::kTaskProblems);
               args.config.set("Flags", "8");
               args.placement = Glob::Centre(0, 0, GlobPlacement::eCentreOnRoot);
               taskLogPanel_.set(GlobManager::create<Logger>(args));
               taskLogPanel_->setIdString("TaskLogPanel");
            }
         }
      } else if (task->isMemorable()) {
         if (iBackgroundTaskQueue* queue = task->getQueue()) {
            // The final status comes from the queue's own record of the task, found by comparing
            // log pointers. The first match settles it, and a stopped task gets no message.
            for (const iBackgroundTaskQueue::CompletedTask& record : queue->getCompletedTasks()) {
               if (record.log.get() != log.get())
                  continue;
               if (record.status != iBackgroundTask::eStopped)
                  StatusMessage::make(UIString(
                     resourceStrW(ProjectCardTexts::kTaskFinished).substitute(L"$DESCRIPTION$", task->getDescription())));
               break;
            }
         }
      }
   }
   // The last observable task has ended: progress returns to 0, and the time events stop polling
   // until another creation notice arrives.
   if (!anyObservableTasks()) {
      showProgress(0);
      tasksActive_ = false;
   }
   return 0;
}

int BackgroundTasksObserver::handleProjectExit(const NotifyMsg&)
{
   if (EditManager::inLobby())
      return 0;
   ExportTasksQueue::instance()->clearCompletedTasks();
   UIBackgroundTasksQueue::instance()->clearCompletedTasks();
   return 0;
}

bool BackgroundTasksObserver::anyObservableTasks() const
{
   // Looks at queued tasks alone, so a completed task counts here only while its queue still lists
   // it as queued.
   for (iBackgroundTaskQueue* queue : watchedQueues())
      for (const Zb::Ptr<iBackgroundTask>& task : queue->getQueuedTasks())
         if (task->getImportance() != iBackgroundTask::eUnseen)
            return true;
   return false;
}

int BackgroundTasksObserver::handleEvent(Event& event)
{
   if (event.type_ != kTimeEvent)
      return 1;
   // The count goes up on each time event, active or not, because the increment is evaluated
   // first. With tasks active, events 8, 16 and 24 get past this line.
   if (++timeEvents_ % 8 != 0 || !tasksActive_)
      return 1;
   std::vector<Zb::Ptr<iBackgroundTask>> tasks;
   for (iBackgroundTaskQueue* queue : watchedQueues()) {
      std::vector<Zb::Ptr<iBackgroundTask>> queued = queue->getQueuedTasks();
      tasks.insert(tasks.end(), queued.begin(), queued.end());
   }
   if (tasks.empty())
      return 1;
   // Starts above 1 to mark that no task has counted yet.
   float least = 2.0f;
   for (const Zb::Ptr<iBackgroundTask>& task : tasks) {
      const int importance = task->getImportance();
      if (importance == iBackgroundTask::eUnseen)
         continue;
      const float progress = task->getProgress();
      // A task still at 0 is left out unless it is memorable by either test; otherwise waiting
      // tasks would hold the combined figure at its minimum.
      if (progress == 0.0f && !task->isMemorable() && importance != iBackgroundTask::eMemorable)
         continue;
      // The least advanced task decides: 0.4 and 0.7 give 0.4. A counted task at 0 is raised to
      // 0.02, which keeps it distinct from the 0 announced when nothing counts.
      least = std::min(least, std::max(progress, 0.02f));
   }
   // If every task was passed over, least is still 2.0 and 0 is announced.
   showProgress(least > 1.0f ? 0.0f : least);
   return 1;
}

void BackgroundTasksObserver::showProgress(float progress)
{
   // Listeners are told before the root window's display changes.
   issueNotification(NotifyMsg(Zb::Ptr<iObject>(new TaskProgressEvent(progress))), kTaskProgressMsg);
   glib_rootWindowShowProgress(progress);
}

void BackgroundTasksObserver::shutdown(Shutdown::eExitType)
{
   // Dropping the guards ends the subscriptions while the observer itself lives on. Clearing the
   // flag below makes a second call, or the destructor, skip the deregistration.
   guards_.clear();
   if (timeEventsRegistered_) {
      EventTimeServer::deregisterForTimeEvents(this);
      timeEventsRegistered_ = false;
   }
}
