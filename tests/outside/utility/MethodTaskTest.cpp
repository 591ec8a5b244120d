/*
 * Checks the background task that runs a member function of another object with a stored message
 * and a log of its own. Worker plays that object: it notes what it was given and counts its calls.
 * The tests follow the status from no outcome to complete, failed or stopped. A stop set before or
 * during the run must win over the member's result, and a waiter must wake once the member has
 * returned.
 */
#include "outside/utility/MethodTask.h"

#include "outside/utility/BackgroundTaskQueueBase.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

class Worker
{
public:
   int work(const NotifyMsg& message, Zb::Ptr<iTaskLog>& log)
   {
      name = message.getMessageName().c_str();
      log->write(L"working", iTaskLog::eInformation);
      ++calls;
      return result;
   }

   // Takes the log by const reference, a second signature that the task's constructor has to
   // accept beside that of work.
   int workConstLog(const NotifyMsg&, const Zb::Ptr<iTaskLog>& log)
   {
      log->updateProgress(0.5, L"half");
      ++calls;
      return 1;
   }

   std::string name;
   int calls = 0;
   int result = 1;
};

} // namespace

TEST(MethodTask, RunsTheMemberWithItsMessageAndItsOwnLog)
{
   Worker worker;
   // The task gets a plain pointer to a local object, so the worker is declared first and outlives
   // it.
   Zb::Ptr<MethodTask<Worker>> task(
      new MethodTask<Worker>(&worker, &Worker::work, L"Doing work", NotifyMsg("hello"), iBackgroundTask::eUnseen, 0));
   EXPECT_TRUE(task->getID().empty());
   EXPECT_TRUE(task->getDescription() == L"Doing work");
   EXPECT_TRUE(task->isAbortable());
   EXPECT_EQ(task->getImportance(), iBackgroundTask::eUnseen);
   EXPECT_EQ(task->getLifetime(), 0);
   EXPECT_EQ(task->getStatus(), iBackgroundTask::eNoOutcome);

   EXPECT_EQ(task->execute(), 1);
   EXPECT_EQ(worker.name, "hello");
   EXPECT_EQ(task->getStatus(), iBackgroundTask::eComplete);
   // The cast reaches getItems on the concrete log; the ASSERT checks end the test before a null
   // log or a missing item is used.
   const Zb::Ptr<TaskLog> log = Zb::dynamicCast<TaskLog>(task->getLog());
   ASSERT_TRUE(log);
   ASSERT_EQ(log->getItems().size(), 1u);
   EXPECT_TRUE(log->getItems()[0].text == L"working");

   Zb::Ptr<MethodTask<Worker>> other(new MethodTask<Worker>(&worker, &Worker::workConstLog, L"", NotifyMsg()));
   other->execute();
   EXPECT_FLOAT_EQ(other->getProgress(), 0.5f) << "the progress of its own log";
}

TEST(MethodTask, StatusFollowsTheResultAndAStopRequest)
{
   struct Case
   {
      int presetStatus;
      int result;
      int expectedStatus;
      int expectedCalls;
   };
   const Case cases[] = {
      {iBackgroundTask::eNoOutcome, 1, iBackgroundTask::eComplete, 1},
      {iBackgroundTask::eNoOutcome, 0, iBackgroundTask::eFailed, 1},
      {iBackgroundTask::eStopped, 1, iBackgroundTask::eStopped, 0}, // stopped before it started
      {iBackgroundTask::eComplete, 1, iBackgroundTask::eComplete, 0}, // runs once only
   };
   for (const Case& c : cases) {
      Worker worker;
      worker.result = c.result;
      Zb::Ptr<MethodTask<Worker>> task(new MethodTask<Worker>(&worker, &Worker::work, L"", NotifyMsg()));
      // A status set before execute must keep the member from being called and stay as it was,
      // even though the result would be 1.
      if (c.presetStatus != iBackgroundTask::eNoOutcome)
         task->setStatus(c.presetStatus);
      task->execute();
      task->waitForCompletion(); // returns at once once executed
      EXPECT_EQ(task->getStatus(), c.expectedStatus) << "preset " << c.presetStatus << ", result " << c.result;
      EXPECT_EQ(worker.calls, c.expectedCalls) << "preset " << c.presetStatus;
   }
}

TEST(MethodTask, AStopRequestWhileRunningIsKeptAndWaitersWakeWhenItReturns)
{
   struct Stoppable
   {
      int work(const NotifyMsg&, Zb::Ptr<iTaskLog>&)
      {
         running = true;
         while (BackgroundTaskQueueBase::getCurrentTaskStatus() != iBackgroundTask::eStopped)
            std::this_thread::yield();
         // Taken alone, this result would make the task eComplete, so the final status shows that
         // the stop outranks it.
         return 1;
      }
      std::atomic<bool> running{false};
   } stoppable;
   Zb::Ptr<MethodTask<Stoppable>> task(new MethodTask<Stoppable>(&stoppable, &Stoppable::work, L"", NotifyMsg()));
   std::thread worker([&] {
      // The member asks for the current task's status through a static function, so this scope has
      // to name the task this thread is running before execute is called.
      BackgroundTaskQueueBase::RunningTask scope(task.get());
      task->execute();
   });
   // Waits until the member is really running; a stop set earlier would keep it from being called,
   // which is the case the table above covers.
   while (!stoppable.running)
      std::this_thread::yield();
   task->setStatus(iBackgroundTask::eStopped);
   task->waitForCompletion();
   EXPECT_EQ(task->getStatus(), iBackgroundTask::eStopped) << "a stopped task is not reported complete";
   worker.join();
}
