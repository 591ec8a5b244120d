// Project entry against a slow server: the synchronisations that openings queue on "Sarn
// Tasks" while one waits on the server's reply.

#include "EntryFixture.h"
#include "platform/AppKit/NSEvent.h"
#include "platform/AppKit/WindowServer.h"

#include "support/WaitFor.h"

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace ZbTest {
namespace {

class EntryQueueTest : public SpaceEntryTest
{
protected:
   void SetUp() override
   {
      SpaceEntryTest::SetUp();
      listed_.emplace(repository_.get());
      space_ = signInToSarnSpace();
      project_ = makeSpaceProject(space_, L"Pier", "42");
      sarn_.setProjectTree(kProject, R"({"children":[]})");
      sarn_.setProjectContents(kProject, "[]");
   }

   void TearDown() override
   {
      release_ = true;
      WindowServer::setModifierFlags(0);
      EditManager::setCurrentProject(EditManager::lobbyCookie(), 0);
      EXPECT_TRUE(connection()->getTaskQueue()->waitForIdle(60000));
      listed_.reset();
      SpaceEntryTest::TearDown();
   }

   // The first request about the project is answered only once the test lets it go: the
   // synchronisation that sent it goes on waiting meanwhile.
   void holdTheFirstRequestAboutTheProject()
   {
      sarn_.whileAnswering("GET database/projects/42", [this] {
         held_ = true;
         waitFor([this] { return release_.load(); }, std::chrono::seconds(120));
      });
   }

   // The notices of the synchronisations that wait on "Sarn Tasks" (not the running one):
   // "force-full" for one that fetches every entry.
   static std::vector<std::string> waitingSynchronisations()
   {
      std::vector<std::string> out;
      for (const Zb::Ptr<iBackgroundTask>& queued : connection()->getTaskQueue()->getQueuedTasks()) {
         const Zb::Ptr<ZbSarn::MediaRepository::SyncTask> task =
            Zb::dynamicCast<ZbSarn::MediaRepository::SyncTask>(ZbSarn::TaskQueue::getWrappedTask(queued));
         if (task && task->getMethod() == &ZbSarn::MediaRepository::synchroniseProjectContents &&
             task->getStatus() == iBackgroundTask::eNoOutcome)
            out.emplace_back(task->getMessage().getMessageName().c_str());
      }
      return out;
   }

   // How often the server was asked for the project's contents.
   std::size_t listings() const
   {
      std::size_t n = 0;
      for (const HTTPTestRequest& request : sarn_.requests())
         n += request.target.find("database/projects/42?contents") != std::string::npos;
      return n;
   }

   static void leaveAndEnter(const Cookie& project)
   {
      ASSERT_EQ(EditManager::setCurrentProject(EditManager::lobbyCookie(), 0), 0);
      ASSERT_EQ(EditManager::setCurrentProject(project, 0), 0);
   }

   std::optional<ListedRepository> listed_;
   LightweightString<wchar_t> space_;
   Cookie project_;
   std::atomic<bool> held_{false};
   std::atomic<bool> release_{false};
};

// Fifty openings while the first one's synchronisation waits on a slow server: each later
// opening joins the one synchronisation that waits behind it, so the server is asked for the
// project's contents twice, the second time after the last opening; the log lists the
// waiting synchronisation once per opening, not one per opening so far.
TEST_F(EntryQueueTest, OpeningsWhileASynchronisationWaitsJoinTheOneWaitingBehindIt)
{
   holdTheFirstRequestAboutTheProject();
   ASSERT_EQ(EditManager::setCurrentProject(project_, 0), 0);
   ASSERT_TRUE(waitFor([this] { return held_.load(); })) << "the first opening's synchronisation runs";

   testing::internal::CaptureStderr();
   for (int opening = 2; opening <= 50; ++opening)
      leaveAndEnter(project_);
   const std::string log = testing::internal::GetCapturedStderr();
   release_ = true;
   ASSERT_TRUE(connection()->getTaskQueue()->waitForIdle(60000));

   EXPECT_EQ(listings(), 2u) << "the running one and one joined by every later opening";
   std::size_t queuedLines = 0;
   for (std::size_t at = log.find("queued: "); at != std::string::npos; at = log.find("queued: ", at + 1))
      ++queuedLines;
   EXPECT_LE(queuedLines, 2u * 49) << "the running synchronisation and the one waiting, at each opening";
   EXPECT_TRUE(repository_->isSyncedProjectOpen());
}

// Shift held at an opening asks for every entry to be fetched: it does not join a waiting
// synchronisation that fetches only what changed, but one that fetches everything serves a
// later opening of either kind.
TEST_F(EntryQueueTest, AnOpeningWithShiftHeldJoinsOnlyAWaitingSynchronisationThatFetchesEverything)
{
   holdTheFirstRequestAboutTheProject();
   ASSERT_EQ(EditManager::setCurrentProject(project_, 0), 0);
   ASSERT_TRUE(waitFor([this] { return held_.load(); }));

   const struct
   {
      bool shift;
      std::vector<std::string> waiting;
   } openings[] = {
      {false, {""}},               // waits, fetching what changed
      {true, {"", "force-full"}},  // waits too, fetching everything
      {false, {"", "force-full"}}, // joins a waiting one
      {true, {"", "force-full"}},  // joins the one fetching everything
   };
   for (const auto& opening : openings) {
      WindowServer::setModifierFlags(opening.shift ? NSEventModifierFlags(NSEventModifierFlagShift) : NSEventModifierFlags(0));
      leaveAndEnter(project_);
      WindowServer::setModifierFlags(0);
      EXPECT_EQ(waitingSynchronisations(), opening.waiting) << (opening.shift ? "with Shift" : "without");
   }
   release_ = true;
   ASSERT_TRUE(connection()->getTaskQueue()->waitForIdle(60000));
   EXPECT_EQ(listings(), 3u);
}

// The server answering again while a synchronisation of the open project waits joins it, as an
// opening does; with none waiting it queues one.
TEST_F(EntryQueueTest, TheServerAnsweringAgainJoinsAWaitingSynchronisation)
{
   holdTheFirstRequestAboutTheProject();
   ASSERT_EQ(EditManager::setCurrentProject(project_, 0), 0);
   ASSERT_TRUE(waitFor([this] { return held_.load(); }));
   repository_->handleConnectionBack(NotifyMsg(LightweightString<char>("129")));
   EXPECT_EQ(waitingSynchronisations(), std::vector<std::string>{""}) << "none waited: one is queued";
   leaveAndEnter(project_);
   repository_->handleConnectionBack(NotifyMsg(LightweightString<char>("129")));
   EXPECT_EQ(waitingSynchronisations(), std::vector<std::string>{""}) << "both join the one waiting";
   release_ = true;
   ASSERT_TRUE(connection()->getTaskQueue()->waitForIdle(60000));
   EXPECT_EQ(listings(), 2u);
}

} // namespace
} // namespace ZbTest
