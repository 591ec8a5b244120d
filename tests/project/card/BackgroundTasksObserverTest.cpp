/*
 * Drives a BackgroundTasksObserver with scripted tasks and checks what it makes of them: creation
 * and progress notices, a root-window gauge, a task log panel for errors and a status message for
 * memorable tasks. The fixture's queue is in manual mode, so a task's work runs only when a test
 * asks for it. Notices and panels are checked after the pending user-interface calls have been run
 * as well. Progress scans are driven by time events handed straight to the observer. The last
 * tests cover project changes, the place in the shut-down order and the single program-wide
 * instance.
 */
#include "outside/editing/EditManager.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/importexport/ExportTasksQueue.h"
#include "outside/toolkit/Canvas.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/MessageBase.h"
#include "outside/toolkit/RootWindowProgress.h"
#include "outside/utility/BackgroundTaskBase.h"
#include "outside/utility/BackgroundTaskQueueBase.h"
#include "outside/utility/Journal.h"
#include "outside/utility/Shutdown.h"
#include "outside/utility/UIBackgroundTasksQueue.h"
#include "project/card/BackgroundTasksObserver.h"

#include "support/Files.h"
#include "support/FreshProcess.h"
#include "support/ManualRun.h"
#include "support/ScriptedTask.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <utility>
#include <vector>

namespace {

Zb::Ptr<iBackgroundTask> task(const wchar_t* description, int importance, float progress = 0,
                              std::vector<std::pair<const wchar_t*, int>> lines = {}, bool stop = false)
{
   // Its importance, progress, log lines and final status as the test gives them.
   Zb::Ptr<ZbTest::ScriptedTask> task(new ZbTest::ScriptedTask("ScriptedTask", description, 1, importance));
   // A progress of 0 leaves the log untouched, which is how the tests express a task that has not
   // started.
   if (progress > 0)
      task->getLog()->updateProgress(progress, {});
   // The lines are moved into the closure because the work runs long after this function has
   // returned. The texts themselves are plain pointers, so callers must pass literals or other
   // strings that outlive the task.
   task->setWork([lines = std::move(lines), stop](ZbTest::ScriptedTask& self) {
      for (const auto& [text, type] : lines)
         self.getLog()->write(text, type);
      if (stop)
         self.setStatus(iBackgroundTask::eStopped);
      return 1;
   });
   return Zb::Ptr<iBackgroundTask>(task);
}

// Collects the status messages among the children of the root canvas. The pointers are borrowed:
// they are good only until the widgets are deleted.
std::vector<StatusMessage*> statusMessages()
{
   std::vector<StatusMessage*> found;
   canvas_walk_children(glib_rootcanvas(), [&found](Canvas* c) {
      if (auto* message = dynamic_cast<StatusMessage*>(canvas_to_glob(c)))
         found.push_back(message);
   });
   return found;
}

// Each test has its own observer over a user queue in manual mode, and hears the observer's
// notifications.
class BackgroundTasksObserverTest : public testing::Test
{
protected:
   // Starts from an empty root canvas and a reset Glib, so that neither widgets nor pending calls
   // of an earlier test are counted in this one.
   void SetUp() override
   {
      deleteAllGlobs(false, nullptr);
      Glib::resetForTesting();
      queue_.setManualRun(true);
      // The program's own observer (made by any project label an earlier test built) would
      // answer the test's tasks too.
      BackgroundTasksObserver::instance()->shutdown(Shutdown::eNormalExit);
   }

   // The fixture lets go of its observer before the queue is emptied and the widgets are deleted,
   // so this clean-up is not meant to be observed. Glib is reset last, after the steps that could
   // still post calls to it.
   void TearDown() override
   {
      observer_ = nullptr;
      queue_.clear();
      deleteAllGlobs(false, nullptr);
      Glib::resetForTesting();
   }

   // Separate from SetUp because some tests must queue tasks before the observer exists. A second
   // call replaces the observer, while the guards of the earlier one stay in the vector until the
   // fixture is destroyed.
   void observe()
   {
      observer_ = Zb::Ptr<BackgroundTasksObserver>(new BackgroundTasksObserver);
      guards_.push_back(observer_->addListener(
         Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new MethodCallback<BackgroundTasksObserverTest, NotifyMsg, int>(
            this, &BackgroundTasksObserverTest::heardCreation)),
         BackgroundTasksObserver::kTaskCreationMsg));
      guards_.push_back(observer_->addListener(
         Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new MethodCallback<BackgroundTasksObserverTest, NotifyMsg, int>(
            this, &BackgroundTasksObserverTest::heardProgress)),
         BackgroundTasksObserver::kTaskProgressMsg));
   }

   // Stores a copy of the description, so the list can be compared after the task itself is gone.
   int heardCreation(const NotifyMsg& message)
   {
      created_.push_back(message.getData<BackgroundTasksObserver::TaskCreationEvent>()->task->getDescription().c_str());
      return 0;
   }
   int heardProgress(const NotifyMsg& message)
   {
      progress_.push_back(message.getData<BackgroundTasksObserver::TaskProgressEvent>()->progress);
      return 0;
   }

   // Calls the observer directly instead of going through a timer, so the number of ticks it has
   // seen is exactly the number the test sent.
   void timeEvents(int count)
   {
      for (int i = 0; i < count; ++i) {
         Event tick(eTimeTick);
         observer_->handleEvent(tick);
      }
   }

   // The order matters: the work has to finish first, because the pending calls that follow carry
   // the observer's reaction to the completion.
   void runAll()
   {
      queue_.runQueuedTasks();
      Glib::runPendingCalls();
   }

   // Declared before the observer and the guards, so it is destroyed after them; members go in
   // reverse order of declaration.
   BackgroundTaskQueueBase queue_{L"test tasks", iBackgroundTaskQueue::eUserQueue};
   Zb::Ptr<BackgroundTasksObserver> observer_;
   std::vector<Zb::Ptr<Zb::Guard>> guards_;
   std::vector<std::wstring> created_;
   std::vector<float> progress_;
};

} // namespace

// Three tasks differ in one property each: importance 1 with no progress is announced, importance
// 0 is not, and importance 1 at progress 1.0 counts as finished. No work is run here, so the
// notice comes from queueing alone.
TEST_F(BackgroundTasksObserverTest, AnnouncesNewTasksThatMatterOnTheUserInterfaceThread)
{
   observe();
   queue_.queue(task(L"render", 1), false);
   queue_.queue(task(L"unseen", 0), false);
   queue_.queue(task(L"already done", 1, 1.0f), false);
   EXPECT_TRUE(created_.empty()) << "notices wait for the user-interface thread";
   Glib::runPendingCalls();
   EXPECT_EQ(created_, std::vector<std::wstring>{L"render"}) << "importance 0 and finished tasks are not announced";
}

TEST_F(BackgroundTasksObserverTest, CombinedProgressIsThatOfTheLeastAdvancedObservableTask)
{
   struct Case
   {
      const char* what;
      std::vector<std::pair<int, float>> tasks; // importance, progress
      std::vector<float> announced;
   };
   const Case cases[] = {
      {"two tasks", {{1, 0.3f}, {1, 0.8f}}, {0.3f}},
      {"never below 2 %", {{1, 0.01f}}, {0.02f}},
      {"not started, normal importance: not counted", {{1, 0.0f}}, {0.0f}},
      {"not started, memorable: counted", {{2, 0.0f}}, {0.02f}},
      {"importance 0 never counts", {{0, 0.5f}, {1, 0.6f}}, {0.6f}},
      {"nothing queued: nothing announced", {}, {}},
   };
   for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      for (const auto& [importance, progress] : c.tasks)
         queue_.queue(task(L"t", importance, progress), false);
      // Drops anything announced while the previous row was being cleaned up, so the size check
      // below sees this row only.
      progress_.clear();
      // A new observer per row restarts the count of time events; otherwise seven events might
      // already complete a group of eight. It is made after the tasks were queued, so it has to
      // find them in the queue itself.
      observe();
      timeEvents(7);
      EXPECT_TRUE(progress_.empty()) << "one time event in eight";
      timeEvents(1);
      ASSERT_EQ(progress_.size(), c.announced.size());
      for (size_t i = 0; i < c.announced.size(); ++i)
         EXPECT_FLOAT_EQ(progress_[i], c.announced[i]);
      Gauge* gauge = glib_rootWindowProgressGauge();
      // The emptiness test comes first because the last row announces nothing and has no element
      // 0. A gauge is expected only for a progress above 0, so an announced 0.0 leaves the root
      // window without one.
      if (!c.announced.empty() && c.announced[0] > 0) {
         ASSERT_NE(gauge, nullptr) << "the root window shows the progress";
         EXPECT_FLOAT_EQ(float(gauge->getMeasure()), c.announced[0]);
      } else {
         EXPECT_EQ(gauge, nullptr);
      }
      // The rows share one queue, so leftover tasks would lower the next row's minimum. Running
      // the pending calls here keeps notices about these tasks out of the next row.
      queue_.clear();
      Glib::runPendingCalls();
   }
}

// Follows one panel through its life: absent, created by the first reported error, extended by a
// later one, closed and created anew. The item counts grow only for tasks that are reported, which
// makes them the check for tasks that must be ignored.
TEST_F(BackgroundTasksObserverTest, ErrorsOfFinishedTasksAreGatheredIntoOneTaskLogPanel)
{
   observe();
   queue_.queue(task(L"hidden", 0, 0, {{L"broken", 4}}), false);
   runAll();
   EXPECT_EQ(observer_->getTaskLogPanel(), nullptr) << "a task of importance 0 is not reported when it completes";
   queue_.queue(task(L"import", 1, 0, {{L"read 3 files", 0}, {L"file 2 unreadable", 4}}), false);
   runAll();
   Logger* panel = observer_->getTaskLogPanel();
   ASSERT_NE(panel, nullptr);
   EXPECT_EQ(ZbTest::narrow(panel->getTitle()), ZbTest::narrow(resourceStrW(13056)));
   std::vector<std::tuple<std::string, int, int>> shown;
   for (const LoggerBase::Item& item : panel->getItems())
      shown.emplace_back(ZbTest::narrow(item.text), item.outputType, item.indent);
   using Line = std::tuple<std::string, int, int>;
   // The description is a row of its own with type 8 and indent 0, followed by the task's two
   // lines at indent 1. The harmless line is listed too: one error is enough to bring in the whole
   // log of the task.
   EXPECT_EQ(shown, (std::vector<Line>{{"import", 8, 0}, {"read 3 files", 0, 1}, {"file 2 unreadable", 4, 1}}))
      << "headed by the description, every item indented below it";

   // A stopped task's errors are the user's own doing; a warning is no error.
   queue_.queue(task(L"stopped", 1, 0, {{L"broken", 4}}, true), false);
   queue_.queue(task(L"warned", 1, 0, {{L"odd", 2}}), false);
   runAll();
   // Still the three rows of the import task, so neither the stopped task nor the one with a type
   // 2 line added anything.
   EXPECT_EQ(panel->getItems().size(), 3u);

   // Type 6 is reported just as type 4 is. The heading and one line bring the panel from 3 to 5
   // rows.
   queue_.queue(task(L"export", 1, 0, {{L"disk full", 6}}), false);
   runAll();
   EXPECT_EQ(observer_->getTaskLogPanel(), panel) << "a second task joins the open panel";
   EXPECT_EQ(panel->getItems().size(), 5u);
   EXPECT_EQ(canvas_to_glob(glib_rootcanvas()->lastChild()), panel) << "brought to the top";

   // Closing the panel ends the gathered log; the next task starts a new one.
   delete panel;
   // The observer must have forgotten the deleted panel by now, or it would add to freed memory.
   // The count of 2 below is one heading and one line, so nothing was carried over.
   queue_.queue(task(L"scan", 1, 0, {{L"no media", 4}}), false);
   runAll();
   ASSERT_NE(observer_->getTaskLogPanel(), nullptr);
   EXPECT_EQ(observer_->getTaskLogPanel()->getItems().size(), 2u);
}

// The first four tasks each miss exactly one condition: importance 2, not stopped, and some
// output. Only the fifth meets them all.
TEST_F(BackgroundTasksObserverTest, MemorableTasksThatEndCleanlyAreNamedInAStatusMessage)
{
   observe();
   queue_.queue(task(L"ordinary", 1, 0, {{L"done", 9}}), false);
   queue_.queue(task(L"unseen", 0, 0, {{L"done", 9}}), false);
   queue_.queue(task(L"stopped", 2, 0, {{L"done", 9}}, true), false);
   queue_.queue(task(L"silent", 2), false);
   runAll();
   EXPECT_TRUE(statusMessages().empty()) << "not memorable, not seen, stopped, or no output";

   queue_.queue(task(L"Backup", 2, 0, {{L"done", 9}}), false);
   runAll();
   const std::vector<StatusMessage*> shown = statusMessages();
   ASSERT_EQ(shown.size(), 1u);
   // Built from the same resource text the program uses, so the test does not depend on its
   // wording.
   const std::wstring expected = resourceStrW(13857).substitute(L"$DESCRIPTION$", L"Backup").c_str();
   EXPECT_EQ(std::wstring(shown[0]->getText().getString().c_str()), expected);
   // Guards the comparison above: if the resource text lost its placeholder, both sides could
   // match without naming the task.
   EXPECT_NE(expected.find(L"Backup"), std::wstring::npos);
}

// The task is left at progress 0.5 until it runs, so the list shows the whole course: 0.5 from the
// scan, then a single 0.0 when nothing observable remains.
TEST_F(BackgroundTasksObserverTest, TheLastCompletionAnnouncesNoProgressOnceAndStopsTheScan)
{
   queue_.queue(task(L"a", 1, 0.5f), false);
   observe();
   timeEvents(8);
   ASSERT_EQ(progress_, std::vector<float>{0.5f});
   runAll();
   EXPECT_EQ(progress_, (std::vector<float>{0.5f, 0.0f}));
   EXPECT_FALSE(observer_->anyObservableTasks());
   // Sixteen events would be two scans if scanning went on, so an unchanged list shows that it has
   // stopped.
   timeEvents(16);
   EXPECT_EQ(progress_.size(), 2u) << "the scan rests until a task is created";
   EXPECT_EQ(glib_rootWindowProgressGauge(), nullptr);
}

// The same completed records are kept through both project changes. Going from the lobby into the
// project must leave them alone; going back to the lobby must remove them.
TEST_F(BackgroundTasksObserverTest, LeavingAProjectClearsTheCompletedExportAndInterfaceTasks)
{
   const std::string space = ZbTest::homeFile("observer-space/");
   std::filesystem::create_directories(space);
   ProjectSpacesManager::setCurrentProjectSpace(ZbTest::wide(space));
   Zb::ProjectSummary project;
   project.name_ = L"Film";
   ASSERT_TRUE(EditManager::createProject(project, {}));
   // The starting point is set explicitly, because what is cleared depends on which project is
   // being left.
   ASSERT_EQ(EditManager::setCurrentProject(EditManager::lobbyCookie(), 0), 0);
   observe();

   std::vector<BackgroundTaskQueueBase*> queues{ExportTasksQueue::instance(), UIBackgroundTasksQueue::instance()};
   // These two queues are shared by the program, so manual mode is held by a scoped object for one
   // pass of the loop rather than set for good.
   auto finishOne = [&queues] {
      for (BackgroundTaskQueueBase* queue : queues) {
         const ZbTest::ManualRun manual(queue);
         queue->queue(task(L"t", 0), false);
         queue->runQueuedTasks();
      }
   };
   finishOne();
   ASSERT_EQ(EditManager::setCurrentProject(project.cookie_, 0), 0);
   for (BackgroundTaskQueueBase* queue : queues)
      EXPECT_FALSE(queue->getCompletedTasks().empty()) << "leaving the lobby clears nothing";

   ASSERT_EQ(EditManager::setCurrentProject(EditManager::lobbyCookie(), 0), 0);
   for (BackgroundTaskQueueBase* queue : queues)
      EXPECT_TRUE(queue->getCompletedTasks().empty()) << "leaving the project clears the records";
   Glib::runPendingCalls();
}

// One callback at 99 and one at 101 each queue a task that would normally be announced. Hearing
// only the first places the observer's own callback between them.
TEST_F(BackgroundTasksObserverTest, ItStopsListeningInTheShutDownGroupOfPriorityOneHundred)
{
   // Running the shut-down callbacks affects the whole process, so this happens in one of its own
   // and cannot disturb other tests.
   ZbTest::inFreshProcess([this] {
      observe();
      // Tasks created just before and just after priority 100 of the shut-down.
      class Create : public Shutdown::iCallback
      {
      public:
         Create(BackgroundTaskQueueBase& queue, const wchar_t* name) : queue_(queue), name_(name) {}
         void execute(const Shutdown::eExitType&) override
         {
            // Delivers the notice inside the callback, so that whether it is heard depends on this
            // moment of the shut-down and not on a later one.
            queue_.queue(task(name_, 1, 0.5f), false);
            Glib::runPendingCalls();
         }

      private:
         BackgroundTaskQueueBase& queue_;
         const wchar_t* name_;
      };
      Shutdown::addCallback(new Create(queue_, L"before"), 99);
      Shutdown::addCallback(new Create(queue_, L"after"), 101);
      Shutdown::executeCallbacks(Shutdown::eNormalExit);
      EXPECT_EQ(created_, std::vector<std::wstring>{L"before"}) << "heard until its callback at 100, not after";
   });
}

// Needs no fixture, as it looks only at the identity of the instance and not at any queue.
TEST(BackgroundTasksObserverProcess, OneObserverForTheProgram)
{
   BackgroundTasksObserver* observer = BackgroundTasksObserver::instance();
   EXPECT_EQ(observer, BackgroundTasksObserver::instance());
   // Its shut-down leaves the other tests of this process to their own observers.
   observer->shutdown(Shutdown::eNormalExit);
}
