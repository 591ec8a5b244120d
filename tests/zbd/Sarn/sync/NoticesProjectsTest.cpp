/*
 * Publishes keyed notices with JSON values to a fake server and checks what the client does about
 * them. Most tests go through deliver, which brings a notice in and has its work done, and then
 * compare request counts, heard events or stored projects, groups and edits with what stood
 * before. Tests of merging publish without running, so that many notices wait together, and let a
 * final unrelated notice mark the end of the burst. Two tests need no session and call static
 * parsing functions directly.
 */
#include "NoticesFixture.h"

#include "OSPrivate/OSPrivate.h"
#include "OSPrivate/iNetworkServices.h"
#include "outside/editing/AssetAssociationGroupManager.h"
#include "outside/editing/BinData.h"
#include "outside/editing/iPermissionsManager.h"
#include "outside/utility/JSON.h"

#include <atomic>
#include <iterator>
#include <string>
#include <vector>

using namespace ZbTest;
using ZbSarn::MediaRepository;

namespace {

class NoticesProjectsTest : public NoticesTest
{
protected:
   // The cookie under which a collection's group is looked up: kind 'H' with the collection's own
   // uuid. A text that does not parse fails the test but does not stop it, since EXPECT lets the
   // function go on to its return.
   static Cookie groupCookie(const char* uuidText)
   {
      Zb::UUID uuid;
      EXPECT_TRUE(Zb::UUIDFromString(wide(uuidText), uuid));
      return Cookie('H', uuid, 0);
   }

   // A null group gives an empty list, because the loop condition tests the pointer before it asks
   // for the number of items. The order is the group's own, so comparisons with the result check
   // order as well.
   static std::vector<Cookie> itemsOf(const Zb::Ptr<AssetAssociationGroup>& group)
   {
      std::vector<Cookie> items;
      for (uint32_t i = 0; group && i < group->numItems(0); ++i)
         items.push_back(group->getItem(i).cookie);
      return items;
   }

   // Notices that ask for one refresh in other words: keys taken in turn, values by number.
   struct Refresh
   {
      const char* what;
      const char* keys[3];
      // A plain function pointer, so the rows can give lambdas only as long as these capture
      // nothing.
      std::string (*value)(int i);
      const char* request = nullptr; // what only this refresh asks of the server, if anything
      // Cycles through the three keys: numbers 0, 1, 2, 3 give keys 0, 1, 2, 0. A refresh known by
      // a single key repeats it, because an entry left null could not become a string. The number
      // must not be negative.
      std::string key(int i) const { return keys[i % 3]; }
   };

   // One notice of each refresh, delivered alone, shows what each asks of the server; then
   // bursts of each, interleaved and all waiting before any runs (the notice delivered last
   // waits behind them all), ask just as much.
   void expectOneRefreshOfEachPerBurst(const std::vector<Refresh>& refreshes)
   {
      constexpr int kNotices = 50;
      // A refresh without a request of its own counts as 0 here and is checked through the total
      // alone.
      const auto asked = [&](const char* request) { return request ? sarn_.requestsTo(request).size() : 0u; };
      std::size_t all = 0;
      for (const Refresh& refresh : refreshes) {
         SCOPED_TRACE(refresh.what);
         const std::size_t before = sarn_.requestCount();
         const std::size_t own = asked(refresh.request);
         // ASSERT leaves this helper, not the test that called it; the caller goes on with the
         // lines after the call.
         ASSERT_TRUE(deliver(refresh.key(0), refresh.value(0)));
         // A refresh that asked nothing would add 0 to the total, and the burst could then match
         // it without any refresh having run.
         ASSERT_GT(sarn_.requestCount(), before);
         if (refresh.request) {
            ASSERT_EQ(asked(refresh.request), own + 1);
         }
         // Summed over the refreshes, this is the cost of one of each. It takes in follow-up
         // requests too, whatever their number, so no count has to be written into the test.
         all += sarn_.requestCount() - before;
      }
      std::vector<std::size_t> own;
      for (const Refresh& refresh : refreshes)
         own.push_back(asked(refresh.request));
      const std::size_t before = sarn_.requestCount();
      // The number runs in the outer loop, so with several refreshes two notices of the same one
      // are never neighbours: A0 B0 C0, A1 B1 C1 and so on. Merging that looked no further than
      // the last waiting notice would fail here. The sender alternates too, so it must not keep
      // notices apart.
      for (int i = 0; i < kNotices; ++i)
         for (const Refresh& refresh : refreshes)
            ASSERT_TRUE(sarn_.publishNotice(refresh.key(i), refresh.value(i), i % 2 ? "server" : "a client"));
      // Runs the whole burst. This notice must cost no request itself, or the total below would be
      // too high.
      ASSERT_TRUE(deliver("sequence:deleted", "{\"project_id\":7}"));
      // Equality catches both a refresh too many and one that was lost. With four refreshes, 200
      // notices have to cost as much as the four single ones did.
      EXPECT_EQ(sarn_.requestCount() - before, all) << refreshes.size() * kNotices << " notices";
      // The total could still hide one refresh run twice in place of another, so those with a
      // request of their own are counted one by one.
      for (std::size_t i = 0; i < refreshes.size(); ++i)
         if (refreshes[i].request) {
            EXPECT_EQ(asked(refreshes[i].request), own[i] + 1) << refreshes[i].what;
         }
   }
};

// Shared by the messages and by groupCookie, so that a notice and the lookup after it mean the
// same group.
constexpr const char* kCollection = "0b000000-0000-4000-8000-0000000000c1";

} // namespace

TEST_F(NoticesProjectsTest, TemplateNoticesRefreshAtOnceOnlyOutsideASyncedProject)
{
   struct Row
   {
      const char* key;
      bool synced;
      bool reloads;
   };
   // The first two rows differ in the project alone, which shows that the synced project holds the
   // reload back. The renamed row shows that in the lobby, too, not every template key reloads.
   const Row rows[] = {
      {"template:changed", true, false}, {"template:changed", false, true}, {"custom:added", false, true},
      {"template:renamed", false, false}, {"custom:removed", true, false},
   };
   for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.key) + (row.synced ? " in a synced project" : " in the lobby"));
      // A fresh uuid stands for a synced project and a default one for the lobby. It is set for
      // each row because the repository keeps the value of the row before.
      repository_->setSyncedProjectUUID(row.synced ? OS()->utils()->generateUUID() : Zb::UUID());
      const size_t before = sarn_.requestsTo("GET database/custom_metadata_configurations").size();
      ASSERT_TRUE(deliver(row.key, "{}"));
      EXPECT_EQ(sarn_.requestsTo("GET database/custom_metadata_configurations").size(), before + (row.reloads ? 1 : 0));
   }
}

TEST_F(NoticesProjectsTest, RefreshNoticesThatWaitTogetherMakeOneRefreshOfEachThingTheyAskFor)
{
   repository_->setSyncedProjectUUID(Zb::UUID()); // in the lobby: template notices refresh at once
   // The read of project 43 fails, so the burst also covers merging when the refresh cannot get
   // its project. Whatever that failure costs is already in the total measured with single
   // notices.
   sarn_.setReply("GET database/projects/43", 404, "{}");
   // No two notices of a refresh have the same value, so merging cannot rest on equal text.
   // Projects 42 and 43 share a key and must stay apart by id, while 43.5 has to be read as 43
   // wherever it stands in the object. The project list is the opposite case: ids 100 to 149 all
   // ask for the same thing.
   expectOneRefreshOfEachPerBurst({
      {"the templates", {"template:changed", "custom:added", "template:removed"},
       [](int i) { return "{\"template_id\":" + std::to_string(i) + "}"; }, "GET database/custom_metadata_configurations"},
      {"the project list", {"project:added", "project:removed", "project:added"},
       [](int i) { return "{\"project_id\":" + std::to_string(100 + i) + "}"; }},
      {"project 42", {"project:metadata:changed", "project:metadata:changed", "project:metadata:changed"},
       [](int i) { return "{\"project_id\":42,\"changed\":\"name " + std::to_string(i) + "\"}"; }, "GET database/projects/42"},
      {"project 43", {"project:metadata:changed", "project:metadata:changed", "project:metadata:changed"},
       [](int i) { return "{\"changed\":\"owner " + std::to_string(i) + "\",\"project_id\":43.5}"; },
       "GET database/projects/43"},
   });

   // A notice that comes once the refresh has run asks for a new one.
   const std::size_t reloaded = sarn_.requestsTo("GET database/custom_metadata_configurations").size();
   // The key is one that the burst did not use, and still it has to lead to the same reload.
   ASSERT_TRUE(deliver("custom:changed", "{\"template_id\":7}"));
   EXPECT_EQ(sarn_.requestsTo("GET database/custom_metadata_configurations").size(), reloaded + 1);
}

TEST_F(NoticesProjectsTest, RefreshNoticesOfTheOpenProjectsClipsAndSequencesMakeOneRefreshOfEach)
{
   makeClip("id=3|asset=5");
   makeClip("id=4|asset=6");
   sarn_.addClip(3, 5, R"("metadata":{"clip_name":"Three"},)");
   sarn_.addClip(4, 6, R"("metadata":{"clip_name":"Four"},)");
   // Clip notices carry a bare number instead of an object, and "3" and "3.5" both mean clip 3.
   // The two sequences share key and project, so the sequence id has to keep them apart, in
   // whichever order the fields come. No row names a request, so the total decides.
   expectOneRefreshOfEachPerBurst({
      {"clip 3", {"refresh:clip", "refresh:clip", "refresh:clip"}, [](int i) { return std::string(i % 2 ? "3" : "3.5"); }},
      {"clip 4", {"refresh:clip", "refresh:clip", "refresh:clip"}, [](int) { return std::string("4"); }},
      {"sequence 9", {"sequence:refresh", "sequence:refresh", "sequence:refresh"},
       [](int i) { return "{\"project_id\":42,\"sequence_id\":9,\"by\":\"user " + std::to_string(i) + "\"}"; }},
      {"sequence 10", {"sequence:refresh", "sequence:refresh", "sequence:refresh"},
       [](int i) { return "{\"sequence_id\":10,\"project_id\":42,\"at\":" + std::to_string(i) + "}"; }},
      {"the proxy settings", {"proxy:configuration:updated", "proxy:configuration:updated", "proxy:configuration:updated"},
       [](int i) { return "{\"profile\":" + std::to_string(i) + "}"; }},
   });
}

TEST_F(NoticesProjectsTest, NoticesThatComeWhileTheirRefreshRunsMakeExactlyOneMoreAfterIt)
{
   repository_->setSyncedProjectUUID(Zb::UUID());
   const char* const kReload = "GET database/custom_metadata_configurations";
   std::size_t before = sarn_.requestCount();
   std::size_t reloaded = sarn_.requestsTo(kReload).size();
   ASSERT_TRUE(deliver("template:changed", "{}"));
   // The cost of one undisturbed refresh, measured first so that the end of the test can ask for
   // exactly twice as much.
   const std::size_t perRefresh = sarn_.requestCount() - before;
   ASSERT_EQ(sarn_.requestsTo(kReload).size(), reloaded + 1);

   // While the refresh waits for the server, more notices of the templates come; the refresh
   // may have read what they change already, or not: one more refresh follows it, one only.
   std::atomic<bool> queuedMeanwhile{false};
   // Called while the reload is being answered, so its notices arrive during a running refresh. A
   // failed publish just returns, since an ASSERT in here would leave the lambda alone; the flag
   // then stays false and the test body reports it.
   sarn_.whileAnswering(kReload, [&] {
      for (int i = 0; i < 20; ++i)
         if (!sarn_.publishNotice(i % 2 ? "custom:changed" : "template:added", "{\"template_id\":" + std::to_string(i) + "}",
                                  "server"))
            return;
      // Waiting for the task of a notice published last shows that the twenty before it have come
      // in as well. Without the wait the refresh could end first, and the notices would be
      // ordinary later ones.
      queuedMeanwhile = sarn_.publishNotice("sequence:deleted", "{}", "server") && awaitTask("sequence:deleted");
   });
   before = sarn_.requestCount();
   reloaded = sarn_.requestsTo(kReload).size();
   ASSERT_TRUE(deliver("template:changed", "{\"template_id\":99}"));
   ASSERT_TRUE(queuedMeanwhile) << "the notices came while the refresh ran";
   // One reload for the notice delivered here and one for all twenty that came meanwhile.
   EXPECT_EQ(sarn_.requestsTo(kReload).size(), reloaded + 2);
   EXPECT_EQ(sarn_.requestCount() - before, 2 * perRefresh);
}

TEST_F(NoticesProjectsTest, MediaSpaceNoticesIssueAnEventOnlyWhenTheListChanged)
{
   sarn_.setMediaSpaces({R"({"uuid":"0c000000-0000-4000-8000-000000000001","name":"Stage","description":"Stage"})"});
   // Makes the first list known before any notice comes. The server's name for the space changes
   // after this, so the rows start with a difference waiting to be found.
   connection()->handleMediaSpaceUpdated(L"");
   sarn_.setMountPoint("0c000000-0000-4000-8000-000000000001", R"({"media_space_name":"Stage B"})");
   struct Row
   {
      const char* key;
      const char* value;
      // The expected event type, or 0 when the notice must issue none.
      int event;
      const char* uuid;
      const char* name;
   };
   // The order matters. The first row stays silent although the server's name already differs, so
   // a notice of used size alone does not bring the new name to light, and the mixed case of its
   // text makes no difference. The second row then reports "Stage B". The deletion names a space
   // that was never listed, so nothing changes.
   const Row rows[] = {
      {"mediaspace:updated", R"({"uuid":"0c000000-0000-4000-8000-000000000001","changed":"Used_SIZE"})", 0, "", ""},
      {"mediaspace:updated", R"({"uuid":"0c000000-0000-4000-8000-000000000001","changed":"name"})", 1024,
       "0c000000-0000-4000-8000-000000000001", "Stage B"},
      {"mediaspace:folders:added", R"({"mediaspace_id":"0c000000-0000-4000-8000-000000000001","path":"a"})", 0, "", ""},
      {"mediaspace:users:added", R"({"users":[{"username":"john"},{"username":"jane"}]})", 1024, "", ""},
      {"mediaspace:users:removed", R"({"users":[{"username":"john"}]})", 0, "", ""},
      {"mediaspace:deleted", R"({"uuid":"0c000000-0000-4000-8000-000000000009"})", 0, "", ""},
   };
   for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.key) + " " + row.value);
      ASSERT_TRUE(deliver(row.key, row.value));
      // Two rows expect exactly one event each, which works because heard gives the events since
      // it was last asked and not all of the test's.
      const std::vector<HeardEvent> events = heard();
      if (row.event == 0) {
         EXPECT_TRUE(events.empty());
         continue;
      }
      // Has to stop the test, because the lines below index the first event and, after the next
      // ASSERT, use its pointer.
      ASSERT_EQ(events.size(), 1u);
      EXPECT_EQ(events[0].type, row.event);
      ASSERT_TRUE(events[0].mediaSpaceEvent);
      EXPECT_EQ(events[0].mediaSpaceEvent->type_, row.event);
      EXPECT_EQ(narrow(events[0].mediaSpaceEvent->folder_.getUUID()), row.uuid);
      EXPECT_EQ(narrow(events[0].mediaSpaceEvent->folder_.getName()), row.name);
   }
}

TEST_F(NoticesProjectsTest, AProjectWithoutALocalFolderRefreshesTheListInstead)
{
   // The server knows this project, but the test creates none locally with its uuid, so there is
   // nothing here to update.
   sarn_.setReply("GET database/projects/42", 200,
                  R"({"project_id":42,"project_uuid":"0d000000-0000-4000-8000-000000000042","name":"Elsewhere"})");
   ASSERT_TRUE(deliver("project:metadata:changed", R"({"project_id":42})"));
   EXPECT_EQ(sarn_.requestsTo("GET database/projects/42").size(), 1u);
   EXPECT_FALSE(stamped()) << "no local details were updated";

   // With a 404 there is not even a uuid to look for, and the outcome has to be the same.
   sarn_.setReply("GET database/projects/43", 404, "{}");
   ASSERT_TRUE(deliver("project:metadata:changed", R"({"project_id":43})"));
   EXPECT_FALSE(stamped());
}

TEST_F(NoticesProjectsTest, AProjectWithALocalFolderTakesTheServersDetails)
{
   Zb::UUID uuid;
   ASSERT_TRUE(Zb::UUIDFromString(L"0d000000-0000-4000-8000-000000000044", uuid));
   // The local project gets the uuid of the server's record and no server id, so the uuid is what
   // ties the two together. The notice itself carries just the number 44.
   Zb::ProjectSummary local(Cookie('U', uuid, 0));
   local.name_ = L"Before";
   ASSERT_TRUE(EditManager::createProject(local, {}));
   sarn_.setReply("GET database/projects/44", 200,
                  R"({"project_id":44,"project_uuid":"0d000000-0000-4000-8000-000000000044","name":"After","owner_name":"ann"})");
   ASSERT_TRUE(deliver("project:metadata:changed", R"({"project_id":44})"));
   // Read back from storage, because the local variable still holds the old name whatever the
   // notice did.
   const Zb::ProjectSummary stored = EditManager::getProjectSummary(local.cookie_, {});
   EXPECT_EQ(narrow(stored.name_), "After");
   EXPECT_EQ(narrow(stored.ownerName_), "ann");
   EXPECT_TRUE(stamped());
}

TEST(NoticeProjectRecords, ServerProjectsBecomeLobbySummaries)
{
   // A null element still gives a summary that can be dereferenced; callers have to ask isValid,
   // not test the pointer.
   EXPECT_FALSE(MediaRepository::getProjectSummary(Zb::Ptr<JSON::Element>())->isValid());

   // The kind is 'U' even without a uuid, so the kind alone does not prove that a record named a
   // project.
   const Zb::Ptr<Zb::ProjectSummary> noUUID = MediaRepository::getProjectSummary(JSON::parse(R"({"project_id":4})"));
   EXPECT_EQ(noUUID->cookie_.kind(), 'U') << "a cookie of the invalid uuid";

   // The odd values are deliberate: 42.9 has to end as the text "42" in the single attribute, and
   // the 3 among the members is dropped, which leaves two. There is no public field, so that flag
   // has to come out false.
   const Zb::Ptr<Zb::ProjectSummary> full = MediaRepository::getProjectSummary(JSON::parse(R"({
      "project_id":42.9,"project_uuid":"0d000000-0000-4000-8000-000000000042","name":"Coast","description":"Night",
      "owner_name":"jane","is_readonly":true,"members":["john",3,"ann"],"editors":["ann"]})"));
   EXPECT_EQ(full->cookie_.kind(), 'U');
   EXPECT_EQ(narrow(full->name_), "Coast");
   EXPECT_EQ(narrow(full->description_), "Night");
   EXPECT_EQ(narrow(full->ownerName_), "jane");
   EXPECT_TRUE(full->readOnly_);
   EXPECT_FALSE(full->public_);
   ASSERT_EQ(full->members_.size(), 2u) << "texts only";
   EXPECT_EQ(narrow(full->editors_.at(0)), "ann");
   ASSERT_EQ(full->attributes_->size(), 1u);
   EXPECT_EQ(std::string((*full->attributes_)[0].getValue().c_str()), "42");
}

TEST(NoticeSessions, ADisconnectionNamesThisHostInAFableSessionAndTheSignedInUser)
{
   const std::vector<LightweightString<wchar_t>> here{L"10.0.0.5", L"fd00::5"};
   struct Row
   {
      const char* what;
      const char* value;
      bool disconnects;
   };
   // To disconnect, one session, not necessarily the first, has to match in both application and
   // host. The application is compared without regard to case, and an empty host matches nothing.
   // A username, on the notice or on the session, narrows this further: another user's name rules
   // the match out, and no name at all leaves it standing.
   const Row rows[] = {
      {"this host", R"({"sessions":[{"app":"fable","host":"10.0.0.5"}]})", true},
      {"the app name in capitals", R"({"sessions":[{"app":"FABLE","host":"fd00::5"}]})", true},
      {"a later session names this host", R"({"sessions":[{"app":"fable","host":"10.0.0.9"},{"app":"fable","host":"10.0.0.5"}]})",
       true},
      {"another application on this host", R"({"sessions":[{"app":"browser","host":"10.0.0.5"}]})", false},
      {"another host", R"({"sessions":[{"app":"fable","host":"10.0.0.9"}]})", false},
      {"an empty host", R"({"sessions":[{"app":"fable","host":""}]})", false},
      {"the signed-in user", R"({"username":"jane","sessions":[{"app":"fable","host":"10.0.0.5"}]})", true},
      {"another user", R"({"username":"john","sessions":[{"app":"fable","host":"10.0.0.5"}]})", false},
      {"a session of another user", R"({"sessions":[{"app":"fable","host":"10.0.0.5","username":"john"}]})", false},
      {"no sessions list", R"({"sessions":{"app":"fable","host":"10.0.0.5"}})", false},
   };
   for (const Row& row : rows)
      EXPECT_EQ(ZbSarn::ServerNotices::namesThisSession(JSON::parse(row.value), here, L"jane"), row.disconnects) << row.what;
   // Takes the signed-in user's row by its index, 6, so a row inserted above it would change what
   // is tested. A notice that names a user cannot match when nobody is signed in.
   EXPECT_FALSE(ZbSarn::ServerNotices::namesThisSession(JSON::parse(rows[6].value), here, L"")) << "nobody signed in";
}

TEST_F(NoticesProjectsTest, ADisconnectionNoticeForThisHostSignsOut)
{
   // The notice has to carry an address this machine really has, so the test is skipped where
   // there is none.
   const std::vector<IPAddress> addresses = OSPrivate()->network()->getLocalIPAddresses();
   if (addresses.empty())
      GTEST_SKIP() << "this machine has no address besides loopback";
   const std::string host = narrow(addresses.front().asString());
   // This host lies in a range reserved for documentation, so it is not expected to be the address
   // of the machine running the test.
   ASSERT_TRUE(deliver("admin:user:disconnect", R"({"sessions":[{"app":"fable","host":"192.0.2.1"}]})"));
   EXPECT_TRUE(connection()->getUser().valid()) << "another machine";
   // This time on "Sarn Tasks" itself, which the disconnection must not wait for.
   const unsigned told = Journal::count("ProjectSpacesManager::issueDisconnectionNotification");
   // From here the queue runs its tasks by itself, which is why the notice below is published and
   // not delivered.
   connection()->getTaskQueue()->setManualRun(false);
   ASSERT_TRUE(sarn_.publishNotice("admin:user:disconnect",
                                   R"({"sessions":[{"app":"other","host":"192.0.2.1"},{"app":"Fable","host":")" + host + "\"}]}",
                                   "server"));
   EXPECT_TRUE(waitFor([&] { return Journal::count("ProjectSpacesManager::issueDisconnectionNotification") > told; }));
   // The notification may come before the task has ended, so the user is checked once the queue is
   // idle. A disconnection that waited for the queue it runs on would use up this time limit
   // instead.
   EXPECT_TRUE(connection()->getTaskQueue()->waitForIdle(10000));
   EXPECT_FALSE(connection()->getUser().valid());
}

TEST_F(NoticesProjectsTest, CollectionsBecomeGroupsOfTheirLocalMembers)
{
   AssetAssociationGroupManager* groups = AssetAssociationGroupManager::instance();
   const Cookie cookie = groupCookie(kCollection);
   // Leaves the object open; each message appends its name, its members and the closing brace.
   const std::string head = std::string(R"({"asset_collection_id":3,"asset_collection_uuid":")") + kCollection + "\",";

   // Members may be bare asset numbers, as here, or objects with an asset_id, as further down.
   ASSERT_TRUE(deliver("asset:collection:updated", head + R"("name":"Pair","members":[6,7]})"));
   EXPECT_FALSE(groups->getGroup(cookie)) << "no member is local";
   EXPECT_TRUE(sarn_.requestsTo("GET database/assets/").empty()) << "nothing is imported";

   const EditPtr local = makeClip("id=3|asset=5");
   // Asset 6 is a clip on the server; asset 7 is not found there.
   sarn_.setReply("GET database/assets/6", 200, R"({"asset_type_text":"clip","asset_type_id":16})");
   // Asset 6 belongs to clip 16: the asset's reply gives the type and the number under which this
   // record is then found.
   sarn_.addRecord("clips", 16,
                   R"({"clip_id":16,"asset":{"asset_id":6,"uuid":"5a2e0000-0000-4000-8000-000000000016"},)"
                   R"("metadata":{"clip_name":"Sixteen","timecode_start":"10:00:00:00:25/1"}})");
   ASSERT_TRUE(deliver("asset:collection:added", head + R"("name":"Pair","members":[{"asset_id":5},{"asset_id":6},{"asset_id":7}]})"));
   EXPECT_EQ(sarn_.requestsTo("GET database/assets/6").size(), 1u) << "the missing members are fetched";
   EXPECT_EQ(sarn_.requestsTo("GET database/assets/7").size(), 1u);
   const Zb::Ptr<AssetAssociationGroup> made = groups->getGroup(cookie);
   ASSERT_TRUE(made);
   EXPECT_EQ(narrow(made->getName()), "Pair");
   // The group's remote id is built from asset_collection_id, whereas its cookie comes from the
   // uuid.
   EXPECT_EQ(made->getRemoteID(), ZbSarn::MediaRepository::makeExtID(L"id", L"3"));
   const Cookie imported = ZbSarn::MediaRepository::getLocalAssetID(L"asset", ZbSarn::DatabaseID(6));
   ASSERT_EQ(imported.kind(), 'E') << "the missing clip is imported through openEdit";
   EXPECT_EQ(narrow(EditManager::openEdit(imported)->getName()), "Sixteen");
   // The items keep the order of the message: asset 5 was here already, 6 has been imported, and 7
   // leaves no gap.
   EXPECT_EQ(itemsOf(made), (std::vector<Cookie>{local->getCookie(), imported})) << "a member not on the server is left out";

   const EditPtr other = makeClip("id=4|asset=8");
   // The new member list replaces the old one; the two former items must be gone afterwards.
   ASSERT_TRUE(deliver("asset:collection:updated", head + R"("name":"Renamed","members":[8]})"));
   const Zb::Ptr<AssetAssociationGroup> updated = groups->getGroup(cookie);
   // Compares addresses: anyone holding the group sees the update, which a new object under the
   // same cookie would not give them.
   EXPECT_EQ(updated.get(), made.get()) << "the group keeps its identity";
   EXPECT_EQ(narrow(updated->getName()), "Renamed");
   EXPECT_EQ(itemsOf(updated), std::vector<Cookie>{other->getCookie()});

   // This uuid differs from the group's in its last digits, so a deletion has to compare the whole
   // of it.
   ASSERT_TRUE(deliver("asset:collection:deleted", R"({"asset_collection_uuid":"0b000000-0000-4000-8000-0000000000c9"})"));
   EXPECT_TRUE(groups->getGroup(cookie)) << "another collection";
   ASSERT_TRUE(deliver("asset:collection:deleted", std::string(R"({"asset_collection_uuid":")") + kCollection + "\"}"));
   EXPECT_FALSE(groups->getGroup(cookie));
}

TEST_F(NoticesProjectsTest, CollectionsWithoutIdOrUuidAreIgnored)
{
   // The member in every message is local, so a missing group can be put down to the bad id or
   // uuid and not to a lack of items.
   const EditPtr local = makeClip("id=3|asset=5");
   // In turn: an id of 0, a uuid that is a number, and a uuid text that does not parse.
   for (const char* value : {R"({"asset_collection_id":0,"asset_collection_uuid":"0b000000-0000-4000-8000-0000000000c1","members":[5]})",
                             R"({"asset_collection_id":3,"asset_collection_uuid":5,"members":[5]})",
                             R"({"asset_collection_id":3,"asset_collection_uuid":"../x","members":[5]})"}) {
      SCOPED_TRACE(value);
      // Counts all groups, because two of these messages have no valid uuid to look a group up by.
      const size_t before = AssetAssociationGroupManager::instance()->getGroups().size();
      ASSERT_TRUE(deliver("asset:collection:updated", value));
      EXPECT_EQ(AssetAssociationGroupManager::instance()->getGroups().size(), before);
   }
}

TEST_F(NoticesProjectsTest, SequenceOwnersFollowLocksOfTheCurrentProjectOnly)
{
   const EditPtr sequence = makeClip("id=9|asset=19", 2);
   struct Row
   {
      const char* key;
      const char* value;
      const char* owner;
   };
   // The rows build on each other, as the owner stays from one to the next. Project 7 can neither
   // set the owner nor clear the one that project 42 set.
   const Row rows[] = {
      {"sequence:lock", R"({"project_id":7,"sequence_id":9,"owner_name":"john"})", ""},
      {"sequence:lock", R"({"project_id":42,"sequence_id":9,"owner_name":"john"})", "john"},
      {"sequence:release", R"({"project_id":7,"sequence_id":9})", "john"},
      {"sequence:release", R"({"project_id":42,"sequence_id":9})", ""},
      {"sequence:deleted", R"({"project_id":42,"sequence_id":9})", ""},
   };
   for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.key) + " " + row.value);
      ASSERT_TRUE(deliver(row.key, row.value));
      // Opens the sequence again for each row, so that the owner read is the one now kept and not
      // that of the edit made at the start.
      EXPECT_EQ(narrow(EditManager::openEdit(sequence->getCookie())->getOwner()), row.owner);
      // Locks and releases are stamped even when they name project 7 and leave the owner alone;
      // the deletion is not.
      EXPECT_EQ(stamped(), std::string(row.key) != "sequence:deleted");
   }
   EXPECT_TRUE(EditManager::openEdit(sequence->getCookie())) << "a deleted sequence stays";
}

TEST_F(NoticesProjectsTest, NoticesOfManyUnknownProjectsWaitBoundedAndAskTheServerLittle)
{
   // A project this machine has, among thousands the server does not know.
   Zb::UUID uuid;
   ASSERT_TRUE(Zb::UUIDFromString(L"0d000000-0000-4000-8000-000000000045", uuid));
   Zb::ProjectSummary local(Cookie('U', uuid, 0));
   local.name_ = L"Before";
   ASSERT_TRUE(EditManager::createProject(local, {}));
   const std::string record = R"({"project_id":45,"project_uuid":"0d000000-0000-4000-8000-000000000045","name":"After"})";
   sarn_.setReply("GET database/projects/45", 200, record);
   // The list holds the same project, so its new name can be learned from a refresh of every
   // project as well as from its own.
   sarn_.setProjects("[" + record + "]");

   constexpr int kNotices = 2000;
   const std::size_t before = sarn_.requestCount();
   RepositorySyncer::clearLastSyncTime();
   for (int i = 0; i < kNotices; ++i) {
      // Ids run from 1000 to 2999, except that notice 1000 names project 45 where 2000 would have
      // stood. The known project thus has a thousand strangers before it and 999 after it.
      const int project = i == kNotices / 2 ? 45 : 1000 + i;
      ASSERT_TRUE(sarn_.publishNotice("project:metadata:changed", "{\"project_id\":" + std::to_string(project) + "}", "server"));
   }
   ASSERT_TRUE(sarn_.publishNotice("sequence:deleted", "{}", "server"));
   ASSERT_TRUE(awaitTask("sequence:deleted")) << "every notice came";
   // The notices' own tasks, each a refresh of one project or of every project.
   std::size_t waiting = 0;
   // Counted before the queue runs, as the tasks are gone afterwards. Each queued task is
   // unwrapped first, and those that are not sync tasks or carry no JSON are passed over; a
   // matching key adds 1.
   for (const Zb::Ptr<iBackgroundTask>& task : connection()->getTaskQueue()->getQueuedTasks())
      if (auto sync = Zb::dynamicCast<ZbSarn::MediaRepository::SyncTask>(ZbSarn::TaskQueue::getWrappedTask(task)))
         if (const Zb::Ptr<JSON::Element> json = sync->getMessage().getData<JSON::Element>())
            waiting += std::string(json->getString("key").c_str()) == "project:metadata:changed";
   // The one above the limit is the merged refresh that stands for all further projects.
   EXPECT_LE(waiting, ZbSarn::ServerNotices::kWaitingProjectRefreshes + 1) << kNotices << " notices of distinct projects";
   connection()->getTaskQueue()->runQueuedTasks();

   // Each refresh that waited asks at most twice (the project, then the list), whatever the
   // number of notices; a few requests of the session's own (its lease) may fall in between.
   const std::size_t asked = sarn_.requestCount() - before;
   // With a limit of 10, say, this allows 2 * 11 + 5 = 27 requests for the 2000 notices.
   EXPECT_LE(asked, 2 * (ZbSarn::ServerNotices::kWaitingProjectRefreshes + 1) + 5) << kNotices << " notices of distinct projects";
   EXPECT_EQ(sarn_.requestsTo("GET database/projects/45").size(), 1u) << "the project this machine has is read once";
   EXPECT_EQ(narrow(EditManager::getProjectSummary(local.cookie_, {}).name_), "After") << "its details are taken";
   EXPECT_TRUE(stamped());

   // Once the merged refresh ran, a notice of one project is one project's refresh again.
   const std::size_t again = sarn_.requestCount();
   ASSERT_TRUE(deliver("project:metadata:changed", R"({"project_id":45})"));
   // One request is enough, because the project is found both on the server and here, and the list
   // need not be read.
   EXPECT_EQ(sarn_.requestCount() - again, 1u);
   EXPECT_EQ(sarn_.requestsTo("GET database/projects/45").size(), 2u);
}
