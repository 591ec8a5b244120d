/*
 * Checks that a handle passes progress on to its task log and can drop reports that follow the
 * last one too closely. Copies of a handle share both the log and the pacing. The second test
 * listens to the log and collects the fractions it hears, which tells a dropped report from a
 * forwarded one.
 */
#include "outside/utility/LoggerHandle.h"
#include "outside/utility/TaskLog.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Keeps the fractions of the progress notices it hears.
class Heard : public iCallbackBase<int, NotifyMsg>
{
public:
   explicit Heard(std::vector<double>& fractions) : fractions_(fractions) {}
   int execute(const NotifyMsg& message) override
   {
      if (const auto snapshot = message.getData<ProgressReportClient::ProgressSnapshot>())
         fractions_.push_back(snapshot->fraction);
      return 0;
   }

private:
   // A reference, so the vector has to outlive the registration; the test declares it before the
   // guard, which is therefore released first.
   std::vector<double>& fractions_;
};

} // namespace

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

TEST(LoggerHandle, AMinimumIntervalDropsReportsTooCloseToTheLastButNeverDone)
{
   // An interval no test run can outlast: only the time between reports decides, never the clock.
   const struct
   {
      double interval;
      // The fractions that must get through. With 1e9 the first report, 0.25, passes, 0.5 comes
      // too soon, and 1.0 passes because it means done.
      std::vector<double> heard;
   } cases[] = {{0.0, {0.25, 0.5, 1.0}}, {1e9, {0.25, 1.0}}};
   for (const auto& c : cases) {
      SCOPED_TRACE(c.interval);
      Zb::Ptr<TaskLog> log(new TaskLog);
      LoggerHandle handle{Zb::Ptr<iTaskLog>(log)};
      handle.setMinProgressInterval(c.interval);
      EXPECT_DOUBLE_EQ(handle.getMinProgressInterval(), c.interval);
      const LoggerHandle copy = handle;
      std::vector<double> heard;
      const Zb::Ptr<Zb::Guard> guard = log->addListener(
         Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new Heard(heard)), iTaskLog::eProgressNotices);
      handle.updateProgress(0.25, {});
      copy.updateProgress(0.5, {}); // a copy shares the pacing
      handle.updateProgress(1.0, {});
      EXPECT_EQ(heard, c.heard);
   }
}
