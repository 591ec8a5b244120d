/*
 * Checks what a task keeps for itself (lifetime, importance, queue, id) and how its progress is
 * read from the log it owns. A stub supplies the overrides, so nothing is run here. The last test
 * uses a log without a task.
 */
#include "outside/utility/BackgroundTaskBase.h"

#include <gtest/gtest.h>

namespace {

class Task : public BackgroundTaskBase
{
public:
   using BackgroundTaskBase::BackgroundTaskBase;
   int execute() override { return 0; }
   void waitForCompletion() override {}
   LightweightString<char> getID() const override { return "Task"; }
   LightweightString<wchar_t> getDescription() const override { return {}; }
   bool isAbortable() const override { return true; }
   int getStatus() const override { return eRunning; }
   void setStatus(int) override {}
   int run() override { return 0; }
};

} // namespace

TEST(BackgroundTaskBase, KeepsItsLifetimeImportanceAndQueue)
{
   Task task(0, iBackgroundTask::eMemorable);
   EXPECT_EQ(task.getLifetime(), 0);
   EXPECT_EQ(task.getImportance(), 2);
   EXPECT_EQ(task.getQueue(), nullptr);
   // No queue lives at this address, so the task may store the pointer and hand it back but must
   // not use what it points to.
   auto* queue = reinterpret_cast<iBackgroundTaskQueue*>(uintptr_t(0x40));
   task.setQueue(queue);
   EXPECT_EQ(task.getQueue(), queue);
   EXPECT_FALSE(task.id().isNull());
}

TEST(BackgroundTaskBase, OnlyImportanceTwoIsMemorable)
{
   for (const int importance : {0, 1, 2, 3})
      EXPECT_EQ(Task(1, importance).isMemorable(), importance == 2) << importance;
}

TEST(BackgroundTaskBase, ProgressIsThatOfItsOwnLog)
{
   Task task;
   const Zb::Ptr<iTaskLog> log = task.getLog();
   ASSERT_TRUE(log);
   EXPECT_EQ(log, task.getLog()) << "the same log every time";
   // The temporary task ends with this statement; its log is compared before that.
   EXPECT_NE(log, Task().getLog()) << "each task has its own";
   EXPECT_EQ(task.getProgress(), 0.0f);
   log->updateProgress(0.25, L"Reading");
   EXPECT_FLOAT_EQ(task.getProgress(), 0.25f);
   // 3 is beyond the full range, so the progress stops at 1.
   log->updateProgress(3, L"");
   EXPECT_FLOAT_EQ(task.getProgress(), 1.0f) << "never beyond done";
}

TEST(TaskLog, KeepsItsLinesWithTheirIndent)
{
   Zb::Ptr<TaskLog> log(new TaskLog);
   log->write(L"start", iTaskLog::eInformation);
   log->incIndent();
   log->write(L"odd frame", iTaskLog::eWarning);
   log->decIndent();
   // One decrease more than there were increases: the indent stays at 0 instead of going to -1.
   log->decIndent();
   log->write(L"done", iTaskLog::eSuccessfulEnd);
   const TaskLog::Items items = log->getItems();
   ASSERT_EQ(items.size(), 3u);
   EXPECT_EQ(items[1].indent, 1);
   EXPECT_EQ(items[1].outputType, iTaskLog::eWarning);
   EXPECT_EQ(items[2].indent, 0);
   // Without a log the progress counts as 0.
   EXPECT_EQ(ProgressReportClient::calcAggregateProgress(Zb::Ptr<iTaskLog>()), 0.0f);
}
