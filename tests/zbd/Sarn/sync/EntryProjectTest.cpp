#include "EntryFixture.h"

#include "outside/editorpanels/ReviewPopup.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/importexport/RepositorySyncer.h"
#include "outside/plugins/ZbDeviceDriverManager.h"
#include "outside/utility/Journal.h"
#include "ZbResourcesBase/ZbPluginBase.h"
#include "zbd/Sarn/server/SarnConversions.h"

#include "support/FreshProcess.h"
#include "support/ScriptedTask.h"

#include <nlohmann/json.hpp>
#include <unistd.h>
#include <map>
#include <filesystem>

using namespace ZbTest;
using ZbSarn::MediaRepository;

namespace {

// Lists the test's repository with the plug-in manager while it lives, as the module lists its
// own: the editor finds it as the resource of its project space. The repository stays the
// test's to release.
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

class EntryProjectTest : public SyncTest
{
protected:
   std::vector<std::string> contentsRequests() const
   {
      std::vector<std::string> out;
      for (const HTTPTestRequest& request : sarn_.requests())
         if (request.target.find("database/projects/42?contents") != std::string::npos)
            out.push_back(request.target.substr(request.target.find('?')));
      return out;
   }

   std::size_t fetchesOf(const std::string& ids) const
   {
      std::size_t n = 0;
      for (const HTTPTestRequest& request : sarn_.requests())
         n += request.target.find("database/clips?ids=" + ids) != std::string::npos;
      return n;
   }

   void synchronise() { repository_->synchroniseProjectContents(NotifyMsg(), Zb::Ptr<iTaskLog>()); }
   // What one synchronisation writes to the server: every request but a GET, with its body.
   std::vector<std::string> writesOfASynchronisation()
   {
      const std::size_t before = sarn_.requests().size();
      synchronise();
      std::vector<std::string> writes;
      const std::vector<HTTPTestRequest> all = sarn_.requests();
      for (std::size_t i = before; i < all.size(); ++i)
         if (all[i].method != "GET")
            writes.push_back(all[i].method + " " + all[i].target + " " + all[i].body);
      return writes;
   }
   // Signed in with the Sarn space current, as the lobby leaves it: the space's folder.
   LightweightString<wchar_t> enterSarnSpace()
   {
      signInRepository();
      const LightweightString<wchar_t> space = RepositorySyncer::getLocalProjectsLocation(repository_.get());
      EXPECT_FALSE(space.empty());
      ProjectSpacesManager::setCurrentProjectSpace(space, ProjectSpacesManager::eRemote);
      return space;
   }
   // A project made in `space`, keeping `serverID` as its server project's id when given.
   Cookie makeProject(const LightweightString<wchar_t>& space, const wchar_t* name, const char* serverID)
   {
      Zb::ProjectSummary summary;
      summary.name_ = name;
      EXPECT_TRUE(EditManager::createProject(summary, space));
      if (serverID) {
         Zb::ProjectSummary metadata(summary.cookie_);
         metadata.attributes_->push_back(Zb::AttribValuePair(LightweightString<wchar_t>(L"id"), wide(serverID), '='));
         EXPECT_TRUE(RepositorySyncer::saveProjectMetadata(repository_.get(), metadata));
      }
      return summary.cookie_;
   }
};

} // namespace

TEST_F(EntryProjectTest, EnteringAProjectOutsideTheSarnSpaceOnlyForgetsTheServerProject)
{
   signInToProject();
   ProjectSpacesManager::setCurrentProjectSpace(wide(homeFile("local-space") + "/"), ProjectSpacesManager::eLocal);
   const std::size_t queued = connection()->getTaskQueue()->getQueuedTasks().size();
   repository_->handleProjectEntry();
   EXPECT_EQ(connection()->getCurrentProjectID(), -1);
   EXPECT_EQ(connection()->getTaskQueue()->getQueuedTasks().size(), queued) << "no synchronisation queued";
}

TEST_F(EntryProjectTest, OpeningASarnProjectQueuesTheFullSynchronisationAndLeavingItBeforeItRunsPublishesNothing)
{
   const RepositoryModule module(repository_.get());
   const LightweightString<wchar_t> space = enterSarnSpace();
   ASSERT_EQ(RepositorySyncer::getResourceForRemoteProjectSpace(space), static_cast<iRemoteProjectSpace*>(repository_.get()));
   const Cookie synced = makeProject(space, L"Pier", "42");
   const Cookie local = makeProject(space, L"Dock", nullptr);
   sarn_.setProjectTree(kProject, R"({"children":[]})");
   sarn_.setProjectContents(kProject, "[]");
   const auto projectsPosted = [&] {
      std::size_t n = 0;
      for (const HTTPTestRequest& request : sarn_.requests())
         n += request.method == "POST" && request.target.find("database/projects") != std::string::npos;
      return n;
   };

   ASSERT_EQ(EditManager::setCurrentProject(synced, 0), 0);
   EXPECT_EQ(connection()->getCurrentProjectID(), kProject);
   EXPECT_TRUE(repository_->isSyncedProject(synced));
   ASSERT_TRUE(connection()->getTaskQueue()->waitForIdle(10000));
   EXPECT_EQ(contentsRequests(), std::vector<std::string>{"?contents=true"}) << "the entry's synchronisation ran";

   const std::size_t posted = projectsPosted();
   connection()->getTaskQueue()->setManualRun(true);
   ASSERT_EQ(EditManager::setCurrentProject(local, 0), 0);
   EXPECT_EQ(connection()->getCurrentProjectID(), -1) << "no server project yet";
   ASSERT_EQ(EditManager::setCurrentProject(EditManager::lobbyCookie(), 0), 0);
   EXPECT_FALSE(repository_->isSyncedProjectOpen());
   connection()->getTaskQueue()->setManualRun(false);
   ASSERT_TRUE(connection()->getTaskQueue()->waitForIdle(10000));
   EXPECT_EQ(projectsPosted(), posted) << "the project was left before its synchronisation ran: the lobby is not published";
}

// The server answers that it has no such project (another client deleted it): the person is
// told when the project's synchronisation runs; a project it lists, or one without a server
// project yet, says nothing.
TEST_F(EntryProjectTest, AProjectTheServerNoLongerHasIsSaidSo)
{
   signInToProject();
   const auto told = [] {
      std::vector<std::string> texts;
      for (const Journal::Entry& entry : Journal::entries())
         if (entry.call == "makeMessage" && !entry.args.empty())
            texts.push_back(entry.args.back());
      return texts;
   };
   Journal::clear();
   synchronise();
   const std::vector<std::string> said = told();
   ASSERT_EQ(said.size(), 1u) << "404 for the project's contents";
   EXPECT_NE(said[0].find("no longer has the project"), std::string::npos) << said[0];

   sarn_.setProjectContents(kProject, "[]");
   Journal::clear();
   synchronise();
   EXPECT_TRUE(told().empty()) << "a listed project";

   sarn_.failNext("GET database/projects/42", replyOf(500, "{}"));
   synchronise();
   EXPECT_TRUE(told().empty()) << "a server error is no answer about the project";
}

TEST_F(EntryProjectTest, AProjectMadeCurrentOnlyToBeDeletedIsNotSynchronised)
{
   const RepositoryModule module(repository_.get());
   const LightweightString<wchar_t> space = enterSarnSpace();
   ASSERT_FALSE(space.empty());
   const Cookie project = makeProject(space, L"Doomed", "42");
   const Zb::Ptr<ZbSarn::TaskQueue>& tasks = connection()->getTaskQueue();
   tasks->setManualRun(true);
   const std::size_t queued = tasks->getQueuedTasks().size();

   ASSERT_EQ(EditManager::setCurrentProject(project, EditManager::eOpenForDeletion), 0);
   EXPECT_EQ(tasks->getQueuedTasks().size(), queued) << "no synchronisation of a project being deleted";
   ASSERT_EQ(EditManager::setCurrentProject(EditManager::lobbyCookie(), 0), 0);
   ASSERT_EQ(EditManager::setCurrentProject(project, 0), 0);
   EXPECT_EQ(tasks->getQueuedTasks().size(), queued + 1) << "opened: synchronised";
   ASSERT_EQ(EditManager::setCurrentProject(EditManager::lobbyCookie(), 0), 0);
   tasks->setManualRun(false);
   ASSERT_TRUE(tasks->waitForIdle(10000));
}

TEST_F(EntryProjectTest, OnlyAListingMovesTheTimeOfTheLastSynchronisation)
{
   signInToProject();
   sarn_.setProjectTree(kProject, R"({"children":[]})");
   synchronise();
   EXPECT_EQ(RepositorySyncer::getLastSyncTime(), 0) << "no contents listing (404)";
   sarn_.setProjectContents(kProject, R"({"error":"busy"})");
   synchronise();
   EXPECT_EQ(RepositorySyncer::getLastSyncTime(), 0) << "an error object is no listing";
   sarn_.setProjectContents(kProject, "[]");
   synchronise();
   EXPECT_NE(RepositorySyncer::getLastSyncTime(), 0) << "an empty project is listed";
   EXPECT_EQ(contentsRequests(), (std::vector<std::string>{"?contents=true", "?contents=true", "?contents=true"}))
      << "never synchronised: every entry listed, without modification times";
}

// What a restart keeps of a project is its files: the time of its last synchronisation is one
// of them, so what counts as changed here since then means the same after a restart.
TEST_F(EntryProjectTest, TheTimeOfTheLastSynchronisationIsKeptWithTheProjectsFiles)
{
   signInToProject();
   sarn_.setProjectTree(kProject, R"({"children":[]})");
   sarn_.setProjectContents(kProject, "[]");
   synchronise();
   const int64_t last = RepositorySyncer::getLastSyncTime();
   ASSERT_NE(last, 0);
   const std::string folder = narrow(Zb::CurrentProject::getFolder());
   const std::string copy = homeFile("restarted-" + std::to_string(last) + "-" + std::to_string(::getpid()));
   std::filesystem::copy(folder, copy, std::filesystem::copy_options::recursive);
   ASSERT_TRUE(Zb::CurrentProject::setFolder(wide(copy)));
   EXPECT_EQ(RepositorySyncer::getLastSyncTime(), last);
}

// With no known last synchronisation (a copy from before the time was kept), an item tied to a
// server record has no known local change: the server's state is taken and nothing is written.
// What the server gave stays on the local item as it came: its custom fields and tape.
TEST_F(EntryProjectTest, WithNoKnownLastSynchronisationTheServersStateIsTakenAndNothingIsWritten)
{
   sarn_.setCustomMetadataConfigurations(R"([{"name":"Harbour","is_enabled":true,"is_public":true,"is_default":true,"fields":[
      {"extends":"assets","type":"QString","name":"Location","uuid":"u-location","db_key":"field_1"},
      {"extends":"assets","type":"int","name":"Rating","uuid":"u-rating","db_key":"field_2"},
      {"extends":"assets","type":"bool","name":"Cleared","uuid":"u-cleared","db_key":"field_8"}]}])");
   EditManager::ProjOpts() = configb();
   signInToProject();
   connection()->getCustomMetadata(true);
   repository_->handleSarnProjectEntry();
   sarn_.addRecord("clips", 1, R"({"clip_id":1,"asset":{"asset_id":10,"uuid":"5a2e0000-0000-4000-8000-000000000001",
      "custom":{"field_1":"North pier","field_2":4,"field_8":true}},
      "capture":{"capture_id":30,"tape":"T7"},"metadata":{"id":50,"clip_name":"Pier"}})");
   sarn_.setProjectTree(kProject, R"({"children":[]})");
   sarn_.setProjectContents(kProject, R"([{"clip_id":1,"last_modified":"2026-01-01T00:00:00Z"}])");
   synchronise();
   const Cookie clip = MediaRepository::findLocalAsset(ZbSarn::TypedAssetID(MediaRepository::eClip, 1));
   ASSERT_TRUE(EditManager::exists(clip)) << "imported";
   const auto held = [&] {
      std::map<std::string, std::string> values;
      const EditPtr edit = EditManager::openEdit(clip);
      for (const LogAttribute& custom : Zb::CurrentProject::getCustomAttributes())
         values[connection()->getCustomMetadataDbKey(custom.getInternalName()).c_str()] = edit->getAttribute(custom).c_str();
      values["tape"] = edit->getAttribute(LogAttribute(LogAttribute::eType(23))).c_str();
      return values;
   };
   const std::map<std::string, std::string> server{{"field_1", "North pier"}, {"field_2", "4"}, {"field_8", "true"}, {"tape", "T7"}};
   EXPECT_EQ(held(), server) << "kept as the server gave them";

   RepositorySyncer::clearLastSyncTime();
   EXPECT_EQ(writesOfASynchronisation(), std::vector<std::string>{}) << "nothing changed here";
   EXPECT_EQ(held(), server);
   EditManager::ProjOpts() = configb();
}

TEST_F(EntryProjectTest, EntriesUnchangedSinceTheLastSynchronisationAreNotFetched)
{
   signInToProject();
   makeClip("id=1|asset=10");
   sarn_.addClip(1, 10);
   sarn_.addClip(3, 30);
   sarn_.setProjectTree(kProject, R"({"children":[]})");
   sarn_.setProjectContents(kProject, "[]");
   synchronise();
   ASSERT_NE(RepositorySyncer::getLastSyncTime(), 0);

   sarn_.setProjectContents(kProject, R"([{"clip_id":1,"last_modified":"2000-01-01T00:00:00Z"},
                                          {"clip_id":3,"last_modified":"2000-01-01T00:00:00Z"},
                                          {"folder":{"project_folder_id":5}}])");
   synchronise();
   EXPECT_EQ(contentsRequests().back(), "?contents=true&include_modification_times=true");
   EXPECT_EQ(fetchesOf("1"), 0u) << "clip 1 is here and unchanged";
   EXPECT_EQ(fetchesOf("3"), 1u) << "listed as unchanged but not here: fetched as new";
}

TEST_F(EntryProjectTest, ListedItemsAreKeptImportedOrRemovedAndFiledInTheirFoldersBins)
{
   signInToProject();
   const Cookie kept = makeClip("id=1|asset=10");
   const Cookie gone = makeClip("id=2|asset=20");
   sarn_.addClip(1, 10);
   sarn_.addRecord("clips", 3, R"({"clip_id":3,"asset":{"asset_id":30,"uuid":"5a2e0000-0000-4000-8000-000000000003"},
                                   "metadata":{"clip_name":"New","timecode_start":"01:00:00:00:25/1"}})");
   sarn_.setProjectTree(kProject, R"({"children":[{"folder":{"project_folder_id":10,"name":"Rushes"},
                                      "parent_folder_id":null,"children":[]}]})");
   sarn_.setFolderContents(10, "[]");
   sarn_.setProjectContents(kProject, "[]");
   synchronise(); // never synchronised: the clips are published
   const auto synchronisedLongAgo = [](const Cookie& clip) {
      EditModifier(EditManager::openEdit(clip), L"test")->setModTime(1000000);
   };
   synchronisedLongAgo(kept);
   synchronisedLongAgo(gone);

   sarn_.setProjectContents(kProject, R"([{"clip_id":1,"last_modified":"2000-01-01T00:00:00Z"},
                                          {"clip_id":3,"last_modified":"2000-01-01T00:00:00Z"}])");
   sarn_.setFolderContents(10, R"([{"clip_id":1},{"clip_id":3}])");
   synchronise();
   const Cookie added = MediaRepository::findLocalAsset(ZbSarn::TypedAssetID(MediaRepository::eClip, 3));
   ASSERT_TRUE(EditManager::exists(added)) << "clip 3 is new here: imported";
   EXPECT_TRUE(EditManager::exists(kept));
   EXPECT_FALSE(EditManager::exists(gone)) << "clip 2 is no longer listed";
   EXPECT_EQ(itemsOf(binOf(10)), (std::vector<Cookie>{kept, added}));

   // Nothing changed on either side: the folder's items are the listing's.
   synchronisedLongAgo(added);
   sarn_.setFolderContents(10, R"([{"clip_id":3}])");
   synchronise();
   EXPECT_TRUE(EditManager::exists(kept)) << "still listed";
   EXPECT_EQ(itemsOf(binOf(10)), std::vector<Cookie>{added}) << "clip 1 left the folder, not the project";
}

TEST_F(EntryProjectTest, TheMarkerMergeTakesTheServersMarkersAndKeepsUnpublishedOnes)
{
   const Cookie clip = makeClip("id=1|asset=10");
   addCue(clip, serverCue("1", "old text", 3.0));
   addCue(clip, serverCue("2", "deleted on the server", 1.0));
   addCue(clip, serverCue("", "not yet published", 4.0));
   addCue(clip, Cue(L"not a marker", Cue::eUserCue));
   repository_->entry().updateLocalCues(clip, {serverCue("1", "new text", 3.0), serverCue("3", "added on the server", 2.0)});

   std::vector<std::string> names;
   for (const Cue& cue : cuesOf(clip))
      names.push_back(narrow(cue.getName()));
   EXPECT_EQ(names, (std::vector<std::string>{"added on the server", "new text", "not yet published", "not a marker"}))
      << "sorted by time";
   const std::vector<EditModifications> records = EditManager::openEdit(clip)->getModificationRecords();
   ASSERT_EQ(records.size(), 1u);
   std::vector<int32_t> kinds;
   for (const EditModification& change : records[0].getChanges())
      kinds.push_back(change.getKind() * 100 + change.getSubType());
   EXPECT_EQ(kinds, (std::vector<int32_t>{1703, 1702, 1701}));
   EXPECT_EQ(records[0].getOrigin(), LightweightString<char>("Sarn")) << "not sent back";

   repository_->entry().updateLocalCues(clip, {serverCue("1", "new text", 3.0), serverCue("3", "added on the server", 2.0)});
   EXPECT_EQ(EditManager::openEdit(clip)->getModificationRecords().size(), 1u) << "nothing changed: nothing recorded";
}

TEST_F(EntryProjectTest, NewReviewMarkersOfRefreshedSequencesAreShownInThePopup)
{
   signInToProject();
   const Cookie sequence = makeClip("id=8|asset=80", 2, "Cut");
   Cue review = serverCue("5", "Check colour", 1.0, Cue::eMarker | Cue::eSourceReview);
   review.setReviewTime(1000);
   addCue(sequence, review);
   Cue approved = serverCue("6", "Approved", 2.0, Cue::eMarker | Cue::eSourceReview | Cue::eApproved);
   approved.setReviewTime(1000);
   addCue(sequence, approved);
   addCue(sequence, serverCue("7", "Plain", 3.0));
   repository_->entry().checkForReviews({sequence});
   ASSERT_TRUE(pumpUntil([] { return findWidget("ReviewPopup") != nullptr; }));
   const auto* popup = dynamic_cast<ReviewPopup*>(findWidget("ReviewPopup"));
   ASSERT_NE(popup, nullptr);
   EXPECT_EQ(popup->getRows().size(), 1u);
   EXPECT_EQ(narrow(popup->getRows().at(0)), "Cut : Check colour");
}

// An entry modified exactly at the last synchronisation counts as unchanged; one a second
// later is fetched.
TEST_F(EntryProjectTest, AnEntryModifiedAtTheLastSynchronisationIsNotFetched)
{
   signInToProject();
   makeClip("id=1|asset=10");
   makeClip("id=2|asset=20");
   sarn_.addClip(1, 10);
   sarn_.addClip(2, 20);
   sarn_.setProjectTree(kProject, R"({"children":[]})");
   sarn_.setProjectContents(kProject, "[]");
   synchronise();
   const int64_t last = RepositorySyncer::getLastSyncTime();
   ASSERT_NE(last, 0);
   const auto date = [](int64_t seconds) { return narrow(ZbSarn::Conversions::makeSarnDate(time_t(seconds), true, true)); };
   sarn_.setProjectContents(kProject, R"([{"clip_id":1,"last_modified":")" + date(last) + R"("},
                                          {"clip_id":2,"last_modified":")" + date(last + 1) + R"("}])");
   synchronise();
   EXPECT_EQ(fetchesOf("1"), 0u) << "modified at the last synchronisation";
   EXPECT_EQ(fetchesOf("2"), 1u) << "modified after it";
}

// An item changed here and on the server since the last synchronisation keeps its local
// state, which goes to the server; the server's version is not applied to it.
TEST_F(EntryProjectTest, AnItemChangedOnBothSidesKeepsItsLocalState)
{
   signInToProject();
   const LogAttribute scene{LogAttribute::eType(4)};
   sarn_.addRecord("clips", 1, R"({"clip_id":1,"asset":{"asset_id":10,"uuid":"5a2e0000-0000-4000-8000-000000000001"},
                                   "metadata":{"clip_name":"Shot","scene":"99"}})");
   sarn_.setProjectTree(kProject, R"({"children":[]})");
   sarn_.setProjectContents(kProject, "[]");
   synchronise();
   sarn_.setProjectContents(kProject, R"([{"clip_id":1}])");
   synchronise();
   const Cookie clip = MediaRepository::findLocalAsset(ZbSarn::TypedAssetID(MediaRepository::eClip, 1));
   ASSERT_TRUE(EditManager::exists(clip)) << "imported";
   const int64_t last = RepositorySyncer::getLastSyncTime();
   ASSERT_NE(last, 0);
   {
      EditModifier changed(EditManager::openEdit(clip), L"test");
      LogAttributeMap local;
      local.add(scene, "12");
      changed->addAttributes(local);
      changed->setModTime(uint32_t(last + 10));
   }
   sarn_.setProjectContents(kProject, R"([{"clip_id":1,"last_modified":")" +
                                         narrow(ZbSarn::Conversions::makeSarnDate(time_t(last + 10), true, true)) + R"("}])");
   const std::size_t before = sarn_.requests().size();
   const std::size_t fetched = fetchesOf("1");
   synchronise();
   ASSERT_EQ(fetchesOf("1"), fetched + 1) << "changed on the server";
   EXPECT_EQ(std::string(EditManager::openEdit(clip)->getAttribute(scene).c_str()), "12");
   std::size_t writes = 0;
   const std::vector<HTTPTestRequest> all = sarn_.requests();
   for (std::size_t i = before; i < all.size(); ++i)
      writes += all[i].method == "PUT" || all[i].method == "POST";
   EXPECT_NE(writes, 0u) << "the local state is sent";
}

// The synchronisation publishes the project's new clips, but not a hidden one: the viewer's
// empty placeholder clip stays on this machine.
TEST_F(EntryProjectTest, ANewClipIsPublishedAndTheViewersHiddenPlaceholderIsNot)
{
   signInToProject();
   sarn_.setProjectTree(kProject, R"({"children":[]})");
   sarn_.setProjectContents(kProject, "[]");
   const auto made = [](const wchar_t* name, bool hidden) {
      EditModifier clip = EditManager::makeNewClip(1, 4, 0.0, Zb::FrameRate(3), makeNewEditCookie());
      clip.getEdit()->setHidden(hidden);
      clip.getEdit()->setTemporary(hidden);
      clip.getEdit()->setName(name, false);
      return clip.getEdit()->getCookie();
   };
   const Cookie shown = made(L"Pier", false);
   const Cookie placeholder = made(L"Empty clip", true);
   synchronise();
   std::vector<std::string> posted;
   for (const HTTPTestRequest& request : sarn_.requestsTo("POST database/clips/placeholders"))
      posted.push_back(nlohmann::json::parse(request.body, nullptr, false).value("name", std::string("?")));
   EXPECT_EQ(posted, std::vector<std::string>{"Pier"});
   EXPECT_FALSE(ExtIDMgr::getAssociatedID(shown, L"Sarn").empty());
   EXPECT_TRUE(ExtIDMgr::getAssociatedID(placeholder, L"Sarn").empty());
}

// A server project opened in the next run of the program, whose files hold its empty initial
// sequence and a nameless clip of no length (as older runs stored that sequence), writes
// nothing to the server: no nameless clip, no question about an empty hash.
TEST_F(EntryProjectTest, OpeningAProjectAfterARestartWritesNothingForItsSequences)
{
   madeHereCheckedFresh(
      [] {
         EXPECT_TRUE(createEmptyEdit(Cookie(), LightweightString<wchar_t>(), 1, 4, 1e99, Zb::eFrameRateNone));
         EXPECT_TRUE(EditManager::makeNewClip(1, 4, 0.0, Zb::eFrameRateNone, Cookie()));
         return narrow(Zb::CurrentProject::getFolder());
      },
      [this](const std::string& folder) {
         ASSERT_TRUE(Zb::CurrentProject::setFolder(wide(folder)));
         signInToProject();
         sarn_.setProjectTree(kProject, R"({"children":[]})");
         sarn_.setProjectContents(kProject, "[]");
         EXPECT_EQ(writesOfASynchronisation(), std::vector<std::string>{}) << "opening writes nothing";
      });
}

// A Sarn project entered while nobody is signed in is open as a synced project, but its
// synchronisation is not queued.
TEST_F(EntryProjectTest, EnteringASarnProjectSignedOutQueuesNoSynchronisation)
{
   const RepositoryModule module(repository_.get());
   const LightweightString<wchar_t> space = enterSarnSpace();
   ASSERT_FALSE(space.empty());
   const Cookie project = makeProject(space, L"Pier", "42");
   repository_->signOut();
   ASSERT_TRUE(connection()->getTaskQueue()->waitForIdle(10000));
   connection()->getTaskQueue()->setManualRun(true);
   const std::size_t queued = connection()->getTaskQueue()->getQueuedTasks().size();

   ASSERT_EQ(EditManager::setCurrentProject(project, 0), 0);
   EXPECT_EQ(connection()->getCurrentProjectID(), kProject);
   EXPECT_TRUE(repository_->isSyncedProjectOpen());
   EXPECT_EQ(connection()->getTaskQueue()->getQueuedTasks().size(), queued) << "no synchronisation queued";
   connection()->getTaskQueue()->setManualRun(false);
   ASSERT_EQ(EditManager::setCurrentProject(EditManager::lobbyCookie(), 0), 0);
}

// Entering a Sarn project lists the connection's tasks in the log; a task that says nothing
// of itself (a notice's, a publication's) gets no empty line.
TEST_F(EntryProjectTest, EnteringASarnProjectLogsOnlyTheTasksThatSayWhatTheyDo)
{
   const RepositoryModule module(repository_.get());
   const LightweightString<wchar_t> space = enterSarnSpace();
   ASSERT_FALSE(space.empty());
   const Cookie project = makeProject(space, L"Pier", "42");
   sarn_.setProjectTree(kProject, R"({"children":[]})");
   sarn_.setProjectContents(kProject, "[]");
   connection()->queueTask(Zb::Ptr<iBackgroundTask>(new ScriptedTask("Said", L"Tidying the cache")), 0);
   connection()->queueTask(Zb::Ptr<iBackgroundTask>(new ScriptedTask("Silent")), 0);
   ASSERT_TRUE(connection()->getTaskQueue()->waitForIdle(10000));
   connection()->getTaskQueue()->setManualRun(true);
   connection()->queueTask(Zb::Ptr<iBackgroundTask>(new ScriptedTask("Waiting")), 0);

   testing::internal::CaptureStderr();
   ASSERT_EQ(EditManager::setCurrentProject(project, 0), 0);
   const std::string log = testing::internal::GetCapturedStderr();
   connection()->getTaskQueue()->setManualRun(false);
   ASSERT_TRUE(connection()->getTaskQueue()->waitForIdle(10000));
   ASSERT_EQ(EditManager::setCurrentProject(EditManager::lobbyCookie(), 0), 0);

   EXPECT_NE(log.find("completed: Tidying the cache\n"), std::string::npos) << log;
   EXPECT_NE(log.find("queued: "), std::string::npos) << "the synchronisation, which says what it is: " << log;
   EXPECT_EQ(log.find("completed: \n"), std::string::npos) << log;
   EXPECT_EQ(log.find("queued: \n"), std::string::npos) << log;
}
