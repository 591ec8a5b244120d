/*
 * Tests how a signed-in connection handles notices from a RabbitMQ broker and datagrams sent over
 * UDP. The fixture points the server at the broker, enters a Sarn project space and signs in, then
 * waits until the connection is listening. Tests then publish through the server, or hand a notice
 * straight to the connection, and compare what a registered listener heard with what the request
 * list logged. Delivery through the broker is asynchronous, so those checks wait on a count or a
 * drained task queue first.
 */
#include "SarnFixture.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/importexport/RepositorySyncer.h"
#include "zbd/Sarn/server/PermissionsManager.h"

#include "outside/utility/Journal.h"
#include "support/WaitFor.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

using namespace ZbTest;
using ZbSarn::Connection;

namespace {

// Collects the JSON texts of the notices a listener hears.
struct Heard
{
   std::mutex lock;
   std::vector<std::string> texts;
   int hear(const NotifyMsg& message)
   {
      // A message without JSON data is stored as an empty string, so it still counts as heard.
      const Zb::Ptr<JSON::Element> json = message.getData<JSON::Element>();
      // Taken because tests poll count() while notices may still be arriving.
      std::lock_guard<std::mutex> hold(lock);
      texts.push_back(json ? std::string(json->toText().c_str()) : std::string());
      return 0;
   }
   std::size_t count()
   {
      std::lock_guard<std::mutex> hold(lock);
      return texts.size();
   }
   Zb::Ptr<iCallbackBase<int, NotifyMsg>> callback()
   {
      // The callback holds a plain pointer to this object, so a test declares its Heard before the
      // guard: the guard is then destroyed first and the listener released while the object still
      // exists.
      return Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new MethodCallback<Heard, NotifyMsg, int>(this, &Heard::hear));
   }
};

class SarnBusTest : public SarnTest
{
protected:
   void SetUp() override
   {
      SarnTest::SetUp();
      // A fatal failure here skips the test body, but TearDown() still runs, with previousSpace_
      // left empty.
      ASSERT_TRUE(broker().running()) << broker().error();
      // The authority and the broker are set before signIn(), because listening is expected to
      // follow from signing in without a further call.
      trust(broker().authorityPem());
      sarn_.useBroker(&broker());
      previousSpace_ = ProjectSpacesManager::getCurrentProjectSpace();
      ProjectSpacesManager::setCurrentProjectSpace(RepositorySyncer::getRepositoryLocation(L"Sarn") + L"server-1/",
                                                   ProjectSpacesManager::eRemote);
      signIn();
      ASSERT_TRUE(waitFor([] { return connection()->isAMQPListening(); }, std::chrono::seconds(120)));
      // These bits are the kinds that logged() prints: 16 for asset:changed, 32 for
      // scan:asset:progress and 64 for job:status.
      connection()->getServer().setRecordMask(16 | 32 | 64);
   }

   void TearDown() override
   {
      SarnTest::TearDown();
      // Empty when SetUp() stopped before saving the space, in which case there is nothing to
      // restore.
      if (!previousSpace_.empty())
         ProjectSpacesManager::setCurrentProjectSpace(previousSpace_);
   }

   static RabbitBroker& broker() { return RabbitBroker::instance(); }

   // The keys and types of the bus events in the request list.
   std::vector<std::string> logged()
   {
      std::vector<std::string> out;
      // Each entry reads as kind, space, key, for example "16 asset:changed".
      for (const auto& item : connection()->getServer().getLogItems())
         out.push_back(std::to_string(item.type_) + " " + narrow(item.url_));
      return out;
   }

   LightweightString<wchar_t> previousSpace_;
};

TEST_F(SarnBusTest, NoticesReachTheListenersAndAreLoggedByKind)
{
   Heard heard;
   Zb::Ptr<Zb::Guard> guard = connection()->addAMQPListener(heard.callback());
   const std::string own = connection()->getOriginID().c_str();
   ASSERT_TRUE(sarn_.publishNotice("asset:changed", "{\"asset_id\":5}", "someone-else"));
   ASSERT_TRUE(sarn_.publishNotice("scan:asset:progress", "{\"done\":1}", "someone-else"));
   // Carries the connection's own origin and an empty value: it is still heard, and its JSON has
   // no "value" member at all.
   ASSERT_TRUE(sarn_.publishNotice("job:status", "", own));
   ASSERT_TRUE(waitFor([&] { return heard.count() == 3; }));
   // The log is compared only after the task queue has drained; the listener's count alone is not
   // taken as proof that logging is done.
   ASSERT_TRUE(connection()->getTaskQueue()->waitForIdle(10000));
   EXPECT_EQ(heard.texts[0], "{\"key\":\"asset:changed\",\"value\":{\"asset_id\":5},\"origin\":\"someone-else\"}");
   EXPECT_EQ(logged(), (std::vector<std::string>{"16 asset:changed", "32 scan:asset:progress", "64 job:status"}));
   const auto items = connection()->getServer().getLogItems();
   EXPECT_EQ(std::string(items[2].reply_->toText().c_str()), "{\"key\":\"job:status\",\"origin\":\"" + own + "\"}")
      << "a notice without a value is logged whole";

   // Dropping the last guard ends the listening. The fourth log entry then shows that the new
   // notice arrived, so a count still at 3 means it was not handed on.
   guard = Zb::Ptr<Zb::Guard>();
   ASSERT_TRUE(sarn_.publishNotice("asset:changed", "{}", "x"));
   ASSERT_TRUE(waitFor([&] { return logged().size() == 4; }));
   EXPECT_EQ(heard.count(), 3u) << "a released listener hears no more";
}

TEST_F(SarnBusTest, ARightsChangeIsAppliedAndNotHandedOn)
{
   Heard heard;
   const Zb::Ptr<Zb::Guard> guard = connection()->addAMQPListener(heard.callback());
   // Establishes the starting value, so that the wait below can only succeed through a change made
   // by a notice.
   ASSERT_FALSE(ZbSarn::PermissionsManager::isLocalExportAllowed());
   ASSERT_TRUE(sarn_.publishNotice("admin:user:features:changed",
                                   "{\"username\":\"someone\",\"features\":[\"fable_local_export\"]}", "x"));
   ASSERT_TRUE(
      sarn_.publishNotice("user:updated:permissions", "{\"username\":\"jane\",\"features\":[\"fable_local_export\"]}", "x"));
   ASSERT_TRUE(waitFor([] { return ZbSarn::PermissionsManager::isLocalExportAllowed(); }));
   EXPECT_FALSE(ZbSarn::PermissionsManager::isProjectCreationAllowed()) << "the new list replaces the old";
   // Both notices are missing from the listener yet present in the log, where the count is 2.
   EXPECT_EQ(heard.count(), 0u);
   ASSERT_TRUE(connection()->getTaskQueue()->waitForIdle(10000));
   EXPECT_EQ(logged().size(), 2u);
}

TEST_F(SarnBusTest, ClientsMayListenButNeverPublish)
{
   EXPECT_FALSE(broker().publishAs(broker().clientUser(), broker().clientPassword(), "{\"key\":\"forged\"}"));
   // The control case: the same call succeeds with the server's account, so the refusal above
   // comes from the client's rights and not from a broker that is down.
   EXPECT_TRUE(broker().publishAs(broker().serverUser(), broker().serverPassword(), "{\"key\":\"real\"}"));
}

TEST_F(SarnBusTest, ABrokerThatRefusesTheClientIsToldToThePersonOncePerRequest)
{
   Journal::clear();
   sarn_.useBroker(&broker(), "not-the-password");
   // Starts a new request with the wrong password; the one made in SetUp() was already accepted.
   connection()->initAMQP();
   ASSERT_TRUE(waitFor([] { return Journal::count("makeMessage") == 1; }, std::chrono::seconds(60)))
      << "the person is told the notices do not arrive";
   const std::vector<std::string> lines = Journal::lines();
   // rfind with position 0 is a prefix test, so this finds the first line that begins with
   // "makeMessage(".
   const auto told = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("makeMessage(", 0) == 0; });
   // Must stay fatal, as the checks below dereference the iterator.
   ASSERT_NE(told, lines.end());
   EXPECT_NE(told->find("notices do not reach"), std::string::npos) << *told;
   EXPECT_NE(told->find("refused the sign-in of \"" + broker().clientUser() + "\""), std::string::npos) << *told;
   EXPECT_FALSE(connection()->isAMQPListening());

   // The client keeps trying; a refusal of the same request tells nobody again.
   connection()->refusedAMQP("refused once more");
   EXPECT_EQ(Journal::count("makeMessage"), 1u);

   // Given the right password, it listens again.
   sarn_.useBroker(&broker());
   connection()->initAMQP();
   EXPECT_TRUE(waitFor([] { return connection()->isAMQPListening(); }, std::chrono::seconds(120)));
   // Still 1: recovering adds no message of its own.
   EXPECT_EQ(Journal::count("makeMessage"), 1u);
}

TEST_F(SarnBusTest, OutsideASarnSpaceOrWhileNotConnectedNoticesAreIgnored)
{
   Heard heard;
   const Zb::Ptr<Zb::Guard> guard = connection()->addAMQPListener(heard.callback());
   const Zb::Ptr<JSON::Element> notice = JSON::parse(LightweightString<char>("{\"key\":\"asset:changed\"}"));
   ProjectSpacesManager::setCurrentProjectSpace(wide(homeFile("Local Projects/")));
   // Called directly, without the broker, so the counts can be checked at once with no wait.
   connection()->receiveAMQP(notice);
   // Any space under the Sarn location will do, even one other than the "server-1/" of SetUp():
   // this notice is the one that counts.
   ProjectSpacesManager::setCurrentProjectSpace(RepositorySyncer::getRepositoryLocation(L"Sarn") + L"s/",
                                                ProjectSpacesManager::eRemote);
   connection()->receiveAMQP(notice);
   EXPECT_EQ(heard.count(), 1u);
   // The space is still a Sarn one here, so only the missing connection can keep the next notice
   // out.
   connection()->disconnect();
   connection()->receiveAMQP(notice);
   EXPECT_EQ(heard.count(), 1u);
   ASSERT_TRUE(connection()->getTaskQueue()->waitForIdle(10000));
   // Of three notices one is logged, so the ignored ones leave no entry either.
   EXPECT_EQ(logged().size(), 1u);
}

TEST_F(SarnBusTest, ABroadcastReachesTheUDPListeners)
{
   Heard heard;
   const Zb::Ptr<Zb::Guard> guard = connection()->addUDPListener(heard.callback());
   connection()->enableUDPReception();
   ASSERT_NE(connection()->getUDPPort(), 0);
   // Sent ahead of the valid datagram: were it handed on, it would raise the count or take the
   // place of texts[0].
   ASSERT_TRUE(SarnServer::sendDatagram(connection()->getUDPPort(), "not json"));
   ASSERT_TRUE(SarnServer::sendDatagram(connection()->getUDPPort(),
                                        R"({"group_name":"g","id":"s1","ip":"127.0.0.1","data":[{"name":"amqp","port":5}]})"));
   ASSERT_TRUE(waitFor([&] { return heard.count() == 1; }));
   EXPECT_NE(heard.texts[0].find("\"group_name\":\"g\""), std::string::npos);
   connection()->disableUDPReception();
   // Port 0 stands for reception being off, which is why a nonzero port is required before
   // sending.
   EXPECT_EQ(connection()->getUDPPort(), 0);
}

} // namespace
