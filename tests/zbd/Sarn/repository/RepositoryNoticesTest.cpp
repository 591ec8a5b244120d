/*
 * Checks which broker notices the repository queues as tasks, and which handler row a queued task
 * then picks. Each test publishes notices to the private broker, waits until the held queue has
 * the expected number of tasks, and looks at the repository's own among them. Set-up signs in and
 * drains the queue before holding it, so that the awaited totals count the test's notices and not
 * the work of signing in. A row is selected from the repository's state at the moment of asking,
 * so a task can gain one after it was queued.
 */
#include "RepositoryFixture.h"
#include "fakes/RabbitBroker.h"
#include "outside/utility/UUIDText.h"
#include "zbd/Sarn/sync/ServerNotices.h"

#include "support/WaitFor.h"

#include <string>
#include <vector>

using namespace ZbTest;
using ZbSarn::MediaRepository;

namespace {

// Notices published on the private broker reach the repository, which turns them into
// tasks of "Sarn Tasks"; the queue is held still so that the tasks can be read.
class RepositoryNoticesTest : public RepositoryTest
{
protected:
   void SetUp() override
   {
      RepositoryTest::SetUp();
      ASSERT_TRUE(RabbitBroker::instance().running()) << RabbitBroker::instance().error();
      // The broker's authority and the fake server's use of the broker are set before signing in,
      // because the wait below needs the connection to be listening over AMQP.
      trust(RabbitBroker::instance().authorityPem());
      sarn_.useBroker(&RabbitBroker::instance());
      enterSarnSpace();
      signInRepository();
      ASSERT_TRUE(waitFor([] { return connection()->isAMQPListening(); }, std::chrono::seconds(120)));
      // Holding the queue any earlier could leave tasks from signing in on it and spoil the totals
      // passed to syncTasks.
      connection()->getTaskQueue()->waitForIdle(10000);
      connection()->getTaskQueue()->setManualRun(true);
   }

   // The repository's tasks waiting on the queue, in order, once `all` tasks wait.
   std::vector<Zb::Ptr<MediaRepository::SyncTask>> syncTasks(std::size_t all)
   {
      const Zb::Ptr<ZbSarn::TaskQueue>& queue = connection()->getTaskQueue();
      // A timeout here does not end the test: the tasks present are still returned, so callers
      // assert the size before indexing.
      EXPECT_TRUE(waitFor([&] { return queue->getQueuedTasks().size() >= all; }));
      std::vector<Zb::Ptr<MediaRepository::SyncTask>> tasks;
      for (const Zb::Ptr<iBackgroundTask>& queued : queue->getQueuedTasks())
         if (auto task = Zb::dynamicCast<MediaRepository::SyncTask>(ZbSarn::TaskQueue::getWrappedTask(queued)))
            tasks.push_back(task);
      return tasks;
   }

   static std::string keyOf(const Zb::Ptr<MediaRepository::SyncTask>& task)
   {
      const Zb::Ptr<JSON::Element> json = task->getMessage().getData<JSON::Element>();
      return json ? std::string(json->getString("key").c_str()) : std::string();
   }
};

} // namespace

TEST_F(RepositoryNoticesTest, EchoesAndStatusNoticesNeverBecomeTasks)
{
   const std::string own = connection()->getOriginID().c_str();
   ASSERT_TRUE(sarn_.publishNotice("asset:metadata:updated", R"({"asset_id":5,"field":"name"})", "someone-else"));
   ASSERT_TRUE(sarn_.publishNotice("scan:asset:progress", "{}", "someone-else"));
   ASSERT_TRUE(sarn_.publishNotice("job:status", "{}", "someone-else"));
   // The connection's own origin id makes this an echo; the same key from origin "x" does become a
   // task in the next test.
   ASSERT_TRUE(sarn_.publishNotice("proxy:created", "{}", own));
   ASSERT_TRUE(sarn_.publishNotice("image:added", "{}", "someone-else"));
   // The connection queues a task of its own for each notice, besides the repository's two.
   const std::vector<Zb::Ptr<MediaRepository::SyncTask>> tasks = syncTasks(7);
   ASSERT_EQ(tasks.size(), 2u);
   EXPECT_EQ(keyOf(tasks[0]), "asset:metadata:updated");
   EXPECT_EQ(keyOf(tasks[1]), "image:added");
   EXPECT_TRUE(tasks[0]->getDescription().empty());
   EXPECT_EQ(tasks[0]->getImportance(), 0);
}

TEST_F(RepositoryNoticesTest, TasksRunTheirRowOnlyWhenItMayRunNow)
{
   ASSERT_TRUE(sarn_.publishNotice("proxy:configuration:updated", "{}", "x"));
   ASSERT_TRUE(sarn_.publishNotice("proxy:created", R"({"clip_id":3})", "x"));
   ASSERT_TRUE(sarn_.publishNotice("image:added", "{}", "x"));
   const std::vector<Zb::Ptr<MediaRepository::SyncTask>> tasks = syncTasks(6);
   ASSERT_EQ(tasks.size(), 3u);
   const auto row = [this](const Zb::Ptr<MediaRepository::SyncTask>& task) {
      return repository_->notices().selectAMQPHandler(task->getMessage().getData<JSON::Element>());
   };
   ASSERT_NE(row(tasks[0]), nullptr) << "runs without a synced project";
   EXPECT_TRUE(row(tasks[0])->handler == &ZbSarn::ServerNotices::handleProxySettingsChange);
   EXPECT_EQ(row(tasks[1]), nullptr) << "dropped while no synced project is open";
   EXPECT_EQ(row(tasks[2]), nullptr) << "a row without handler";

   Zb::UUID project;
   ASSERT_TRUE(Zb::UUIDFromString(L"0a000000-0000-4000-8000-000000000002", project));
   repository_->setSyncedProjectUUID(project);
   ASSERT_NE(row(tasks[1]), nullptr);
   EXPECT_TRUE(row(tasks[1])->handler == &ZbSarn::ServerNotices::handleRemoteProxyCreation);

   const Zb::Ptr<ZbSarn::TaskQueue>& queue = connection()->getTaskQueue();
   // Three notices give three tasks of the connection and three of the repository; those without a
   // row count as run too.
   EXPECT_EQ(queue->runQueuedTasks(), 6u);
   EXPECT_EQ(tasks[1]->getStatus(), iBackgroundTask::eComplete) << "handlers always answer 1";
}
