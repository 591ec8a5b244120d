/*
 * Runs the server job queue on scripted jobs and checks what it submits, polls, saves, logs and
 * restores. The queue wraps each job in a task; one pass submits a new job, and later passes poll
 * it until an answer ends it and moves it to the completed list. A job that was submitted
 * successfully is kept as a file in the jobs folder, from which a builder registered for its type
 * can make it again. All tests share a single queue instance, so setup has to empty the queue, its
 * completed list and the folder first.
 */
#include "SarnFixture.h"

#include "outside/utility/AppPaths.h"
#include "outside/utility/FilespecUtils.h"
#include "outside/utility/SystemUtils.h"
#include "outside/utility/TaskLog.h"
#include "outside/utility/UUIDText.h"
#include "zbd/Sarn/system/ServerJobQueue.h"

#include "support/WaitFor.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace ZbTest;

namespace {

// A job whose answers the test scripts: submit gives submitResult (and an id when 1),
// update the next of updates (the last one again once they run out).
class FakeJob : public iServerJob
{
public:
   // The list of updates must not be empty, because update() falls back on its last entry.
   explicit FakeJob(int submitResult, std::vector<int> updates = {1}, bool abortResult = true)
      : submitResult_(submitResult), updates_(std::move(updates)), abortResult_(abortResult)
   {
   }
   int submit(Zb::Ptr<iTaskLog>) override
   {
      ++submits;
      // The last group of a UUID has twelve digits, and adding the counter to 100000000000 keeps
      // that length: the first job ends in 100000000001. The counter is shared by all fake jobs,
      // so IDs, and the file names made from them, do not repeat within a run.
      if (submitResult_ == 1)
         Zb::UUIDFromString(LightweightString<wchar_t>((L"f00d0000-0000-4000-8000-" + std::to_wstring(100000000000 + ++made())).c_str()), id_);
      return submitResult_;
   }
   int update(Zb::Ptr<iTaskLog>) override
   {
      // The call count is the index, held at the last entry. With {1, 4} the calls give 1, 4, 4
      // and so on.
      const int result = updates_[std::min<std::size_t>(std::size_t(updates), updates_.size() - 1)];
      ++updates;
      return result;
   }
   bool abort() override
   {
      ++aborts;
      return abortResult_;
   }
   LightweightString<wchar_t> getTitle() const override { return L"fake job"; }
   bool isAbortable() const override { return true; }
   Zb::UUID getID() const override { return id_; }
   // This is the text the queue saves. On restoring, the jobtype selects the builder and the uuid
   // gives the job its ID back.
   LightweightString<wchar_t> asJSON() const override
   {
      return LightweightString<wchar_t>(L"{\"jobtype\":\"Fake\",\"uuid\":\"") + Zb::UUIDToWString(id_) +
             L"\",\"description\":\"fake job\"}";
   }
   static int& made()
   {
      static int count = 0;
      return count;
   }

   // Atomic because the time event test reads the counters while a pass may still be running.
   std::atomic<int> submits{0};
   std::atomic<int> updates{0};
   std::atomic<int> aborts{0};
   // Public so that the builder in SetUp can set it and fileOf can read it. It holds no server ID
   // until submit has given 1.
   Zb::UUID id_;

private:
   int submitResult_;
   std::vector<int> updates_;
   bool abortResult_;
};

// Counts the queue's events 10 and 11.
struct Events
{
   std::atomic<int> queued{0};
   std::atomic<int> completed{0};
   int onQueued(const NotifyMsg& message)
   {
      // Counts only messages that carry a JobTask, so a count also shows that the task was passed
      // along with the event.
      queued += message.getData<JobTask>() ? 1 : 0;
      return 0;
   }
   int onCompleted(const NotifyMsg& message)
   {
      completed += message.getData<JobTask>() ? 1 : 0;
      return 0;
   }
};

class ServerJobQueueTest : public SarnTest
{
protected:
   void SetUp() override
   {
      SarnTest::SetUp();
      queue().shutdown(Shutdown::eExitType(0)); // jobs other tests left behind
      queue().clearCompletedTasks();
      // Shutting down leaves job files in place, so without this a restoring test would also pick
      // up jobs saved by earlier tests.
      std::filesystem::remove_all(jobsFolder());
      queue().registerJobBuilder("Fake", [](const Zb::Ptr<JSON::Element>& saved) {
         // Scripted to fail if it is ever submitted, so a restored job that was submitted by
         // mistake would end with 5 instead of staying queued.
         auto* job = new FakeJob(5);
         Zb::UUIDFromString(saved->getWString("uuid"), job->id_);
         return Zb::Ptr<iServerJob>(job);
      });
      // The listener points into this fixture's events_, while the queue lives on after the test.
      // The guards are kept so that TearDown can end the registration.
      guards_.push_back(queue().addListener(
         Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new MethodCallback<Events, NotifyMsg, int>(&events_, &Events::onQueued)),
         iBackgroundTaskQueue::eTaskQueued));
      guards_.push_back(queue().addListener(
         Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new MethodCallback<Events, NotifyMsg, int>(&events_, &Events::onCompleted)),
         iBackgroundTaskQueue::eTaskCompleted));
   }
   void TearDown() override
   {
      // The listeners go first, so that the shutdown below is no longer reported to events_.
      guards_.clear();
      queue().shutdown(Shutdown::eExitType(0));
      SarnTest::TearDown();
   }
   static ServerJobQueue& queue() { return ServerJobQueue::instance(); }
   // Runs one round of the queue and returns when it is done, so tests can check the results
   // without waiting.
   static void pass() { queue().update(NotifyMsg(), Zb::Ptr<iTaskLog>()); }
   // Finds the task that wraps a job. A null result means the job is no longer queued, and the
   // tests use it to check just that. The cast relies on this queue holding nothing but JobTask
   // objects.
   static Zb::Ptr<iBackgroundTask> taskOf(const Zb::Ptr<iServerJob>& job)
   {
      for (const Zb::Ptr<iBackgroundTask>& task : queue().getQueuedTasks())
         if (static_cast<JobTask*>(task.get())->getJob() == job)
            return task;
      return Zb::Ptr<iBackgroundTask>();
   }
   static std::string jobsFolder() { return narrow(ServerJobQueue::getJobsFolder(false, LightweightString<wchar_t>(), Cookie())); }
   // The file is named after the job's ID, so the path is meaningful only once the job has been
   // submitted or restored.
   static std::string fileOf(const Zb::Ptr<FakeJob>& job) { return jobsFolder() + "/" + narrow(Zb::UUIDToWString(job->id_)) + ".txt"; }

   Events events_;
   std::vector<Zb::Ptr<Zb::Guard>> guards_;
};

// A file that cannot be opened gives an empty list, so a comparison fails with a readable message.
std::vector<std::string> linesOf(const std::string& path)
{
   std::ifstream in(path);
   std::vector<std::string> lines;
   for (std::string line; std::getline(in, line);)
      lines.push_back(line);
   return lines;
}

std::vector<std::pair<std::string, int>> logOf(const Zb::Ptr<iTaskLog>& log)
{
   std::vector<std::pair<std::string, int>> out;
   for (const TaskLog::Item& item : static_cast<TaskLog*>(log.get())->getItems())
      out.emplace_back(narrow(item.text), item.outputType);
   return out;
}

} // namespace

TEST_F(ServerJobQueueTest, IsAUserQueueThatDrivesItsJobsWithEvents)
{
   EXPECT_EQ(queue().getKind(), iBackgroundTaskQueue::eUserQueue);
   EXPECT_EQ(queue().getCaps(), 1);
   EXPECT_TRUE(queue().empty());
   // Takes three passes: the first only submits, the second polls and gets 1, the third gets 4 and
   // ends the job.
   Zb::Ptr<FakeJob> job(new FakeJob(1, {1, 4}));
   queue().queue(Zb::Ptr<iServerJob>(job));
   EXPECT_EQ(events_.queued.load(), 1);
   // Held beyond the job's end, because the task's log is compared with the one in the completed
   // list.
   const Zb::Ptr<iBackgroundTask> task = taskOf(Zb::Ptr<iServerJob>(job));
   ASSERT_TRUE(task);
   EXPECT_EQ(task->getLifetime(), 1) << "server jobs never hold up leaving a project";
   EXPECT_EQ(task->getStatus(), 1);
   EXPECT_FLOAT_EQ(task->getProgress(), 0.01f) << "a new job shows as started";
   EXPECT_EQ(narrow(task->getDescription()), "fake job");

   pass();
   EXPECT_EQ(job->submits.load(), 1);
   EXPECT_EQ(job->updates.load(), 0);
   EXPECT_EQ(linesOf(fileOf(job)), std::vector<std::string>{narrow(job->asJSON())}) << "saved as one line";
   EXPECT_EQ(narrow(job->jobFile_), fileOf(job));

   pass();
   EXPECT_EQ(job->updates.load(), 1) << "running: polled again";
   EXPECT_TRUE(std::filesystem::exists(fileOf(job)));
   pass();
   EXPECT_FALSE(std::filesystem::exists(fileOf(job))) << "the ended job's file goes";
   EXPECT_TRUE(queue().empty());
   EXPECT_EQ(events_.completed.load(), 1);
   const std::vector<iBackgroundTaskQueue::CompletedTask> done = queue().getCompletedTasks();
   ASSERT_EQ(done.size(), 1u);
   EXPECT_EQ(done[0].status, 4);
   EXPECT_EQ(narrow(done[0].description), "fake job");
   // The completed entry refers to the same log object, so the job's messages can still be read
   // after it has left the queue.
   EXPECT_EQ(done[0].log, task->getLog());
   queue().clearCompletedTasks();
   EXPECT_TRUE(queue().getCompletedTasks().empty());
}

TEST_F(ServerJobQueueTest, OnlyRunningAndPausedKeepAJobQueued)
{
   struct Row
   {
      const char* name;
      int submit;
      std::vector<int> updates;
      int passesQueued; // passes after which the job is still queued
      int finalStatus;
   };
   // The value 2 ends a job when it comes from submit but keeps it queued when it comes from
   // update. With updates {2, 2, 4}, pass 1 submits, passes 2 and 3 get 2 and pass 4 gets 4, hence
   // three passes queued. With {0} or {3}, only the submitting pass leaves the job queued.
   const std::vector<Row> rows{
      {"submit paused ends", 2, {1}, 0, 2},
      {"submit failed ends", 5, {1}, 0, 5},
      {"update paused stays", 1, {2, 2, 4}, 3, 4},
      {"update no outcome ends", 1, {0}, 1, 0},
      {"update stopped ends", 1, {3}, 1, 3},
   };
   for (const Row& row : rows) {
      // Each row expects exactly one completed task, so the one from the row before has to go.
      queue().clearCompletedTasks();
      Zb::Ptr<FakeJob> job(new FakeJob(row.submit, row.updates));
      queue().queue(Zb::Ptr<iServerJob>(job));
      const Zb::Ptr<iBackgroundTask> task = taskOf(Zb::Ptr<iServerJob>(job));
      for (int i = 0; i < row.passesQueued; ++i) {
         pass();
         EXPECT_TRUE(taskOf(Zb::Ptr<iServerJob>(job))) << row.name << " after pass " << i;
      }
      pass();
      EXPECT_FALSE(taskOf(Zb::Ptr<iServerJob>(job))) << row.name;
      ASSERT_EQ(queue().getCompletedTasks().size(), 1u) << row.name;
      EXPECT_EQ(queue().getCompletedTasks()[0].status, row.finalStatus) << row.name;
      // An update without an outcome ends the job with status 0, and a line of type 2 in the log
      // tells the user about it.
      if (row.finalStatus == 0) {
         EXPECT_EQ(logOf(task->getLog()).back(), std::make_pair(narrow(resourceStrW(13793)), 2)) << row.name;
      }
      if (row.submit != 1) {
         EXPECT_TRUE(job->jobFile_.empty()) << row.name << ": nothing saved";
      }
   }
}

TEST_F(ServerJobQueueTest, AbortEndsTheJobAndKeepsItsFile)
{
   Zb::Ptr<FakeJob> running(new FakeJob(1, {1}, true));
   Zb::Ptr<FakeJob> refusing(new FakeJob(1, {1}, false));
   Zb::Ptr<FakeJob> early(new FakeJob(1));
   queue().queue(Zb::Ptr<iServerJob>(running));
   queue().queue(Zb::Ptr<iServerJob>(refusing));
   pass();
   // Queued after the pass, so unlike the other two it has not been submitted when it is stopped.
   queue().queue(Zb::Ptr<iServerJob>(early));
   const Zb::Ptr<iBackgroundTask> runningTask = taskOf(Zb::Ptr<iServerJob>(running));
   const Zb::Ptr<iBackgroundTask> refusingTask = taskOf(Zb::Ptr<iServerJob>(refusing));
   // Setting status 3 only marks the task; the job's abort is called by the pass that follows.
   for (const Zb::Ptr<iBackgroundTask>& task : queue().getQueuedTasks())
      task->setStatus(3);
   pass();
   EXPECT_TRUE(queue().empty());
   EXPECT_EQ(running->aborts.load(), 1);
   // This job's abort gives false, yet the job leaves the queue all the same. Only the log
   // differs: an error line of type 4 in place of the usual line of type 2.
   EXPECT_EQ(refusing->aborts.load(), 1);
   EXPECT_EQ(early->aborts.load(), 1) << "aborted before its first pass";
   EXPECT_EQ(early->submits.load(), 0) << "and never submitted";
   // A task marked as stopped is aborted without being polled first.
   EXPECT_EQ(running->updates.load(), 0);
   EXPECT_TRUE(std::filesystem::exists(fileOf(running))) << "the server job may go on: its file stays";
   EXPECT_EQ(logOf(runningTask->getLog()).back(), std::make_pair(narrow(resourceStrW(3)), 2));
   EXPECT_EQ(logOf(refusingTask->getLog()).back(), std::make_pair(narrow(resourceStrW(13777)), 4));
   EXPECT_EQ(events_.completed.load(), 3);
}

TEST_F(ServerJobQueueTest, ACompleteTaskStaysCompleteAndEnds)
{
   Zb::Ptr<FakeJob> job(new FakeJob(1, {1}));
   queue().queue(Zb::Ptr<iServerJob>(job));
   pass();
   const Zb::Ptr<iBackgroundTask> task = taskOf(Zb::Ptr<iServerJob>(job));
   // Status 4 is final: the later 3 is dropped, so the next pass ends the task as complete and
   // does not abort the job.
   task->setStatus(4);
   task->setStatus(3);
   EXPECT_EQ(task->getStatus(), 4);
   pass();
   EXPECT_FALSE(taskOf(Zb::Ptr<iServerJob>(job))) << "ends though update said 1";
   EXPECT_EQ(job->aborts.load(), 0);
}

TEST_F(ServerJobQueueTest, RebuildsSavedJobsOnceAndSkipsWhatItCannotRead)
{
   Zb::Ptr<FakeJob> job(new FakeJob(1, {1}));
   queue().queue(Zb::Ptr<iServerJob>(job));
   // The job must be submitted here, as this is what writes the file that is restored later.
   pass();
   const std::string folder = jobsFolder();
   // Each file fails for a different reason: no builder for its type, an ID that is not a UUID,
   // JSON that is cut off, and sheer size. The huge one is valid JSON with a usable ID, so only
   // its length of more than 1024 * 1024 characters can rule it out.
   writeFile(folder + "/unknown.txt", R"({"jobtype":"Nobody","uuid":"f00d0000-0000-4000-8000-000000000999"})");
   writeFile(folder + "/noid.txt", R"({"jobtype":"Fake","uuid":"not an id"})");
   writeFile(folder + "/broken.txt", "{\"jobtype\":");
   writeFile(folder + "/huge.txt", "{\"jobtype\":\"Fake\",\"uuid\":\"f00d0000-0000-4000-8000-000000000998\",\"x\":\"" +
                                      std::string(1024 * 1024, 'x') + "\"}");
   queue().shutdown(Shutdown::eExitType(0)); // as at exit: the queue empties, the file stays
   EXPECT_TRUE(queue().empty());
   ASSERT_TRUE(std::filesystem::exists(fileOf(job)));

   queue().restoreProjectSpaceJobs(LightweightString<wchar_t>());
   const std::vector<Zb::Ptr<iServerJob>> jobs = queue().getJobs();
   ASSERT_EQ(jobs.size(), 1u) << "only the job with a builder and a valid id";
   EXPECT_EQ(jobs[0]->getID(), job->id_);
   // The restored job takes over the file it came from, so no second copy is needed.
   EXPECT_EQ(narrow(jobs[0]->jobFile_), fileOf(job));
   // The job is already queued under the same ID, so reading its file again must add nothing.
   queue().restoreProjectSpaceJobs(LightweightString<wchar_t>());
   EXPECT_EQ(queue().getJobs().size(), 1u) << "a second sign-in does not double the job";

   const auto rebuilt = Zb::dynamicCast<FakeJob>(jobs[0]);
   pass();
   EXPECT_EQ(rebuilt->submits.load(), 0) << "a rebuilt job is only polled";
   EXPECT_EQ(rebuilt->updates.load(), 1);
   EXPECT_TRUE(std::filesystem::exists(folder + "/unknown.txt")) << "files nobody can read stay";
   EXPECT_TRUE(std::filesystem::exists(folder + "/noid.txt"));
}

TEST_F(ServerJobQueueTest, ASecondBuilderOfATypeIsIgnored)
{
   // This builder returns null. Had it replaced the first one, the restore below would leave the
   // queue empty.
   queue().registerJobBuilder("Fake", [](const Zb::Ptr<JSON::Element>&) { return Zb::Ptr<iServerJob>(); });
   // The file's name need not match the ID, which is read from the content.
   writeFile(jobsFolder() + "/one.txt", R"({"jobtype":"Fake","uuid":"f00d0000-0000-4000-8000-000000000997"})");
   queue().restoreJobs(ServerJobQueue::getJobsFolder(true, LightweightString<wchar_t>(), Cookie()));
   EXPECT_EQ(queue().getJobs().size(), 1u) << "the first builder made it";
   std::filesystem::remove(jobsFolder() + "/one.txt");
}

TEST_F(ServerJobQueueTest, ProjectJobsLiveInTheProjectsFolder)
{
   const Cookie project('P', 77);
   // The folder is the projects' base directory, then the project's cookie as text, then "Jobs".
   const std::string expected = narrow(joinPaths(joinPaths(getProjectsBaseDirectory(), project.asWString()), L"Jobs"));
   EXPECT_EQ(narrow(ServerJobQueue::getJobsFolder(true, LightweightString<wchar_t>(), project)), expected);
   EXPECT_TRUE(std::filesystem::is_directory(expected));
   writeFile(expected + "/a.txt", R"({"jobtype":"Fake","uuid":"f00d0000-0000-4000-8000-000000000996"})");
   // Takes the project's cookie and must find the file in that project's folder, not in the one
   // jobsFolder() gives.
   queue().restoreProjectJobs(project);
   EXPECT_EQ(queue().getJobs().size(), 1u);
}

TEST_F(ServerJobQueueTest, TimeEventsStartAPassAfterMoreThanFiveSecondsOnAWrappingClock)
{
   signIn();
   Zb::Ptr<FakeJob> job(new FakeJob(1, {1}));
   queue().queue(Zb::Ptr<iServerJob>(job));
   EXPECT_EQ(queue().getLastUpdate(), 0u) << "queueing asks for a pass at once";
   Event tick(0x1001);
   // The last update is 0, so 5000 ms is exactly the limit and not yet more than it; 5001 starts
   // the pass.
   tick.time_ = 5000;
   queue().handleEvent(tick);
   EXPECT_FALSE(queue().isUpdating());
   tick.time_ = 5001;
   EXPECT_EQ(queue().handleEvent(tick), 1);
   // A pass started by an event need not be done when handleEvent returns, so the test waits for
   // both the submit and the end of the pass.
   ASSERT_TRUE(waitFor([&] { return job->submits.load() == 1 && !queue().isUpdating(); }));

   // Differences are unsigned 32-bit, so a clock that wrapped past 2^32 ms still compares.
   const uint32_t last = queue().getLastUpdate();
   // This sum may wrap. With last = 4294967000 it gives 4704, and 4704 - 4294967000 in 32 bits is
   // 5000 again, so no pass starts.
   tick.time_ = last + 5000;
   queue().handleEvent(tick);
   EXPECT_FALSE(queue().isUpdating());
   tick.time_ = last + 5001;
   queue().handleEvent(tick);
   // The job was submitted by the first pass, so this one polls it.
   ASSERT_TRUE(waitFor([&] { return job->updates.load() == 1 && !queue().isUpdating(); }));
}
