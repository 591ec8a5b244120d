#pragma once

#include "misc/Identified.h"
#include "outside/utility/TaskLog.h"
#include "outside/utility/iBackgroundTask.h"

// The common part of background tasks: an identity, a log of their own, the lifetime and
// importance given when made, and the queue that runs them. The task's own work, names and
// status come from the class that derives from it.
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

private:
   Zb::Ptr<iTaskLog> log_;
   int lifetime_;
   int importance_;
   iBackgroundTaskQueue* queue_ = nullptr;
};
