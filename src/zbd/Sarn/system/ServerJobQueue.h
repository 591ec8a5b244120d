#pragma once

#include "OS/LightweightString.h"
#include "OS/PtrFwd.h"
#include "OS/UUID.h"
#include "Zb/ValServerBase.h"
#include "outside/toolkit/EventHandler.h"
#include "outside/utility/Cookie.h"
#include "outside/utility/JSON.h"
#include "outside/utility/Shutdown.h"
#include "outside/utility/iBackgroundTaskQueue.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

// A persistent job of the Sarn server: submitted once, then polled until it ends. Status
// values are those of iBackgroundTask: after submit only 1 keeps a job queued, after update
// 1 and 2 keep it; every other value ends it.
class iServerJob : public iObject
{
public:
   // Sends the job's request; called once, while getID() is not valid.
   virtual int submit(Zb::Ptr<iTaskLog> log) = 0;
   // The job's status now; called on every pass once getID() is valid.
   virtual int update(Zb::Ptr<iTaskLog> log) = 0;
   // Asks the server to stop the job; true when it accepted. Nothing is sent here.
   virtual bool abort() { return false; }
   virtual LightweightString<wchar_t> getTitle() const = 0;
   virtual bool isAbortable() const = 0;
   // The server's id of the job; invalid until the server accepted it.
   virtual Zb::UUID getID() const = 0;
   // The saved form: one JSON object beginning with "jobtype", "uuid" and "description".
   virtual LightweightString<wchar_t> asJSON() const = 0;

   // Where the job is saved; empty until saved or rebuilt from a file. Touched only by the
   // queue's passes and rebuilds.
   LightweightString<wchar_t> jobFile_;
};

// The background task that stands for one job in the queue. The queue drives the job
// itself; execute does nothing. The status may be set from any thread (3: abort asked).
class JobTask : public iBackgroundTask
{
public:
   explicit JobTask(const Zb::Ptr<iServerJob>& job);

   const Zb::Ptr<iServerJob>& getJob() const { return job_; }

   // iBackgroundTask
   int execute() override { return 0; }
   void waitForCompletion() override {}
   float getProgress() const override;
   LightweightString<char> getID() const override;
   LightweightString<wchar_t> getDescription() const override { return job_->getTitle(); }
   int getImportance() const override { return eNormal; }
   Zb::Ptr<iTaskLog> getLog() const override { return log_; }
   int getLifetime() const override { return 1; }
   bool isAbortable() const override { return job_->isAbortable(); }
   bool isMemorable() const override { return true; }
   iBackgroundTaskQueue* getQueue() const override { return queue_.load(); }
   void setQueue(iBackgroundTaskQueue* queue) override { queue_.store(queue); }
   int getStatus() const override { return status_.load(); }
   // A complete task stays complete.
   void setStatus(int status) override;

private:
   Zb::Ptr<iServerJob> job_;
   Zb::Ptr<iTaskLog> log_;
   std::atomic<int> status_{eRunning};
   std::atomic<iBackgroundTaskQueue*> queue_{nullptr};
};

// The plug-in's queue of server jobs, one per process, made on first use; a user queue of
// the BackgroundTaskQueueManager (getCaps 1), shut down at priority 100.
//
// Threads: queue, the rebuilds and the task-queue operations are safe from any thread.
// handleEvent runs on the user-interface thread and, at most every 5 seconds, hands one pass
// to the Sarn connection's task queue; passes run there one at a time. Event 10 is issued on
// the queuing thread, event 11 on the pass's thread, both outside the lock. Jobs are saved
// one line each to "<id>.txt" in the "Jobs" folder of the projects base.
class ServerJobQueue : public iBackgroundTaskQueue, public EventHandler
{
public:
   using Builder = std::function<Zb::Ptr<iServerJob>(const Zb::Ptr<JSON::Element>&)>;

   static ServerJobQueue& instance();

   // Records the builder of a job type; a second registration of a name is ignored.
   void registerJobBuilder(const LightweightString<char>& type, const Builder& builder);
   Builder getJobBuilder(const LightweightString<char>& type) const;
   // The registered type names in registration order.
   std::vector<LightweightString<char>> getJobTypes() const;

   // Takes a new or rebuilt job over; a null job is ignored.
   void queue(const Zb::Ptr<iServerJob>& job);
   // The jobs of the queued tasks, in order.
   std::vector<Zb::Ptr<iServerJob>> getJobs() const;

   // Rebuild and queue the jobs saved in "Jobs" of base (the projects base when empty).
   void restoreProjectSpaceJobs(const LightweightString<wchar_t>& base);
   // ... saved in "Jobs" of the project's folder; the null cookie is the current project.
   void restoreProjectJobs(const Cookie& project);
   // Rebuilds every "*.txt" job file of the folder; ids already queued are skipped.
   void restoreJobs(const LightweightString<wchar_t>& folder);

   // base (the projects base when empty), the project's folder when a cookie is given, then
   // "Jobs"; with create the folders are made when missing.
   static LightweightString<wchar_t> getJobsFolder(bool create, LightweightString<wchar_t> base, const Cookie& project);
   // "<id>.txt" in the projects base's jobs folder; empty for a null job.
   static LightweightString<wchar_t> getJobFile(const Zb::Ptr<iServerJob>& job);
   // Writes the job's JSON as the one line of path; false when it cannot be written.
   static bool saveJob(const Zb::Ptr<iServerJob>& job, const LightweightString<wchar_t>& path);

   // Starts a pass when none is pending and more than 5000 ms went by since the last one
   // (an unsigned 32-bit difference, so a wrapped clock still compares). Answers 1.
   int handleEvent(Event& event) override;
   // One pass over the jobs (on "Sarn Tasks"); answers 1.
   int update(const NotifyMsg&, const Zb::Ptr<iTaskLog>&);
   bool isUpdating() const { return updating_.load(); }
   uint32_t getLastUpdate() const { return lastUpdate_.load(); }

   // The shut-down callback (priority 100): empties the queue, keeping the job files.
   void shutdown(Shutdown::eExitType);
   bool isShutDown() const;

   // iBackgroundTaskQueue
   bool queue(const Zb::Ptr<iBackgroundTask>& task, bool atFront) override;
   std::vector<Zb::Ptr<iBackgroundTask>> getQueuedTasks() const override;
   void clear() override {}
   bool empty() const override;
   LightweightString<wchar_t> getName() const override { return L"Server Jobs"; }
   int getKind() const override { return eUserQueue; }
   std::vector<CompletedTask> getCompletedTasks() const override;
   void clearCompletedTasks() override;
   Zb::Ptr<Zb::Guard> addListener(const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback, eEventType type) override;
   int getCaps() const override { return 1; }

private:
   ServerJobQueue();
   class PassTask;
   void issue(const Zb::Ptr<iBackgroundTask>& task, int type);

   mutable std::recursive_mutex lock_;
   std::vector<Zb::Ptr<iBackgroundTask>> queued_;
   std::vector<CompletedTask> completed_;
   Notifier notifier_;
   std::atomic<uint32_t> lastUpdate_{0};
   std::atomic<bool> updating_{false};
   std::vector<std::pair<LightweightString<char>, Builder>> builders_;
   bool registered_ = false;
   bool shutDown_ = false;
};

namespace ServerJobs {
// The text of a saved job file, read with a bound of 1 MiB; null when unreadable.
Zb::Ptr<JSON::Element> readJobFile(const LightweightString<wchar_t>& path);
// The "uuid" text of a saved job as an id; invalid when missing or malformed.
Zb::UUID savedID(const Zb::Ptr<JSON::Element>& saved);
} // namespace ServerJobs
