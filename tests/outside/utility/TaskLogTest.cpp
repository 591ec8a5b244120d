/*
 * Checks that a task log records lines, tells its listeners about lines and progress, and turns
 * the progress of sub-tasks into one overall fraction. A Listener turns each notice into a short
 * text, so a test can compare the whole sequence at once. A registration lasts as long as the
 * guard addListener returns, and LoggerHandle is a thin front that forwards to a log or, when
 * empty, does nothing.
 */
#include "outside/utility/LoggerHandle.h"
#include "outside/utility/TaskLog.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ZbTest::narrow;

namespace {

// Hears a task log's notices as text: "line <text>/<type>/<indent>" or "progress <fraction> <text>".
class Listener
{
public:
   Zb::Ptr<iCallbackBase<int, NotifyMsg>> callback()
   {
      // The callback holds a plain pointer to this listener, so the listener has to outlive its
      // registration. The tests declare listeners before guards, which destroys the guards first.
      return Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new MethodCallback<Listener, NotifyMsg, int>(this, &Listener::hear));
   }

   int hear(const NotifyMsg& message)
   {
      if (const Zb::Ptr<LoggerBase::Item> item = message.getData<LoggerBase::Item>()) {
         heard.push_back("line " + narrow(item->text) + "/" + std::to_string(item->outputType) + "/" +
                         std::to_string(item->indent));
         // Asks the log from inside its own notice, which shows that the line is stored before
         // listeners hear of it and that the log can be read at that moment.
         if (log)
            linesInLog = log->getItems().size();
      }
      else if (const auto snapshot = message.getData<ProgressReportClient::ProgressSnapshot>()) {
         // The cast cuts off rather than rounds: 0.125 is heard as 12 and 0.999 as 99.
         heard.push_back("progress " + std::to_string(int(snapshot->fraction * 100)) + " " + narrow(snapshot->text));
      }
      return 0;
   }

   std::vector<std::string> heard;
   Zb::Ptr<TaskLog> log;
   size_t linesInLog = 0;
};

} // namespace

TEST(TaskLog, ListenersHearLinesAndProgressByKind)
{
   Zb::Ptr<TaskLog> log(new TaskLog);
   Listener all;
   Listener progress;
   all.log = log;
   const Zb::Ptr<Zb::Guard> allGuard = log->addListener(all.callback(), iTaskLog::eAllNotices);
   const Zb::Ptr<Zb::Guard> progressGuard = log->addListener(progress.callback(), iTaskLog::eProgressNotices);
   EXPECT_FALSE(log->addListener(all.callback(), 7)) << "an unknown kind registers nothing";

   log->write(L"Loading..", iTaskLog::eInformation);
   log->updateProgress(0.25, L"a quarter");
   log->incIndent();
   log->write(L"odd", iTaskLog::eWarning);

   // The last number is the indent, so incIndent() affects just the line written after it.
   EXPECT_EQ(all.heard, (std::vector<std::string>{"line Loading../0/0", "progress 25 a quarter", "line odd/2/1"}));
   EXPECT_EQ(progress.heard, (std::vector<std::string>{"progress 25 a quarter"}));
   EXPECT_EQ(all.linesInLog, 2u) << "the log has recorded the line before it tells";
}

TEST(TaskLog, AReleasedGuardEndsTheRegistrationAndTheLogCanGoFirst)
{
   Zb::Ptr<TaskLog> log(new TaskLog);
   Listener listener;
   Zb::Ptr<Zb::Guard> guard = log->addListener(listener.callback(), iTaskLog::eAllNotices);
   log->write(L"one", iTaskLog::eInformation);
   // Dropping the guard is the whole unregistration, so "two" is not heard.
   guard = nullptr;
   log->write(L"two", iTaskLog::eInformation);
   EXPECT_EQ(listener.heard, (std::vector<std::string>{"line one/0/0"}));

   guard = log->addListener(listener.callback(), iTaskLog::eAllNotices);
   // This listener's own log pointer was left empty, so it does not keep the log alive as the one
   // in the test above would.
   log = nullptr;
   guard = nullptr; // after the log: harmless
}

TEST(TaskLog, SubTasksShareTheProgressEquallyAndFractionsCountWithinTheStepUnderWay)
{
   Zb::Ptr<TaskLog> log(new TaskLog);
   const LoggerHandle handle{Zb::Ptr<iTaskLog>(log)};
   Listener progress;
   const Zb::Ptr<Zb::Guard> guard = log->addListener(progress.callback(), iTaskLog::eProgressNotices);

   handle.startSubTasks(4);
   EXPECT_EQ(log->getSubTasks().current, 0);
   EXPECT_EQ(log->getSubTasks().count, 4);
   // Half of the first of four steps is 0.5 / 4 = 0.125, heard as 12. Moving on then reports 1 / 4
   // with the last text again.
   handle.updateProgress(0.5, L"first half");
   handle.nextSubTask();
   // Limited to 1 within the second step, which gives (1 + 1) / 4 = 50 percent; the next move
   // reports the same 50.
   handle.updateProgress(2.0, L"beyond"); // kept within the step
   handle.nextSubTask();
   handle.nextSubTask();
   handle.nextSubTask();
   // The position stays at 4, yet a notice still goes out, hence the second "progress 100 beyond".
   handle.nextSubTask(); // past the last step: stays done
   EXPECT_EQ(log->getSubTasks().current, 4);
   handle.endSubTasks();
   EXPECT_EQ(log->getSubTasks().count, 0);
   // Once the sub-tasks have ended a fraction counts for the whole task again, so 0.1 is heard as
   // 10. Ending them sends no notice itself.
   handle.updateProgress(0.1, L"whole");
   handle.nextSubTask(); // outside sub-tasks: nothing

   EXPECT_EQ(progress.heard, (std::vector<std::string>{"progress 12 first half", "progress 25 first half", "progress 50 beyond",
                                                       "progress 50 beyond", "progress 75 beyond", "progress 100 beyond",
                                                       "progress 100 beyond", "progress 10 whole"}));
   // Accepting zero would leave later progress to be divided by zero.
   handle.startSubTasks(0);
   EXPECT_EQ(log->getSubTasks().count, 0) << "no steps to divide into";
}

TEST(LoggerHandle, WritesAndReportsThroughItsLogAndAnEmptyHandleDoesNothing)
{
   Zb::Ptr<TaskLog> log(new TaskLog);
   const LoggerHandle handle{Zb::Ptr<iTaskLog>(log)};
   Listener listener;
   const Zb::Ptr<Zb::Guard> guard = log->addListener(listener.callback(), iTaskLog::eProgressNotices);
   handle.write(L"line", iTaskLog::eError);
   handle.updateProgress(0.999, L"nearly");
   // The listener asked for progress only, so the written line is checked in the log itself.
   ASSERT_EQ(log->getItems().size(), 1u);
   EXPECT_EQ(log->getItems()[0].outputType, iTaskLog::eError);
   EXPECT_EQ(listener.heard, (std::vector<std::string>{"progress 99 nearly"}));

   const LoggerHandle empty;
   empty.write(L"nobody", iTaskLog::eInformation);
   empty.updateProgress(0.5, L"nobody");
   // Still the one notice from before, so the empty handle reached no log.
   EXPECT_EQ(listener.heard.size(), 1u);
}
