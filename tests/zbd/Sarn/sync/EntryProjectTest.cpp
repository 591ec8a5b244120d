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
         "comment":")" + comment + R"("},"capture":{"capture_id":30},"metadata":{"id":50,"clip_name":"Shot","scene":")" +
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

   ASSERT_NE(RepositorySyncer::getLastSyncTime(), 0);
   RepositorySyncer::clearLastSyncTime();
   ASSERT_EQ(RepositorySyncer::getLastSyncTime(), 0) << "forgotten";
   ASSERT_FALSE(std::filesystem::exists(narrow(Zb::CurrentProject::getFolder()) + "RepositorySync.txt"));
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
   sarn_.setProjectContents(kProject, R"([{"clip_id":1,"last_modified":"2000-01-02T00:00:00Z"}])");
   synchronise();
   ASSERT_NE(RepositorySyncer::getLastSyncTime(), 0);
   const std::size_t fetched = fetchesOf("1");

   sarn_.setProjectContents(kProject, R"([{"clip_id":1,"last_modified":"2000-01-01T00:00:00Z"},
                                          {"clip_id":3,"last_modified":"2000-01-01T00:00:00Z"},
                                          {"folder":{"project_folder_id":5}}])");
   synchronise();
   EXPECT_EQ(contentsRequests().back(), "?contents=true&include_modification_times=true");
   EXPECT_EQ(fetchesOf("1"), fetched) << "clip 1 is here and unchanged";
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

// Whether a review is new is told by the server's own dates, against the newest one the last
// synchronisation listed, with the server's clock an hour ahead of this machine's or behind it.
TEST_F(EntryProjectTest, AReviewIsNewAgainstTheServersDateOfTheLastSynchronisationNotThisMachinesClock)
{
   signInToProject();
   for (const int64_t offset : {3600, -3600}) {
      SCOPED_TRACE(offset);
      const int64_t listed = int64_t(std::time(nullptr)) + offset;
      RepositorySyncer::updateLastSyncTime(
         LightweightString<char>(narrow(ZbSarn::Conversions::makeSarnDate(time_t(listed), true, true)).c_str()));
      const std::string name = "Cut " + std::to_string(offset);
      const Cookie sequence = makeClip(offset > 0 ? "id=8|asset=80" : "id=9|asset=90", 2, name.c_str());
      const auto review = [&](const char* id, const char* text, int64_t created, uint32_t flags) {
         Cue cue = serverCue(id, text, 1.0, Cue::eMarker | Cue::eSourceReview | flags);
         cue.setReviewTime(int32_t(created));
         addCue(sequence, cue);
      };
      review("5", "Seen at the last synchronisation", listed - 60, 0);
      review("6", "Made in the listed second", listed, 0);
      review("7", "Made since", listed + 60, 0);
      review("8", "Approved since", listed + 60, Cue::eApproved);

      repository_->entry().checkForReviews({sequence});
      ASSERT_TRUE(pumpUntil([] { return findWidget("ReviewPopup") != nullptr; }));
      const auto* popup = dynamic_cast<ReviewPopup*>(findWidget("ReviewPopup"));
      ASSERT_NE(popup, nullptr);
      std::vector<std::string> rows;
      for (const auto& row : popup->getRows())
         rows.push_back(narrow(row));
      EXPECT_EQ(rows, (std::vector<std::string>{name + " : Made in the listed second", name + " : Made since"}));
      delete findWidget("ReviewPopup");
   }
}

// Whether an entry changed is read from the server's dates alone: one the server changed
// before the newest date of the last listing is not fetched; one changed after it is, whatever
// this machine's time of that synchronisation.
TEST_F(EntryProjectTest, AnEntryChangedBeforeTheNewestDateOfTheLastListingIsNotFetched)
{
   signInToProject();
   makeClip("id=1|asset=10");
   makeClip("id=2|asset=20");
   sarn_.addClip(1, 10);
   sarn_.addClip(2, 20);
   sarn_.setProjectTree(kProject, R"({"children":[]})");
   sarn_.setProjectContents(kProject, R"([{"clip_id":1,"last_modified":"2000-01-01T00:00:00Z"},
                                          {"clip_id":2,"last_modified":"2000-01-01T00:00:01Z"}])");
   synchronise();
   ASSERT_NE(RepositorySyncer::getLastSyncTime(), 0);
   const std::size_t first = fetchesOf("1");
   const std::size_t second = fetchesOf("2");
   sarn_.setProjectContents(kProject, R"([{"clip_id":1,"last_modified":"2000-01-01T00:00:00Z"},
                                          {"clip_id":2,"last_modified":"2000-01-01T00:00:02Z"}])");
   synchronise();
   EXPECT_EQ(fetchesOf("1"), first) << "changed before the newest date listed then";
   EXPECT_EQ(fetchesOf("2"), second + 1) << "changed after it";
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
   // How many batched fetches of clips named clip `id`.
   std::size_t fetched(int id) const
   {
      std::size_t n = 0;
      for (const HTTPTestRequest& request : sarn_.requests()) {
         const std::size_t at = request.target.find("database/clips?ids=");
         if (at == std::string::npos)
            continue;
         std::string ids = request.target.substr(at + 19);
         ids = ids.substr(0, ids.find('&'));
         for (std::size_t comma; (comma = ids.find("%2C")) != std::string::npos;)
            ids.replace(comma, 3, ",");
         std::stringstream list(ids);
         for (std::string item; std::getline(list, item, ',');)
            n += item == std::to_string(id);
      }
      return n;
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

// Whether the server's record changed is told by the server's own dates, whatever its clock
// says against this machine's: openings write nothing, another user's change is taken, and a
// change made here is sent.
TEST_P(ServerClockOffsetTest, OpeningWritesNothingTakesAnotherUsersChangeAndSendsTheOneMadeHere)
{
   sarn_.setClockOffset(GetParam());
   const std::size_t start = sarn_.requests().size();
   importTwoClips();
   synchronise();
   synchronise();
   EXPECT_EQ(writesFrom(start), std::vector<std::string>{}) << "nothing changed on either side";
   EXPECT_EQ(fetched(2), 1u) << "changed before the newest listed date: fetched once, at the first opening";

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

// A change another user makes while a synchronisation runs, after the listing was read and
// within the same second of the server's clock as the newest change it listed, is fetched by
// the next synchronisation; nothing is written.
TEST_F(ServerClockTest, AChangeMadeOnTheServerDuringASynchronisationIsFetchedByTheNext)
{
   importTwoClips();
   const std::string at = sarn_.date();
   list(at, at);
   serveClip(1, "3");
   const std::size_t start = sarn_.requests().size();
   // While the changed clips are fetched, another user changes clip 2; the server's clock has
   // not moved on to the next second.
   sarn_.whileAnswering("GET database/clips", [this] {
      sarn_.whileAnswering("GET database/projects/42", [this] { serveClip(2, "55"); });
   });
   synchronise();
   ASSERT_EQ(sceneOf(1), "3");
   ASSERT_EQ(sceneOf(2), "2") << "the change came after the fetch";
   synchronise();
   EXPECT_EQ(sceneOf(2), "55") << "fetched by the next synchronisation";
   EXPECT_EQ(writesFrom(start), std::vector<std::string>{});
}

// Entries the server last changed before the newest date of the last listing are not
// fetched again; those of that very second are.
TEST_F(ServerClockTest, OnlyEntriesOfTheNewestListedSecondAreFetchedAgain)
{
   importTwoClips();
   const std::size_t first = fetched(1);
   const std::size_t second = fetched(2);
   synchronise();
   EXPECT_EQ(fetched(1), first + 1) << "of the newest listed second: fetched again";
   EXPECT_EQ(fetched(2), second) << "changed before it: not fetched";
}

namespace {

// What a kept synchronisation file may hold that cannot be trusted, written into `file`; `date`
// is a server date a day ahead.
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
