#include "EntryFixture.h"

#include "ZbResourcesBase/ZbPluginBase.h"
#include "outside/plugins/ZbDeviceDriverManager.h"
#include "outside/utility/SystemUtils.h"

#include "support/ScriptedTask.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <vector>

using namespace ZbTest;
using ZbSarn::Connection;
using ZbSarn::MediaRepository;

namespace {

// Lists the test's repository with the plug-in manager while it lives, as the module lists its
// own: the editor finds it as the resource of its project space.
class RepositoryModule : public ZbPluginBase
{
public:
   explicit RepositoryModule(ZbSarn::RemoteProjectSpace* repository) : ZbPluginBase(1, "", "Sarn repository")
   {
      components_.push_back(repository);
      loaded_ = true;
      ZbDeviceDriverManager::theDeviceDriverManager()->addBuiltIn(this);
   }
   ~RepositoryModule() override
   {
      ZbDeviceDriverManager::theDeviceDriverManager()->removeBuiltIn(this);
      Vector<ZbComponentBase*> listed;
      listed.consume(components_);
   }
};

// A session whose server comes back, whether it was lost while signed in or never reached
// (out of reach at sign-in, the person working offline): what the person marked in the open
// project meanwhile is sent as soon as the server answers, without signing in again.
class SessionReturnTest : public SyncTest
{
protected:
   void SetUp() override
   {
      SyncTest::SetUp();
      backGuard_ = Connection::instance()->addListener(
         Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new MethodCallback<SessionReturnTest, NotifyMsg, int>(this, &SessionReturnTest::heardBack)),
         Connection::eConnectionBack);
   }

   void TearDown() override
   {
      backGuard_ = Zb::Ptr<Zb::Guard>();
      sarn_.stopFailing("GET ");
      SyncTest::TearDown();
   }

   int heardBack(const NotifyMsg&)
   {
      ++back_;
      return 0;
   }

   // The server project's clip 1 (asset 10).
   void serveClip()
   {
      sarn_.addRecord("clips", 1, R"({"clip_id":1,"asset":{"asset_id":10,"uuid":"5a2e0000-0000-4000-8000-000000000001",
         "comment":"as shot"},"capture":{"capture_id":30},"metadata":{"metadata_id":50,"clip_name":"Shot"}})");
      sarn_.setProjectTree(kProject, R"({"children":[]})");
      sarn_.setProjectContents(kProject, R"([{"clip_id":1}])");
   }

   // Clip 1 brought in from the server by a first synchronisation.
   Cookie importClip()
   {
      serveClip();
      repository_->synchroniseProjectContents(NotifyMsg(), Zb::Ptr<iTaskLog>());
      const Cookie clip = MediaRepository::findLocalAsset(ZbSarn::TypedAssetID(MediaRepository::eClip, 1));
      EXPECT_TRUE(EditManager::exists(clip)) << "imported";
      return clip;
   }

   // A project made in `space`, its server project's id kept with it.
   Cookie makeProject(const LightweightString<wchar_t>& space, const wchar_t* name, const char* serverID)
   {
      Zb::ProjectSummary summary;
      summary.name_ = name;
      EXPECT_TRUE(EditManager::createProject(summary, space));
      Zb::ProjectSummary metadata(summary.cookie_);
      metadata.attributes_->push_back(Zb::AttribValuePair(LightweightString<wchar_t>(L"id"), wide(serverID), '='));
      EXPECT_TRUE(RepositorySyncer::saveProjectMetadata(repository_.get(), metadata));
      return summary.cookie_;
   }

   // The log attribute of a clip's comment, which the server keeps in the asset's record.
   static constexpr LogAttribute::eType kComment = LogAttribute::eType(7);

   // The clip's comment changed as a person changes it: recorded and marked for the server.
   static void personComments(const Cookie& clip, const char* comment)
   {
      const EditPtr edit = EditManager::openEdit(clip);
      ASSERT_TRUE(edit);
      LogAttributeMap values;
      values.add(LogAttribute(kComment), comment);
      edit->addAttributes(values);
      edit->addModification(EditModifications{EditModification(EditModification::eLogAttributeChange, kComment)}, true);
   }

   // Whether a PUT of the clip's asset record carrying `comment` reached the server since `first`.
   bool commentSent(std::size_t first, const std::string& comment) const
   {
      const std::vector<HTTPTestRequest> all = sarn_.requests();
      return std::any_of(all.begin() + std::ptrdiff_t(std::min(first, all.size())), all.end(), [&](const HTTPTestRequest& r) {
         return r.method == "PUT" && r.target.find("database/assets/10") != std::string::npos &&
                r.body.find(comment) != std::string::npos;
      });
   }

   static void tickAt(double ms)
   {
      Event tick(eTimeTick);
      tick.time_ = uint32_t(uint64_t(ms));
      Connection::instance()->handleEvent(tick);
   }

   bool idle() { return connection()->getTaskQueue()->waitForIdle(10000); }

   std::atomic<int> back_{0};
   Zb::Ptr<Zb::Guard> backGuard_;
};

// Out of reach at sign-in, the person works offline, enters the project and comments a clip.
// The entry finds the project's server project as a signed-in one does; tries while the server
// is still out of reach change nothing; once it answers, the next try signs in, says so, and the
// project's synchronisation sends the comment to that server project, making no other.
TEST_F(SessionReturnTest, ASessionBegunOfflineSignsInWhenTheServerAnswersAndSendsWhatWasMarked)
{
   const RepositoryModule module(repository_.get());
   signInRepository();
   const LightweightString<wchar_t> space = RepositorySyncer::getLocalProjectsLocation(repository_.get());
   ASSERT_FALSE(space.empty());
   ProjectSpacesManager::setCurrentProjectSpace(space, ProjectSpacesManager::eRemote);
   const Cookie project = makeProject(space, L"Pier", "42");
   serveClip();
   ASSERT_EQ(EditManager::setCurrentProject(project, 0), 0);
   ASSERT_TRUE(idle());
   const Cookie clip = MediaRepository::findLocalAsset(ZbSarn::TypedAssetID(MediaRepository::eClip, 1));
   ASSERT_TRUE(EditManager::exists(clip)) << "brought in at the entry";
   const LightweightString<wchar_t> serverID = repository_->getDescription().serverID_;
   ASSERT_EQ(EditManager::setCurrentProject(EditManager::lobbyCookie(), 0), 0);
   repository_->disconnect();

   sarn_.failAlways("GET ", replyOf(503, R"({"error":"maintenance"})"));
   ASSERT_EQ(repository_->connect(request(), LoggerHandle()), iMediaFileRepository::eLogInUnreachable);
   repository_->workOffline({request()}, serverID, Credentials(L"jane", L"correct horse"));
   ASSERT_EQ(EditManager::setCurrentProject(project, 0), 0);
   EXPECT_EQ(connection()->getCurrentProjectID(), kProject) << "entered offline, the project knows its server project";
   personComments(clip, "noted offline");
   ASSERT_TRUE(idle());
   EXPECT_FALSE(repository_->isConnected());

   const double start = msecsNow();
   const double retry = Connection::kRetrySecs * 1000 + 100;
   const std::size_t probes = sarn_.requestsTo("GET admin/cluster").size();
   tickAt(start);
   tickAt(start + retry);
   ASSERT_TRUE(waitFor([&] { return sarn_.requestsTo("GET admin/cluster").size() > probes; }, std::chrono::seconds(30)))
      << "tried on its own";
   EXPECT_EQ(back_.load(), 0);

   // The server answers again.
   sarn_.stopFailing("GET ");
   const std::size_t first = sarn_.requests().size();
   tickAt(start + 2 * retry);
   EXPECT_TRUE(waitFor([&] { return back_.load() == 1 && commentSent(first, "noted offline"); }, std::chrono::seconds(60)))
      << back_.load() << " notice(s) of the server's return";
   ASSERT_TRUE(idle());
   EXPECT_TRUE(repository_->isConnected());
   EXPECT_TRUE(repository_->isSyncEnabled()) << "signed in";
   EXPECT_EQ(sarn_.requestsTo("POST database/projects").size(), 0u) << "no second server project";
   EXPECT_EQ(EditManager::setCurrentProject(EditManager::lobbyCookie(), 0), 0);
}

// Lost while signed in (a reply dropped), the person comments a clip: the change waits, and
// the renewal that brings the connection back has the project synchronised, which sends it.
TEST_F(SessionReturnTest, ASessionThatLostItsServerSendsWhatWasMarkedWhenTheServerAnswersAgain)
{
   signInToProject();
   const Cookie clip = importClip();
   sarn_.failNext("GET database/dropped", replyOf(200, "", HTTPTestReply::eDropBeforeReply), 2);
   Zb::Ptr<ScriptedTask> task(new ScriptedTask("RequestTask", L"request"));
   task->setWork([](ScriptedTask&) {
      Connection::instance()->getServer().get(L"api/v2/database/dropped");
      return 1;
   });
   Connection::instance()->queueTask(task, 1);
   ASSERT_TRUE(idle());
   ASSERT_FALSE(repository_->isConnected());

   const std::size_t first = sarn_.requests().size();
   personComments(clip, "noted while lost");
   ASSERT_TRUE(idle());
   EXPECT_FALSE(commentSent(first, "noted while lost")) << "nothing is sent while the server is lost";

   const double start = msecsNow();
   tickAt(start);
   tickAt(start + Connection::kRetrySecs * 1000 + 100);
   EXPECT_TRUE(waitFor([&] { return back_.load() == 1 && commentSent(first, "noted while lost"); }, std::chrono::seconds(60)))
      << back_.load() << " notice(s) of the server's return";
}

} // namespace
