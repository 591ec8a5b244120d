/*
 * Drives the two background task panels with a real task queue and checks their rows, their
 * buttons and the messages they send to their owner. A test creates an Owner, makes a panel as its
 * child, queues ScriptedTasks on the fixture's queue_ and runs the pending Glib calls before
 * reading what the panel shows. One test lets the queue's own thread do the work and waits for it;
 * the others call setManualRun(true) before they queue anything, so that tasks run inside
 * runQueuedTasks() at a known point.
 */
#include "outside/editorpanels/BackgroundTaskPanels.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/EventTimeServer.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/TableWidget.h"
#include "outside/utility/BackgroundTaskBase.h"
#include "outside/utility/BackgroundTaskQueueBase.h"

#include "support/ScriptedTask.h"
#include "support/Text.h"
#include "support/WaitFor.h"
#include "support/Widgets.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

using ZbTest::narrow;
using ZbTest::pumpUntil;

using ZbTest::ScriptedTask;

// The owner of a panel: hears the named messages its child sends.
class Owner : public StandardPanel
{
public:
   Owner() : StandardPanel(StandardPanel::InitArgs(600, 400)) {}
   int handleEvent(Event& event) override
   {
      // Records whatever message arrives, not just the completion one, so an empty list proves
      // complete silence. Other events go on to StandardPanel.
      if (event.type_ == eMessageEvent) {
         heard.push_back(event.message_.c_str());
         return 1;
      }
      return StandardPanel::handleEvent(event);
   }
   // In order of arrival with repeats kept, since completeMessages() has to notice a message sent
   // twice.
   std::vector<std::string> heard;
};

// Works for both panels, as each has three columns: description, progress and state in the
// monitor; description, completion time and outcome in the completed list. The coordinate takes
// the column first, then the row.
template <class Panel>
std::vector<std::string> row(const Panel& panel, int r)
{
   std::vector<std::string> cells;
   for (int column = 0; column < 3; ++column)
      cells.push_back(narrow(panel.getFieldText(XY<int>(column, r))));
   return cells;
}

class BackgroundTaskPanelsTest : public testing::Test
{
protected:
   void SetUp() override
   {
      deleteAllGlobs(false, nullptr);
      Glib::resetForTesting();
   }

   void TearDown() override
   {
      // The queue is emptied and shut down while the panels still exist; deleting the globs first
      // would leave its thread working for panels already gone.
      queue_.clear();
      queue_.shutdown();
      // Also frees the owners that tests create with new and do not delete themselves.
      deleteAllGlobs(false, nullptr);
      Glib::resetForTesting();
   }

   // The panel belongs to the owner passed as its parent, so the returned pointer is for looking
   // at it and must not be deleted by the test.
   template <class Panel>
   Panel* makePanel(Glob* owner)
   {
      StandardPanel::InitArgs args(500, 300);
      args.parent = owner;
      return new Panel(args);
   }

   // A held task keeps the queue's worker until let go.
   Zb::Ptr<ScriptedTask> queue(const wchar_t* description, bool abortable = true, bool succeed = true, bool held = false)
   {
      // The script has to be complete before the task is queued, because the queue's thread may
      // start it at once. Work that returns 0 makes the task end as "Failed".
      Zb::Ptr<ScriptedTask> task(new ScriptedTask("ScriptedTask", description));
      task->setAbortable(abortable);
      if (!succeed)
         task->setWork([](ScriptedTask&) { return 0; });
      if (held)
         task->hold();
      queue_.queue(Zb::Ptr<iBackgroundTask>(task), false);
      return task;
   }

   int completeMessages(const Owner& owner) const
   {
      int count = 0;
      for (const std::string& message : owner.heard)
         count += message == BackgroundTasksMonitorPanel::tasksCompleteMsg().c_str() ? 1 : 0;
      return count;
   }

   // GoogleTest builds a new fixture object for each test, so a call to setManualRun(true) does
   // not carry over to the next one.
   BackgroundTaskQueueBase queue_{L"panel tasks", iBackgroundTaskQueue::eUserQueue};
};

} // namespace

TEST_F(BackgroundTaskPanelsTest, TheMonitorListsRunningTasksAndTellsItsOwnerOnceTheyHaveAllEnded)
{
   auto* owner = new Owner;
   auto* monitor = makePanel<BackgroundTasksMonitorPanel>(owner);
   EXPECT_EQ(monitor->idstring(), "BackgroundTaskView");
   EXPECT_TRUE(monitor->getTasks().empty());

   // Being held, this task occupies the worker, which keeps the second one waiting. That gives a
   // steady state in which both rows can be compared.
   Zb::Ptr<ScriptedTask> first = queue(L"Render titles", true, true, true);
   Zb::Ptr<ScriptedTask> second = queue(L"Make proxies");
   // Without this wait the first row could still read "Waiting" when it is compared.
   ASSERT_TRUE(ZbTest::waitFor([&] { return first->started(); }));
   ASSERT_TRUE(pumpUntil([&] { return monitor->getTasks().size() == 2; }));
   EXPECT_EQ(row(*monitor, 0), (std::vector<std::string>{"Render titles", "0%", "Running"}));
   EXPECT_EQ(row(*monitor, 1), (std::vector<std::string>{"Make proxies", "0%", "Waiting"}));
   EXPECT_EQ(monitor->getTable()->adaptor()->getSize(), 2u) << "the table shows the panel's rows";
   EXPECT_EQ(completeMessages(*owner), 0);

   first->letGo();
   ASSERT_TRUE(pumpUntil([&] { return completeMessages(*owner) > 0; })) << "both tasks end on the queue's own thread";
   EXPECT_TRUE(monitor->getTasks().empty());
   // Lets the queue finish and then delivers whatever is still pending, so that a second message
   // arriving late would be counted below.
   ASSERT_TRUE(queue_.waitForIdle(10000));
   Glib::runPendingCalls();
   EXPECT_EQ(completeMessages(*owner), 1) << "told once, when the list became empty";

   // The count must go from 1 to 2: the monitor announces each emptying of its list, not just the
   // first.
   Zb::Ptr<ScriptedTask> third = queue(L"Export");
   ASSERT_TRUE(pumpUntil([&] { return completeMessages(*owner) == 2; })) << "each time the list empties again";
}

TEST_F(BackgroundTaskPanelsTest, AMonitorThatNeverHeldTasksSaysNothing)
{
   queue_.setManualRun(true);
   auto* owner = new Owner;
   // Both panels share one owner, so a stray message from either of them would show up in heard.
   makePanel<BackgroundTasksMonitorPanel>(owner);
   makePanel<CompletedBackgroundTasksPanel>(owner);
   queue_.runQueuedTasks();
   Glib::runPendingCalls();
   EXPECT_TRUE(owner->heard.empty());
}

TEST_F(BackgroundTaskPanelsTest, TimeEventsRedrawTheProgressOnlyWhileTasksAreListed)
{
   queue_.setManualRun(true);
   auto* owner = new Owner;
   auto* monitor = makePanel<BackgroundTasksMonitorPanel>(owner);
   unsigned redraws = monitor->getTable()->redrawCount();
   EventTimeServer::instance().tick();
   EXPECT_EQ(monitor->getTable()->redrawCount(), redraws) << "nothing listed";

   queue(L"Render titles");
   Glib::runPendingCalls();
   // Read again because listing the new task may itself have redrawn the table; the comparison
   // below must measure the tick alone.
   redraws = monitor->getTable()->redrawCount();
   EventTimeServer::instance().tick();
   EXPECT_GT(monitor->getTable()->redrawCount(), redraws);

   // The monitor goes with its owner while its task is still queued. If it were still registered
   // for time events, the next tick would reach a deleted panel, so getting past that tick is the
   // actual check.
   delete owner;
   EventTimeServer::instance().tick();
   SUCCEED() << "a monitor that has gone hears no more time events";
}

TEST_F(BackgroundTaskPanelsTest, OnlyAnAbortableTaskCanBeAbortedAndThenNeverRuns)
{
   queue_.setManualRun(true);
   auto* owner = new Owner;
   auto* monitor = makePanel<BackgroundTasksMonitorPanel>(owner);
   // Manual run keeps both tasks waiting, and rows follow the order of queueing: fixed is row 0,
   // loose is row 1.
   Zb::Ptr<ScriptedTask> fixed = queue(L"Upgrade project", false);
   Zb::Ptr<ScriptedTask> loose = queue(L"Thumbnails", true);
   Glib::runPendingCalls();
   ASSERT_EQ(monitor->getTasks().size(), 2u);

   monitor->chooseRow(0);
   EXPECT_FALSE(monitor->getAbortButton()->isActive()) << "the project upgrade cannot be aborted";
   // Calls the handler directly, past the inactive button, so the refusal has to hold in the
   // handler as well.
   monitor->handleAbort(NotifyMsg());
   EXPECT_EQ(fixed->getStatus(), iBackgroundTask::eNoOutcome);

   monitor->chooseRow(1);
   ASSERT_TRUE(monitor->getAbortButton()->isActive());
   monitor->getAbortButton()->activate();
   Glib::runPendingCalls();
   // The aborted task keeps its row until the queue is next run, which is why it can still be read
   // here.
   EXPECT_EQ(row(*monitor, 1)[2], "Stopped");
   // One run shows both sides: the queue passes over the aborted task and still starts the other.
   queue_.runQueuedTasks();
   Glib::runPendingCalls();
   EXPECT_FALSE(loose->started()) << "an aborted task does not start";
   EXPECT_EQ(loose->getStatus(), iBackgroundTask::eStopped);
   EXPECT_TRUE(fixed->started());
}

TEST_F(BackgroundTaskPanelsTest, CompletedTasksAreListedNewestFirstUntilCleared)
{
   queue_.setManualRun(true);
   queue(L"Before the panel");
   queue_.runQueuedTasks();
   auto* owner = new Owner;
   auto* completed = makePanel<CompletedBackgroundTasksPanel>(owner);
   // No pending calls are run before this check, so the earlier record has to be there as soon as
   // the panel is made.
   ASSERT_EQ(completed->getRecords().size(), 1u) << "records made before the panel are listed";

   queue(L"Relink media", true, false);
   queue(L"Consolidate");
   queue_.runQueuedTasks();
   Glib::runPendingCalls();
   ASSERT_EQ(completed->getRecords().size(), 3u);
   // Queued as "Before the panel", "Relink media", "Consolidate", so newest first puts them in
   // rows 2, 1 and 0.
   EXPECT_EQ(row(*completed, 0)[0], "Consolidate");
   EXPECT_EQ(row(*completed, 0)[2], "Complete");
   EXPECT_EQ(row(*completed, 1)[0], "Relink media");
   EXPECT_EQ(row(*completed, 1)[2], "Failed");
   EXPECT_FALSE(row(*completed, 0)[1].empty()) << "the completion time is shown";

   ASSERT_TRUE(completed->getClearButton()->isActive());
   completed->getClearButton()->activate();
   Glib::runPendingCalls();
   EXPECT_TRUE(completed->getRecords().empty());
   EXPECT_TRUE(queue_.getCompletedTasks().empty()) << "the queue forgets them too";
   // With no records left there is nothing to clear, so the button turns itself off again.
   EXPECT_FALSE(completed->getClearButton()->isActive());

   // A task without a description is named by its id, made readable: no row is blank.
   queue_.queue(Zb::Ptr<iBackgroundTask>(new ScriptedTask("ProjectUpgradeTask")), false);
   queue_.runQueuedTasks();
   Glib::runPendingCalls();
   // One record, not four: the cleared ones stay away, and the panel goes on listing new ones.
   ASSERT_EQ(completed->getRecords().size(), 1u);
   // The id is split at its capitals and lowered after the first word: "ProjectUpgradeTask"
   // becomes "Project upgrade task".
   EXPECT_EQ(row(*completed, 0)[0], "Project upgrade task");
}
