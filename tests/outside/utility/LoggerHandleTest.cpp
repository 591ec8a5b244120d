#include "outside/utility/LoggerHandle.h"
#include "outside/utility/TaskLog.h"

#include <gtest/gtest.h>

TEST(LoggerHandle, ForwardsProgressAndAnEmptyHandleDropsIt)
{
   Zb::Ptr<TaskLog> log(new TaskLog);
   const LoggerHandle handle{Zb::Ptr<iTaskLog>(log)};
   const LoggerHandle copy = handle;
   copy.updateProgress(0.5, L"half");
   EXPECT_DOUBLE_EQ(log->getProgress(), 0.5) << "copies share the log";
   EXPECT_TRUE(log->getProgressText() == L"half");
   LoggerHandle().updateProgress(0.5, L"nobody"); // no log, no effect
}
