#pragma once

#include "OS/LightweightString.h"
#include "OS/PtrFwd.h"
#include "outside/utility/Cookie.h"
#include "outside/utility/JSON.h"
#include "outside/utility/Shutdown.h"
#include "outside/utility/iBackgroundTaskQueue.h"

#include <functional>
#include <map>
#include <mutex>

// A job of the server job queue that can be saved and restored.
class iServerJob : public iObject
{
public:
   // What the job does, as the user sees it.
   virtual LightweightString<wchar_t> getDescription() const { return LightweightString<wchar_t>(); }
};

// The queue of the plug-in's persisted server jobs, one per process, made on first use. It is
// known to the BackgroundTaskQueueManager as an internal queue and shuts down at priority 100.
// The job builders restore saved jobs by their type name. Safe from any thread.
//
// Jobs are handed over as server jobs, never as plain background tasks: queue() refuses
// every task (marked stopped), so the queue's task list stays empty.
class ServerJobQueue : public iBackgroundTaskQueue
{
public:
   using Builder = std::function<Zb::Ptr<iServerJob>(const Zb::Ptr<JSON::Element>&)>;

   static ServerJobQueue& instance();

   // Records the builder of a job type; a second registration of a name is ignored.
   void registerJobBuilder(const LightweightString<char>& type, const Builder& builder);
   // The builder of a type; empty when none was registered.
   Builder getJobBuilder(const LightweightString<char>& type) const;
   // The registered type names in registration order.
   std::vector<LightweightString<char>> getJobTypes() const;

   // Takes the job over; a null job is ignored. The jobs queued so far, in order.
   void queue(const Zb::Ptr<iServerJob>& job);
   std::vector<Zb::Ptr<iServerJob>> getJobs() const;
   // Queues again the jobs saved in the folder's "Jobs" sub-folder.
   void restoreProjectSpaceJobs(const LightweightString<wchar_t>& folder);
   // Queues again the jobs saved in the project's "Jobs" folder (the invalid cookie: the
   // current project).
   void restoreProjectJobs(const Cookie& project);

   // iBackgroundTaskQueue
   bool queue(const Zb::Ptr<iBackgroundTask>& task, bool atFront) override;
   std::vector<Zb::Ptr<iBackgroundTask>> getQueuedTasks() const override { return {}; }
   void clear() override {}
   bool empty() const override { return true; }
   LightweightString<wchar_t> getName() const override { return L"Server Jobs"; }
   int getKind() const override { return eInternalQueue; }

   // The shut-down callback (priority 100); safe to call more than once.
   void shutdown(Shutdown::eExitType);
   bool isShutDown() const;

private:
   ServerJobQueue();

   mutable std::mutex lock_;
   std::vector<std::pair<LightweightString<char>, Builder>> builders_;
   std::vector<Zb::Ptr<iServerJob>> jobs_;
   bool shutDown_ = false;
};
