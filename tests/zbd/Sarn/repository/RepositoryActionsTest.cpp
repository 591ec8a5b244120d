/*
 * Exercises the actions a signed-in repository offers on projects, media spaces and assets, from
 * the check of the user's rights, through the menu built from them, to the job queued or the
 * request sent. The fixture loads the test server with templates, users and media spaces and notes
 * the queue length, so a test can look at just the jobs it caused. Some tests choose a menu entry
 * and inspect the result; others build an action or a job directly and check its request body, log
 * or journal entries. A user signs in before actions are asked for, because the offer depends on
 * that user's rights.
 */
#include "RepositoryFixture.h"
#include "misc/ResourceStrings.h"
#include "outside/editorpanels/RemoteProjectSpaceMenuItems.h"
#include "outside/editing/EditingEngine.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/ExtIDMgr.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/importexport/RepositorySyncer.h"
#include "outside/utility/Journal.h"
#include "outside/utility/TaskLog.h"
#include "zbd/Sarn/repository/SpaceActions.h"
#include "zbd/Sarn/system/AutomationJobs.h"
#include "zbd/Sarn/system/scan/ScanJobs.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

using namespace ZbTest;

namespace {

// The trigger value comes both as an array and, for Backup, as a bare string, so both shapes must
// parse. The tests count on the spread: projects match Transcode and Backup, media spaces match
// Transcode alone.
const char kTemplates[] = R"([
 {"name":"Transcode","id":"12345678-9abc-def0-1234-56789abcdef0","notes":"Makes proxies",
  "trigger":{"properties":[{"key":"trigger_on","value":["projects","media_spaces"]}]}},
 {"name":"archive now","id":"22345678-9abc-def0-1234-56789abcdef0",
  "trigger":{"properties":[{"key":"trigger_on","value":["clips","files"]}]}},
 {"name":"Backup","id":"32345678-9abc-def0-1234-56789abcdef0",
  "trigger":{"properties":[{"key":"trigger_on","value":"projects"}]}}
])";

// One entry of a menu made from a space's actions.
struct Entry
{
   std::string text;
   bool enabled;
   // Set for a category heading, which takes up an index of its own in the list.
   bool header;
};

// Headings are kept, so indices count them: with one heading first, the first action is at 1, not
// 0.
std::vector<Entry> entriesOf(const std::vector<MenuItem>& items)
{
   std::vector<Entry> out;
   for (const MenuItem& item : items)
      out.push_back({narrow(item.getText().getString()), item.isEnabled(), item.isGroupHeader()});
   return out;
}

// Chooses the entry of that text.
void choose(const std::vector<MenuItem>& items, const std::string& text)
{
   // A heading is passed over even if its text matches, and the first match ends the search, so at
   // most one callback runs.
   for (const MenuItem& item : items)
      if (!item.isGroupHeader() && narrow(item.getText().getString()) == text) {
         item.getCallback().run();
         return;
      }
   // Records a failure without ending the test, so the caller's later checks still run and need
   // their own guards.
   ADD_FAILURE() << "no entry " << text;
}

// Lets expectations name a resource id, so they hold whatever the wording of the string is.
std::string res(ResId id)
{
   return narrow(resourceStrW(id));
}

class RepositoryActionsTest : public RepositoryTest
{
protected:
   // The queue length is read last, so anything queued before the test body starts is left out of
   // newJobs().
   void SetUp() override
   {
      RepositoryTest::SetUp();
      sarn_.setAutomationTemplates(kTemplates);
      sarn_.addUser({"ann", "pw", {"browse", "fable"}, {"automation", "scan"}, true, false});
      // Has no features listed, unlike ann, yet is expected to get all of ann's media space
      // actions and one more: the last flag alone has to grant them.
      sarn_.addUser({"root", "pw", {"browse", "fable"}, {}, true, true});
      // Of the two spaces, this one alone has scanning enabled, which is how a scan of both ends
      // up as a single job.
      sarn_.addMediaSpace("5ace0001-0000-4000-8000-000000000001", "Online", "share1", R"(,"mount_scan_enabled":true)");
      sarn_.addMediaSpace("5ace0002-0000-4000-8000-000000000002", "Quiet", "share2");
      jobsBefore_ = ServerJobQueue::instance().getJobs().size();
   }

   // The queue is shared by the whole process, so the jobs already there are skipped by count:
   // with 3 before and 4 now, the last one is returned. This relies on new jobs going to the end
   // and on none being removed during the test.
   std::vector<Zb::Ptr<iServerJob>> newJobs() const
   {
      const std::vector<Zb::Ptr<iServerJob>> all = ServerJobQueue::instance().getJobs();
      return std::vector<Zb::Ptr<iServerJob>>(all.begin() + long(jobsBefore_), all.end());
   }

   std::size_t jobsBefore_ = 0;
};

} // namespace

TEST_F(RepositoryActionsTest, ProjectAutomationIsOfferedToUsersAllowedIt)
{
   signInRepository();
   EXPECT_TRUE(repository_->getProjectActions({Cookie('P', 7)}).empty()) << "jane may not automate";
   repository_->signOut();
   ASSERT_EQ(repository_->signIn(Credentials(L"ann", L"pw")), 0);

   const std::vector<Cookie> projects{Cookie('P', 7), Cookie('P', 8)};
   // Two of the three templates trigger on projects; "archive now" must be filtered out.
   const iRemoteProjectSpace::Actions actions = repository_->getProjectActions(projects);
   ASSERT_EQ(actions.size(), 2u);
   EXPECT_EQ(narrow(actions[0]->getDescription()), "Makes proxies");
   const std::vector<MenuItem> menu = RemoteProjectSpaceMenuItems::getMenuItemsForActions(actions);
   const std::vector<Entry> entries = entriesOf(menu);
   // One heading shared by both actions, then the actions themselves: 1 + 2.
   ASSERT_EQ(entries.size(), 3u);
   EXPECT_TRUE(entries[0].header);
   EXPECT_EQ(entries[0].text, res(13794));
   EXPECT_EQ(entries[1].text, "Transcode");
   // Sorting by name would put Backup first, so this index tells the server's order from an
   // alphabetical one.
   EXPECT_EQ(entries[2].text, "Backup") << "in the server's order";
   EXPECT_TRUE(entries[1].enabled && entries[2].enabled);

   // The journal counts up over time, so the check below compares with this value instead of
   // expecting exactly one.
   const size_t statusBefore = Journal::count("StatusMessage::make");
   choose(menu, "Backup");
   const std::vector<Zb::Ptr<iServerJob>> jobs = newJobs();
   ASSERT_EQ(jobs.size(), 1u);
   const auto job = Zb::dynamicCast<ProjectAutomationJob>(jobs[0]);
   ASSERT_TRUE(job);
   EXPECT_EQ(job->projects_, projects);
   EXPECT_EQ(narrow(job->getTitle()), res(13794) + " (Backup)");
   EXPECT_EQ(Journal::count("StatusMessage::make"), statusBefore + 1);
}

TEST_F(RepositoryActionsTest, MediaSpaceActionsFollowScanningRightsAndAdministrators)
{
   // Neither folder is given its space's name here. The scan job is expected to carry "Online", so
   // the name has to be filled in from the id on the way to the job.
   const std::vector<MediaSpaceFolder> folders{MediaSpaceFolder(L"5ace0001-0000-4000-8000-000000000001", L"", L"clips"),
                                               MediaSpaceFolder(L"5ace0002-0000-4000-8000-000000000002", L"")};
   // Asks the repository afresh on each call, so the same lambda shows the offer for whoever is
   // signed in at that moment.
   const auto names = [&] {
      std::vector<std::string> out;
      for (const auto& action : repository_->getMediaSpaceActions(folders))
         out.push_back(narrow(action->getName()));
      return out;
   };
   ASSERT_EQ(repository_->connect(request(), LoggerHandle()), 0);
   ASSERT_EQ(repository_->signIn(Credentials(L"ann", L"pw")), 0);
   EXPECT_EQ(names(), (std::vector<std::string>{narrow(ellipsisResourceStrW(10084)), res(13743), res(10009), "Transcode"}));

   const iRemoteProjectSpace::Actions actions = repository_->getMediaSpaceActions(folders);
   choose(RemoteProjectSpaceMenuItems::getMenuItemsForActions(actions), res(13743));
   const std::vector<Zb::Ptr<iServerJob>> jobs = newJobs();
   ASSERT_EQ(jobs.size(), 1u) << "only the space that scans";
   const auto scan = Zb::dynamicCast<ScanMediaSpaceJob>(jobs[0]);
   ASSERT_TRUE(scan);
   EXPECT_EQ(scan->getType(), ScanJobBase::eQuick);
   EXPECT_EQ(narrow(scan->getFolder().getName()), "Online") << "folders carry their space's name";
   EXPECT_EQ(narrow(scan->getFolder().getPath()), "clips");

   repository_->signOut();
   ASSERT_EQ(repository_->signIn(Credentials(L"root", L"pw")), 0);
   // Compared in order: the extra entry sits between the scan entries and the templates, not at
   // the end.
   EXPECT_EQ(names(), (std::vector<std::string>{narrow(ellipsisResourceStrW(10084)), res(13743), res(10009), res(13744),
                                                "Transcode"}))
      << "the full scan only for administrators";
}

TEST_F(RepositoryActionsTest, AssetActionsNeedTheSarnSpace)
{
   const std::vector<iRemoteProjectSpace::AssetInstance> clip{{Cookie('E', 42), 0, 0, L""}};
   signInRepository();
   // The user and the selection stay the same for both queries; only the current project space
   // changes, so it alone accounts for the different answers.
   ProjectSpacesManager::setCurrentProjectSpace(wide(homeFile("Local Projects/")));
   EXPECT_TRUE(repository_->getAssetActions(iRemoteProjectSpace::eAssetManagement, clip).empty());
   enterSarnSpace();
   const iRemoteProjectSpace::Actions actions = repository_->getAssetActions(iRemoteProjectSpace::eAssetManagement, clip);
   const std::vector<Entry> entries = entriesOf(RemoteProjectSpaceMenuItems::getMenuItemsForActions(actions));
   ASSERT_EQ(entries.size(), 6u);
   // Rescan and archive have no category; the restores share one.
   EXPECT_EQ(entries[1].text, res(14093));
   EXPECT_FALSE(entries[1].enabled) << "nothing of the selection has media on the server";
   EXPECT_EQ(entries[2].text, narrow(ellipsisResourceStrW(13961)));
   EXPECT_FALSE(entries[2].enabled) << "nothing of the selection has media online";
   EXPECT_EQ(entries[3].text, res(11015));
   EXPECT_TRUE(entries[3].header);
   EXPECT_EQ(entries[4].text, narrow(ellipsisResourceStrW(14304))) << "one clip: the singular name";
   EXPECT_EQ(entries[5].text, narrow(ellipsisResourceStrW(14305)));
   EXPECT_FALSE(entries[4].enabled);
   // The Sarn space is still current and "archive now" triggers on clips, so neither the space nor
   // a want of templates explains the empty list.
   EXPECT_TRUE(repository_->getAssetActions(iRemoteProjectSpace::eAutomation, clip).empty()) << "jane may not automate";
}

TEST_F(RepositoryActionsTest, ARestoreWithoutAnOnlineSpaceOnlyTellsTheUser)
{
   signInRepository();
   // Built while the server still has its spaces. The journal is cleared afterwards, so that only
   // messages from execute() are counted, and the emptied list is fetched before execute() so that
   // the connection knows of it.
   ZbSarn::RestoreAction restore(repository_.get(), {{Cookie('E', 42), 0, 0, L""}}, ZbSarn::eFullRestore);
   Journal::clear();
   sarn_.setMediaSpaces({});
   connection()->getMediaSpaces(true, LoggerHandle());
   restore.execute();
   EXPECT_EQ(Journal::count("makeMessage"), 1u);
   EXPECT_EQ(Journal::count("GlobManager::createModal"), 0u);
}

TEST_F(RepositoryActionsTest, TheServerLogActionKeepsEveryRequestType)
{
   signInRepository();
   ZbSarn::RevealServerLogAction reveal(connection()->getServer());
   EXPECT_EQ(narrow(reveal.getName()), "Show server log");
   reveal.execute();
   // 31 is 1 + 2 + 4 + 8 + 16, the five lowest bits all set.
   EXPECT_EQ(connection()->getServer().getRecordMask(), 31u);
   connection()->getServer().setRecordMask(0);
}

// An asset run names each item by the key of its kind, with the place it was picked in when
// there is one; an item the server does not know is left out and named in the log.
TEST_F(RepositoryActionsTest, AnAssetRunNamesEachItemByItsKindAndPlace)
{
   // Makes an edit and, if ids are given, ties it to the server's record. With a null ids the edit
   // exists locally but has no server id, which is the unknown item of this test. Every edit is
   // named "Shot", the name looked for in the log.
   const auto edit = [](const char* ids, eLogType type, bool still = false) {
      const EditModifier made = createEmptyEdit(Cookie(), L"Shot", 1, 2, 10, Zb::eFrameRate25);
      EXPECT_TRUE(made);
      made->setLogType(type);
      made->setStill(still);
      if (ids) {
         EXPECT_TRUE(ExtIDMgr::associate(made->getCookie(), L"Sarn", wide(ids)));
      }
      return made->getCookie();
   };
   ZbSarn::AutomationTemplate automation(L"Tag", Zb::UUID{});
   automation.triggers_ = ZbSarn::AutomationTemplate::eClips | ZbSarn::AutomationTemplate::eSequences |
                          ZbSarn::AutomationTemplate::eImages;
   // The cases in order: a clip with a folder, a subclip in the space's root, a sequence, a still
   // and an unknown clip. A subclip is sent under clip_id too, and the still flag outweighs the
   // clip type, giving image_id. The place splits at the slash into space and folder; an empty
   // place gives no context at all.
   const std::vector<iRemoteProjectSpace::AssetInstance> assets{
      {edit("id=11|asset=13", eLogClip), 1e99, 1e99, L"5ace0001-0000-4000-8000-000000000001/day1"},
      {edit("id=12|asset=14", eLogSubclip), 1e99, 1e99, L"5ace0001-0000-4000-8000-000000000001"},
      {edit("id=21", eLogSequence), 1e99, 1e99, L""},
      {edit("id=9", eLogClip, true), 1e99, 1e99, L""},
      {edit(nullptr, eLogClip), 1e99, 1e99, L""},
   };
   signInRepository("ann", "pw");
   AssetAutomationJob job(automation, assets);
   const Zb::Ptr<iTaskLog> log(new TaskLog);
   job.submit(log); // the body is built with the log kept
   const std::vector<HTTPTestRequest> sent = sarn_.requestsTo("PUT automation/templates/external/");
   ASSERT_EQ(sent.size(), 1u);
   // Both sides are parsed, so spacing and key order don't matter, while the order of the items
   // does.
   EXPECT_EQ(nlohmann::json::parse(sent[0].body), nlohmann::json::parse(R"([
      {"clip_id":11,"context":{"media_space_unique_id":"5ace0001-0000-4000-8000-000000000001","media_space_folder":"day1"}},
      {"clip_id":12,"context":{"media_space_unique_id":"5ace0001-0000-4000-8000-000000000001"}},
      {"sequence_id":21},
      {"image_id":9}])"));
   const auto lines = static_cast<TaskLog*>(log.get())->getItems();
   ASSERT_FALSE(lines.empty());
   EXPECT_EQ(narrow(lines[0].text), res(13796) + " (Shot)");
}

// A project run names each chosen project by its server id; projects the server does not
// know are left out, and with none left there is nothing to send.
TEST_F(RepositoryActionsTest, AProjectRunNamesTheServersProjects)
{
   signInRepository("ann", "pw");
   const LightweightString<wchar_t> space = RepositorySyncer::getLocalProjectsLocation(repository_.get());
   ASSERT_FALSE(space.empty());
   ProjectSpacesManager::setCurrentProjectSpace(space, ProjectSpacesManager::eRemote);
   // The cookie is used after createProject() has been given the summary, since the id is saved as
   // metadata under that cookie. With a null serverID nothing is saved, and the project stays
   // unknown to the server.
   const auto project = [&](const wchar_t* name, const wchar_t* serverID) {
      Zb::ProjectSummary summary;
      summary.name_ = name;
      EXPECT_TRUE(EditManager::createProject(summary, space));
      if (serverID) {
         Zb::ProjectSummary metadata(summary.cookie_);
         metadata.attributes_->push_back(Zb::AttribValuePair(LightweightString<wchar_t>(L"id"), serverID, '='));
         EXPECT_TRUE(RepositorySyncer::saveProjectMetadata(repository_.get(), metadata));
      }
      return summary.cookie_;
   };
   const Cookie pier = project(L"Pier", L"42");
   const Cookie dock = project(L"Dock", nullptr);
   const Cookie quay = project(L"Quay", L"7");
   ZbSarn::AutomationTemplate automation(L"Backup", Zb::UUID{});
   automation.triggers_ = ZbSarn::AutomationTemplate::eProjects;
   // Dock drops out of the middle and the others keep their order; the ids, stored as text, are
   // sent as numbers.
   EXPECT_EQ(nlohmann::json::parse(narrow(ProjectAutomationJob(automation, {pier, dock, quay}).buildJobRequest())),
             nlohmann::json::parse(R"([{"project_id":42},{"project_id":7}])"));
   // An empty string, not an empty array "[]", stands for nothing to send.
   EXPECT_TRUE(ProjectAutomationJob(automation, {dock}).buildJobRequest().empty());
}
