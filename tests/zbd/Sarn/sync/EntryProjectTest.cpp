#include "EntryFixture.h"

#include "outside/editorpanels/FileCard.h"
#include "outside/toolkit/TableWidget.h"
#include "outside/editorpanels/ReviewPopup.h"
#include "outside/editing/DocumentManager.h"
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
#include <algorithm>
#include <ctime>
#include <map>
#include <sstream>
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

   // How many batched fetches of records of the kind ("clips", "sequences", ...) named record `id`.
   std::size_t fetched(int id, const std::string& kind = "clips") const
   {
      std::size_t n = 0;
      const std::string batch = "database/" + kind + "?ids=";
      for (const HTTPTestRequest& request : sarn_.requests()) {
         const std::size_t at = request.target.find(batch);
         if (at == std::string::npos)
            continue;
         std::string ids = request.target.substr(at + batch.size());
         ids = ids.substr(0, ids.find('&'));
         for (std::size_t comma; (comma = ids.find("%2C")) != std::string::npos;)
            ids.replace(comma, 3, ",");
         std::stringstream list(ids);
         for (std::string item; std::getline(list, item, ',');)
            n += item == std::to_string(id);
      }
      return n;
   }

   void synchronise() { repository_->synchroniseProjectContents(NotifyMsg(), Zb::Ptr<iTaskLog>()); }
   // What one synchronisation writes to the server: every request but a GET and the session's
   // lease renewals, with its body.
   std::vector<std::string> writesOfASynchronisation()
   {
      const std::size_t before = sarn_.requests().size();
      synchronise();
      std::vector<std::string> writes;
      const std::vector<HTTPTestRequest> all = sarn_.requests();
      for (std::size_t i = before; i < all.size(); ++i)
         if (all[i].method != "GET" && all[i].target.find("/admin/login") == std::string::npos)
            writes.push_back(all[i].method + " " + all[i].target + " " + all[i].body);
      return writes;
   }

   // The requests since `first` that write to the server's database: "METHOD path body".
   std::vector<std::string> writesSince(std::size_t first) const
   {
      std::vector<std::string> out;
      const std::vector<HTTPTestRequest> all = sarn_.requests();
      for (std::size_t i = first; i < all.size(); ++i)
         if (const std::size_t at = all[i].target.find("database/"); all[i].method != "GET" && at != std::string::npos)
            out.push_back(all[i].method + " " + all[i].target.substr(at) + " " + all[i].body);
      return out;
   }

   bool idle() { return connection()->getTaskQueue()->waitForIdle(10000); }

   // Whether one of the writes starts with `start` and holds `part`.
   static bool sends(const std::vector<std::string>& writes, const std::string& start, const std::string& part = "")
   {
      return std::any_of(writes.begin(), writes.end(), [&](const std::string& write) {
         return write.rfind(start, 0) == 0 && write.find(part) != std::string::npos;
      });
   }

   // The server's clip 1 (asset 10, capture 30) with these values; listed in the
   // project without a modification time, so every synchronisation fetches it.
   void serveClip(const std::string& scene, const std::string& comment)
   {
      sarn_.addRecord("clips", 1, R"({"clip_id":1,"asset":{"asset_id":10,"uuid":"5a2e0000-0000-4000-8000-000000000001",
         "comment":")" + comment + R"("},"capture":{"capture_id":30},"metadata":{"metadata_id":50,"clip_name":"Shot","scene":")" +
                                     scene + R"("}})");
      sarn_.setProjectTree(kProject, R"({"children":[]})");
      sarn_.setProjectContents(kProject, R"([{"clip_id":1}])");
   }

   // Clip 1 brought in from the server by a first synchronisation.
   Cookie importClip(const std::string& scene, const std::string& comment)
   {
      serveClip(scene, comment);
      synchronise();
      const Cookie clip = MediaRepository::findLocalAsset(ZbSarn::TypedAssetID(MediaRepository::eClip, 1));
      EXPECT_TRUE(EditManager::exists(clip)) << "imported";
      return clip;
   }

   static std::string valueOf(const Cookie& item, int attribute)
   {
      const EditPtr edit = EditManager::openEdit(item);
      return edit ? std::string(edit->getAttribute(LogAttribute(LogAttribute::eType(attribute))).c_str()) : "?";
   }

   // A field changed as a person changes it: the change is recorded and heard by the project's
   // listeners, with no tag of the server's.
   static void personSets(const Cookie& item, int attribute, const char* value)
   {
      const EditPtr edit = EditManager::openEdit(item);
      ASSERT_TRUE(edit);
      LogAttributeMap values;
      values.add(LogAttribute(LogAttribute::eType(attribute)), value);
      edit->addAttributes(values);
      edit->addModification(EditModifications{EditModification(EditModification::eLogAttributeChange, LogAttribute::eType(attribute))},
                            true);
   }

   // What a restart keeps of the open project: its folder, copied, becomes the project's.
   void restart()
   {
      static std::atomic<int> copies{0};
      const std::string folder = narrow(Zb::CurrentProject::getFolder());
      const std::string copy = homeFile("restarted-" + std::to_string(copies++) + "-" + std::to_string(::getpid()));
      std::filesystem::copy(folder, copy, std::filesystem::copy_options::recursive);
      ASSERT_TRUE(Zb::CurrentProject::setFolder(wide(copy)));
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
   EXPECT_EQ(contentsRequests(), std::vector<std::string>{"?contents=true&include_modification_times=true"})
      << "the entry's synchronisation ran";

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

// What the person was told, in order.
std::vector<std::string> toldMessages()
{
   std::vector<std::string> texts;
   for (const Journal::Entry& entry : Journal::entries())
      if (entry.call == "makeMessage" && !entry.args.empty())
         texts.push_back(entry.args.back());
   return texts;
}

// The server answers that it has no such project (another client deleted it) and its project
// list no longer names it: the person is told when the project's synchronisation runs; a
// project it lists, or one without a server project yet, says nothing.
TEST_F(EntryProjectTest, AProjectTheServerNoLongerHasIsSaidSo)
{
   signInToProject();
   sarn_.setProjects(R"([{"project_id": 7, "project_uuid": "00000000-0000-4000-8000-000000000007", "name": "Other"}])");
   const auto told = toldMessages;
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

// One "no such project" for the project's record while the server's own project list still
// names it is no word that the project went: it stays synced and nothing is said. Only when
// the list leaves it out is it marked removed from the server, and a listing of it again
// takes the mark away.
TEST_F(EntryProjectTest, OneMissingReplyDoesNotCutAProjectTheServerStillListsOff)
{
   const RepositoryModule module(repository_.get());
   const LightweightString<wchar_t> space = enterSarnSpace();
   const Cookie project = makeProject(space, L"Pier", "42");
   const std::string listed = R"([{"project_id": 42, "project_uuid": "0a000000-0000-4000-8000-000000000042", "name": "Pier"}])";
   sarn_.setProjects(listed);
   sarn_.setProjectTree(kProject, R"({"children":[]})");
   sarn_.setProjectContents(kProject, "[]");
   ASSERT_EQ(EditManager::setCurrentProject(project, 0), 0);
   ASSERT_TRUE(connection()->getTaskQueue()->waitForIdle(10000));
   ASSERT_TRUE(repository_->isSyncedProject(project));

   const auto listings = [&] {
      return sarn_.requestsTo("GET database/projects").size() - sarn_.requestsTo("GET database/projects/").size();
   };
   const std::size_t listed0 = listings();
   sarn_.failNext("GET database/projects/42", replyOf(404, "{\"error\":\"not found\"}"));
   Journal::clear();
   synchronise();
   EXPECT_TRUE(toldMessages().empty()) << ::testing::PrintToString(toldMessages());
   EXPECT_TRUE(repository_->isSyncedProject(project)) << "still listed: still synced";
   EXPECT_FALSE(repository_->isRemovedFromServer(project));
   EXPECT_EQ(listings(), listed0 + 1) << "the server's own list was asked";

   sarn_.setProjects("[]");
   sarn_.failNext("GET database/projects/42", replyOf(404, "{\"error\":\"not found\"}"));
   Journal::clear();
   synchronise();
   ASSERT_EQ(toldMessages().size(), 1u);
   EXPECT_NE(toldMessages()[0].find("no longer has the project"), std::string::npos);
   EXPECT_FALSE(repository_->isSyncedProject(project));
   EXPECT_TRUE(repository_->isRemovedFromServer(project));

   sarn_.setProjects(listed);
   repository_->getProjects(LightweightString<wchar_t>());
   EXPECT_TRUE(repository_->isSyncedProject(project)) << "listed again";
   EXPECT_FALSE(repository_->isRemovedFromServer(project));
   ASSERT_EQ(EditManager::setCurrentProject(EditManager::lobbyCookie(), 0), 0);
   ASSERT_TRUE(connection()->getTaskQueue()->waitForIdle(10000));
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
   EXPECT_EQ(contentsRequests(), std::vector<std::string>(3, "?contents=true&include_modification_times=true"))
      << "never synchronised too: the times are asked for, to be kept per record";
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

   ASSERT_NE(RepositorySyncer::getLastSyncTime(), 0);
   RepositorySyncer::clearLastSyncTime();
   ASSERT_EQ(RepositorySyncer::getLastSyncTime(), 0) << "forgotten";
   ASSERT_FALSE(std::filesystem::exists(narrow(Zb::CurrentProject::getFolder()) + "RepositorySync.txt"));
   EXPECT_EQ(writesOfASynchronisation(), std::vector<std::string>{}) << "nothing changed here";
   EXPECT_EQ(held(), server);
   EditManager::ProjOpts() = configb();
}

// An entry listed with the version taken here is not fetched again while its item is here;
// one whose item went is fetched again, as new.
TEST_F(EntryProjectTest, EntriesUnchangedSinceTheyWereTakenAreNotFetched)
{
   signInToProject();
   makeClip("id=1|asset=10");
   const Cookie third = makeClip("id=3|asset=30");
   sarn_.addClip(1, 10);
   sarn_.addClip(3, 30);
   sarn_.setProjectTree(kProject, R"({"children":[]})");
   const std::string listing = R"([{"clip_id":1,"last_modified":"2000-01-02T00:00:00Z"},
                                   {"clip_id":3,"last_modified":"2000-01-01T00:00:00Z"}])";
   sarn_.setProjectContents(kProject, listing);
   synchronise();
   ASSERT_EQ(fetched(1), 1u) << "nothing taken yet";
   ASSERT_EQ(fetched(3), 1u);

   ASSERT_TRUE(ExtIDMgr::associate(third, L"Sarn", L""));
   sarn_.setProjectContents(kProject, listing.substr(0, listing.size() - 1) + R"(,{"folder":{"project_folder_id":5}}])");
   synchronise();
   EXPECT_EQ(contentsRequests().back(), "?contents=true&include_modification_times=true");
   EXPECT_EQ(fetched(1), 1u) << "clip 1 is here and unchanged";
   EXPECT_EQ(fetched(3), 2u) << "listed as unchanged but no longer here: fetched as new";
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

// A review marker is new until this project has seen it, and a comment on a marker of the
// user's until it has seen that comment: told by their server ids, whatever their dates say
// against the last synchronisation or any clock. What was seen is kept with the project.
TEST_F(EntryProjectTest, AReviewIsNewUntilThisProjectHasSeenItWhateverItsDate)
{
   signInToProject();
   RepositorySyncer::updateLastFullSyncTime();
   const int64_t now = int64_t(std::time(nullptr));
   const Cookie sequence = makeClip("id=8|asset=80", 2, "Cut");
   const auto review = [&](const char* id, const char* text, int64_t created) {
      Cue cue = serverCue(id, text, 1.0, Cue::eMarker | Cue::eSourceReview);
      cue.setReviewTime(int32_t(created));
      addCue(sequence, cue);
   };
   // The rows of the pop-up a check shows; none when it shows none.
   const auto shown = [&] {
      repository_->entry().checkForReviews({sequence});
      Glib::runPendingCalls();
      std::vector<std::string> rows;
      if (auto* popup = dynamic_cast<ReviewPopup*>(findWidget("ReviewPopup"))) {
         for (const auto& row : popup->getRows())
            rows.push_back(narrow(row));
         delete popup;
      }
      return rows;
   };
   review("5", "Long ago", now - 86400);
   review("6", "Dated ahead", now + 86400);
   EXPECT_EQ(shown(), (std::vector<std::string>{"Cut : Long ago", "Cut : Dated ahead"})) << "not seen before";
   EXPECT_EQ(shown(), std::vector<std::string>{}) << "seen: not shown again";
   review("7", "Added since, dated before the last synchronisation", now - 86400);
   EXPECT_EQ(shown(), std::vector<std::string>{"Cut : Added since, dated before the last synchronisation"});

   // A comment on marker 5.
   const auto comment = [&](const char* id, const char* user) {
      IdStamp marker;
      for (const auto& [stamp, cue] : EditManager::openEdit(sequence)->getCues().snapshot())
         if (cue.getServerID() == LightweightString<char>("5"))
            marker = stamp;
      EditManager::openEdit(sequence)->getCues().modifyCuePoint(marker, [&](Cue& cue) {
         Cue::Comment said;
         said.text = L"Warmer";
         said.user = wide(user);
         said.created = now - 3 * 86400;
         said.commentId = id;
         cue.addComment(said);
      });
   };
   comment("31", "someone else");
   EXPECT_EQ(shown(), std::vector<std::string>{}) << "a comment on a marker that does not concern the user";
   comment("32", "jane");
   EXPECT_EQ(shown(), std::vector<std::string>{"Cut : Long ago"}) << "the user's own marker now: a comment not seen";
   EXPECT_EQ(shown(), std::vector<std::string>{});

   restart();
   review("8", "Added after a restart", now - 86400);
   EXPECT_EQ(shown(), std::vector<std::string>{"Cut : Added after a restart"}) << "the others were seen before the restart";
}

// Whether an entry changed is told by its own record's listed version against the one taken
// here, the same text or not: a version dated earlier than before is a change too, and no date
// of another entry hides one.
TEST_F(EntryProjectTest, AnEntryIsFetchedWhenItsListedVersionIsNotTheOneTakenHere)
{
   signInToProject();
   makeClip("id=1|asset=10");
   makeClip("id=2|asset=20");
   makeClip("id=3|asset=30");
   sarn_.addClip(1, 10);
   sarn_.addClip(2, 20);
   sarn_.addClip(3, 30);
   sarn_.setProjectTree(kProject, R"({"children":[]})");
   sarn_.setProjectContents(kProject, R"([{"clip_id":1,"last_modified":"2000-01-01T00:00:00Z"},
                                          {"clip_id":2,"last_modified":"2000-01-01T00:00:05Z"},
                                          {"clip_id":3,"last_modified":"2000-01-01T00:00:02Z"}])");
   synchronise();
   ASSERT_EQ(fetched(1) + fetched(2) + fetched(3), 3u);
   sarn_.setProjectContents(kProject, R"([{"clip_id":1,"last_modified":"2000-01-01T00:00:00Z"},
                                          {"clip_id":2,"last_modified":"2000-01-01T00:00:01Z"},
                                          {"clip_id":3,"last_modified":"2000-01-01T00:00:03Z"}])");
   synchronise();
   EXPECT_EQ(fetched(1), 1u) << "the same version";
   EXPECT_EQ(fetched(2), 2u) << "put back to an earlier date";
   EXPECT_EQ(fetched(3), 2u) << "changed, though before another entry's date";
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
   }
   // Changed here and not yet sent (made signed out, say).
   RepositorySyncer::markLocalChange(clip, true);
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

namespace {

// The project's clip 1 (asset 10, scene as given) and clip 2 (asset 20), listed as last
// changed at `modified` by the server's clock.
class ServerClockTest : public EntryProjectTest
{
protected:
   static inline const LogAttribute scene{LogAttribute::eType(4)};

   void serveClip(int id, const std::string& sceneText, const std::string& name = "")
   {
      sarn_.addRecord("clips", id, R"({"clip_id":)" + std::to_string(id) + R"(,"asset":{"asset_id":)" + std::to_string(id * 10) +
                                      R"(,"uuid":"5a2e0000-0000-4000-8000-00000000000)" + std::to_string(id) +
                                      R"("},"metadata":{"clip_name":")" + (name.empty() ? "Shot " + std::to_string(id) : name) +
                                      R"(","scene":")" + sceneText + R"("}})");
   }
   void list(const std::string& first, const std::string& second)
   {
      sarn_.setProjectContents(kProject, R"([{"clip_id":1,"last_modified":")" + first + R"("},{"clip_id":2,"last_modified":")" +
                                            second + R"("}])");
   }
   static Cookie local(int id) { return MediaRepository::findLocalAsset(ZbSarn::TypedAssetID(MediaRepository::eClip, id)); }
   static std::string sceneOf(int id)
   {
      const EditPtr edit = EditManager::openEdit(local(id));
      return edit ? std::string(edit->getAttribute(scene).c_str()) : "(none)";
   }
   // The writes (PUT, POST, DELETE) of records the server was sent from request `from` on
   // (the session's sign-in and lease renewals are none).
   std::vector<std::string> writesFrom(std::size_t from) const
   {
      std::vector<std::string> writes;
      const std::vector<HTTPTestRequest> all = sarn_.requests();
      for (std::size_t i = from; i < all.size(); ++i)
         if (all[i].method != "GET" && all[i].target.find("/admin/login") == std::string::npos)
            writes.push_back(all[i].method + " " + all[i].target + " " + all[i].body);
      return writes;
   }
   // A person's own change of a clip's scene, made here after the last synchronisation.
   void changeHere(int id, const char* sceneText)
   {
      EditModifier changed(EditManager::openEdit(local(id)), L"test");
      LogAttributeMap values;
      values.add(scene, sceneText);
      changed->addAttributes(values);
      // As a change made while nothing could be sent: marked here, waiting for a synchronisation.
      RepositorySyncer::markLocalChange(local(id), true);
   }
   // Two clips imported and synchronised twice, as two openings leave them.
   void importTwoClips()
   {
      signInToProject();
      sarn_.setProjectTree(kProject, R"({"children":[]})");
      serveClip(1, "1");
      serveClip(2, "2");
      list(sarn_.date(-600), sarn_.date(-900));
      synchronise();
      synchronise();
      ASSERT_EQ(sceneOf(1), "1");
      ASSERT_EQ(sceneOf(2), "2");
   }
   std::string keptFile() const { return narrow(Zb::CurrentProject::getFolder()) + "RepositorySync.txt"; }
   // The project's one document, "Shot list", taken from the server by a synchronisation.
   Zb::Ptr<::Document> takeADocument()
   {
      signInToProject();
      sarn_.setProjectTree(kProject, R"({"children":[]})");
      sarn_.addRecord("files", 9,
                      R"({"display_name":"Shot list","display_filetype":"pdf","file":{"file_id":9,"created":")" +
                         sarn_.date(-60) + R"(","asset":{"asset_id":109,"uuid":"5a2e0000-0000-4000-8000-000000000009"}}})");
      sarn_.setProjectContents(kProject, R"([{"file_id":9,"last_modified":")" + sarn_.date(-60) + R"("}])");
      synchronise();
      const std::vector<Zb::Ptr<::Document>> documents = DocumentManager::getDocuments();
      EXPECT_EQ(documents.size(), 1u);
      return documents.empty() ? Zb::Ptr<::Document>() : documents.front();
   }
};

class ServerClockOffsetTest : public ServerClockTest, public testing::WithParamInterface<long long>
{
};

} // namespace

// Whether the server's record changed is told by its own listed version, whatever the server's
// clock says against this machine's: openings write nothing, another user's change is taken,
// and a change made here is sent.
TEST_P(ServerClockOffsetTest, OpeningWritesNothingTakesAnotherUsersChangeAndSendsTheOneMadeHere)
{
   sarn_.setClockOffset(GetParam());
   const std::size_t start = sarn_.requests().size();
   importTwoClips();
   synchronise();
   synchronise();
   EXPECT_EQ(writesFrom(start), std::vector<std::string>{}) << "nothing changed on either side";
   EXPECT_EQ(fetched(2), 1u) << "unchanged since it was taken: fetched once, at the first opening";

   serveClip(1, "99");
   list(sarn_.date(), sarn_.date(-900));
   synchronise();
   EXPECT_EQ(sceneOf(1), "99") << "another user's change is taken";
   EXPECT_EQ(writesFrom(start), std::vector<std::string>{});

   changeHere(2, "12");
   const std::size_t before = sarn_.requests().size();
   synchronise();
   const std::vector<std::string> writes = writesFrom(before);
   EXPECT_TRUE(std::any_of(writes.begin(), writes.end(), [](const std::string& write) { return write.find("\"12\"") != std::string::npos; }))
      << testing::PrintToString(writes);
   EXPECT_EQ(sceneOf(1), "99");
   EXPECT_TRUE(std::none_of(writes.begin(), writes.end(), [](const std::string& write) { return write.find("/10") != std::string::npos; }))
      << "clip 1 is not sent back: " << testing::PrintToString(writes);
}

// A document taken from the server carries the server's dates; they never make it read as
// changed here, so later openings send nothing back.
TEST_P(ServerClockOffsetTest, ADocumentTakenFromTheServerIsNotSentBackByLaterOpenings)
{
   sarn_.setClockOffset(GetParam());
   const std::size_t start = sarn_.requests().size();
   takeADocument();
   synchronise();
   synchronise();
   EXPECT_EQ(writesFrom(start), std::vector<std::string>{});
}

// A person's change of a document's details made signed out is kept and sent, to the server's
// own asset, by the first synchronisation after signing in; then nothing more.
TEST_F(ServerClockTest, ADocumentsChangeMadeSignedOutIsSentByTheNextSynchronisation)
{
   const Zb::Ptr<::Document> document = takeADocument();
   repository_->signOut();
   ASSERT_TRUE(idle());
   std::size_t first = sarn_.requests().size();
   document->setDescription(L"notes for the grade");
   using Change = ContainerManagerBase::Modification<::Document>;
   DocumentManager::instance()->issueNotification(
      NotifyMsg(Zb::Ptr<iObject>(new Change(document, ContainerBase::Modifications(ContainerBase::Modifications::eDetails), "card"))),
      NotifyMsgTypeDictionary::instance().generalType());
   ASSERT_TRUE(idle());
   EXPECT_EQ(writesFrom(first), std::vector<std::string>{}) << "signed out: nothing can be sent";

   signInToProject();
   first = sarn_.requests().size();
   synchronise();
   EXPECT_EQ(writesFrom(first), std::vector<std::string>{R"(PUT /api/v2/database/assets/109 {"comment":"notes for the grade"})"});
   first = sarn_.requests().size();
   synchronise();
   EXPECT_EQ(writesFrom(first), std::vector<std::string>{}) << "the server has it";
}

INSTANTIATE_TEST_SUITE_P(HourAheadAndBehind, ServerClockOffsetTest, testing::Values(3600LL, -3600LL));

// A clip another user renamed on the server bears the new name here after the next
// synchronisation, as the bin shows it; nothing is written.
TEST_F(ServerClockTest, AClipTheServerRenamedIsRenamedHere)
{
   importTwoClips();
   const std::size_t start = sarn_.requests().size();
   serveClip(1, "1", "Quay at first light");
   list(sarn_.date(), sarn_.date(-900));
   synchronise();
   const EditPtr clip = EditManager::openEdit(local(1));
   ASSERT_TRUE(clip);
   EXPECT_EQ(narrow(clip->getName()), "Quay at first light");
   EXPECT_EQ(writesFrom(start), std::vector<std::string>{});
}

// A change another user makes while a synchronisation runs, after the listing was read, is
// fetched by the next synchronisation: the version kept is the one listed before the fetch, not
// the record's newer one; nothing is written.
TEST_F(ServerClockTest, AChangeMadeOnTheServerDuringASynchronisationIsFetchedByTheNext)
{
   importTwoClips();
   const std::string at = sarn_.date();
   list(at, at);
   serveClip(1, "3");
   const std::size_t start = sarn_.requests().size();
   // While the changed clips are fetched, another user changes clip 2: its listed version moves
   // on, once the fetch has been answered.
   sarn_.whileAnswering("GET database/clips", [this, at] {
      sarn_.whileAnswering("GET database/projects/42", [this, at] {
         serveClip(2, "55");
         list(at, sarn_.date(1));
      });
   });
   synchronise();
   ASSERT_EQ(sceneOf(1), "3");
   ASSERT_EQ(sceneOf(2), "2") << "the change came after the fetch";
   synchronise();
   EXPECT_EQ(sceneOf(2), "55") << "fetched by the next synchronisation";
   EXPECT_EQ(writesFrom(start), std::vector<std::string>{});
}

// Entries listed with the versions taken here are not fetched again, the newest of them
// included.
TEST_F(ServerClockTest, EntriesListedWithTheVersionsTakenHereAreNotFetchedAgain)
{
   importTwoClips();
   const std::size_t first = fetched(1);
   const std::size_t second = fetched(2);
   synchronise();
   EXPECT_EQ(fetched(1), first) << "the newest listed: not fetched again";
   EXPECT_EQ(fetched(2), second);
}

namespace {

// What a kept synchronisation file may hold that cannot be trusted, written into `file`; `date`
// is a server date a day ahead, as an earlier build kept the server's newest date.
struct UntrustedKeptSync
{
   const char* name;
   void (*keep)(const std::string& file, const std::string& date);
};

void PrintTo(const UntrustedKeptSync& kept, std::ostream* out)
{
   *out << kept.name;
}

std::string nowText()
{
   return std::to_string(int64_t(std::time(nullptr)));
}

const UntrustedKeptSync kUntrustedKeptSyncs[] = {
   {"TimeOf1InTheEarlierForm", [](const std::string& file, const std::string&) { writeFile(file, "last_sync=1\n"); }},
   {"TwoValues",
    [](const std::string& file, const std::string& date) {
       writeFile(file, "last_sync=" + nowText() + "\nlast_sync=1\nserver_last_modified=" + date + "\n");
    }},
   {"BehindALink",
    [](const std::string& file, const std::string& date) {
       writeFile(file + ".elsewhere", "last_sync=" + nowText() + "\nserver_last_modified=" + date + "\n");
       std::filesystem::create_symlink(file + ".elsewhere", file);
    }},
   {"AheadOfNow",
    [](const std::string& file, const std::string& date) {
       writeFile(file, "last_sync=" + std::to_string(int64_t(std::time(nullptr)) + 86400) + "\nserver_last_modified=" + date + "\n");
    }},
   {"HugeSparseFile",
    [](const std::string& file, const std::string& date) {
       writeFile(file, "last_sync=" + nowText() + "\nserver_last_modified=" + date + "\n");
       std::filesystem::resize_file(file, std::uintmax_t(1) << 30);
    }},
};

class UntrustedKeptSyncTest : public ServerClockTest, public testing::WithParamInterface<UntrustedKeptSync>
{
};

} // namespace

// A kept synchronisation that cannot be trusted is none: the server's state is taken (its
// change fetched) and nothing is written; what is kept afterwards is a fresh one, and a link
// is replaced, never written through.
TEST_P(UntrustedKeptSyncTest, IsNoneTheServersStateIsTakenAndNothingIsWritten)
{
   importTwoClips();
   serveClip(1, "77");
   list(sarn_.date(), sarn_.date(-900));
   const std::string file = keptFile();
   std::filesystem::remove(file);
   GetParam().keep(file, sarn_.date(3600 * 24));
   const std::string elsewhere = std::filesystem::exists(file + ".elsewhere") ? readFile(file + ".elsewhere") : "";
   EXPECT_EQ(RepositorySyncer::getLastSyncTime(), 0);
   const std::size_t before = sarn_.requests().size();
   synchronise();
   EXPECT_EQ(writesFrom(before), std::vector<std::string>{});
   EXPECT_EQ(sceneOf(1), "77") << "the server's change is taken";
   EXPECT_NE(RepositorySyncer::getLastSyncTime(), 0) << "a fresh one is kept";
   EXPECT_FALSE(std::filesystem::is_symlink(file));
   if (!elsewhere.empty()) {
      EXPECT_EQ(readFile(file + ".elsewhere"), elsewhere) << "not written through the link";
   }
}

INSTANTIATE_TEST_SUITE_P(Kept, UntrustedKeptSyncTest, testing::ValuesIn(kUntrustedKeptSyncs),
                         [](const testing::TestParamInfo<UntrustedKeptSync>& info) { return std::string(info.param.name); });

namespace {

// One record listed with a date ahead of the server's true time, and how it is listed once put
// right; the server's other dates are true.
struct AheadDate
{
   const char* name;
   bool newHome; // the project has no kept state when the ahead date is first listed
   std::string (*ahead)(const SarnServer& server);
   std::string (*putRight)(const SarnServer& server, const std::string& ahead);
};

void PrintTo(const AheadDate& row, std::ostream* out)
{
   *out << row.name;
}

std::string hourAhead(const SarnServer& server)
{
   return server.date(3600);
}
std::string in2099(const SarnServer&)
{
   return "2099-01-01T00:00:00Z";
}
// The server's clock put right: the record changed while it ran ahead keeps its date.
std::string keptAsItIs(const SarnServer&, const std::string& ahead)
{
   return ahead;
}
// The record's date corrected to a true one.
std::string corrected(const SarnServer& server, const std::string&)
{
   return server.date(-60);
}

const AheadDate kAheadDates[] = {
   {"ServerClockAnHourAheadForOneChange", false, hourAhead, keptAsItIs},
   {"ARecordDated2099CorrectedBack", false, in2099, corrected},
   {"ANewHomeFirstListedAnHourAhead", true, hourAhead, keptAsItIs},
   {"ANewHomeFirstListed2099", true, in2099, corrected},
};

class AheadDateTest : public ServerClockTest, public testing::WithParamInterface<AheadDate>
{
protected:
   void listThree(const std::string& first, const std::string& second, const std::string& third)
   {
      sarn_.setProjectContents(kProject, R"([{"clip_id":1,"last_modified":")" + first + R"("},{"clip_id":2,"last_modified":")" +
                                            second + R"("},{"clip_id":3,"last_modified":")" + third + R"("}])");
   }
};

} // namespace

// A record dated ahead hides no later change of the other records: another user's changes of
// two other clips are taken at the next opening, and after a restart too; nothing stale is
// written. A new home takes every change at its first opening and every later one at its second.
TEST_P(AheadDateTest, HidesNoLaterChangeOfOtherRecordsAndWritesNothing)
{
   signInToProject();
   sarn_.setProjectTree(kProject, R"({"children":[]})");
   const std::size_t start = sarn_.requests().size();
   for (int id = 1; id <= 3; ++id)
      serveClip(id, std::to_string(id));
   const std::string before = sarn_.date(-900);
   if (!GetParam().newHome) {
      listThree(before, before, before);
      synchronise();
      synchronise();
      ASSERT_EQ(sceneOf(3), "3");
   }
   serveClip(1, "ahead");
   const std::string ahead = GetParam().ahead(sarn_);
   listThree(ahead, before, before);
   synchronise();
   ASSERT_EQ(sceneOf(1), "ahead");
   ASSERT_EQ(sceneOf(2), "2");

   const std::string putRight = GetParam().putRight(sarn_, ahead);
   serveClip(2, "later 2");
   serveClip(3, "later 3");
   listThree(putRight, sarn_.date(1), sarn_.date(1));
   synchronise();
   EXPECT_EQ(sceneOf(1), "ahead");
   EXPECT_EQ(sceneOf(2), "later 2") << "another user's later change is taken at the next opening";
   EXPECT_EQ(sceneOf(3), "later 3");

   restart();
   serveClip(2, "after restart 2");
   serveClip(3, "after restart 3");
   listThree(putRight, sarn_.date(2), sarn_.date(2));
   synchronise();
   EXPECT_EQ(sceneOf(2), "after restart 2") << "and after a restart";
   EXPECT_EQ(sceneOf(3), "after restart 3");
   EXPECT_EQ(writesFrom(start), std::vector<std::string>{}) << "nothing stale is written";
}

INSTANTIATE_TEST_SUITE_P(Dates, AheadDateTest, testing::ValuesIn(kAheadDates),
                         [](const testing::TestParamInfo<AheadDate>& info) { return std::string(info.param.name); });

// The synchronisation of an entry with Shift held fetches every entry whatever was kept, and
// keeps the versions its listing named: the next opening fetches none.
TEST_F(ServerClockTest, AForcedSynchronisationFetchesEveryEntryAndKeepsTheirVersions)
{
   importTwoClips();
   const std::size_t start = sarn_.requests().size();
   const auto forced = [this] { repository_->synchroniseProjectContents(NotifyMsg("force-full"), Zb::Ptr<iTaskLog>()); };
   forced();
   EXPECT_EQ(fetched(1), 2u) << "fetched whatever was kept";
   EXPECT_EQ(fetched(2), 2u);
   EXPECT_EQ(contentsRequests().back(), "?contents=true&include_modification_times=true");
   std::filesystem::remove(narrow(Zb::CurrentProject::getFolder()) + "RepositoryVersions.txt");
   forced();
   synchronise();
   EXPECT_EQ(fetched(1) + fetched(2), 6u) << "the versions the forced one listed were kept";
   EXPECT_EQ(writesFrom(start), std::vector<std::string>{});
}

// The review markers of a sequence brought in are the project's own: when the sequence changes
// on the server later, the pop-up shows only the review marker added since, whatever its date.
TEST_F(ServerClockTest, OnlyReviewMarkersAddedSinceASequenceWasBroughtInAreShownWhenItChanges)
{
   signInToProject();
   sarn_.setProjectTree(kProject, R"({"children":[]})");
   const auto serveSequence = [&](const std::string& name, const std::string& listed) {
      sarn_.addRecord("sequences", 21,
                      R"({"sequence_id":21,"name":")" + name +
                         R"(","video_frame_rate":"25/1","asset":{"asset_id":9,"uuid":"5a2e0000-0000-4000-8000-000000000021"}})");
      sarn_.setProjectContents(kProject, R"([{"sequence_id":21,"last_modified":")" + listed + R"("}])");
   };
   const auto reviewMarker = [&](int id, const std::string& name) {
      sarn_.addMarker(true, 21, id,
                      R"({"time_in_sequence":"00:00:01:00","name":")" + name +
                         R"(","source":"review_approve","user":"someone","created_date":"2000-01-01T00:00:00Z"})");
   };
   reviewMarker(901, "Brought in");
   serveSequence("Cut", sarn_.date(-60));
   synchronise();
   const Cookie sequence = MediaRepository::findLocalAsset(ZbSarn::TypedAssetID(MediaRepository::eSequence, 21));
   ASSERT_EQ(cuesOf(sequence).size(), 1u) << "brought in with its marker";
   Glib::runPendingCalls();
   ASSERT_EQ(findWidget("ReviewPopup"), nullptr);

   reviewMarker(902, "Added since");
   serveSequence("Cut", sarn_.date());
   synchronise();
   ASSERT_TRUE(pumpUntil([] { return findWidget("ReviewPopup") != nullptr; }));
   const auto* popup = dynamic_cast<ReviewPopup*>(findWidget("ReviewPopup"));
   ASSERT_NE(popup, nullptr);
   std::vector<std::string> rows;
   for (const auto& row : popup->getRows())
      rows.push_back(narrow(row));
   EXPECT_EQ(rows, std::vector<std::string>{"Cut : Added since"});
}

namespace {

// One server record of each kind, as the project lists it and the server gives it.
struct RecordKind
{
   const char* name;
   const char* kind; // the records' end point: "clips", "sequences", "files", "images"
   const char* listed;
   const char* record;
};

void PrintTo(const RecordKind& row, std::ostream* out)
{
   *out << row.name;
}

const RecordKind kRecordKinds[] = {
   {"Clip", "clips", R"("clip_id":4)",
    R"({"clip_id":4,"asset":{"asset_id":40,"uuid":"5a2e0000-0000-4000-8000-000000000004"},"metadata":{"clip_name":"Pier"}})"},
   {"Subclip", "clips", R"("clip_id":4)",
    R"({"clip_id":4,"parent_clip_id":1,"asset":{"asset_id":40,"uuid":"5a2e0000-0000-4000-8000-000000000004"},
        "metadata":{"clip_name":"Cut down"}})"},
   {"Sequence", "sequences", R"("sequence_id":4)",
    R"({"sequence_id":4,"name":"Cut","video_frame_rate":"25/1","asset":{"asset_id":40,"uuid":"5a2e0000-0000-4000-8000-000000000004"}})"},
   {"Document", "files", R"("file_id":4)",
    R"({"display_name":"Shot list","display_filetype":"pdf","file":{"file_id":4,
        "asset":{"asset_id":40,"uuid":"5a2e0000-0000-4000-8000-000000000004"}}})"},
   {"Image", "images", R"("image_id":4)", R"({"image_id":4,"asset":{"asset_id":40,"uuid":"5a2e0000-0000-4000-8000-000000000004"}})"},
};

class RecordKindTest : public ServerClockTest, public testing::WithParamInterface<RecordKind>
{
};

} // namespace

// Every kind of record keeps the version it was taken at, under the id its entry lists it by
// (a subclip's is its clip id): it is fetched once, not again at each opening.
TEST_P(RecordKindTest, IsFetchedOnceWhileItsVersionStays)
{
   signInToProject();
   sarn_.setProjectTree(kProject, R"({"children":[]})");
   sarn_.addRecord(GetParam().kind, 4, GetParam().record);
   sarn_.setProjectContents(kProject, std::string("[{") + GetParam().listed + R"(,"last_modified":")" + sarn_.date(-60) + R"("}])");
   synchronise();
   ASSERT_EQ(fetched(4, GetParam().kind), 1u);
   synchronise();
   EXPECT_EQ(fetched(4, GetParam().kind), 1u) << "taken: not fetched again";
}

INSTANTIATE_TEST_SUITE_P(Kinds, RecordKindTest, testing::ValuesIn(kRecordKinds),
                         [](const testing::TestParamInfo<RecordKind>& info) { return std::string(info.param.name); });

// An item's record changed on the server, and the fetch of it was refused: the version taken
// before stays, so the next opening asks for it again and takes the change.
TEST_F(ServerClockTest, AChangedRecordWhoseFetchWasRefusedIsFetchedByTheNextOpening)
{
   signInToProject();
   sarn_.setProjectTree(kProject, R"({"children":[]})");
   const std::size_t start = sarn_.requests().size();
   serveClip(1, "1");
   serveClip(2, "2");
   const std::string first = sarn_.date(-600);
   list(first, sarn_.date(-900));
   synchronise();
   ASSERT_EQ(sceneOf(2), "2");
   serveClip(2, "22");
   list(first, sarn_.date());
   sarn_.failNext("GET database/clips", replyOf(500, "{}"));
   synchronise();
   ASSERT_EQ(sceneOf(2), "2") << "refused";
   synchronise();
   EXPECT_EQ(sceneOf(2), "22") << "asked for again";
   EXPECT_EQ(fetched(1), 1u);
   EXPECT_EQ(writesFrom(start), std::vector<std::string>{});
}

// A listed entry whose record does not come back (one left behind by a deletion) keeps no
// version: each later opening asks for it alone again, and once the server has it, takes it
// and asks no more.
TEST_F(ServerClockTest, AListedEntryWhoseRecordDoesNotComeBackIsTheOnlyOneAskedForAgain)
{
   signInToProject();
   sarn_.setProjectTree(kProject, R"({"children":[]})");
   const std::size_t start = sarn_.requests().size();
   serveClip(1, "1");
   serveClip(2, "2");
   const std::string listing = R"([{"clip_id":1,"last_modified":")" + sarn_.date(-600) + R"("},{"clip_id":2,"last_modified":")" +
                               sarn_.date(-900) + R"("},{"clip_id":3,"last_modified":")" + sarn_.date(-300) + R"("}])";
   sarn_.setProjectContents(kProject, listing);
   synchronise();
   ASSERT_EQ(sceneOf(1), "1");
   ASSERT_EQ(sceneOf(2), "2");
   ASSERT_EQ(fetched(3), 1u) << "answered 404";
   for (std::size_t opening = 2; opening <= 3; ++opening) {
      SCOPED_TRACE(opening);
      synchronise();
      EXPECT_EQ(fetched(3), opening) << "asked for again";
      EXPECT_EQ(fetched(1), 1u) << "taken: not asked for again";
      EXPECT_EQ(fetched(2), 1u);
   }
   serveClip(3, "3");
   synchronise();
   EXPECT_EQ(sceneOf(3), "3");
   synchronise();
   EXPECT_EQ(fetched(3), 4u) << "taken at last";
   EXPECT_EQ(fetched(1) + fetched(2), 2u);
   EXPECT_EQ(writesFrom(start), std::vector<std::string>{});
}

// A never-published item older than the last synchronisation is published, not taken for
// one the server dropped.
TEST_F(ServerClockTest, AClipNeverPublishedIsPublishedHoweverOldItIs)
{
   signInToProject();
   sarn_.setProjectTree(kProject, R"({"children":[]})");
   sarn_.setProjectContents(kProject, "[]");
   synchronise();
   ASSERT_NE(RepositorySyncer::getLastSyncTime(), 0);
   const Cookie clip = makeClip(nullptr);
   EditModifier(EditManager::openEdit(clip), L"test")->setModTime(1000000);
   synchronise();
   EXPECT_TRUE(EditManager::exists(clip)) << "not removed";
   EXPECT_FALSE(ExtIDMgr::getAssociatedID(clip, L"Sarn").empty()) << "published";
   EXPECT_EQ(sarn_.requestsTo("POST database/clips/placeholders").size(), 1u);
}

// A change made signed out is kept as a mark on the item: the first synchronisation after a
// sign-in sends it, once; the server's later change of another field is then taken without
// putting back the old value. Opening again, after a restart too, writes nothing.
TEST_F(EntryProjectTest, AChangeMadeSignedOutIsSentAfterSignInAndOutlivesTheServersNextChange)
{
   signInToProject();
   const Cookie clip = importClip("99", "first note");
   ASSERT_EQ(valueOf(clip, 4), "99");
   repository_->signOut();
   ASSERT_TRUE(idle());
   ASSERT_TRUE(repository_->isSyncedProjectOpen());

   std::size_t first = sarn_.requests().size();
   personSets(clip, 4, "12");
   ASSERT_TRUE(idle());
   EXPECT_EQ(writesSince(first), std::vector<std::string>{}) << "signed out: nothing can be sent";

   signInToProject();
   first = sarn_.requests().size();
   synchronise();
   // The item's state goes to its records: the scene in its metadata record.
   const std::vector<std::string> sent = writesSince(first);
   EXPECT_TRUE(sends(sent, "PUT database/metadata/", R"("scene":"12")")) << ::testing::PrintToString(sent);
   for (const std::string& write : sent)
      EXPECT_TRUE(write.rfind("PUT database/metadata/", 0) == 0 || write.rfind("PUT database/assets/10 ", 0) == 0 ||
                  write.rfind("PUT database/captures/30 ", 0) == 0)
         << write;
   EXPECT_EQ(valueOf(clip, 4), "12");

   // The server keeps what it took; another user then changes the comment.
   serveClip("12", "new note from another user");
   first = sarn_.requests().size();
   synchronise();
   EXPECT_EQ(writesSince(first), std::vector<std::string>{}) << "nothing changed here since it was sent";
   EXPECT_EQ(valueOf(clip, 4), "12");
   EXPECT_EQ(valueOf(clip, 7), "new note from another user");

   restart();
   first = sarn_.requests().size();
   synchronise();
   EXPECT_EQ(writesSince(first), std::vector<std::string>{}) << "after a restart";
}

// The mark of a change is kept with the project's files until the server takes the change: a
// restart before the synchronisation still sends it.
TEST_F(EntryProjectTest, AnUnsentChangeOutlivesARestart)
{
   signInToProject();
   const Cookie clip = importClip("99", "note");
   repository_->signOut();
   ASSERT_TRUE(idle());
   personSets(clip, 7, "kept across a restart");
   restart();
   signInToProject();
   const std::size_t first = sarn_.requests().size();
   synchronise();
   const std::vector<std::string> sent = writesSince(first);
   EXPECT_TRUE(sends(sent, R"(PUT database/assets/10 {"asset_id":10,"comment":"kept across a restart"})"))
      << ::testing::PrintToString(sent);
}

// A change the server refuses is told to the person and stays marked: the next
// synchronisation sends it again, and once the server took it nothing more is sent.
TEST_F(EntryProjectTest, ARefusedPublishIsToldAndSentAgainByTheNextSynchronisation)
{
   signInToProject();
   const Cookie clip = importClip("99", "note");
   Journal::clear();
   sarn_.failNext("PUT database/assets/10", replyOf(500, "database is busy"));
   std::size_t first = sarn_.requests().size();
   personSets(clip, 7, "sent twice");
   ASSERT_TRUE(idle());
   ASSERT_TRUE(sends(writesSince(first), "PUT database/assets/10 ", "sent twice")) << "sent at once, signed in";
   bool told = false;
   for (const Journal::Entry& entry : Journal::entries())
      for (const std::string& arg : entry.args)
         told = told || (entry.call == "makeMessage" && arg.find("database is busy") != std::string::npos);
   EXPECT_TRUE(told) << "the person hears that the change did not reach the server";

   first = sarn_.requests().size();
   synchronise();
   EXPECT_TRUE(sends(writesSince(first), R"(PUT database/assets/10 {"asset_id":10,"comment":"sent twice"})"))
      << ::testing::PrintToString(writesSince(first));
   first = sarn_.requests().size();
   synchronise();
   EXPECT_EQ(writesSince(first), std::vector<std::string>{}) << "the server has it";
}

// A value typed on the file card is a person's change like any other: it reaches the server
// at once, and its mark goes once the server took it.
TEST_F(EntryProjectTest, AValueTypedOnTheFileCardReachesTheServer)
{
   signInToProject();
   const Cookie clip = importClip("99", "note");
   FileCard* card = new FileCard(FileCard::InitArgs(clip, XY<int>(400, 300), Zb::Ptr<Vob>(), 0, Zb::Ptr<FileCard::iAttributeFilter>()));
   int row = -1;
   for (std::size_t i = 0; i < card->getAttributes().size(); ++i)
      if (int(card->getAttributes()[i].getType()) == 4)
         row = int(i);
   ASSERT_GE(row, 0) << "the card lists the scene";
   const std::size_t first = sarn_.requests().size();
   EXPECT_TRUE(card->getTable()->editCell(XY<int>(1, row), L"12"));
   delete card;
   ASSERT_TRUE(idle());
   const std::vector<std::string> sent = writesSince(first);
   EXPECT_TRUE(sends(sent, "PUT database/metadata/", R"("scene":"12"})")) << ::testing::PrintToString(sent);
   EXPECT_EQ(RepositorySyncer::getLocalChange(clip).generation, 0u) << "the server took it";
}

namespace {

// What the person was told (the texts of the messages shown) since the journal was cleared.
std::vector<std::string> messagesShown()
{
   std::vector<std::string> shown;
   for (const Journal::Entry& entry : Journal::entries())
      if (entry.call == "makeMessage")
         for (const std::string& arg : entry.args)
            shown.push_back(arg);
   return shown;
}

} // namespace

// Another user changed the clip's comment on the server while the person, signed out, changed
// its scene: the synchronisation sends the scene alone, takes the comment, and tells the person
// which server value the scene replaced there. Nothing more is sent afterwards.
TEST_F(EntryProjectTest, BothSidesChangedOneClipAndEachKeepsWhatItChanged)
{
   signInToProject();
   const Cookie clip = importClip("99", "first note");
   repository_->signOut();
   ASSERT_TRUE(idle());
   personSets(clip, 4, "S-PERSON");
   ASSERT_TRUE(idle());

   signInToProject();
   serveClip("99", "comment by another user");
   Journal::clear();
   std::size_t first = sarn_.requests().size();
   synchronise();
   EXPECT_EQ(writesSince(first), std::vector<std::string>{R"(PUT database/metadata/50 {"id":1,"scene":"S-PERSON"})"})
      << "the person's field alone";
   EXPECT_EQ(valueOf(clip, 7), "comment by another user") << "the other user's change is taken";
   EXPECT_EQ(valueOf(clip, 4), "S-PERSON");
   const std::vector<std::string> told = messagesShown();
   ASSERT_EQ(told.size(), 1u) << testing::PrintToString(told);
   EXPECT_NE(told[0].find("\"S-PERSON\" replaced \"99\""), std::string::npos) << told[0];

   // The same field changed on both sides: the person's value goes, and the person hears whose
   // value it replaced, so either can be put back.
   repository_->signOut();
   ASSERT_TRUE(idle());
   personSets(clip, 4, "MINE");
   ASSERT_TRUE(idle());
   signInToProject();
   serveClip("THEIRS", "comment by another user");
   Journal::clear();
   first = sarn_.requests().size();
   synchronise();
   EXPECT_EQ(writesSince(first), std::vector<std::string>{R"(PUT database/metadata/50 {"id":1,"scene":"MINE"})"});
   ASSERT_EQ(messagesShown().size(), 1u);
   EXPECT_NE(messagesShown()[0].find("\"MINE\" replaced \"THEIRS\""), std::string::npos) << messagesShown()[0];
   EXPECT_EQ(RepositorySyncer::getLocalChange(clip).generation, 0u) << "the server took it";

   serveClip("MINE", "comment by another user");
   first = sarn_.requests().size();
   synchronise();
   EXPECT_EQ(writesSince(first), std::vector<std::string>{}) << "nothing changed here since";
}

namespace {

// A custom field as the server holds it, as the item holds it here once read, and as it goes
// back to the server.
struct CustomFieldRow
{
   const char* type;
   const char* serverValue; // JSON
   const char* localValue;
};

const CustomFieldRow kCustomFields[] = {
   {"QString", R"("North pier")", "North pier"},
   {"int", "4", "4"},
   {"double", "2.5", "2.5"},
   {"bool", "true", "true"},
   {"QTime", R"("09:30:00")", "09:30:00"},
   {"QDate", R"("2026-03-01")", ""},
   {"QDateTime", R"("2026-03-01T10:15:00Z")", ""},
};

} // namespace

// An item with custom fields of every type, read from the server, then one field changed by
// the person: the body holds that field alone, in the server's own form; the fields the record
// does not have are not made, and the capture's tape is not touched.
TEST_F(EntryProjectTest, AChangeOfOneCustomFieldSendsThatFieldAloneInTheServersForm)
{
   std::string fields;
   std::string custom;
   for (std::size_t i = 0; i < std::size(kCustomFields); ++i) {
      const std::string key = "field_" + std::to_string(i + 1);
      fields += std::string(i ? "," : "") + R"({"extends":"assets","type":")" + kCustomFields[i].type + R"(","name":"F)" +
                std::to_string(i + 1) + R"(","uuid":"u-)" + key + R"(","db_key":")" + key + R"("})";
      custom += std::string(i ? "," : "") + "\"" + key + "\":" + kCustomFields[i].serverValue;
   }
   // Two fields the record lacks.
   fields += R"(,{"extends":"assets","type":"QString","name":"Unset","uuid":"u-unset","db_key":"field_20"})";
   fields += R"(,{"extends":"assets","type":"int","name":"Unset number","uuid":"u-unset-n","db_key":"field_21"})";
   sarn_.setCustomMetadataConfigurations(R"([{"name":"Harbour","is_enabled":true,"is_public":true,"is_default":true,"fields":[)" +
                                         fields + "]}]");
   EditManager::ProjOpts() = configb();
   signInToProject();
   connection()->getCustomMetadata(true);
   repository_->handleSarnProjectEntry();
   sarn_.addRecord("clips", 1, R"({"clip_id":1,"asset":{"asset_id":10,"uuid":"5a2e0000-0000-4000-8000-000000000001","custom":{)" +
                                  custom + R"(}},"capture":{"capture_id":30,"tape":""},"metadata":{"id":50,"clip_name":"Wild track"}})");
   sarn_.setProjectTree(kProject, R"({"children":[]})");
   sarn_.setProjectContents(kProject, R"([{"clip_id":1}])");
   synchronise();
   const Cookie clip = MediaRepository::findLocalAsset(ZbSarn::TypedAssetID(MediaRepository::eClip, 1));
   ASSERT_TRUE(EditManager::exists(clip)) << "imported";
   const auto field = [&](const std::string& key) {
      for (const LogAttribute& attribute : Zb::CurrentProject::getCustomAttributes())
         if (connection()->getCustomMetadataDbKey(attribute.getInternalName()) == LightweightString<char>(key.c_str()))
            return attribute;
      ADD_FAILURE() << "no custom field " << key;
      return LogAttribute();
   };
   for (std::size_t i = 0; i < std::size(kCustomFields); ++i) {
      const std::string key = "field_" + std::to_string(i + 1);
      SCOPED_TRACE(std::string(kCustomFields[i].type));
      const LogAttribute attribute = field(key);
      const std::string held = EditManager::openEdit(clip)->getAttribute(attribute).c_str();
      if (*kCustomFields[i].localValue) {
         EXPECT_EQ(held, kCustomFields[i].localValue) << "as read";
      }
      // The person sets the field (to the value it holds): it goes back as the server had it.
      const std::size_t first = sarn_.requests().size();
      personSets(clip, int(attribute.getType()), held.c_str());
      ASSERT_TRUE(idle());
      const std::vector<std::string> sent = writesSince(first);
      ASSERT_EQ(sent.size(), 1u) << testing::PrintToString(sent);
      const std::string prefix = "PUT database/assets/10 ";
      ASSERT_EQ(sent[0].rfind(prefix, 0), 0u) << sent[0];
      EXPECT_EQ(nlohmann::json::parse(sent[0].substr(prefix.size()), nullptr, false),
                nlohmann::json::parse(R"({"asset_id":10,"custom":{")" + key + "\":" + kCustomFields[i].serverValue + "}}"))
         << sent[0];
   }
   // A mark of the earlier form (the whole item) sends the values the item holds, and makes none
   // of the fields it holds no value for.
   const std::string marks = narrow(Zb::CurrentProject::getFolder()) + "RepositoryChanges.txt";
   writeFile(marks, std::string(clip.asString().c_str()) + "=900 unsent\n");
   const std::size_t first = sarn_.requests().size();
   synchronise();
   const std::vector<std::string> sent = writesSince(first);
   EXPECT_TRUE(sends(sent, "PUT database/assets/10 ", "field_1")) << testing::PrintToString(sent);
   for (const std::string& write : sent) {
      EXPECT_EQ(write.find("field_20"), std::string::npos) << write;
      EXPECT_EQ(write.find("field_21"), std::string::npos) << write;
      EXPECT_EQ(write.find("\"tape\""), std::string::npos) << write;
   }
   EditManager::ProjOpts() = configb();
}

// What becomes of a mark through the synchronisation, each way it can go wrong: a change the
// synchronisation's own send had refused is kept and sent again; a marked item with no trusted
// kept synchronisation is still the person's; a new clip the synchronisation published is
// settled; a change made signed out stays unsent when another field is sent at once.
TEST_F(EntryProjectTest, ARefusalOfTheSynchronisationsOwnSendKeepsTheChangeForTheNext)
{
   signInToProject();
   const Cookie clip = importClip("99", "note");
   repository_->signOut();
   ASSERT_TRUE(idle());
   personSets(clip, 4, "12");
   signInToProject();
   sarn_.failNext("PUT database/metadata/50", replyOf(500, "database is busy"));
   Journal::clear();
   synchronise();
   EXPECT_NE(RepositorySyncer::getLocalChange(clip).generation, 0u) << "still marked";
   EXPECT_TRUE(RepositorySyncer::getLocalChange(clip).unsent);
   const std::vector<std::string> told = messagesShown();
   EXPECT_TRUE(std::any_of(told.begin(), told.end(), [](const std::string& text) { return text.find("database is busy") != std::string::npos; }))
      << testing::PrintToString(told);
   std::size_t first = sarn_.requests().size();
   synchronise();
   EXPECT_EQ(writesSince(first), std::vector<std::string>{R"(PUT database/metadata/50 {"id":1,"scene":"12"})"}) << "sent again";
   EXPECT_EQ(RepositorySyncer::getLocalChange(clip).generation, 0u);
}

TEST_F(EntryProjectTest, AMarkedItemIsThePersonsWhenNoKeptSynchronisationIsTrusted)
{
   signInToProject();
   const Cookie clip = importClip("99", "note");
   repository_->signOut();
   ASSERT_TRUE(idle());
   personSets(clip, 4, "12");
   RepositorySyncer::clearLastSyncTime();
   signInToProject();
   const std::size_t first = sarn_.requests().size();
   synchronise();
   EXPECT_EQ(valueOf(clip, 4), "12") << "not overwritten by the server's value";
   EXPECT_EQ(writesSince(first), std::vector<std::string>{R"(PUT database/metadata/50 {"id":1,"scene":"12"})"});
}

TEST_F(EntryProjectTest, ANewClipPublishedByTheSynchronisationIsNotSentAgain)
{
   signInToProject();
   sarn_.setProjectTree(kProject, R"({"children":[]})");
   sarn_.setProjectContents(kProject, "[]");
   synchronise();
   EditModifier made = EditManager::makeNewClip(1, 4, 0.0, Zb::FrameRate(3), makeNewEditCookie());
   made.getEdit()->setName(L"Pier", false);
   const Cookie clip = made.getEdit()->getCookie();
   personSets(clip, 4, "7");
   ASSERT_TRUE(idle());
   ASSERT_NE(RepositorySyncer::getLocalChange(clip).generation, 0u) << "waits to be published";
   synchronise();
   ASSERT_FALSE(ExtIDMgr::getAssociatedID(clip, L"Sarn").empty()) << "published";
   EXPECT_EQ(RepositorySyncer::getLocalChange(clip).generation, 0u) << "settled";
   const std::size_t first = sarn_.requests().size();
   synchronise();
   EXPECT_EQ(writesSince(first), std::vector<std::string>{});
}

TEST_F(EntryProjectTest, AChangeMadeSignedOutIsSentWhenAnotherFieldWentAtOnceSinceSigningIn)
{
   signInToProject();
   const Cookie clip = importClip("99", "note");
   repository_->signOut();
   ASSERT_TRUE(idle());
   personSets(clip, 4, "12");
   signInToProject();
   std::size_t first = sarn_.requests().size();
   personSets(clip, 7, "signed in");
   ASSERT_TRUE(idle());
   ASSERT_EQ(writesSince(first), std::vector<std::string>{R"(PUT database/assets/10 {"asset_id":10,"comment":"signed in"})"});
   EXPECT_NE(RepositorySyncer::getLocalChange(clip).generation, 0u) << "the scene has not gone yet";
   serveClip("99", "signed in");
   first = sarn_.requests().size();
   synchronise();
   EXPECT_TRUE(sends(writesSince(first), R"(PUT database/metadata/50 {"id":1,"scene":"12"})")) << testing::PrintToString(writesSince(first));
   EXPECT_EQ(RepositorySyncer::getLocalChange(clip).generation, 0u);
}

// The marks of changes are read back as they were kept: the parts each names, and a mark of
// the earlier form (no parts) as the whole item.
TEST_F(EntryProjectTest, MarksAreReadBackWithTheirParts)
{
   const Cookie a = makeClip("id=1");
   const Cookie b = makeClip("id=2");
   const Cookie c = makeClip("id=3");
   RepositorySyncer::ChangedParts fields;
   fields.whole = false;
   fields.fields = {4, 7};
   RepositorySyncer::markLocalChange(a, true, fields);
   RepositorySyncer::ChangedParts markers;
   markers.whole = false;
   markers.markers = true;
   RepositorySyncer::markLocalChange(a, false, markers);
   RepositorySyncer::markLocalChange(b, false, RepositorySyncer::ChangedParts{false, false, {}});
   const std::string file = narrow(Zb::CurrentProject::getFolder()) + "RepositoryChanges.txt";
   writeFile(file, readFile(file) + std::string(c.asString().c_str()) + "=7 unsent\n");
   restart();
   const RepositorySyncer::LocalChange first = RepositorySyncer::getLocalChange(a);
   EXPECT_TRUE(first.unsent);
   EXPECT_FALSE(first.parts.whole);
   EXPECT_TRUE(first.parts.markers);
   EXPECT_EQ(first.parts.fields, (std::set<int32_t>{4, 7}));
   const RepositorySyncer::LocalChange second = RepositorySyncer::getLocalChange(b);
   EXPECT_NE(second.generation, 0u);
   EXPECT_FALSE(second.parts.whole) << "a change of no part is no change of the whole";
   EXPECT_TRUE(second.parts.fields.empty());
   const RepositorySyncer::LocalChange earlier = RepositorySyncer::getLocalChange(c);
   EXPECT_EQ(earlier.generation, 7u);
   EXPECT_TRUE(earlier.unsent);
   EXPECT_TRUE(earlier.parts.whole);
}

// A change of a field the server does not keep sends nothing: no other field goes in its place.
TEST_F(EntryProjectTest, AChangeOfAFieldTheServerDoesNotKeepSendsNothing)
{
   signInToProject();
   const Cookie clip = importClip("99", "note");
   const std::size_t first = sarn_.requests().size();
   personSets(clip, 20, "10:00:00:00");
   ASSERT_TRUE(idle());
   EXPECT_EQ(writesSince(first), std::vector<std::string>{});
}
