#include "SarnFixture.h"
#include "outside/toolkit/EventTimeServer.h"
#include "outside/utility/BackgroundTaskQueueManager.h"
#include "outside/utility/MethodTask.h"
#include "outside/utility/SystemUtils.h"
#include "zbd/Sarn/server/PermissionsManager.h"

#include "support/ManualRun.h"
#include "support/ScriptedTask.h"
#include "support/Secrets.h"
#include "support/WaitFor.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>

using namespace ZbTest;
using ZbSarn::Connection;

namespace {

class SarnConnectionTest : public SarnTest
{};

struct VersionCase
{
   int status;
   const char* body;
   int result;
   const char* logged; // "" for no line
};

TEST_F(SarnConnectionTest, TheServerMustRunVersionFive)
{
   const VersionCase cases[] = {
      {200, "[5,0]", 0, ""},
      {200, "[5,3,1]", 0, ""},
      {200, "[4,9]", 10, "(5.0 required, 4.9 running)"},
      {200, "[6,0]", 10, "(5.0 required, 6.0 running)"},
      {200, "[5,-1]", 10, "(5.0 required, 5.-1 running)"},
      {200, "[]", 10, "(5.0 required, -1.-1 running)"},
      {200, "[5]", 10, "(5.0 required, 5.-1 running)"},
      {200, "not json", 11, ""},
      {408, "", 16, ""},
      {500, "[5,0]", 11, ""},
   };
   for (const VersionCase& c : cases) {
      SCOPED_TRACE(c.body + std::string(" ") + std::to_string(c.status));
      sarn_.setVersionReply(c.status, c.body);
      testing::internal::CaptureStderr();
      EXPECT_EQ(connection()->connect(request()), c.result);
      const std::string log = testing::internal::GetCapturedStderr();
      if (*c.logged) {
         EXPECT_NE(log.find(std::string("ZbSarn::Connection::connect() : Server running incompatible software ") + c.logged),
                   std::string::npos)
            << log;
      }
      EXPECT_EQ(connection()->isConnected(), c.result == 0);
      EXPECT_EQ(bool(connection()->getServer().getHTTPServer()), c.result == 0) << "no connection stays bound";
      connection()->disconnect();
   }
   iHTTPServer::ConnectionRequest unreachable = request();
   unreachable.port = 1;
   EXPECT_EQ(connection()->connect(unreachable), 11);
}

TEST_F(SarnConnectionTest, AServerWhoseCertificateDoesNotProveItIsNotTakenForUnreachable)
{
   setGlobal("HTTPSCAFile", writeFile(homeFile("other-ca.pem"), TestAuthority::make().authority.certificatePem));
   testing::internal::CaptureStderr();
   EXPECT_EQ(connection()->connect(request()), iMediaFileRepository::eLogInUntrustedServer);
   EXPECT_NE(testing::internal::GetCapturedStderr().find(
                "ZbSarn::Connection::connect() : the certificate of 127.0.0.1 does not prove it is that server"),
             std::string::npos);
   EXPECT_FALSE(connection()->isConnected());
   EXPECT_FALSE(connection()->getServer().getHTTPServer()) << "no connection stays bound";
   EXPECT_TRUE(sarn_.requests().empty()) << "nothing reached the server";
}

TEST_F(SarnConnectionTest, AConnectionIsAlwaysSecureAndKnowsTheServersID)
{
   sarn_.setClusterID("5e7e1d00-0000-4000-8000-00000000abcd");
   ASSERT_EQ(connection()->connect(request()), 0);
   EXPECT_TRUE(connection()->getConnectionDetails().secure);
   EXPECT_EQ(connection()->getConnectionDetails().port, sarn_.port());
   EXPECT_EQ(narrow(connection()->getInstanceID()), "5e7e1d00-0000-4000-8000-00000000abcd");
   EXPECT_EQ(connection()->getCurrentProjectID(), -1);
   connection()->disconnect(); // closes the request log
   EXPECT_NE(logFile().find("GET  --- database/version"), std::string::npos) << logFile();
}

struct SignInCase
{
   const char* name;
   std::vector<std::string> applications;
   const char* app; // the "app" the sign-in asked for
};

TEST_F(SarnConnectionTest, TheApplicationIsFableOnlyWhenTheServerListsItExactly)
{
   const SignInCase cases[] = {
      {"listed", {"browse", "fable"}, "fable"},
      {"capitalised", {"Fable"}, "browse"},
      {"none", {}, "browse"},
   };
   for (const SignInCase& c : cases) {
      SCOPED_TRACE(c.name);
      sarn_.addUser({"jane", "correct horse", c.applications, {}, true, false});
      signIn();
      const auto logins = sarn_.requestsTo("PUT admin/login/jane");
      ASSERT_FALSE(logins.empty());
      const Zb::Ptr<JSON::Element> body = JSON::parse(LightweightString<char>(logins.back().body.c_str()));
      EXPECT_EQ(body->getString("app"), c.app);
      EXPECT_EQ(body->getInt("lease"), 30);
      EXPECT_FALSE(body->getString("host").empty());
      EXPECT_EQ(narrow(connection()->getAppID()), c.app);
      connection()->signOut();
   }
}

TEST_F(SarnConnectionTest, RequestsAfterSignInCarryTheOriginAndEncodingOnce)
{
   signIn();
   connection()->signOut();
   ASSERT_EQ(connection()->signIn(Credentials(L"jane", L"correct horse")), 0);
   connection()->getServer().get(L"api/v2/database/version");
   const HTTPTestRequest last = sarn_.requestsTo("GET database/version").back();
   const std::string origin = connection()->getOriginID().c_str();
   EXPECT_FALSE(origin.empty());
   EXPECT_EQ(last.header("X-Sarn-Origin"), origin);
   EXPECT_NE(last.header("Accept-Encoding").find("gzip"), std::string::npos);
   int origins = 0;
   for (const auto& option : connection()->getConnectionDetails().params.options)
      origins += option.first == L"X-Sarn-Origin";
   EXPECT_EQ(origins, 1) << "a second sign-in replaces the options";
}

struct RefusalCase
{
   int status;
   const char* body;
   int result;
   bool logged;
};

TEST_F(SarnConnectionTest, ARefusedSignInSaysWhyAndKeepsNoPassword)
{
   const RefusalCase cases[] = {
      {403, "{\"result\":\"maximum_users\"}", 3, false},
      {403, "{\"result\":\"app_not_enabled_for_user\"}", 4, false},
      {409, "{\"result\":\"already_logged_in\"}", 12, false},
      {403, "{\"result\":\"gone_fishing\"}", 17, true},
      {401, "Unauthorized", 2, true},
      {408, "", 16, true},
      {500, "oops", 17, true},
   };
   for (const RefusalCase& c : cases) {
      SCOPED_TRACE(c.body);
      ASSERT_EQ(connection()->connect(request()), 0);
      sarn_.setLoginRefusal(c.status, c.body);
      testing::internal::CaptureStdout();
      testing::internal::CaptureStderr();
      EXPECT_EQ(connection()->signIn(Credentials(L"jane", L"correct horse")), c.result);
      std::fflush(stdout);
      const std::string log = testing::internal::GetCapturedStderr();
      const std::string out = testing::internal::GetCapturedStdout();
      EXPECT_EQ(log.find("ZbSarn::Connection::signIn() : ") != std::string::npos, c.logged) << log;
      EXPECT_EQ(log.find("ZbSarn::Connection::signIn() : "), log.rfind("ZbSarn::Connection::signIn() : ")) << "once";
      EXPECT_EQ((log + out).find("JSON::parse"), std::string::npos) << "a reply that is not JSON is told in that line alone";
      EXPECT_EQ(log.find("correct horse"), std::string::npos);
      EXPECT_FALSE(connection()->getUser().valid());
      EXPECT_TRUE(connection()->getConnectionDetails().credentials.getPassword().empty());
      connection()->disconnect();
   }
   sarn_.setLoginRefusal(0, "");
   ASSERT_EQ(connection()->connect(request()), 0);
   testing::internal::CaptureStdout();
   testing::internal::CaptureStderr();
   EXPECT_EQ(connection()->signIn(Credentials(L"jane", L"wrong")), 2);
   std::fflush(stdout);
   const std::string log = testing::internal::GetCapturedStderr() + testing::internal::GetCapturedStdout();
   EXPECT_EQ(log.find("JSON::parse"), std::string::npos) << log;
   EXPECT_NE(log.find("ZbSarn::Connection::signIn() : "), std::string::npos) << "the refusal, with its reply";
}

TEST_F(SarnConnectionTest, SigningInAndOutWritesNoFormOfThePassword)
{
   sarn_.addUser({"jane", "Sarn-Pw-9321", {"fable"}, {}, true, false});
   signIn("jane", "Sarn-Pw-9321");
   connection()->signOut();
   connection()->disconnect();
   EXPECT_FALSE(logFile().empty()) << "the requests were logged";
   EXPECT_EQ(filesHolding(home(), formsOf("Sarn-Pw-9321")), std::vector<std::string>{});
}

TEST_F(SarnConnectionTest, UserNamesAreOnePathSegment)
{
   sarn_.addUser({"a b/c", "pw", {}, {}, true, false});
   signIn("a b/c", "pw");
   EXPECT_EQ(sarn_.requestsTo("PUT admin/login/a%20b%2Fc").size(), 1u);
   connection()->signOut();
   EXPECT_EQ(sarn_.requestsTo("PUT admin/logout/a%20b%2Fc").size(), 1u);
}

TEST_F(SarnConnectionTest, ASecondSignInIsRefusedWithoutARequestButUpdatesPermissions)
{
   signIn();
   const std::size_t before = sarn_.requests().size();
   const unsigned updates = ZbSarn::PermissionsManager::getServerUpdates();
   EXPECT_EQ(connection()->signIn(Credentials(L"jane", L"correct horse")), 12);
   EXPECT_EQ(sarn_.requests().size(), before);
   EXPECT_EQ(ZbSarn::PermissionsManager::getServerUpdates(), updates + 1);
   connection()->signOut();
   connection()->disconnect();
   EXPECT_EQ(connection()->signIn(Credentials(L"jane", L"correct horse")), 17) << "not connected";
}

struct RightsCase
{
   const char* name;
   bool administrator;
   bool hasFeatures;
   std::vector<std::string> features;
   bool create, write, lockedWrite, exportLocal;
};

TEST_F(SarnConnectionTest, TheUsersFeaturesBecomeItsPermissions)
{
   const RightsCase cases[] = {
      {"administrator", true, true, {}, true, true, true, true},
      {"features", false, true, {"create_projects", "fable_local_export"}, true, false, false, true},
      {"no features list", false, false, {"create_projects"}, false, false, false, false},
   };
   for (const RightsCase& c : cases) {
      SCOPED_TRACE(c.name);
      sarn_.addUser({"jane", "correct horse", {"fable"}, c.features, c.hasFeatures, c.administrator});
      signIn();
      EXPECT_EQ(ZbSarn::PermissionsManager::isProjectCreationAllowed(), c.create);
      EXPECT_EQ(ZbSarn::PermissionsManager::hasMetadataWriteAccess(), c.write);
      EXPECT_EQ(ZbSarn::PermissionsManager::hasLockedMetadataWriteAccess(), c.lockedWrite);
      EXPECT_EQ(ZbSarn::PermissionsManager::isLocalExportAllowed(), c.exportLocal);
      EXPECT_EQ(connection()->getUser().features_.empty(), !c.hasFeatures);
      connection()->signOut();
   }
}

TEST_F(SarnConnectionTest, SigningOutForgetsTheUserAndThePassword)
{
   signIn();
   connection()->signOut();
   EXPECT_FALSE(connection()->getUser().valid());
   EXPECT_TRUE(connection()->getAppID().empty());
   EXPECT_EQ(narrow(connection()->getConnectionDetails().credentials.getUserName()), "jane");
   EXPECT_TRUE(connection()->getConnectionDetails().credentials.getPassword().empty());
   EXPECT_EQ(sarn_.requestsTo("PUT admin/logout/jane").size(), 1u);
}

// A time event at ms milliseconds from now.
Event timeEvent(double ms)
{
   Event tick(eTimeTick);
   tick.time_ = uint32_t(uint64_t(msecsNow() + ms));
   return tick;
}

TEST_F(SarnConnectionTest, TheLeaseIsRenewedEveryHalfLeaseWhileSignedIn)
{
   signIn();
   EventTimeServer::instance().tick();
   Event early = timeEvent(10000);
   connection()->handleEvent(early);
   ASSERT_TRUE(connection()->getTaskQueue()->waitForIdle(10000));
   EXPECT_EQ(sarn_.requestsTo("PUT admin/login/jane").size(), 1u) << "not yet";

   for (int renewal = 1; renewal <= 2; ++renewal) {
      Event due = timeEvent(15000.0 * renewal + 100);
      connection()->handleEvent(due);
      connection()->handleEvent(due);
      EXPECT_TRUE(waitFor([&] { return sarn_.requestsTo("PUT admin/login/jane").size() >= 1u + renewal; },
                          std::chrono::seconds(10)));
      EXPECT_EQ(sarn_.requestsTo("PUT admin/login/jane").size(), 1u + renewal) << "one renewal per half lease";
   }
   connection()->signOut();
   Event later = timeEvent(120000);
   connection()->handleEvent(later);
   ASSERT_TRUE(connection()->getTaskQueue()->waitForIdle(10000));
   EXPECT_EQ(sarn_.requestsTo("PUT admin/login/jane").size(), 3u) << "sign-out stops it";
}

// A task that sends one request through the connection's client.
Zb::Ptr<ZbTest::ScriptedTask> requestTask(const char* path)
{
   Zb::Ptr<ZbTest::ScriptedTask> task(new ZbTest::ScriptedTask("RequestTask", L"request"));
   task->setWork([path = std::string(path)](ZbTest::ScriptedTask&) {
      Connection::instance()->getServer().get(wide(path));
      return 1;
   });
   return task;
}

TEST_F(SarnConnectionTest, ATimedOutRequestMarksTheConnectionLostOnce)
{
   signIn();
   std::atomic<int> lost{0};
   struct Counter
   {
      std::atomic<int>* count;
      int heard(const NotifyMsg&)
      {
         ++*count;
         return 0;
      }
   } counter{&lost};
   const Zb::Ptr<Zb::Guard> guard = connection()->addListener(
      Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new MethodCallback<Counter, NotifyMsg, int>(&counter, &Counter::heard)),
      Connection::eConnectionLost);

   connection()->queueTask(Zb::Ptr<iBackgroundTask>(), 1);
   sarn_.failNext("GET database/slow", replyOf(408, "timed out"));
   const Zb::Ptr<ZbTest::ScriptedTask> first = requestTask("api/v2/database/slow");
   connection()->queueTask(first, 1);
   ASSERT_TRUE(connection()->getTaskQueue()->waitForIdle(10000));
   EXPECT_FALSE(connection()->isConnected());
   EXPECT_EQ(lost.load(), 1);

   testing::internal::CaptureStderr();
   const Zb::Ptr<ZbTest::ScriptedTask> second = requestTask("api/v2/database/version");
   connection()->queueTask(second, 1);
   ASSERT_TRUE(connection()->getTaskQueue()->waitForIdle(10000));
   EXPECT_NE(testing::internal::GetCapturedStderr().find("connection lost\n"), std::string::npos);
   EXPECT_EQ(lost.load(), 1) << "one notice per loss";
   EXPECT_FALSE(second->started()) << "a task is stopped while the server is lost";
}

// Counts the notices of one type of the connection.
struct NoticeCounter
{
   std::atomic<int> count{0};
   int heard(const NotifyMsg&)
   {
      ++count;
      return 0;
   }
   Zb::Ptr<Zb::Guard> listen(int type)
   {
      return Connection::instance()->addListener(
         Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new MethodCallback<NoticeCounter, NotifyMsg, int>(this, &NoticeCounter::heard)),
         type);
   }
};

// One reply dropped on the way (the connection closed without an answer) loses the server,
// not the session: the lease is tried again on its own, the first renewal the server takes
// brings the connection back (and says so), requests reach the server again, and signing out
// and in work as ever.
TEST_F(SarnConnectionTest, ADroppedReplyIsFollowedByRenewalsAndRequestsAgain)
{
   signIn();
   NoticeCounter lost;
   NoticeCounter back;
   const Zb::Ptr<Zb::Guard> lostGuard = lost.listen(Connection::eConnectionLost);
   const Zb::Ptr<Zb::Guard> backGuard = back.listen(Connection::eConnectionBack);
   EventTimeServer::instance().tick();
   // Twice: a client may send a request once more on a fresh connection when a kept one
   // closes without a word.
   sarn_.failNext("GET database/dropped", replyOf(200, "", HTTPTestReply::eDropBeforeReply), 2);
   connection()->queueTask(requestTask("api/v2/database/dropped"), 1);
   ASSERT_TRUE(connection()->getTaskQueue()->waitForIdle(10000));
   ASSERT_FALSE(connection()->isConnected()) << sarn_.requestsTo("GET database/dropped").size() << " request(s)";
   EXPECT_EQ(lost.count.load(), 1);
   const std::size_t signIns = sarn_.requestsTo("PUT admin/login/jane").size();

   Event first = timeEvent(0);
   connection()->handleEvent(first);
   Event retry = timeEvent(Connection::kRetrySecs * 1000 + 100);
   connection()->handleEvent(retry);
   ASSERT_TRUE(waitFor([&] { return back.count.load() == 1; }, std::chrono::seconds(10))) << "tried again on its own";
   EXPECT_TRUE(connection()->isConnected());
   EXPECT_FALSE(connection()->getServer().isUnreachable());
   EXPECT_EQ(sarn_.requestsTo("PUT admin/login/jane").size(), signIns + 1) << "the lease was renewed";

   const Zb::Ptr<ZbTest::ScriptedTask> again = requestTask("api/v2/database/version");
   const std::size_t versions = sarn_.requestsTo("GET database/version").size();
   connection()->queueTask(again, 1);
   ASSERT_TRUE(connection()->getTaskQueue()->waitForIdle(10000));
   EXPECT_TRUE(again->started());
   EXPECT_EQ(sarn_.requestsTo("GET database/version").size(), versions + 1) << "requests reach the server again";
   EXPECT_EQ(lost.count.load(), 1);

   connection()->signOut();
   const std::vector<HTTPTestRequest> signOuts = sarn_.requestsTo("PUT admin/logout/jane");
   ASSERT_EQ(signOuts.size(), 1u);
   EXPECT_FALSE(signOuts[0].header("Authorization").empty()) << "sent with the user's credentials";
   EXPECT_EQ(connection()->signIn(Credentials(L"jane", L"correct horse")), 0) << "in again at the first try";
}

// A renewal due while another request waits long for its reply goes out at once, on its own:
// the server holds that reply until it has seen the renewal (or long past any renewal's time).
TEST_F(SarnConnectionTest, ASlowReplyDoesNotHoldBackTheLeaseRenewal)
{
   signIn();
   EventTimeServer::instance().tick();
   std::atomic<bool> held{false};
   std::atomic<bool> renewedMeanwhile{false};
   const std::size_t signIns = sarn_.requestsTo("PUT admin/login/jane").size();
   sarn_.whileAnswering("GET database/slow", [&] {
      held = true;
      renewedMeanwhile = waitFor([&] { return sarn_.requestsTo("PUT admin/login/jane").size() > signIns; },
                                 std::chrono::seconds(10));
   });
   connection()->queueTask(requestTask("api/v2/database/slow"), 1);
   ASSERT_TRUE(waitFor([&] { return held.load(); }, std::chrono::seconds(10)));
   Event due = timeEvent(15100);
   connection()->handleEvent(due);
   ASSERT_TRUE(connection()->getTaskQueue()->waitForIdle(30000));
   EXPECT_TRUE(renewedMeanwhile.load()) << "the renewal waited behind the slow reply";
   EXPECT_TRUE(waitFor([&] { return sarn_.requestsTo("PUT admin/login/jane").size() == signIns + 1; },
                       std::chrono::seconds(10)));
}

TEST_F(SarnConnectionTest, TheWrapperShowsTheWrappedTask)
{
   signIn();
   const Zb::Ptr<ZbTest::ScriptedTask> task = requestTask("api/v2/database/version");
   const ZbTest::ManualRun manual(connection()->getTaskQueue().get());
   const Zb::Ptr<iBackgroundTask> wrapper = [&] {
      connection()->queueTask(task, 2);
      const auto queued = connection()->getTaskQueue()->getQueuedTasks();
      return queued.empty() ? Zb::Ptr<iBackgroundTask>() : queued.back();
   }();
   ASSERT_TRUE(wrapper);
   EXPECT_EQ(narrow(wrapper->getDescription()), "request");
   EXPECT_EQ(wrapper->getLog().get(), task->getLog().get());
   EXPECT_FALSE(wrapper->isAbortable());
   EXPECT_EQ(wrapper->getImportance(), 2);
   EXPECT_EQ(connection()->getTaskQueue()->runQueuedTasks(), 1u);
   EXPECT_TRUE(task->started());
}

// What the editor's task displays see of "Sarn Tasks": through a queue of kind 1 of that name,
// the tasks that say what they do (the project synchronisation), from being queued until they
// have run; never a task without a description or named only by its id, whatever its
// importance.
TEST_F(SarnConnectionTest, OnlyTasksThatSayWhatTheyDoAreShownBesideTheEditorsTasks)
{
   iBackgroundTaskQueue* shown = nullptr;
   for (iBackgroundTaskQueue* queue : BackgroundTaskQueueManager::instance()->getQueues(iBackgroundTaskQueue::eUserQueue))
      if (queue->getName() == L"Sarn Tasks")
         shown = queue;
   ASSERT_TRUE(shown) << "a queue of kind 1 shows the Sarn tasks";

   struct Heard
   {
      iBackgroundTaskQueue* shown;
      std::vector<std::string> created, completed;
      size_t listedAtCompletion = 0;
      int created_(const NotifyMsg& m)
      {
         created.push_back(narrow(m.getData<iBackgroundTask>()->getDescription()));
         return 0;
      }
      int completed_(const NotifyMsg& m)
      {
         completed.push_back(narrow(m.getData<iBackgroundTask>()->getDescription()));
         listedAtCompletion += shown->getQueuedTasks().size();
         return 0;
      }
   } heard{shown, {}, {}};
   BackgroundTaskQueueManager* manager = BackgroundTaskQueueManager::instance();
   const Zb::Ptr<Zb::Guard> guards[] = {
      manager->addListener(iBackgroundTaskQueue::eUserQueue,
                           Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new MethodCallback<Heard, NotifyMsg, int>(&heard, &Heard::created_)),
                           BackgroundTaskQueueManager::taskQueuedType()),
      manager->addListener(iBackgroundTaskQueue::eUserQueue,
                           Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new MethodCallback<Heard, NotifyMsg, int>(&heard, &Heard::completed_)),
                           BackgroundTaskQueueManager::taskCompletedType())};

   const ManualRun manual(connection()->getTaskQueue().get());
   const Zb::Ptr<ScriptedTask> tasks[] = {Zb::Ptr<ScriptedTask>(new ScriptedTask("Sync", L"Synchronising")),
                                          Zb::Ptr<ScriptedTask>(new ScriptedTask("Quiet")),
                                          Zb::Ptr<ScriptedTask>(new ScriptedTask("Unseen")),
                                          // Named by its class name alone, as the drag-and-drop generators are.
                                          Zb::Ptr<ScriptedTask>(new ScriptedTask("GeneratorTask", L"GeneratorTask"))};
   // Half done, as a task that reports its share: shown were it listed.
   tasks[1]->getLog()->updateProgress(0.5, {});
   connection()->queueTask(tasks[0], 1);
   connection()->queueTask(tasks[1], 1);
   connection()->queueTask(tasks[2], 0);
   connection()->queueTask(tasks[3], 1);

   const std::vector<Zb::Ptr<iBackgroundTask>> listed = shown->getQueuedTasks();
   ASSERT_EQ(listed.size(), 1u);
   EXPECT_EQ(narrow(listed[0]->getDescription()), "Synchronising");
   EXPECT_FALSE(shown->empty());
   // Nothing done yet, nor any share to tell: under way all the same.
   EXPECT_GT(listed[0]->getProgress(), 0.0f);
   EXPECT_LT(listed[0]->getProgress(), 1.0f);
   EXPECT_EQ(heard.created, std::vector<std::string>{"Synchronising"});
   EXPECT_TRUE(heard.completed.empty());

   tasks[0]->getLog()->updateProgress(1.0, {});
   EXPECT_LT(listed[0]->getProgress(), 1.0f) << "not done before it has run";

   EXPECT_EQ(connection()->getTaskQueue()->runQueuedTasks(), 4u);
   EXPECT_EQ(heard.completed, std::vector<std::string>{"Synchronising"});
   EXPECT_EQ(heard.listedAtCompletion, 0u) << "a task that has run is no longer listed when its completion is heard";
   EXPECT_TRUE(shown->empty());
}


// A time event at `ms` on the millisecond clock.
Event timeEventAt(double ms)
{
   Event tick(eTimeTick);
   tick.time_ = uint32_t(uint64_t(ms));
   return tick;
}

// Hands the connection a time event at `ms` on the millisecond clock.
void tickAt(double ms)
{
   Event tick = timeEventAt(ms);
   Connection::instance()->handleEvent(tick);
}

// A lease the server does not renew is a lost connection, whether the renewal is answered 408
// or gets no answer at all: renewed every half lease for two lease periods, the loss is told
// once, and the renewal is tried again as after a dropped reply, until one is taken.
TEST_F(SarnConnectionTest, ALeaseTheServerDoesNotRenewIsALostConnectionTriedAgainUntilOneIsTaken)
{
   const struct
   {
      const char* what;
      HTTPTestReply reply;
   } cases[] = {{"answered 408", replyOf(408, "timed out")},
                {"dropped", replyOf(200, "", HTTPTestReply::eDropBeforeReply)}};
   const double half = ZbSarn::Lease::getLeaseTimeSecs() * 500.0;
   for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      signIn();
      const double start = msecsNow();
      NoticeCounter lost;
      NoticeCounter back;
      const Zb::Ptr<Zb::Guard> lostGuard = lost.listen(Connection::eConnectionLost);
      const Zb::Ptr<Zb::Guard> backGuard = back.listen(Connection::eConnectionBack);
      sarn_.failAlways("PUT admin/login/jane", c.reply);

      double at = start;
      for (int renewal = 1; renewal <= 4; ++renewal) {
         const std::size_t sent = sarn_.requestsTo("PUT admin/login/jane").size();
         tickAt(at = start + half * renewal + 100);
         // The renewal reaches the server, unless the loss was told and the renewal waits for
         // its retry time.
         ASSERT_TRUE(waitFor([&] { return sarn_.requestsTo("PUT admin/login/jane").size() > sent || lost.count > 0; },
                             std::chrono::seconds(30)));
      }
      EXPECT_TRUE(waitFor([&] { return lost.count.load() > 0; }, std::chrono::seconds(30))) << "the lost lease is told";
      EXPECT_FALSE(connection()->isConnected());
      EXPECT_TRUE(connection()->isLost()) << "the session is kept";

      sarn_.stopFailing("PUT admin/login/jane");
      tickAt(at + Connection::kRetrySecs * 1000 + 100);
      ASSERT_TRUE(waitFor([&] { return back.count.load() == 1; }, std::chrono::seconds(30))) << "tried again on its own";
      EXPECT_TRUE(connection()->isConnected());
      EXPECT_FALSE(connection()->getServer().isUnreachable());
      EXPECT_EQ(lost.count.load(), 1) << "one notice per loss";
      connection()->signOut();
      connection()->disconnect();
   }
}

// While the server is lost, a renewal it refuses does not bring the connection back: only one
// it takes does.
TEST_F(SarnConnectionTest, ARenewalRefusedWhileTheServerIsLostLeavesItLost)
{
   signIn();
   NoticeCounter lost;
   NoticeCounter back;
   const Zb::Ptr<Zb::Guard> lostGuard = lost.listen(Connection::eConnectionLost);
   const Zb::Ptr<Zb::Guard> backGuard = back.listen(Connection::eConnectionBack);
   sarn_.failNext("GET database/dropped", replyOf(200, "", HTTPTestReply::eDropBeforeReply), 2);
   connection()->queueTask(requestTask("api/v2/database/dropped"), 1);
   ASSERT_TRUE(connection()->getTaskQueue()->waitForIdle(10000));
   ASSERT_FALSE(connection()->isConnected());

   // Two retries refused: the second reaches the server only once the first has been judged,
   // both on the lease's thread.
   sarn_.failNext("PUT admin/login/jane", replyOf(408, "timed out"), 2);
   const std::size_t sent = sarn_.requestsTo("PUT admin/login/jane").size();
   const double start = msecsNow();
   const double retry = Connection::kRetrySecs * 1000 + 100;
   tickAt(start);
   tickAt(start + retry);
   ASSERT_TRUE(waitFor([&] { return sarn_.requestsTo("PUT admin/login/jane").size() == sent + 1; }, std::chrono::seconds(30)));
   tickAt(start + 2 * retry);
   ASSERT_TRUE(waitFor([&] { return sarn_.requestsTo("PUT admin/login/jane").size() == sent + 2; }, std::chrono::seconds(30)));
   EXPECT_EQ(back.count.load(), 0) << "a refused renewal is not the server answering again";
   EXPECT_FALSE(connection()->isConnected());
   EXPECT_TRUE(connection()->isLost());

   tickAt(start + 3 * retry);
   ASSERT_TRUE(waitFor([&] { return back.count.load() == 1; }, std::chrono::seconds(30))) << "the first taken brings it back";
   EXPECT_TRUE(connection()->isConnected());
   EXPECT_EQ(lost.count.load(), 1);
}

// Requests to the path (under "api/v2/") that the connection's request list holds as refused
// with 408: a request's answer has been taken in once it is listed.
std::size_t refusedRequests(const std::string& path)
{
   std::size_t n = 0;
   Connection::instance()->getServer().visitLogItems([&](const ZbSarn::Server::LogItem& item) {
      n += item.status_ == 408 && narrow(item.url_).find(path) != std::string::npos;
   });
   return n;
}

// Holds the reply to the next request starting with `prefix` until released, or for 45 s: a
// server that keeps a client waiting far past a person's patience, yet not for the minute
// without a byte after which the client gives a request up, so that a call that waits for the
// reply returns only once it is answered.
class HeldReply
{
public:
   HeldReply(SarnServer& sarn, const std::string& prefix)
   {
      sarn.whileAnswering(prefix, [this] {
         held_ = true;
         waitFor([this] { return released_.load(); }, std::chrono::seconds(45));
         answered_ = true;
      });
   }
   ~HeldReply()
   {
      release();
      waitFor([this] { return !held_ || answered_; }, std::chrono::seconds(10));
   }
   HeldReply(const HeldReply&) = delete;
   HeldReply& operator=(const HeldReply&) = delete;

   bool held() const { return held_; }
   bool answered() const { return answered_; }
   void release() { released_ = true; }

private:
   std::atomic<bool> held_{false};
   std::atomic<bool> released_{false};
   std::atomic<bool> answered_{false};
};

// Signing out and disconnecting go on whatever the server holds: each returns while a renewal,
// or the sign-out itself, is held; the sign-out reaches the server behind a held renewal.
TEST_F(SarnConnectionTest, SignOutAndDisconnectionReturnWhileTheServerHoldsAReply)
{
   const struct
   {
      const char* what;
      const char* held;
      bool renew; // a renewal falls due first
      void (*end)();
      bool signsOut;
   } cases[] = {{"sign-out behind a held renewal", "PUT admin/login/jane", true, [] { Connection::instance()->signOut(); }, true},
                {"disconnection behind a held renewal", "PUT admin/login/jane", true,
                 [] { Connection::instance()->disconnect(); }, false},
                {"a sign-out the server holds", "PUT admin/logout/jane", false, [] { Connection::instance()->signOut(); }, true}};
   for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      signIn();
      const std::size_t signOuts = sarn_.requestsTo("PUT admin/logout/jane").size();
      HeldReply held(sarn_, c.held);
      // Refused once released, so that its late answer is seen taken in before the next row.
      sarn_.failNext(c.held, replyOf(408, "held too long"));
      const std::string heldPath = std::string(c.held).substr(4);
      const std::size_t refused = refusedRequests(heldPath);
      if (c.renew) {
         tickAt(msecsNow() + ZbSarn::Lease::getLeaseTimeSecs() * 500.0 + 100);
         ASSERT_TRUE(waitFor([&] { return held.held(); }, std::chrono::seconds(30)));
      }
      c.end();
      EXPECT_FALSE(held.answered()) << "returned only once the held reply came";
      if (c.signsOut) {
         EXPECT_TRUE(waitFor([&] { return sarn_.requestsTo("PUT admin/logout/jane").size() == signOuts + 1; },
                             std::chrono::seconds(30)))
            << "the sign-out is sent";
         EXPECT_FALSE(held.answered()) << "while the reply is held";
      }
      held.release();
      ASSERT_TRUE(waitFor([&] { return refusedRequests(heldPath) == refused + 1; }, std::chrono::seconds(30)));
      connection()->signOut();
      connection()->disconnect();
   }
}

// A renewal still under way at sign-out is not the next session's business: its answer, a
// refusal that comes once the user has signed in again, tells no loss and leaves the server
// reachable. (The refusal in the request list, then the next session's renewal, are the
// barriers: the lease's requests go out one after another.)
TEST_F(SarnConnectionTest, ARenewalUnderWayAtSignOutIsNotToldAfterwards)
{
   signIn();
   NoticeCounter lost;
   const Zb::Ptr<Zb::Guard> lostGuard = lost.listen(Connection::eConnectionLost);
   const double half = ZbSarn::Lease::getLeaseTimeSecs() * 500.0;
   {
      HeldReply held(sarn_, "PUT admin/login/jane");
      sarn_.failNext("PUT admin/login/jane", replyOf(408, "timed out"));
      tickAt(msecsNow() + half + 100);
      ASSERT_TRUE(waitFor([&] { return held.held(); }, std::chrono::seconds(30)));
      connection()->signOut();
      // Another user, whose sign-in the refusal waiting for jane's renewal cannot meet.
      sarn_.addUser({"ann", "kite", {"browse", "fable"}, {}, true, false});
      ASSERT_EQ(connection()->signIn(Credentials(L"ann", L"kite")), 0);
      held.release();
      ASSERT_TRUE(waitFor([&] { return refusedRequests("admin/login/jane") == 1; }, std::chrono::seconds(30)))
         << "the held renewal was answered";
   }

   const std::size_t sent = sarn_.requestsTo("PUT admin/login/ann").size();
   tickAt(msecsNow() + half + 100);
   ASSERT_TRUE(waitFor([&] { return sarn_.requestsTo("PUT admin/login/ann").size() > sent; }, std::chrono::seconds(30)));
   EXPECT_EQ(lost.count.load(), 0) << "the refusal of the signed-out session's renewal is told as a loss";
   EXPECT_TRUE(connection()->isConnected());
   EXPECT_FALSE(connection()->getServer().isUnreachable()) << "the refusal marks the next session's server lost";
}

} // namespace
