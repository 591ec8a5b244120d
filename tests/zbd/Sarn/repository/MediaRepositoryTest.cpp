/*
 * Drives a MediaRepository against a fake Sarn server and checks what it reports after connecting,
 * signing in, probing and receiving notices, and how the editor's preferences and window layout
 * follow the current project space. The fixture supplies the repository and the server, and
 * request() describes a connection to that server. A session is built in two steps, connect and
 * then signIn; signInRepository() leaves a test at the end of both. Preferences, the current
 * project space, the job queue and the connection's log mask outlive a single test, so tests that
 * depend on them set a known state first or restore it afterwards.
 */
#include "RepositoryFixture.h"

#include "outside/editing/CookieJar.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/UUIDText.h"
#include "zbd/Sarn/repository/RepositorySearch.h"
#include "zbd/Sarn/server/SarnClip.h"
#include "zbd/Sarn/sync/ServerNotices.h"
#include "zbd/Sarn/system/AutomationJobs.h"
#include "zbd/Sarn/system/ServerJobQueue.h"

#include "support/FixedPortTurn.h"
#include "support/OnExit.h"
#include "support/ScriptedTask.h"

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

using namespace ZbTest;
using ZbSarn::MediaRepository;

namespace {

std::string text(const LightweightString<wchar_t>& value)
{
   return narrow(value);
}

} // namespace

// The description is returned as a copy, so it is read again after each step. Connected and
// authenticated are separate states: connecting fills in host, port and server id, and signing in
// adds the credentials.
TEST_F(RepositoryTest, TheDescriptionFollowsConnectSignInSignOutAndDisconnect)
{
   iMediaFileRepository::Description d = repository_->getDescription();
   EXPECT_EQ(text(d.name_), "Sarn");
   EXPECT_EQ(text(d.shortName_), "Sarn");
   EXPECT_EQ(d.number0_, 1117);
   EXPECT_EQ(d.number1_, 4);
   EXPECT_TRUE(d.connection_.secure) << "the protocol preference defaults to true";
   EXPECT_TRUE(d.connection_.host.empty());
   EXPECT_FALSE(repository_->isAuthenticated());

   ASSERT_EQ(repository_->connect(request(), LoggerHandle()), 0);
   d = repository_->getDescription();
   EXPECT_EQ(text(d.connection_.host), "127.0.0.1");
   EXPECT_EQ(d.connection_.port, sarn_.port());
   EXPECT_EQ(text(d.serverID_), "c0ffee00-0000-4000-8000-000000000001");
   EXPECT_TRUE(repository_->isConnected());
   EXPECT_FALSE(repository_->isAuthenticated());

   ASSERT_EQ(repository_->signIn(Credentials(L"jane", L"correct horse")), 0);
   d = repository_->getDescription();
   EXPECT_EQ(text(d.connection_.credentials.getUserName()), "jane");
   EXPECT_TRUE(repository_->isAuthenticated());
   EXPECT_TRUE(repository_->isSyncEnabled());
   EXPECT_TRUE(repository_->getDisplayDescription().connection_.credentials.getPassword().empty())
      << "what is shown or logged carries no password";

   repository_->signOut();
   d = repository_->getDescription();
   EXPECT_TRUE(d.connection_.credentials.getPassword().empty()) << "sign-out forgets the password";
   EXPECT_EQ(text(d.connection_.credentials.getUserName()), "jane");
   EXPECT_FALSE(repository_->isAuthenticated());
   EXPECT_TRUE(repository_->isConnected());

   // No connect is needed before this sign-in, because signing out kept the connection.
   // Disconnecting, in contrast, also clears the server id.
   ASSERT_EQ(repository_->signIn(Credentials(L"jane", L"correct horse")), 0);
   repository_->disconnect();
   d = repository_->getDescription();
   EXPECT_FALSE(repository_->isConnected());
   EXPECT_FALSE(repository_->isAuthenticated()) << "disconnecting forgets the password too";
   EXPECT_TRUE(d.serverID_.empty());
   EXPECT_EQ(text(d.connection_.host), "127.0.0.1") << "host and user stay for the next sign-in";
   EXPECT_EQ(text(d.connection_.credentials.getUserName()), "jane");
}

TEST_F(RepositoryTest, FailuresAreReturnedAndLeaveTheDescriptionAlone)
{
   // Version 4,9 is refused and 5,2 accepted. The refused connect must leave neither host nor
   // server id behind, and the wrong password further down must leave no user name, even though
   // the connection itself has succeeded by then.
   sarn_.setVersionReply(200, "[4,9]");
   EXPECT_EQ(repository_->connect(request(), LoggerHandle()), iMediaFileRepository::eLogInIncompatibleServer);
   EXPECT_TRUE(repository_->getDescription().connection_.host.empty());
   EXPECT_TRUE(repository_->getDescription().serverID_.empty());

   sarn_.setVersionReply(200, "[5,2]");
   ASSERT_EQ(repository_->connect(request(), LoggerHandle()), 0);
   EXPECT_EQ(repository_->signIn(Credentials(L"jane", L"wrong")), iMediaFileRepository::eLogInRefused);
   EXPECT_TRUE(repository_->getDescription().connection_.credentials.getUserName().empty()) << "nothing stored";
   EXPECT_FALSE(repository_->isSyncEnabled());
}

// The old session has to be ended on the server as well, which the single logout request shows.
// The repository then ends up connected but not signed in, since connect() does not carry the
// earlier credentials over.
TEST_F(RepositoryTest, ConnectingWhileConnectedSignsOutAndDisconnectsFirst)
{
   signInRepository();
   ASSERT_EQ(repository_->connect(request(), LoggerHandle()), 0);
   EXPECT_EQ(sarn_.requestsTo("PUT admin/logout/jane").size(), 1u);
   EXPECT_FALSE(repository_->isSyncEnabled());
   EXPECT_TRUE(repository_->isConnected());
}

// A reply dropped on the way (the connection closed without an answer) leaves the session
// where it was; the person signing in again then, as after a session the server let expire,
// gets in at the first try.
TEST_F(RepositoryTest, SigningInAgainAfterALostConnectionWorksTheFirstTime)
{
   signInRepository();
   sarn_.failNext("GET database/dropped", replyOf(200, "", HTTPTestReply::eDropBeforeReply), 2);
   // The lost request is made from the connection's task queue, not from the test itself, and the
   // wait lets it finish. Because no logout reached the server, it still counts jane as signed in,
   // and the later sign-in has to cope with that.
   Zb::Ptr<ScriptedTask> task(new ScriptedTask("RequestTask", L"request"));
   task->setWork([](ScriptedTask&) {
      ZbSarn::Connection::instance()->getServer().get(L"api/v2/database/dropped");
      return 1;
   });
   ZbSarn::Connection::instance()->queueTask(task, 1);
   ASSERT_TRUE(ZbSarn::Connection::instance()->getTaskQueue()->waitForIdle(10000));
   ASSERT_FALSE(repository_->isConnected()) << "the reply was lost";

   ASSERT_EQ(repository_->connect(request(), LoggerHandle()), 0);
   EXPECT_EQ(repository_->signIn(Credentials(L"jane", L"correct horse")), 0) << "not refused as already signed in";
   EXPECT_TRUE(repository_->isSyncEnabled());
}

TEST_F(RepositoryTest, AProbeUsesTheSecureFlagAndAnswersWithTheServersID)
{
   iHTTPServer::ConnectionRequest probe = request();
   // The request asks for an insecure connection, yet the description that comes back is marked
   // secure: it tells how the server was reached, not what was asked for.
   probe.secure = false;
   const iMediaFileRepository::Description found = repository_->canConnect(probe);
   EXPECT_EQ(text(found.connection_.host), "127.0.0.1");
   EXPECT_EQ(found.connection_.port, sarn_.port());
   EXPECT_TRUE(found.connection_.secure);
   EXPECT_EQ(text(found.serverID_), "c0ffee00-0000-4000-8000-000000000001");
   EXPECT_EQ(text(found.name_), "Sarn");
   EXPECT_FALSE(repository_->isConnected()) << "a probe does not connect";

   sarn_.failNext("GET admin/cluster", replyOf(503, "down"));
   EXPECT_TRUE(repository_->canConnect(probe).connection_.host.empty());
   probe.port = 1; // nobody answers there
   EXPECT_TRUE(repository_->canConnect(probe).connection_.host.empty());
}

// The reason for a failed probe is carried in refusal_, since an empty host alone cannot tell the
// cases apart. An error status and a port where nobody listens both count as unreachable; a server
// whose certificate does not verify is reported as untrusted.
TEST_F(RepositoryTest, AProbeFindingNoServerSaysWhetherACertificateOrNoAnswerStoppedIt)
{
   EXPECT_EQ(repository_->canConnect(request()).refusal_, iMediaFileRepository::eLogInSuccess) << "found";
   sarn_.failNext("GET admin/cluster", replyOf(503, "down"));
   EXPECT_EQ(repository_->canConnect(request()).refusal_, iMediaFileRepository::eLogInUnreachable);
   iHTTPServer::ConnectionRequest nobody = request();
   nobody.port = 1;
   EXPECT_EQ(repository_->canConnect(nobody).refusal_, iMediaFileRepository::eLogInUnreachable);

   // Replaces the authority the client accepts with a newly made one that did not sign the fake
   // server's certificate. The server is up and answering, so the certificate check is what stops
   // the probe.
   setGlobal("HTTPSCAFile", writeFile(homeFile("other-ca.pem"), TestAuthority::make().authority.certificatePem));
   const iMediaFileRepository::Description forged = repository_->canConnect(request());
   EXPECT_TRUE(forged.serverID_.empty());
   EXPECT_EQ(forged.refusal_, iMediaFileRepository::eLogInUntrustedServer);
}

// The key table: the first row whose prefix starts the key, case-sensitively.
TEST_F(RepositoryTest, EachKeyReachesTheFirstRowItStartsWith)
{
   using M = ZbSarn::ServerNotices;
   // A null handler beside a prefix means that the table has a row for the key but the row names
   // no handler; a null prefix means that no row matches.
   struct Row
   {
      const char* key;
      const char* prefix; // null: no row
      M::HandlerMethod handler;
   };
   // A key may be longer than its prefix: sequence:marker:added reaches the row sequence:marker:
   // by its first sixteen characters. The key sequence:markers_comments does not, because it has
   // an s where that prefix has its second colon. Template: fails on its capital letter, and the
   // empty key starts with no prefix in the table.
   const Row rows[] = {
      {"template:", "template:", &M::handleRemoteTemplatesChange},
      {"Template:", nullptr, nullptr},
      {"asset:metadata:custom:updated", "asset:metadata:custom:updated", &M::handleRemoteCustomMetadataChange},
      {"asset:metadata:updated", "asset:metadata:updated", &M::handleRemoteClipChange},
      {"sequence:markers_comments", "sequence:markers_comments", &M::handleRemoteSequenceMarkerComments},
      {"sequence:marker:added", "sequence:marker:", &M::handleRemoteSequenceMarkerChange},
      {"project:folder:renamed", "project:folder:", &M::handleRemoteFolderChange},
      {"proxy:configuration:updated", "proxy:configuration:updated", &M::handleProxySettingsChange},
      {"image:added", "image:", nullptr},
      {"endpoint:added", "endpoint:added", nullptr},
      {"nothing:here", nullptr, nullptr},
      {"", nullptr, nullptr},
   };
   EXPECT_EQ(repository_->notices().getAMQPHandlers().size(), 65u);
   for (const Row& row : rows) {
      const M::AMQPHandler* found = repository_->notices().findAMQPHandler(row.key);
      if (!row.prefix) {
         EXPECT_EQ(found, nullptr) << row.key;
         continue;
      }
      ASSERT_NE(found, nullptr) << row.key;
      EXPECT_STREQ(found->keyPrefix, row.prefix) << row.key;
      EXPECT_TRUE(found->handler == row.handler) << row.key;
   }
}

// Selecting a handler is stricter than finding a row: the row must name a handler and, unless it
// is marked to run in any case, a project must be synced. So image:added, whose row has no
// handler, gives null both times, while asset:added changes from null to a handler.
TEST_F(RepositoryTest, OnlyAlwaysRunRowsRunWithoutASyncedProject)
{
   const auto notice = [](const char* key) {
      return JSON::parse(LightweightString<char>((std::string("{\"key\":\"") + key + "\",\"value\":{}}").c_str()));
   };
   struct Row
   {
      const char* key;
      bool withoutProject;
      bool withProject;
   };
   const Row rows[] = {
      {"proxy:configuration:updated", true, true},
      {"template:changed", true, true},
      {"admin:user:disconnect", true, true},
      {"proxy:created", false, true},
      {"asset:added", false, true},
      {"image:added", false, false},
      {"unknown", false, false},
   };
   // This pass has to come before the project is set below, because the same repository serves
   // both passes.
   for (const Row& row : rows)
      EXPECT_EQ(repository_->notices().selectAMQPHandler(notice(row.key)) != nullptr, row.withoutProject) << row.key;
   Zb::UUID project;
   ASSERT_TRUE(Zb::UUIDFromString(L"0a000000-0000-4000-8000-000000000001", project));
   repository_->setSyncedProjectUUID(project);
   for (const Row& row : rows)
      EXPECT_EQ(repository_->notices().selectAMQPHandler(notice(row.key)) != nullptr, row.withProject) << row.key;
}

TEST_F(RepositoryTest, ServerLoggingTogglesOffFromAnyMaskAndOnWithoutAPanelWhileDisconnected)
{
   // Turning logging off works from a partial mask such as 4 as well as from the full 31. The loop
   // ends with the mask at 0, so the toggle after it turns logging on and gives 31, whatever was
   // set before.
   for (uint32_t mask : {31u, 4u}) {
      connection()->getServer().setRecordMask(mask);
      MediaRepository::toggleServerLogging();
      EXPECT_EQ(connection()->getServer().getRecordMask(), 0u) << mask;
   }
   MediaRepository::toggleServerLogging();
   EXPECT_EQ(connection()->getServer().getRecordMask(), 31u);
   connection()->getServer().setRecordMask(0);
}

TEST_F(RepositoryTest, AQueuedTaskHoldsTheRepositoryUntilItHasRun)
{
   const Zb::Ptr<ZbSarn::TaskQueue>& queue = connection()->getTaskQueue();
   // A task left over from the set-up could hold a reference of its own and drop it between the
   // two counts, so the queue has to be empty before counting begins.
   ASSERT_TRUE(queue->waitForIdle(10000));
   // In manual mode the task stays in the queue until runQueuedTasks() is called, which gives the
   // test time to see the extra reference while the task waits.
   queue->setManualRun(true);
   const int32_t before = repository_->refCount();
   const Zb::Ptr<JSON::Element> notice =
      JSON::parse(LightweightString<char>(R"({"key":"asset:added","value":{},"origin":"elsewhere"})"));
   repository_->handleAMQPMessage(NotifyMsg(Zb::Ptr<iObject>(notice)));
   EXPECT_EQ(repository_->refCount(), before + 1) << "the waiting task counts the repository";
   EXPECT_EQ(queue->runQueuedTasks(), 1u);
   queue->setManualRun(false);
   EXPECT_EQ(repository_->refCount(), before) << "and lets it go once it ran";
}

// Changing the current project space adapts the editor to it: the Sarn space hides the
// features it does not serve and shows those it does; any other space gets them back.
TEST_F(RepositoryTest, TheEditorFollowsTheProjectSpaceItIsIn)
{
   struct Row
   {
      const char* key;
      bool inSarn;
      bool elsewhere;
   };
   // Where both columns agree, as for Editing or Consolidate, the space must still write the
   // value: the key is first set to the opposite, so leaving it untouched would fail too.
   const Row rows[] = {
      {"Behaviour : flexible layout", false, true},
      {"Behaviour : Film", false, true},
      {"Behaviour : Export", false, true},
      {"Behaviour : Advanced appearance", false, true},
      {"Behaviour : Hold last frame", true, false},
      {"Behaviour : Cue colour defaults", false, true},
      {"Behaviour : Advanced video tools", false, true},
      {"Behaviour : Editing", true, true},
      {"Behaviour : Complex Filters", true, true},
      {"Behaviour : Advanced marks", false, false},
      {"Behaviour : BITC", true, true},
      {"Behaviour : Documents", true, false},
      {"Behaviour : Nested bins", true, false},
      {"Behaviour : Multicam", true, true},
      {"Behaviour : Consolidate", false, false},
   };
   EditorPreferences& preferences = prefs();
   // Each key starts at the opposite of what the space gives it, so a key left alone shows.
   const auto check = [&](bool sarn, const char* space) {
      for (const Row& row : rows) {
         const bool expected = sarn ? row.inSarn : row.elsewhere;
         EXPECT_EQ(preferences.getPreference(row.key, !expected), expected) << space << ": " << row.key;
      }
   };
   // Leave whatever space an earlier test left current, so that entering Sarn's is a change.
   ASSERT_TRUE(ProjectSpacesManager::setCurrentProjectSpace(wide(homeFile("local-space")), ProjectSpacesManager::eLocal));
   for (const Row& row : rows)
      preferences.setPreference(row.key, !row.inSarn);
   enterSarnSpace();
   check(true, "Sarn");
   EXPECT_EQ(CookieJar::instance()->getDefaultCookieVersion(), 1);
   EXPECT_EQ(UifStd::getWindowArrangement(), int(UifStd::eFixed));

   // The values are turned round again for the way back. Without this, keys that already had the
   // right value from the Sarn space would hide a missing write.
   for (const Row& row : rows)
      preferences.setPreference(row.key, !row.elsewhere);
   ASSERT_TRUE(ProjectSpacesManager::setCurrentProjectSpace(wide(homeFile("local-space")), ProjectSpacesManager::eLocal));
   check(false, "local");
   EXPECT_EQ(CookieJar::instance()->getDefaultCookieVersion(), 0);
}

// Jobs that were running at an earlier sign-in to this project space are polled again.
TEST_F(RepositoryTest, SigningInQueuesTheJobsSavedInTheProjectSpace)
{
   ServerJobQueue& jobs = ServerJobQueue::instance();
   jobs.shutdown(Shutdown::eExitType(0)); // jobs other tests left behind
   // A saved job is rebuilt by the builder registered under its jobtype, so the builder must be in
   // place before the sign-in that reads the file.
   jobs.registerJobBuilder("Automation", AutomationJobBase::build);
   signInRepository(); // the space's folder is the user's
   // The first sign-in serves to establish the folder. Signing out again makes the later sign-in a
   // new one, which then finds the file written in between.
   repository_->signOut();
   const std::string folder =
      narrow(ServerJobQueue::getJobsFolder(true, RepositorySyncer::getLocalProjectsLocation(repository_.get()), Cookie()));
   const std::string id = "a0700000-0000-4000-8000-000000000777";
   writeFile(folder + "/" + id + ".txt", R"({"jobtype":"Automation","uuid":")" + id + R"(","description":"Backup"})");
   // The cast to JobTask is unchecked and relies on the queue holding job tasks. The queue is
   // emptied at the start of the test, so what appears in it afterwards comes from the saved job.
   const auto queuedIDs = [&jobs] {
      std::vector<std::string> ids;
      for (const Zb::Ptr<iBackgroundTask>& task : jobs.getQueuedTasks())
         ids.push_back(narrow(Zb::UUIDToWString(static_cast<JobTask*>(task.get())->getJob()->getID())));
      return ids;
   };
   EXPECT_TRUE(queuedIDs().empty());
   ASSERT_EQ(repository_->signIn(Credentials(L"jane", L"correct horse")), 0);
   EXPECT_EQ(queuedIDs(), std::vector<std::string>{id});
   jobs.shutdown(Shutdown::eExitType(0));
}

// A probe without a port asks the gateway port (8006 unless configured), so that port gets
// a fake server of its own.
TEST_F(RepositoryTest, AProbeWithoutAPortAsksTheGatewayPort)
{
   // The port number is fixed, so the turn is held until the test ends, while the fake server is
   // using it.
   const FixedPortTurn turn(8006);
   std::unique_ptr<SarnServer> gateway;
   try {
      gateway = std::make_unique<SarnServer>(8006);
   } catch (const std::runtime_error&) {
      GTEST_SKIP() << "port 8006 is in use on this machine";
   }
   // The second server has an authority of its own. It must be accepted before the probe, or the
   // probe would end at the certificate check instead of returning a description.
   trust(gateway->authorityPem());
   iHTTPServer::ConnectionRequest probe = request();
   probe.port = 0;
   const iMediaFileRepository::Description found = repository_->canConnect(probe);
   EXPECT_EQ(text(found.connection_.host), "127.0.0.1");
   EXPECT_EQ(found.connection_.port, 8006) << "the description carries the port asked";
   EXPECT_FALSE(found.serverID_.empty());
   EXPECT_EQ(gateway->requestsTo("GET admin/cluster").size(), 1u);
   EXPECT_TRUE(sarn_.requestsTo("GET admin/cluster").empty());
}

// A clip with a parent clip id of 1 or more is listed as a subclip.
TEST_F(RepositoryTest, AClipWithAParentIsListedAsASubclip)
{
   // The fragments begin with a comma because they are spliced in after the asset object and
   // before the closing brace; the empty one gives a clip with no parent at all. 0 counts as no
   // parent, 1 is the lowest id that makes a subclip, and a virtual parent has the same effect.
   const std::pair<const char*, int> cases[] = {
      {"", MediaRepository::eClip},
      {R"(,"parent_clip_id":0)", MediaRepository::eClip},
      {R"(,"parent_clip_id":1)", MediaRepository::eSubClip},
      {R"(,"parent_clip_id":7)", MediaRepository::eSubClip},
      {R"(,"virtual_parent_clip_id":1)", MediaRepository::eSubClip},
   };
   for (const auto& [parent, type] : cases) {
      SCOPED_TRACE(parent);
      const Zb::Ptr<ZbSarn::Clip> clip(new ZbSarn::Clip(JSON::parse(LightweightString<char>(
         (std::string(R"({"clip_id":12,"metadata":{"clip_name":"A001"},"asset":{"asset_id":40,"uuid":"5a2e0000-0000-4000-8000-000000000040"})") +
          parent + "}")
            .c_str()))));
      // The id passed in says eClip in each case, so the expected subclip type can come only from
      // the clip's own data.
      EXPECT_EQ(int(repository_->searcher().makeRemoteFile(ZbSarn::TypedAssetID(MediaRepository::eClip, 12), clip).type_), type);
   }
}

TEST_F(RepositoryTest, TheServerSpaceHasTheFixedLayoutAndTheOtherSpacesKeepTheUsersChoice)
{
   const std::string localFolder = homeFile("Local projects/");
   std::filesystem::create_directories(localFolder);
   const LightweightString<wchar_t> local = wide(localFolder);
   const int before = prefs().getPreference("UI : Window Arrangement", -1);
   // Here -1 means that the preference was not set at all. Restoring then removes the key, because
   // writing -1 would leave a stored value where there was none.
   const ZbTest::OnExit restore([before] {
      if (before == -1)
         prefs().removePreference("UI : Window Arrangement");
      else
         prefs().setPreference("UI : Window Arrangement", before);
   });
   const struct
   {
      const char* what;
      int chosen;
      int restarts; // starts of the program while the server space is current
   } rows[] = {
      {"floating windows chosen", UifStd::eFloating, 0},
      {"floating windows chosen, a restart in the server space", UifStd::eFloating, 1},
      {"the fixed layout chosen", UifStd::eFixed, 0},
   };
   for (const auto& row : rows) {
      // Chosen outside the server space (an earlier test may have left it current).
      ProjectSpacesManager::setCurrentProjectSpace(local);
      // initForProjectSpace() is run after each change of space, and it is also what a program
      // start runs, which is why a restart below is just another call.
      MediaRepository::initForProjectSpace();
      UifStd::instance()->setWindowArrangement(UifStd::eWindowArrangement(row.chosen));
      enterSarnSpace();
      MediaRepository::initForProjectSpace();
      EXPECT_EQ(UifStd::getWindowArrangement(), UifStd::eFixed) << row.what << ": the server space works docked";
      EXPECT_FALSE(prefs().getPreference("Behaviour : flexible layout", true)) << row.what;
      // At a restart the fixed layout is already in force. The call must not take it for the
      // user's choice and save it over the floating one, or leaving the server space would bring
      // back the wrong layout.
      for (int i = 0; i < row.restarts; ++i)
         MediaRepository::initForProjectSpace();
      ProjectSpacesManager::setCurrentProjectSpace(local);
      MediaRepository::initForProjectSpace();
      EXPECT_EQ(UifStd::getWindowArrangement(), row.chosen) << row.what << ": the user's choice again";
      // The fallback is the opposite of the expected value, here and in the check for the server
      // space, so a missing preference fails the test.
      EXPECT_TRUE(prefs().getPreference("Behaviour : flexible layout", false)) << row.what;
   }
}
