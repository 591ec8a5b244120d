#pragma once

#include "OS/Ptr.h"
#include "misc/Identified.h"
#include "outside/utility/TaskLog.h"
#include "outside/utility/iBackgroundTask.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

// The common part of background tasks: an identity, a log of their own, the lifetime and
// importance given when made, the queue that runs them, the status and completion. The
// task's own work (run), names and abort flag come from the class that derives from it.
//
// execute runs the work once: a task stopped before it starts does not run; otherwise the
// status is eRunning while run works, then eComplete when run returned non-zero, eFailed
// when it returned 0, and stays eStopped when someone asked it to stop meanwhile.
// waitForCompletion returns once execute has finished (at once when it has).
class BackgroundTaskBase : public iBackgroundTask, public Identified
{
public:
   explicit BackgroundTaskBase(int lifetime = 1, int importance = eNormal)
      : log_(new TaskLog), lifetime_(lifetime), importance_(importance)
   {
   }

   Zb::Ptr<iTaskLog> getLog() const override { return log_; }
   int getLifetime() const override { return lifetime_; }
   int getImportance() const override { return importance_; }
   iBackgroundTaskQueue* getQueue() const override { return queue_; }
   void setQueue(iBackgroundTaskQueue* queue) override { queue_ = queue; }
   float getProgress() const override { return ProgressReportClient::calcAggregateProgress(log_); }

   int getStatus() const override { return status_.load(); }
   void setStatus(int status) override { status_.store(status); }

   int execute() override
   {
      int result = 0;
      int status = status_.load();
      bool start = false;
      while (!start && (status == eNoOutcome || status == ePaused || status == eRunning))
         start = status_.compare_exchange_weak(status, eRunning);
      if (start) {
         result = run();
         int running = eRunning;
         status_.compare_exchange_strong(running, result != 0 ? eComplete : eFailed);
      }
      {
         std::lock_guard<std::mutex> hold(doneLock_);
         done_ = true;
      }
      doneSignal_.notify_all();
      return result;
   }

   void waitForCompletion() override
   {
      std::unique_lock<std::mutex> hold(doneLock_);
      doneSignal_.wait(hold, [this] { return done_; });
   }

protected:
   // The task's work, on the thread that executes it; non-zero means success.
   virtual int run() = 0;

private:
   Zb::Ptr<iTaskLog> log_;
   int lifetime_;
   int importance_;
   iBackgroundTaskQueue* queue_ = nullptr;
   std::atomic<int> status_{eNoOutcome};
   std::mutex doneLock_;
   std::condition_variable doneSignal_;
   bool done_ = false;
};
