/*
 * Keeps the jobs running on the server and moves them along in passes. Time events reach
 * handleEvent(), which puts a PassTask on the connection's task queue; that task calls update(),
 * where each queued job is submitted, polled or stopped, and ended ones move to the completed
 * list. lock_ guards the lists and is not held while the server is being asked, and updating_
 * keeps a second pass from starting before the first is over. Submitted jobs are saved to files so
 * that a later session can restore them, for which their builders must be registered first.
 */
#include "zbd/Sarn/system/ServerJobQueue.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "misc/ResourceStrings.h"
#include "outside/editing/EditManager.h"
#include "outside/toolkit/EventTimeServer.h"
#include "outside/utility/AppPaths.h"
#include "outside/utility/BackgroundTaskBase.h"
#include "outside/utility/BackgroundTaskQueueManager.h"
#include "outside/utility/FileData.h"
#include "outside/utility/FilespecUtils.h"
#include "outside/utility/Log.h"
#include "outside/utility/SystemUtils.h"
#include "outside/utility/TaskLog.h"
#include "outside/utility/TextFile.h"
#include "outside/utility/UUIDText.h"
#include "zbd/Sarn/server/SarnConnection.h"
#include "zbd/Sarn/texts/SarnTaskTexts.h"

#include <algorithm>

namespace {
// In milliseconds, measured from the end of one pass's server calls to the start of the next pass.
constexpr uint32_t kPassInterval = 5000;
constexpr uint64_t kJobFileLimit = 1024 * 1024;
} // namespace

// ---- JobTask ------------------------------------------------------------------------------

JobTask::JobTask(const Zb::Ptr<iServerJob>& job) : job_(job), log_(new TaskLog)
{
   log_->updateProgress(0.01, LightweightString<wchar_t>());
}

float JobTask::getProgress() const
{
   return ProgressReportClient::calcAggregateProgress(log_);
}

LightweightString<char> JobTask::getID() const
{
   return LightweightString<char>();
}

// eComplete is final: a stop request that arrives after completion changes nothing. When another
// thread changes the status in between, the exchange fails and reloads now, so the test for
// eComplete is made again on the new value.
void JobTask::setStatus(int status)
{
   int now = status_.load();
   while (now != eComplete && !status_.compare_exchange_weak(now, status)) {
   }
}

// ---- The pass task ------------------------------------------------------------------------

// Runs one pass on "Sarn Tasks". A pass task that is dropped or stopped before it runs still
// clears the pass flag when it goes, so polling resumes with the next time event.
class ServerJobQueue::PassTask : public BackgroundTaskBase
{
public:
   explicit PassTask(ServerJobQueue* queue) : BackgroundTaskBase(1, eUnseen), queue_(queue) {}
   ~PassTask() override
   {
      // After a run, update() has cleared the flag itself. By the time this object goes, the next
      // pass may have set it again, and clearing it here would let two passes overlap.
      if (!ran_)
         queue_->updating_.store(false);
   }
   LightweightString<char> getID() const override { return {}; }
   LightweightString<wchar_t> getDescription() const override { return {}; }
   bool isAbortable() const override { return false; }

protected:
   int run() override
   {
      // Set before the pass starts, so that from here on update() alone is responsible for the
      // flag.
      ran_ = true;
      return queue_->update(NotifyMsg(), getLog());
   }

private:
   ServerJobQueue* queue_;
   bool ran_ = false;
};

// ---- The queue ----------------------------------------------------------------------------

ServerJobQueue& ServerJobQueue::instance()
{
   static ServerJobQueue* const queue = new ServerJobQueue; // jobs may be restored until exit
   return *queue;
}

ServerJobQueue::ServerJobQueue()
{
   BackgroundTaskQueueManager::instance()->addQueue(this);
   Shutdown::addCallback(new Shutdown::MethodCallback<ServerJobQueue>(this, &ServerJobQueue::shutdown), 100);
}

void ServerJobQueue::registerJobBuilder(const LightweightString<char>& type, const Builder& builder)
{
   std::lock_guard<std::recursive_mutex> hold(lock_);
   // The first builder registered for a type stays; later ones for the same type are ignored, so
   // registering twice does no harm.
   if (std::none_of(builders_.begin(), builders_.end(), [&type](const auto& each) { return each.first == type; }))
      builders_.emplace_back(type, builder);
}

ServerJobQueue::Builder ServerJobQueue::getJobBuilder(const LightweightString<char>& type) const
{
   std::lock_guard<std::recursive_mutex> hold(lock_);
   for (const auto& each : builders_)
      if (each.first == type)
         return each.second;
   // An empty function means that the type is unknown. Callers have to test for it before calling.
   return Builder();
}

std::vector<LightweightString<char>> ServerJobQueue::getJobTypes() const
{
   std::lock_guard<std::recursive_mutex> hold(lock_);
   std::vector<LightweightString<char>> types;
   for (const auto& each : builders_)
      types.push_back(each.first);
   return types;
}

// Tells the queue's own listeners first and then those of the manager. Both callers have released
// lock_ by this point, so slow listeners do not hold up other threads that need the lists.
void ServerJobQueue::issue(const Zb::Ptr<iBackgroundTask>& task, int type)
{
   const NotifyMsg message{Zb::Ptr<iObject>(task)};
   notifier_.issueNotification(message, type);
   // The task observers of the editor hear of user queues through the manager.
   BackgroundTaskQueueManager::instance()->notify(eUserQueue, message,
                                                  type == eTaskQueued ? BackgroundTaskQueueManager::taskQueuedType()
                                                                      : BackgroundTaskQueueManager::taskCompletedType());
}

void ServerJobQueue::queue(const Zb::Ptr<iServerJob>& job)
{
   if (!job)
      return;
   // This is where tasks enter queued_, and they are JobTask objects without exception. The
   // static_casts elsewhere in this class rely on that.
   Zb::Ptr<iBackgroundTask> task(new JobTask(job));
   task->setQueue(this);
   bool registerNow = false;
   {
      std::lock_guard<std::recursive_mutex> hold(lock_);
      // Time events are asked for with the first job, and the flag is set under the lock so that
      // two threads queueing at once do not both register. The registration itself is done after
      // the lock is released.
      if (queued_.empty() && !registered_)
         registerNow = registered_ = true;
      queued_.push_back(task);
      // Makes the last pass look long past, so the next time event can start one without waiting
      // out the interval, unless a pass is already under way.
      lastUpdate_.store(0);
   }
   if (registerNow)
      EventTimeServer::registerForTimeEvents(this);
   issue(task, eTaskQueued);
}

std::vector<Zb::Ptr<iServerJob>> ServerJobQueue::getJobs() const
{
   std::lock_guard<std::recursive_mutex> hold(lock_);
   std::vector<Zb::Ptr<iServerJob>> jobs;
   for (const Zb::Ptr<iBackgroundTask>& task : queued_)
      jobs.push_back(static_cast<JobTask*>(task.get())->getJob());
   return jobs;
}

bool ServerJobQueue::queue(const Zb::Ptr<iBackgroundTask>& task, bool)
{
   // Only server jobs are queued here (queue(job)); plain tasks are refused.
   if (task)
      task->setStatus(iBackgroundTask::eStopped);
   return false;
}

std::vector<Zb::Ptr<iBackgroundTask>> ServerJobQueue::getQueuedTasks() const
{
   std::lock_guard<std::recursive_mutex> hold(lock_);
   return queued_;
}

bool ServerJobQueue::empty() const
{
   std::lock_guard<std::recursive_mutex> hold(lock_);
   return queued_.empty();
}

std::vector<iBackgroundTaskQueue::CompletedTask> ServerJobQueue::getCompletedTasks() const
{
   std::lock_guard<std::recursive_mutex> hold(lock_);
   return completed_;
}

void ServerJobQueue::clearCompletedTasks()
{
   std::lock_guard<std::recursive_mutex> hold(lock_);
   completed_.clear();
}

Zb::Ptr<Zb::Guard> ServerJobQueue::addListener(const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback, eEventType type)
{
   return notifier_.addListener(callback, type);
}

void ServerJobQueue::shutdown(Shutdown::eExitType)
{
   std::lock_guard<std::recursive_mutex> hold(lock_);
   // The job files on disk are left alone, so the runs can be picked up again by restoreJobs(). A
   // pass still in progress works on its own copy of the list and finds its tasks gone when it
   // comes to retire them.
   queued_.clear();
   shutDown_ = true;
}

bool ServerJobQueue::isShutDown() const
{
   std::lock_guard<std::recursive_mutex> hold(lock_);
   return shutDown_;
}

int ServerJobQueue::handleEvent(Event& event)
{
   // The unsigned difference stays right when the clock wraps: from 0xFFFFFF00 to 0x1400 it is
   // 5376, more than 5000, so a pass is due.
   if (!updating_.load() && uint32_t(event.time_ - lastUpdate_.load()) > kPassInterval) {
      // Set here and not when the pass begins, because the task may wait in the connection's queue
      // while further time events arrive. Running it there also keeps the server calls off the
      // thread that delivers events.
      updating_.store(true);
      ZbSarn::Connection::instance()->queueTask(Zb::Ptr<iBackgroundTask>(new PassTask(this)), 0);
   }
   return 1;
}

// One pass in three steps: copy the list, talk to the server without the lock, then retire what
// has ended. Jobs queued meanwhile wait for the next pass.
int ServerJobQueue::update(const NotifyMsg&, const Zb::Ptr<iTaskLog>&)
{
   std::vector<Zb::Ptr<iBackgroundTask>> tasks;
   {
      std::lock_guard<std::recursive_mutex> hold(lock_);
      tasks = queued_;
   }
   std::vector<Zb::Ptr<iBackgroundTask>> ended;
   for (const Zb::Ptr<iBackgroundTask>& task : tasks) {
      const Zb::Ptr<iServerJob> job = static_cast<JobTask*>(task.get())->getJob();
      const Zb::Ptr<iTaskLog> log = task->getLog();
      // A stop is handled before anything else. The task leaves the queue whether or not the
      // server agrees; the answer decides just which line is logged.
      if (task->getStatus() == iBackgroundTask::eStopped) {
         if (job->abort())
            log->write(resourceStrW(3), iTaskLog::eWarning);
         else
            log->write(resourceStrW(SarnTaskTexts::kJobNotStopped), iTaskLog::eError);
         ended.push_back(task);
      } else if (Zb::isValid(job->getID())) {
         task->setStatus(job->update(log));
         // Read back instead of using the returned value, since setStatus() does not replace
         // eComplete.
         const int status = task->getStatus();
         if (status != iBackgroundTask::eRunning && status != iBackgroundTask::ePaused) {
            if (status == iBackgroundTask::eNoOutcome)
               log->write(resourceStrW(SarnTaskTexts::kJobWithoutOutcome), iTaskLog::eWarning);
            // The run is over, so its file must go, or the next restore would bring the job back.
            if (!job->jobFile_.empty())
               OS()->fileMgr()->deleteFile(job->jobFile_);
            ended.push_back(task);
         }
      } else {
         // No id yet, so the job has still to be sent. eRunning means that it now has one.
         task->setStatus(job->submit(log));
         if (task->getStatus() == iBackgroundTask::eRunning) {
            // The file is named after the server id, so it cannot be written any earlier. If
            // saving fails, the job carries on but cannot be restored.
            job->jobFile_ = getJobFile(job);
            if (!saveJob(job, job->jobFile_))
               Log("ServerJobQueue::update() : cannot save %ls\n", job->jobFile_.c_str());
         } else
            ended.push_back(task);
      }
   }
   // Taken after the server calls, so a slow server still gets the full interval before it is
   // asked again.
   lastUpdate_.store(uint32_t(int64_t(msecsNow())));
   for (const Zb::Ptr<iBackgroundTask>& task : ended) {
      {
         std::lock_guard<std::recursive_mutex> hold(lock_);
         // Looked up anew because the list may have changed since it was copied, for instance by
         // shutdown(). A task no longer in it gets neither a record nor a notification.
         const auto found = std::find(queued_.begin(), queued_.end(), task);
         if (found == queued_.end())
            continue;
         queued_.erase(found);
         CompletedTask record;
         record.log = task->getLog();
         record.description = task->getDescription();
         record.completedAt = lastUpdate_.load();
         record.status = task->getStatus();
         completed_.push_back(record);
      }
      issue(task, eTaskCompleted);
   }
   // Comes last, so that no new pass can start while this one is still retiring tasks.
   updating_.store(false);
   return 1;
}

// ---- Files --------------------------------------------------------------------------------

LightweightString<wchar_t> ServerJobQueue::getJobsFolder(bool create, LightweightString<wchar_t> base, const Cookie& project)
{
   // With no base and no project the result is "Jobs" in the projects' base directory; with a
   // project it is "Jobs" inside the folder named by the project's cookie.
   if (base.empty())
      base = getProjectsBaseDirectory();
   if (!project.isNull()) {
      base = joinPaths(base, project.asWString());
      if (create)
         OS()->fileMgr()->createDirectory(base);
   }
   const LightweightString<wchar_t> folder = joinPaths(base, L"Jobs");
   // Parents are created before children. Restoring passes false for create, so looking for jobs
   // leaves no empty folders behind.
   if (create)
      OS()->fileMgr()->createDirectory(folder);
   return folder;
}

LightweightString<wchar_t> ServerJobQueue::getJobFile(const Zb::Ptr<iServerJob>& job)
{
   if (!job)
      return LightweightString<wchar_t>();
   // Requires a job that already has its server id, since that is the whole file name. The file
   // goes to the "Jobs" folder of the base directory, not to a project's.
   return joinPaths(getJobsFolder(true, LightweightString<wchar_t>(), Cookie()), Zb::UUIDToWString(job->getID()) + L".txt");
}

bool ServerJobQueue::saveJob(const Zb::Ptr<iServerJob>& job, const LightweightString<wchar_t>& path)
{
   if (!job || path.empty())
      return false;
   TextFile file(path, true);
   file.appendLine(job->asJSON());
   return file.save(path, TextFile::eLF);
}

void ServerJobQueue::restoreProjectSpaceJobs(const LightweightString<wchar_t>& base)
{
   restoreJobs(getJobsFolder(false, base, Cookie()));
}

void ServerJobQueue::restoreProjectJobs(const Cookie& project)
{
   // A null project stands for the current one.
   restoreJobs(getJobsFolder(false, LightweightString<wchar_t>(), project.isNull() ? EditManager::getCurrentProjectID() : project));
}

void ServerJobQueue::restoreJobs(const LightweightString<wchar_t>& folder)
{
   std::vector<iFileManager::DirectoryItem> items;
   OS()->fileMgr()->getDirectoryContents(joinPaths(folder, L"*.txt"), items, true, false);
   for (const iFileManager::DirectoryItem& item : items) {
      const LightweightString<wchar_t> path = joinPaths(folder, item.name);
      const Zb::Ptr<JSON::Element> saved = ServerJobs::readJobFile(path);
      // A file that cannot be read, or whose type has no builder, is skipped and stays on disk.
      if (!saved || !saved->isObject())
         continue;
      const Builder builder = getJobBuilder(saved->getString("jobtype"));
      if (!builder)
         continue;
      const Zb::UUID id = ServerJobs::savedID(saved);
      if (!Zb::isValid(id)) {
         // Without its server id the job would be sent again from fields the file lacks.
         Log("ServerJobQueue::restoreJobs() : %ls has no valid \"uuid\", skipped\n", path.c_str());
         continue;
      }
      // The same folder may be restored more than once, so a job already queued is recognised by
      // its server id and not added again.
      bool known = false;
      {
         std::lock_guard<std::recursive_mutex> hold(lock_);
         for (const Zb::Ptr<iBackgroundTask>& task : queued_)
            known = known || static_cast<JobTask*>(task.get())->getJob()->getID() == id;
      }
      if (known)
         continue;
      const Zb::Ptr<iServerJob> job = builder(saved);
      if (!job)
         continue;
      // Set before queueing, because a pass on another thread may take the job up at once and
      // needs the path to delete the file when the run ends.
      job->jobFile_ = path;
      queue(job);
   }
}

namespace ServerJobs {

Zb::Ptr<JSON::Element> readJobFile(const LightweightString<wchar_t>& path)
{
   // The loader is given the size limit. When it returns nothing, so does this function, and
   // restoreJobs() moves on to the next file.
   const Zb::Ptr<iMemHolder> text = loadStoredFile(path, kJobFileLimit);
   return text ? JSON::parseStored(static_cast<const char*>(text->getBuffer()), text->getUsed(), path)
               : Zb::Ptr<JSON::Element>();
}

Zb::UUID savedID(const Zb::Ptr<JSON::Element>& saved)
{
   // Initialised so that a null element gives a defined value. Callers must test the result with
   // isValid().
   Zb::UUID id{};
   if (saved)
      Zb::UUIDFromString(saved->getWString("uuid"), id);
   return id;
}

} // namespace ServerJobs
