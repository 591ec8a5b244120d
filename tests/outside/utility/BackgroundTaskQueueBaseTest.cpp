/*
 * Checks the queue that runs background tasks one after another, on its worker thread or, in
 * manual mode, on the caller's. Tasks go from queued to running to completed, and listeners
 * registered with the manager by queue kind hear of both ends. Gated tasks hold the worker at a
 * known point, so a test can look at the waiting tasks without racing it. The tests share a
 * fixture with one internal queue and a locked list of the names that ran. They also cover
 * clearing, the end of a queue, shut-down and queueing from inside a notice.
 */
#include "outside/utility/BackgroundTaskQueueBase.h"

#include "outside/utility/BackgroundTaskBase.h"
#include "outside/utility/BackgroundTaskQueueManager.h"
#include "outside/utility/Shutdown.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/UIBackgroundTasksQueue.h"
#include "support/FreshProcess.h"
#include "support/ScriptedTask.h"
#include "support/StatusTask.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using StatusTask = ZbTest::StatusTask;

// A task that records its run: the thread and the status its queue reported when it started,
// and its name in the test's list when it ends. A gated task waits in run until the test
// lets it go, or until it is asked to stop.
class RecordingTask : public ZbTest::ScriptedTask
{
public:
   // The list and its lock are borrowed, so both must still exist when the task runs.
   RecordingTask(const std::string& name, std::vector<std::string>* runs, std::mutex* runsLock, bool gated, int lifetime)
      : ScriptedTask(name, fromUTF8(name.c_str()), lifetime)
   {
      // Runs inside the task, on the thread that executes it; the current status is kept per
      // thread and would read differently from the test's own thread.
      whenStarted([this](ScriptedTask&) {
         ranOn = std::this_thread::get_id();
         statusSeenInside = BackgroundTaskQueueBase::getCurrentTaskStatus();
      });
      // The name is added by the work step, so a task dropped while waiting leaves no entry. The
      // lock is needed because the test may read the list while the worker adds to it.
      setWork([name, runs, runsLock](ScriptedTask&) {
         std::lock_guard<std::mutex> hold(*runsLock);
         runs->push_back(name);
         return 1;
      });
      if (gated)
         holdUntilStopped();
   }

   // Atomic because a test reads it while the task is still held at its gate; -1 means the task
   // has not started.
   std::atomic<int> statusSeenInside{-1};
   // Not atomic, so read it only once the task has finished, as after waitForIdle.
   std::thread::id ranOn;
};

class BackgroundTaskQueueTest : public ::testing::Test
{
protected:
   Zb::Ptr<RecordingTask> task(const std::string& name, bool gated = false, int lifetime = 1)
   {
      return Zb::Ptr<RecordingTask>(new RecordingTask(name, &runs_, &runsLock_, gated, lifetime));
   }

   std::vector<std::string> runs()
   {
      // Hands out a copy made under the lock, so the caller can compare it while the worker goes
      // on.
      std::lock_guard<std::mutex> hold(runsLock_);
      return runs_;
   }

   // Built without a kind, which makes it an internal queue; the notice tests below rely on that.
   Zb::Ptr<BackgroundTaskQueueBase> queue_{new BackgroundTaskQueueBase(L"Test Tasks")};
   std::vector<std::string> runs_;
   std::mutex runsLock_;
};

// Collects the task notices of one queue kind as "queued a", "completed a".
class NoticeLog
{
public:
   explicit NoticeLog(int kind)
   {
      // The general type brings both the queued and the completed notices to the one method hear,
      // which tells them apart by name.
      guard_ = BackgroundTaskQueueManager::instance()->addListener(
         kind,
         Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new MethodCallback<NoticeLog, NotifyMsg, int>(this, &NoticeLog::hear)),
         NotifyMsgTypeDictionary::instance().generalType());
   }

   std::vector<std::string> lines()
   {
      std::lock_guard<std::mutex> hold(lock_);
      return lines_;
   }

private:
   int hear(const NotifyMsg& message)
   {
      const Zb::Ptr<iBackgroundTask> task = message.getData<iBackgroundTask>();
      // Whatever is not named BackgroundTaskQueued is logged as completed, so a further kind of
      // notice would show up here as a completion.
      const std::string what = message.getMessageName() == "BackgroundTaskQueued" ? "queued " : "completed ";
      // Notices come from different threads: a completion can arrive on the worker while the
      // test's thread queues or reads the lines.
      std::lock_guard<std::mutex> hold(lock_);
      lines_.push_back(what + (task ? task->getID().c_str() : "?"));
      return 0;
   }

   std::mutex lock_;
   std::vector<std::string> lines_;
   // Declared last and so destroyed first, while the lock and the lines that hear uses still
   // exist.
   Zb::Ptr<Zb::Guard> guard_;
};

} // namespace

TEST(BackgroundTaskQueueBase, CurrentTaskStatusIsThatOfTheCallingThreadsTask)
{
   EXPECT_EQ(BackgroundTaskQueueBase::getCurrentTaskStatus(), iBackgroundTask::eNoOutcome) << "no task runs here";
   StatusTask outer;
   StatusTask inner;
   {
      // The mark lasts as long as this object: its scope stands for the run of the task. The
      // status is looked up at each call, so the change to stopped below shows at once.
      BackgroundTaskQueueBase::RunningTask running(&outer);
      EXPECT_EQ(BackgroundTaskQueueBase::getCurrentTaskStatus(), iBackgroundTask::eRunning);
      outer.setStatus(iBackgroundTask::eStopped);
      EXPECT_EQ(BackgroundTaskQueueBase::getCurrentTaskStatus(), iBackgroundTask::eStopped);
      int elsewhere = -1;
      // The join comes before the read, so a plain int is enough to bring the result back.
      std::thread([&] { elsewhere = BackgroundTaskQueueBase::getCurrentTaskStatus(); }).join();
      EXPECT_EQ(elsewhere, iBackgroundTask::eNoOutcome) << "another thread runs no task";
      {
         // Marks nest: the inner one hides the outer task, and its end brings the outer task back
         // instead of clearing the mark.
         BackgroundTaskQueueBase::RunningTask nested(&inner);
         EXPECT_EQ(BackgroundTaskQueueBase::getCurrentTaskStatus(), iBackgroundTask::eRunning);
      }
      EXPECT_EQ(BackgroundTaskQueueBase::getCurrentTaskStatus(), iBackgroundTask::eStopped) << "the outer task again";
   }
   EXPECT_EQ(BackgroundTaskQueueBase::getCurrentTaskStatus(), iBackgroundTask::eNoOutcome);
}

TEST_F(BackgroundTaskQueueTest, RunsTasksOneAtATimeInOrderOnItsOwnThread)
{
   // Gated, so that the other two are surely still waiting when their order is checked.
   const Zb::Ptr<RecordingTask> first = task("first", true);
   const Zb::Ptr<RecordingTask> second = task("second");
   const Zb::Ptr<RecordingTask> urgent = task("urgent");
   ASSERT_TRUE(queue_->queue(first, false));
   // Without this wait the urgent task could be put ahead of the first one before the worker has
   // taken it.
   ASSERT_TRUE(ZbTest::waitFor([&] { return first->started(); }));
   queue_->queue(second, false);
   // True puts the task at the front of the waiting ones. Second was queued earlier, yet the order
   // becomes first, urgent, second.
   queue_->queue(urgent, true);
   EXPECT_EQ(first->getQueue(), queue_.get());
   EXPECT_EQ(first->statusSeenInside, iBackgroundTask::eRunning) << "the worker marks the task it runs";
   EXPECT_EQ(queue_->getQueuedTasks(),
             (std::vector<Zb::Ptr<iBackgroundTask>>{Zb::Ptr<iBackgroundTask>(first), Zb::Ptr<iBackgroundTask>(urgent),
                                                    Zb::Ptr<iBackgroundTask>(second)}))
      << "the running task first, then the waiting ones in the order they will run";
   EXPECT_FALSE(queue_->waitForIdle(1)) << "a task still runs";

   first->letGo();
   ASSERT_TRUE(queue_->waitForIdle(10000));
   EXPECT_EQ(runs(), (std::vector<std::string>{"first", "urgent", "second"}));
   EXPECT_NE(first->ranOn, std::this_thread::get_id());
   EXPECT_EQ(urgent->ranOn, first->ranOn);
   EXPECT_EQ(second->ranOn, first->ranOn) << "one worker thread";
   EXPECT_EQ(second->getStatus(), iBackgroundTask::eComplete);
   EXPECT_TRUE(queue_->empty());
   EXPECT_TRUE(queue_->getQueuedTasks().empty());

   // The records outlast the run: the queue is empty by now, but each completed task can still be
   // looked up with its description, status, log and time.
   const auto completed = queue_->getCompletedTasks();
   ASSERT_EQ(completed.size(), 3u);
   EXPECT_EQ(completed[1].description, LightweightString<wchar_t>(L"urgent")) << "records in the order the tasks completed";
   EXPECT_EQ(completed[2].status, iBackgroundTask::eComplete);
   EXPECT_EQ(completed[2].log, second->getLog());
   EXPECT_NE(completed[2].completedAt, 0u);
   queue_->clearCompletedTasks();
   EXPECT_TRUE(queue_->getCompletedTasks().empty());
}

TEST_F(BackgroundTaskQueueTest, ManualModeRunsQueuedTasksOnTheCallingThread)
{
   queue_->setManualRun(true);
   const Zb::Ptr<RecordingTask> a = task("a");
   queue_->queue(a, false);
   queue_->queue(task("b"), false);
   // Queued at the front: a and b are waiting, so the order to run becomes c, a, b.
   queue_->queue(task("c"), true);
   EXPECT_FALSE(queue_->waitForIdle(20)) << "nothing runs until the test says so";
   EXPECT_TRUE(runs().empty());

   EXPECT_EQ(queue_->runQueuedTasks(), 3u);
   EXPECT_EQ(runs(), (std::vector<std::string>{"c", "a", "b"}));
   EXPECT_EQ(a->ranOn, std::this_thread::get_id());
   // Nothing is left to run, so even a wait of 0 succeeds.
   EXPECT_TRUE(queue_->waitForIdle(0));

   // Queued while manual mode is still on, so leaving that mode must itself set the worker going;
   // no later queue call does it.
   queue_->queue(task("d"), false);
   queue_->setManualRun(false);
   ASSERT_TRUE(queue_->waitForIdle(10000)) << "the worker takes over again";
   EXPECT_EQ(runs().back(), "d");
}

TEST_F(BackgroundTaskQueueTest, ClearDropsWaitingTasksAndLetsTheRunningOneFinish)
{
   // Registered before the first task is queued, so that no notice is missed.
   NoticeLog notices(iBackgroundTaskQueue::eInternalQueue);
   const Zb::Ptr<RecordingTask> running = task("running", true);
   const Zb::Ptr<RecordingTask> waiting = task("waiting");
   queue_->queue(running, false);
   ASSERT_TRUE(ZbTest::waitFor([&] { return running->started(); }));
   queue_->queue(waiting, false);

   // The running task is held at its gate, so only the waiting one is dropped. It is marked
   // stopped and finished at once, without the worker.
   queue_->clear();
   EXPECT_EQ(waiting->getStatus(), iBackgroundTask::eStopped);
   waiting->waitForCompletion(); // returns: a dropped task is finished, not forgotten
   EXPECT_EQ(queue_->getQueuedTasks().size(), 1u);

   running->letGo();
   ASSERT_TRUE(queue_->waitForIdle(10000));
   EXPECT_EQ(runs(), (std::vector<std::string>{"running"})) << "the dropped task never ran";
   // The dropped task completes first, since clear ends it while the other is still held. The
   // lines are read straight after waitForIdle, so the last notice must be out before the queue
   // counts as idle.
   EXPECT_EQ(notices.lines(), (std::vector<std::string>{"queued running", "queued waiting", "completed waiting",
                                                        "completed running"}));
}

TEST_F(BackgroundTaskQueueTest, NoticesGoToTheListenersOfTheQueuesKindOnly)
{
   NoticeLog internal(iBackgroundTaskQueue::eInternalQueue);
   NoticeLog user(iBackgroundTaskQueue::eUserQueue);
   Zb::Ptr<BackgroundTaskQueueBase> userQueue(new BackgroundTaskQueueBase(L"Project Tasks", iBackgroundTaskQueue::eUserQueue));

   // Each queue gets one task of its own name, so a notice sent to the wrong kind would show as an
   // extra line.
   queue_->queue(task("internal"), false);
   userQueue->queue(task("project"), false);
   ASSERT_TRUE(queue_->waitForIdle(10000));
   ASSERT_TRUE(userQueue->waitForIdle(10000));

   EXPECT_EQ(internal.lines(), (std::vector<std::string>{"queued internal", "completed internal"}));
   EXPECT_EQ(user.lines(), (std::vector<std::string>{"queued project", "completed project"}));
}

TEST_F(BackgroundTaskQueueTest, TheManagerKnowsEachQueueByKindWhileItExists)
{
   BackgroundTaskQueueManager* manager = BackgroundTaskQueueManager::instance();
   iBackgroundTaskQueue* ui = UIBackgroundTasksQueue::instance();
   EXPECT_EQ(UIBackgroundTasksQueue::instance(), ui) << "one per process";
   EXPECT_EQ(ui->getKind(), iBackgroundTaskQueue::eUserQueue);
   EXPECT_TRUE(ui->getName() == L"UI Background Tasks");

   // Created after the UI queue and therefore listed after it.
   Zb::Ptr<BackgroundTaskQueueBase> project(new BackgroundTaskQueueBase(L"Project Tasks", iBackgroundTaskQueue::eUserQueue));
   EXPECT_EQ(manager->getQueues(iBackgroundTaskQueue::eUserQueue),
             (std::vector<iBackgroundTaskQueue*>{ui, project.get()}));
   EXPECT_EQ(manager->getQueues(iBackgroundTaskQueue::eInternalQueue), (std::vector<iBackgroundTaskQueue*>{queue_.get()}));

   const Zb::Ptr<RecordingTask> keep = task("must finish", false, 0);
   // Manual mode keeps the task waiting, so it can first be counted and then be dropped along with
   // its queue.
   project->setManualRun(true);
   project->queue(keep, false);
   int lifetimeZero = 0;
   for (iBackgroundTaskQueue* queue : manager->getQueues(iBackgroundTaskQueue::eUserQueue))
      for (const Zb::Ptr<iBackgroundTask>& waiting : queue->getQueuedTasks())
         lifetimeZero += waiting->getLifetime() == 0;
   EXPECT_EQ(lifetimeZero, 1) << "what the project-exit check looks for";

   // Lets go of the test's only reference to the queue. The manager hands out plain pointers, so a
   // list fetched earlier must not be used from here on; the task itself lives on through keep.
   project = nullptr;
   EXPECT_EQ(manager->getQueues(iBackgroundTaskQueue::eUserQueue), (std::vector<iBackgroundTaskQueue*>{ui}));
   EXPECT_EQ(keep->getStatus(), iBackgroundTask::eStopped) << "a queue that goes drops its tasks";
}

// The shut-down is for good (the process is exiting, every started queue stops): it runs in a
// fresh run of the test program.
TEST_F(BackgroundTaskQueueTest, ShutdownStopsTheQueueAtItsPriorityAndRefusesLaterTasks)
{
   ZbTest::inFreshProcess([this] {
      const Zb::Ptr<RecordingTask> running = task("running", true);
      const Zb::Ptr<RecordingTask> waiting = task("waiting");
      queue_->queue(running, false);
      ASSERT_TRUE(ZbTest::waitFor([&] { return running->started(); }));
      queue_->queue(waiting, false);

      // Static, so that the callbacks can reach them without capturing anything.
      static Zb::Ptr<RecordingTask> watched;
      static int statusAt200 = -1;
      static int statusAt202 = -1;
      watched = running;
      // The two callbacks stand on either side of the queue's own at 201. Lower numbers run first,
      // so the task is seen once before and once after its queue is stopped.
      Shutdown::addCallback([](Shutdown::eExitType) { statusAt200 = watched->getStatus(); }, 200);
      Shutdown::addCallback([](Shutdown::eExitType) { statusAt202 = watched->getStatus(); }, 202);

      // No letGo is called in this test: the stop request alone must open the gate, or the queue
      // would wait for its task without end.
      Shutdown::executeCallbacks(0); // the running task sees the stop request and returns

      EXPECT_EQ(statusAt200, iBackgroundTask::eRunning) << "the user interface goes before the queues";
      EXPECT_EQ(statusAt202, iBackgroundTask::eStopped) << "the queue stopped its task at 201 and waited for it";
      EXPECT_EQ(waiting->getStatus(), iBackgroundTask::eStopped);
      // The stopped task still does its work step after leaving the gate and so records its name;
      // the waiting one never gets that far.
      EXPECT_EQ(runs(), (std::vector<std::string>{"running"}));

      const Zb::Ptr<RecordingTask> late = task("late");
      EXPECT_FALSE(queue_->queue(late, false));
      // A refused task is marked stopped as well, and so does not look as if it were still to run.
      EXPECT_EQ(late->getStatus(), iBackgroundTask::eStopped);
      EXPECT_TRUE(queue_->empty());
      // Drops the static reference here instead of leaving it until the statics are destroyed at
      // exit.
      watched = nullptr;
   });
}

TEST_F(BackgroundTaskQueueTest, ACompletionListenerMayQueueAFollowUpOnTheSameQueue)
{
   struct FollowUp
   {
      int hear(const NotifyMsg& message)
      {
         const Zb::Ptr<iBackgroundTask> done = message.getData<iBackgroundTask>();
         // The check of the name ends the chain: the completion of second comes through here too
         // and would otherwise queue it again.
         if (done && std::string(done->getID().c_str()) == "first")
            queue->queue(next, false); // on the worker thread, inside the notice
         return 0;
      }
      BackgroundTaskQueueBase* queue;
      Zb::Ptr<iBackgroundTask> next;
   } followUp{queue_.get(), Zb::Ptr<iBackgroundTask>(task("second"))};
   // The callback holds a plain pointer to followUp, which is declared before the guard and so
   // outlives it.
   const Zb::Ptr<Zb::Guard> guard = BackgroundTaskQueueManager::instance()->addListener(
      iBackgroundTaskQueue::eInternalQueue,
      Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new MethodCallback<FollowUp, NotifyMsg, int>(&followUp, &FollowUp::hear)),
      BackgroundTaskQueueManager::taskCompletedType());

   queue_->queue(task("first"), false);
   // Waits for both names before asking for idle; a queue that held its lock during the notice
   // would get stuck, and the wait would fail here.
   ASSERT_TRUE(ZbTest::waitFor([&] { return runs().size() == 2; })) << "no deadlock, the follow-up ran";
   ASSERT_TRUE(queue_->waitForIdle(10000));
   EXPECT_EQ(runs(), (std::vector<std::string>{"first", "second"}));
}
