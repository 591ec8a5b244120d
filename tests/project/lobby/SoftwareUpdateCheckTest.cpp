/*
 * Tests the software update task: the HTML notice made from update details, the delivery of a
 * check's result to a callback, and the refusal to start without a checker. A checker with preset
 * details and a callback that keeps its message's data stand at either end of the task, which is
 * run directly instead of through a queue.
 */
#include "misc/ResourceStrings.h"
#include "outside/utility/UIBackgroundTasksQueue.h"
#include "project/lobby/SoftwareUpdateCheckTask.h"

#include "support/Text.h"

#include <gtest/gtest.h>

namespace {

using ZbTest::narrow;
using ZbTest::wide;

class FixedChecker : public iSoftwareUpdateChecker
{
public:
   bool isActive() const override { return true; }
   UpdateDetails checkForUpdates() const override
   {
      ++calls;
      return details;
   }
   UpdateDetails details;
   // Mutable because checkForUpdates() is const but still has to count.
   mutable int calls = 0;
};

class Keep : public iCallbackBase<int, NotifyMsg>
{
public:
   int execute(const NotifyMsg& message) override
   {
      got = message.getData<iSoftwareUpdateChecker::UpdateDetails>();
      return 0;
   }
   Zb::Ptr<iSoftwareUpdateChecker::UpdateDetails> got;
};

iSoftwareUpdateChecker::UpdateDetails details(const char* version, const char* build, const char* url, bool available)
{
   iSoftwareUpdateChecker::UpdateDetails d;
   d.version_ = wide(version);
   d.build_ = wide(build);
   d.downloadURL_ = wide(url);
   d.updateAvailable_ = available;
   return d;
}

TEST(SoftwareUpdateCheck, NoticeTextTable)
{
   const std::string lead = narrow(resourceStrW(14009));
   const std::string link = narrow(resourceStrW(14010));
   // Puts v in place of the marker, whose length is 9. The resource text must contain "$VERSION$";
   // otherwise find() gives npos and the expected text is wrong.
   const auto notice = [&](const std::string& v) {
      return lead.substr(0, lead.find("$VERSION$")) + v + lead.substr(lead.find("$VERSION$") + 9);
   };
   // The rows cover escaping and the choice of link. "&" becomes "&amp;" and a quote "&quot;", so
   // neither breaks the href; a "javascript:" URL yields the notice with no link; an upper-case
   // "HTTP" scheme keeps its link; no available update yields empty text.
   struct Case
   {
      iSoftwareUpdateChecker::UpdateDetails in;
      std::string expected;
   } cases[] = {
      {details("2.1", "5000", "https://example.test/get?a=1&b=2", true),
       "<p align=\"center\">" + notice("2.1 (5000)") + " <a href=\"https://example.test/get?a=1&amp;b=2\">" + link + "</a></p>"},
      {details("2.1", "5000", "https://example.test/", false), ""},
      {details("<b>3</b>", "1", "javascript:alert(1)", true),
       "<p align=\"center\">" + notice("&lt;b&gt;3&lt;/b&gt; (1)") + "</p>"},
      {details("4", "2", "HTTP://example.test/x\"y", true),
       "<p align=\"center\">" + notice("4 (2)") + " <a href=\"HTTP://example.test/x&quot;y\">" + link + "</a></p>"},
   };
   for (const Case& c : cases)
      EXPECT_EQ(narrow(SoftwareUpdateCheckTask::makeNotice(c.in)), c.expected) << narrow(c.in.version_);
}

TEST(SoftwareUpdateCheck, TaskHandsACopyOfTheResultToItsCallback)
{
   // Declared before the task, which takes its address, so it is destroyed after it.
   FixedChecker checker;
   checker.details = details("2.1", "5000", "https://example.test/", true);
   Zb::Ptr<Keep> keep(new Keep);
   SoftwareUpdateCheckTask task(&checker, keep);
   EXPECT_EQ(task.getID(), LightweightString<char>("SoftwareUpdateCheckTask"));
   EXPECT_FALSE(task.isAbortable());
   // Called directly, so the callback must have received its data by the time run() returns.
   EXPECT_EQ(task.run(), 1);
   ASSERT_TRUE(keep->got);
   EXPECT_TRUE(keep->got->updateAvailable_);
   EXPECT_EQ(narrow(keep->got->build_), "5000");
   EXPECT_EQ(checker.calls, 1);
}

TEST(SoftwareUpdateCheck, NothingIsQueuedWithoutAChecker)
{
   Zb::Ptr<Keep> keep(new Keep);
   EXPECT_FALSE(SoftwareUpdateCheckTask::startCheck(keep));
}

} // namespace
