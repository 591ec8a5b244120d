#include "outside/utility/BackgroundTaskQueueBase.h"

#include "support/StatusTask.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using StatusTask = ZbTest::StatusTask;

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
