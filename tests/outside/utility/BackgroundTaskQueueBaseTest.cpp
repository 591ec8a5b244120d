#include "outside/utility/BackgroundTaskQueueBase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

class StatusTask : public iBackgroundTask
{
public:
   int execute() override { return 0; }
   void waitForCompletion() override {}
   float getProgress() const override { return 0; }
   LightweightString<char> getID() const override { return "StatusTask"; }
   LightweightString<wchar_t> getDescription() const override { return {}; }
   int getImportance() const override { return eNormal; }
   Zb::Ptr<iTaskLog> getLog() const override { return {}; }
   int getLifetime() const override { return 1; }
   bool isAbortable() const override { return true; }
   iBackgroundTaskQueue* getQueue() const override { return nullptr; }
   void setQueue(iBackgroundTaskQueue*) override {}
   int getStatus() const override { return status_; }
   void setStatus(int status) override { status_ = status; }

private:
   std::atomic<int> status_{eRunning};
};

} // namespace

TEST(BackgroundTaskQueueBase, CurrentTaskStatusIsThatOfTheCallingThreadsTask)
{
   EXPECT_EQ(BackgroundTaskQueueBase::getCurrentTaskStatus(), iBackgroundTask::eNoOutcome) << "no task runs here";
   StatusTask outer;
   StatusTask inner;
   {
      BackgroundTaskQueueBase::RunningTask running(&outer);
      EXPECT_EQ(BackgroundTaskQueueBase::getCurrentTaskStatus(), iBackgroundTask::eRunning);
      outer.setStatus(iBackgroundTask::eStopped);
      EXPECT_EQ(BackgroundTaskQueueBase::getCurrentTaskStatus(), iBackgroundTask::eStopped);
      int elsewhere = -1;
      std::thread([&] { elsewhere = BackgroundTaskQueueBase::getCurrentTaskStatus(); }).join();
      EXPECT_EQ(elsewhere, iBackgroundTask::eNoOutcome) << "another thread runs no task";
      {
         BackgroundTaskQueueBase::RunningTask nested(&inner);
         EXPECT_EQ(BackgroundTaskQueueBase::getCurrentTaskStatus(), iBackgroundTask::eRunning);
      }
      EXPECT_EQ(BackgroundTaskQueueBase::getCurrentTaskStatus(), iBackgroundTask::eStopped) << "the outer task again";
   }
   EXPECT_EQ(BackgroundTaskQueueBase::getCurrentTaskStatus(), iBackgroundTask::eNoOutcome);
}
