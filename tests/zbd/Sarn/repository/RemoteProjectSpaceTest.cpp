// The remote project space against the fake Sarn server: server projects of local projects
// (created, known, removed from the lobby), local items linked to the project, clip uploads,
// the attributes a Sarn project shows, the asset groups of an item in focus and a clip's media
// status.

#include "PublishFixture.h"
#include "outside/editing/AssetAssociationGroupManager.h"
#include "outside/editing/Cue.h"
#include "outside/editing/DocumentManager.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/editing/Vob.h"
#include "outside/editing/VobManager.h"
#include "outside/editorpanels/RemoteProjectSpaceMenuItems.h"
#include "misc/ResourceStrings.h"
#include "zbd/Sarn/server/PermissionsManager.h"
#include "zbd/Sarn/system/ServerJobQueue.h"
#include "zbd/Sarn/system/scan/ScanJobs.h"
#include "outside/importexport/RepositorySyncer.h"
#include "outside/utility/Journal.h"
#include "outside/utility/TaskLog.h"
#include "ZbResourcesBase/ZbPluginBase.h"
#include "outside/plugins/ZbDeviceDriverManager.h"
#include "zbd/Sarn/assets/HashCache.h"
#include "outside/importexport/SingleSourceExporter.h"
#include "zbd/Sarn/assets/SarnExportUploads.h"

#include "support/WaitFor.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace ZbTest {
namespace {

// The Sarn permissions manager listed with the plug-in manager while it lives, as the
// module lists it: the editor's permission questions reach it.
class SarnPermissionsModule : public ZbPluginBase
{
public:
   SarnPermissionsModule() : ZbPluginBase(1, "", "Sarn permissions")
   {
      components_.push_back(new ZbSarn::PermissionsManager);
      loaded_ = true;
      ZbDeviceDriverManager::theDeviceDriverManager()->addBuiltIn(this);
   }
   ~SarnPermissionsModule() override { ZbDeviceDriverManager::theDeviceDriverManager()->removeBuiltIn(this); }
};

class RemoteProjectSpaceTest : public PublishFixture
{
protected:
   void SetUp() override
   {
      PublishFixture::SetUp();
      previousSpace_ = ProjectSpacesManager::getCurrentProjectSpace();
      sarn_.addUser({"boss", "pw", {"browse", "fable"}, {}, true, true});
      sarn_.addUser({"ann", "pw", {"browse", "fable"}, {"create_projects"}, true, false});
      sarn_.addUser({"uploader", "pw", {"browse", "fable"}, {"upload"}, true, false});
   }

   void TearDown() override
   {
      EditManager::setCurrentProject(EditManager::lobbyCookie(), 0);
      repository_->disconnect();
      if (!previousSpace_.empty())
         ProjectSpacesManager::setCurrentProjectSpace(previousSpace_);
      PublishFixture::TearDown();
   }

   // Signs the repository in and makes the user's projects folder of the server the
   // current project space (a Sarn space); that folder.
   LightweightString<wchar_t> enterAs(const char* user, const char* password)
   {
      repository_->disconnect();
      EXPECT_EQ(repository_->connect(request(), LoggerHandle()), 0);
      EXPECT_EQ(repository_->signIn(Credentials(wide(user), wide(password))), 0);
      connection()->setCurrentProjectID(ZbSarn::DatabaseID(42));
      const LightweightString<wchar_t> space = RepositorySyncer::getLocalProjectsLocation(repository_.get());
      EXPECT_FALSE(space.empty());
      ProjectSpacesManager::setCurrentProjectSpace(space, ProjectSpacesManager::eRemote);
      return space;
   }

   static Cookie makeProject(const wchar_t* name, const char* owner, const LightweightString<wchar_t>& space)
   {
      Zb::ProjectSummary summary;
      summary.name_ = name;
      summary.description_ = L"Night shoot";
      summary.ownerName_ = wide(owner);
      summary.members_ = {L"ann"};
      EXPECT_TRUE(EditManager::createProject(summary, space));
      return summary.cookie_;
   }

   void keepServerID(const Cookie& project, const char* id)
   {
      Zb::ProjectSummary metadata(project);
      metadata.attributes_->push_back(Zb::AttribValuePair(LightweightString<wchar_t>(L"id"), wide(id), '='));
      ASSERT_TRUE(RepositorySyncer::saveProjectMetadata(repository_.get(), metadata));
   }

   static std::vector<std::string> lines(const Zb::Ptr<TaskLog>& log)
   {
      std::vector<std::string> out;
      for (const TaskLog::Item& item : log->getItems())
         out.push_back(std::to_string(item.outputType) + " " + narrow(item.text));
      return out;
   }

   LightweightString<wchar_t> previousSpace_;
};

TEST_F(RemoteProjectSpaceTest, ALocalProjectGetsItsServerProjectAndIsSyncedFromThen)
{
   const LightweightString<wchar_t> space = enterAs("jane", "correct horse");
   const Cookie project = makeProject(L"Harbour", "jane", space);
   ASSERT_EQ(EditManager::setCurrentProject(project, 0), 0);
   EXPECT_FALSE(repository_->isSyncedProject(project));

   const Zb::Ptr<TaskLog> log(new TaskLog);
   const std::size_t first = mark();
   ASSERT_TRUE(repository_->publisher().createRemoteProject(log));
   const std::vector<Call> sent = calls(first);
   ASSERT_EQ(sent.size(), 1u);
   EXPECT_EQ(sent[0].method + " " + sent[0].path, "POST database/projects");
   EXPECT_EQ(sent[0].body, R"({"description":"Night shoot","is_public":false,"is_readonly":false,"name":"Harbour",)"
                           R"("owner_name":"jane","project_uuid":")" +
                              narrow(Zb::UUIDToWString(SarnExportUploads::cookieUUID(project))) +
                              R"(","members":["ann"]})")
      << "no editors: no list";
   EXPECT_EQ(lines(log), std::vector<std::string>{"0 Create remote project for " + narrow(project.asWString())});
   EXPECT_TRUE(repository_->isSyncedProject(project));
   EXPECT_TRUE(repository_->isSyncedProjectOpen());
   EXPECT_GT(connection()->getCurrentProjectID(), 42) << "the new server id";
}

TEST_F(RemoteProjectSpaceTest, AProjectTheServerDidNotCreateStaysUnsynced)
{
   struct Row
   {
      int status;
      std::string body;
      std::vector<std::string> log;
   };
   const Row rows[] = {
      {201, "", {"4 Unexpected server response", "4 Project is NOT synced"}},
      {201, "abc", {"4 Unexpected server response (abc)", "4 Project is NOT synced"}},
      {500, "7", {"4 Unexpected server response (7)", "4 Project is NOT synced"}},
      {200, "0", {"4 Unexpected server response (0)", "4 Project is NOT synced"}},
   };
   const LightweightString<wchar_t> space = enterAs("jane", "correct horse");
   const Cookie project = makeProject(L"Quay", "jane", space);
   ASSERT_EQ(EditManager::setCurrentProject(project, 0), 0);
   EXPECT_EQ(connection()->getCurrentProjectID(), -1) << "entered without a server project";
   // A server id that the failures must leave alone.
   connection()->setCurrentProjectID(ZbSarn::DatabaseID(42));
   for (const Row& row : rows) {
      sarn_.failNext("POST database/projects", replyOf(row.status, row.body));
      const Zb::Ptr<TaskLog> log(new TaskLog);
      EXPECT_FALSE(repository_->publisher().createRemoteProject(log)) << row.body;
      std::vector<std::string> written = lines(log);
      written.erase(written.begin());
      EXPECT_EQ(written, row.log) << row.status << " " << row.body;
      EXPECT_FALSE(repository_->isSyncedProject(project));
      EXPECT_EQ(connection()->getCurrentProjectID(), 42);
   }
}

TEST_F(RemoteProjectSpaceTest, AProjectRemovedFromTheLobbyLeavesTheServerOnlyWhenTheUserMayDeleteIt)
{
   struct Row
   {
      const char* user;
      const char* owner;
      bool deleted;
   };
   // An administrator may delete any project; a user without the right to change metadata
   // may not delete even the own.
   const Row rows[] = {{"boss", "jane", true}, {"ann", "jane", false}, {"ann", "ann", false}};
   const SarnPermissionsModule permissions;
   ASSERT_TRUE(dynamic_cast<ZbSarn::PermissionsManager*>(iPermissionsManager::instance()));
   int n = 70;
   for (const Row& row : rows) {
      const LightweightString<wchar_t> space = enterAs(row.user, "pw");
      const Cookie project = makeProject(L"Pier", row.owner, space);
      const std::string id = std::to_string(n++);
      keepServerID(project, id.c_str());
      const std::size_t first = mark();
      ProjectSpacesManager::removeProjectFromLobby(space, project);
      const std::vector<Call> sent = calls(first);
      if (row.deleted) {
         ASSERT_EQ(sent.size(), 1u) << row.user;
         EXPECT_EQ(sent[0].method + " " + sent[0].path, "DELETE database/projects/" + id);
      } else {
         EXPECT_TRUE(sent.empty()) << row.user << " " << ::testing::PrintToString(sent);
      }
   }

   // Signed out: remembered for later, nothing sent.
   const LightweightString<wchar_t> space = enterAs("boss", "pw");
   const Cookie project = makeProject(L"Slipway", "boss", space);
   keepServerID(project, "99");
   repository_->signOut();
   Journal::clear();
   const std::size_t first = mark();
   ProjectSpacesManager::removeProjectFromLobby(space, project);
   EXPECT_TRUE(calls(first).empty());
   EXPECT_EQ(Journal::count("RepositorySyncer::recordOfflineDeletion"), 1u);
}

// The project folders of a space (the kept server ids beside them are no project).
std::vector<std::string> projectFolders(const LightweightString<wchar_t>& space)
{
   std::vector<std::string> names;
   // No folder yet: no project made in the space.
   std::error_code missing;
   for (const auto& entry : std::filesystem::directory_iterator(narrow(space), missing)) {
      const std::string name = entry.path().filename().string();
      if (entry.is_directory() && name != "RepositoryMetadata" && name[0] != '.')
         names.push_back(name);
   }
   std::sort(names.begin(), names.end());
   return names;
}

// A project made here keeps the id the server gave it; the server lists it under a cookie of
// its own making. Brought into the lobby, the listing makes no second project of it, and
// still makes the server's other projects.
TEST_F(RemoteProjectSpaceTest, AServerProjectMadeHereIsListedOnceWhateverCookieTheServerGivesIt)
{
   const LightweightString<wchar_t> space = enterAs("jane", "correct horse");
   sarn_.setProjects(R"([{"project_id":7,"project_uuid":"0a000000-0000-4000-8000-000000000007","name":"Mill"}])");
   // Earlier tests of the process may have left projects in jane's folder.
   const std::size_t earlier = projectFolders(space).size();
   const Cookie project = makeProject(L"Sarn Trial", "jane", space);
   ASSERT_EQ(EditManager::setCurrentProject(project, 0), 0);
   ASSERT_TRUE(repository_->publisher().createRemoteProject(Zb::Ptr<TaskLog>(new TaskLog)));
   const std::string id = std::to_string(connection()->getCurrentProjectID());
   ASSERT_EQ(EditManager::setCurrentProject(EditManager::lobbyCookie(), 0), 0);
   const std::vector<Zb::Ptr<Zb::ProjectSummary>> listed = repository_->getProjects(L"");
   ASSERT_EQ(listed.size(), 2u) << "the server lists the new project";
   ASSERT_NE(listed[1]->cookie_, project) << "under a cookie that is not the local project's";

   ASSERT_TRUE(RepositorySyncer::updateProjectSpace(repository_.get(), true, LoggerHandle()));
   const std::vector<std::string> folders = projectFolders(space);
   ASSERT_EQ(folders.size(), earlier + 2) << ::testing::PrintToString(folders);
   EXPECT_TRUE(std::count(folders.begin(), folders.end(), narrow(project.asWString())) == 1) << "the project made here";
   EXPECT_EQ(Zb::AttribValuePair::getValue("id", RepositorySyncer::getProjectMetadata(space, project)), LightweightString<char>(id.c_str()));
   // Listed again (a later sign-in): still one of each.
   ASSERT_TRUE(RepositorySyncer::updateProjectSpace(repository_.get(), true, LoggerHandle()));
   EXPECT_EQ(projectFolders(space), folders);
}

// Two local projects that keep one server id (a twin made by an earlier listing): removing one
// from the lobby leaves the server's project for the other; removing the last deletes it.
TEST_F(RemoteProjectSpaceTest, RemovingOneOfTwoProjectsThatKeepOneServerIdLeavesTheServersProject)
{
   const SarnPermissionsModule permissions;
   const LightweightString<wchar_t> space = enterAs("boss", "pw");
   const Cookie first = makeProject(L"Sarn Trial", "boss", space);
   const Cookie twin = makeProject(L"Sarn Trial", "boss", space);
   keepServerID(first, "10006");
   keepServerID(twin, "10006");
   std::size_t from = mark();
   ProjectSpacesManager::removeProjectFromLobby(space, twin);
   EXPECT_TRUE(calls(from).empty()) << ::testing::PrintToString(calls(from));
   from = mark();
   ProjectSpacesManager::removeProjectFromLobby(space, first);
   const std::vector<Call> sent = calls(from);
   ASSERT_EQ(sent.size(), 1u);
   EXPECT_EQ(sent[0].method + " " + sent[0].path, "DELETE database/projects/10006");
}

// A project the server said it no longer has is the person's copy: not synced, and removed
// here without a request to the server (its id may name another project there by now), even
// by a user who could delete the server's. A listing of the project again forgets it.
TEST_F(RemoteProjectSpaceTest, AProjectTheServerNoLongerHasIsRemovedHereWithoutAWordToTheServer)
{
   const SarnPermissionsModule permissions;
   const LightweightString<wchar_t> space = enterAs("boss", "pw");
   const Cookie project = makeProject(L"Archive Reels", "boss", space);
   keepServerID(project, "43");
   ASSERT_TRUE(repository_->isSyncedProject(project));
   ASSERT_TRUE(ZbSarn::RemoteProjectSpace::recordProjectRemovedFromServer(repository_.get(), project));
   EXPECT_FALSE(repository_->isSyncedProject(project));
   EXPECT_EQ(Zb::AttribValuePair::getValue("id", RepositorySyncer::getProjectMetadata(space, project)),
             LightweightString<char>("43"))
      << "its server id is kept";
   ASSERT_TRUE(ZbSarn::RemoteProjectSpace::recordProjectRemovedFromServer(repository_.get(), project)) << "again: no change";

   const std::size_t first = mark();
   ProjectSpacesManager::removeProjectFromLobby(space, project);
   EXPECT_TRUE(calls(first).empty()) << ::testing::PrintToString(calls(first));

   // Listed by the server again (under that cookie): synced once more.
   const Cookie back = makeProject(L"Quay", "boss", space);
   keepServerID(back, "44");
   ASSERT_TRUE(ZbSarn::RemoteProjectSpace::recordProjectRemovedFromServer(repository_.get(), back));
   Zb::ProjectSummary listed(back);
   listed.attributes_->push_back(Zb::AttribValuePair(LightweightString<wchar_t>(L"id"), LightweightString<wchar_t>(L"44"), '='));
   ASSERT_TRUE(RepositorySyncer::saveProjectMetadata(repository_.get(), listed));
   EXPECT_TRUE(repository_->isSyncedProject(back));
}

// A "no such project" is confirmed only by the server's own project list, answered whole and
// leaving the project out: a list request that fails in any way confirms nothing, so the
// project is neither taken as removed nor marked so.
TEST_F(RemoteProjectSpaceTest, OnlyAProjectListAnsweredWholeConfirmsThatAProjectWent)
{
   const LightweightString<wchar_t> space = enterAs("jane", "correct horse");
   const Cookie project = makeProject(L"Pier", "jane", space);
   keepServerID(project, "42");
   ASSERT_TRUE(connection()->getTaskQueue()->waitForIdle(10000));
   const std::string named = R"([{"project_id": 42, "project_uuid": "0a000000-0000-4000-8000-000000000042", "name": "Pier"}])";
   const struct
   {
      const char* name;
      HTTPTestReply reply;
      int times;
      bool gone;
   } rows[] = {
      {"no reply", replyOf(200, "", HTTPTestReply::eDropBeforeReply), 2, false},
      {"a server error with an empty list", replyOf(500, "[]"), 1, false},
      {"unavailable, with an empty list", replyOf(503, "[]"), 1, false},
      {"not found, with an empty list", replyOf(404, "[]"), 1, false},
      {"an error object", replyOf(500, R"({"error":"database down"})"), 1, false},
      {"a success that is no list", replyOf(200, R"({"projects":[]})"), 1, false},
      {"a list cut short", replyOf(200, named.substr(0, 20)), 1, false},
      {"a list naming the project", replyOf(200, named), 1, false},
      {"a list without the project", replyOf(200, "[]"), 1, true},
   };
   const auto lists = [this] {
      return sarn_.requestsTo("GET database/projects").size() - sarn_.requestsTo("GET database/projects/").size();
   };
   for (const auto& row : rows) {
      const std::size_t asked = lists();
      sarn_.failNext("GET database/projects", row.reply, row.times);
      EXPECT_EQ(ZbSarn::RemoteProjectSpace::confirmProjectRemovedFromServer(repository_.get(), project, 42), row.gone)
         << row.name;
      EXPECT_EQ(ZbSarn::RemoteProjectSpace::isProjectRemovedFromServer(repository_.get(), project), row.gone) << row.name;
      EXPECT_EQ(repository_->isSyncedProject(project), !row.gone) << row.name;
      // A client sends a request once more when a kept connection closes without a word: a
      // failure it did not meet is met here, so the next row meets only its own.
      for (std::size_t sent = lists() - asked; sent < std::size_t(row.times); ++sent)
         connection()->getServer().get(ZbSarn::Server::getEndPoint(ZbSarn::eProjects));
      connection()->getServer().markReachable();
   }
}

// A listing of the server's projects takes back the removal of each project it names, and of
// no other.
TEST_F(RemoteProjectSpaceTest, AListingForgetsTheRemovalOfTheProjectsItNamesOnly)
{
   const LightweightString<wchar_t> space = enterAs("jane", "correct horse");
   const Cookie listed = makeProject(L"Quay", "jane", space);
   const Cookie gone = makeProject(L"Pier", "jane", space);
   keepServerID(listed, "44");
   keepServerID(gone, "43");
   for (const Cookie& project : {listed, gone})
      ASSERT_TRUE(ZbSarn::RemoteProjectSpace::recordProjectRemovedFromServer(repository_.get(), project));
   sarn_.setProjects(R"([{"project_id": 44, "project_uuid": "0a000000-0000-4000-8000-000000000044", "name": "Quay"}])");

   // An error reply whose body is a list naming both lists nothing and takes back nothing.
   sarn_.failNext("GET database/projects",
                  replyOf(500, R"([{"project_id": 43, "project_uuid": "0a000000-0000-4000-8000-000000000043", "name": "Pier"},)"
                               R"({"project_id": 44, "project_uuid": "0a000000-0000-4000-8000-000000000044", "name": "Quay"}])"));
   EXPECT_TRUE(repository_->getProjects(LightweightString<wchar_t>()).empty()) << "an error reply lists nothing";
   EXPECT_TRUE(repository_->isRemovedFromServer(gone));
   EXPECT_TRUE(repository_->isRemovedFromServer(listed));
   connection()->getServer().markReachable();

   ASSERT_EQ(repository_->getProjects(LightweightString<wchar_t>()).size(), 1u);
   EXPECT_FALSE(repository_->isRemovedFromServer(listed)) << "listed again";
   EXPECT_TRUE(repository_->isSyncedProject(listed));
   EXPECT_TRUE(repository_->isRemovedFromServer(gone)) << "not listed: still gone";
   EXPECT_FALSE(repository_->isSyncedProject(gone));
   EXPECT_EQ(Zb::AttribValuePair::getValue("id", RepositorySyncer::getProjectMetadata(space, gone)),
             LightweightString<char>("43"))
      << "its server id is kept";
}

// The server's record says when the project was made: its listing carries that date, and a
// project made here from it keeps it rather than the day it was first listed; a project whose
// record says nothing has no date here either, so its card shows none.
TEST_F(RemoteProjectSpaceTest, AListedProjectCarriesTheServersCreationDate)
{
   const LightweightString<wchar_t> space = enterAs("jane", "correct horse");
   sarn_.setProjects(R"([{"project_id":907,"project_uuid":"0a000000-0000-4000-8000-00000000a007","name":"Mill",)"
                     R"("created":"2019-03-04T05:06:07Z"},)"
                     R"({"project_id":908,"project_uuid":"0a000000-0000-4000-8000-00000000a008","name":"Weir"}])");
   const std::vector<Zb::Ptr<Zb::ProjectSummary>> listed = repository_->getProjects(L"");
   ASSERT_EQ(listed.size(), 2u);
   EXPECT_EQ(listed[0]->created_, int64_t(1551675967) * 10000000) << "2019-03-04 05:06:07 UTC";
   EXPECT_EQ(listed[1]->created_, 0) << "not said";
   ASSERT_TRUE(RepositorySyncer::updateProjectSpace(repository_.get(), true, LoggerHandle()));
   EXPECT_EQ(EditManager::getProjectSummary(listed[0]->cookie_, space).created_, int64_t(1551675967) * 10000000);
   EXPECT_EQ(EditManager::getProjectSummary(listed[1]->cookie_, space).created_, 0)
      << "not said by the server: not the day its copy was made either";
}

TEST_F(RemoteProjectSpaceTest, LocalFilesAreStampedAndThoseTheServerHoldsAreLookedUpOnce)
{
   const EditPtr unknown = makeEdit(nullptr);
   // A clip whose media file the server holds (found by its content hash).
   const EditPtr held = makeEdit(nullptr);
   const LightweightString<wchar_t> media = wide(writeFile(homeFile("take1.mov"), "take one"));
   held->setMediaFile(media);
   const LightweightString<wchar_t> hash = ZbSarn::HashCache::instance()->getFileHash(OS()->fileMgr()->getInfo(media));
   ASSERT_FALSE(hash.empty());
   sarn_.addFileHash(R"({"hash":")" + narrow(hash) + R"(","clip_id":11})");
   sarn_.addClip(11, 13);
   const Zb::Ptr<Document> document(new Document(Cookie('D', 0x5e1)));
   DocumentManager::addDocument(document);
   const std::vector<Cookie> items{unknown->getCookie(), held->getCookie(), document->getCookie(), Cookie('G', 7)};

   // Signed out: every item that opens is stamped and taken as imported.
   EXPECT_EQ(repository_->addLocalFilesToProject(items), items);
   EXPECT_TRUE(unknown->isImported() && held->isImported() && document->isImported());
   EXPECT_NE(unknown->getModTime(), 0u);
   EXPECT_NE(document->getModTime(), 0u);

   enterAs("jane", "correct horse");
   held->setImported(false);
   const std::size_t first = mark();
   EXPECT_EQ(repository_->addLocalFilesToProject(items), items) << "each item keeps its place";
   std::vector<std::string> lookups;
   const std::vector<HTTPTestRequest> all = sarn_.requests();
   for (std::size_t i = first; i < all.size(); ++i)
      if (all[i].target.find("?ids=") != std::string::npos)
         lookups.push_back(all[i].target);
   ASSERT_EQ(lookups.size(), 1u) << "one request for every item the server holds";
   EXPECT_NE(lookups[0].find("clips"), std::string::npos) << lookups[0];
   EXPECT_TRUE(held->isImported());
   EXPECT_TRUE(unknown->isImported());
}

TEST_F(RemoteProjectSpaceTest, UploadingClipsNeedsTheRightAndAnswersTheFirstFailure)
{
   const EditPtr first = makeEdit(nullptr);
   const EditPtr second = makeEdit(nullptr);
   const MediaSpaceFolder folder(L"5ace0001-0000-4000-8000-000000000001", L"Online", L"in");
   LoggerHandle logger;

   enterAs("jane", "correct horse");
   const std::size_t before = mark();
   EXPECT_EQ(repository_->uploadClips({first->getCookie()}, iRemoteProjectSpace::eHighRes, folder, logger), 0)
      << "jane may not upload";
   EXPECT_TRUE(sarn_.requests().size() == before);

   enterAs("uploader", "pw");
   // Neither clip has media to send: the first answer stands.
   const int result =
      repository_->uploadClips({first->getCookie(), second->getCookie()}, iRemoteProjectSpace::eHighRes, folder, logger);
   EXPECT_NE(result, ZbExport::ExportResult::eSuccess);
   EXPECT_EQ(repository_->uploadClips({}, iRemoteProjectSpace::eProxies, folder, logger), 0) << "no clip, no code";
}

TEST_F(RemoteProjectSpaceTest, ASarnProjectShowsItsAttributesAndTheTemplatesMarkerFields)
{
   sarn_.setCustomMetadataConfigurations(R"([
    {"name":"News","is_enabled":true,"is_public":true,"is_default":true,"fields":[
      {"extends":"assets","type":"QString","name":"Story","uuid":"u-story","db_key":"f1"},
      {"extends":"logs","type":"QString","name":"Shot quality","uuid":"u-quality","db_key":"f2"}]}])");
   EditManager::ProjOpts() = configb();
   enterAs("jane", "correct horse");
   connection()->getCustomMetadata(true);
   repository_->handleSarnProjectEntry();

   const std::vector<LogAttribute> shown = Zb::CurrentProject::getUserVisibleAttributes();
   ASSERT_EQ(shown.size(), 29u);
   EXPECT_EQ(shown.front().getInternalName(), LightweightString<char>("name"));
   EXPECT_EQ(shown[27].getInternalName(), LightweightString<char>("orientation"));
   EXPECT_TRUE(std::all_of(shown.begin(), shown.end() - 1, [](const LogAttribute& a) { return a.getFlags() & 1; }));
   EXPECT_EQ(shown.back().getInternalName(), LightweightString<char>("scene"));
   EXPECT_TRUE(shown.back().isApplicableTo(16) && shown.back().isApplicableTo(1024) && !shown.back().isApplicableTo(2))
      << "scene only for clips, subclips and documents";
   const std::vector<LogAttribute> markerFields = Cue::getCustomMetadataDefinitions();
   ASSERT_EQ(markerFields.size(), 1u);
   EXPECT_EQ(narrow(markerFields[0].getDisplayName().getString()), "Shot quality");

   // Leaving the Sarn space gives the engine's defaults back, and markers carry no fields.
   ProjectSpacesManager::setCurrentProjectSpace(wide(homeFile("Local Projects/")), ProjectSpacesManager::eLocal);
   repository_->handleProjectSpaceChange();
   EXPECT_EQ(Zb::CurrentProject::getUserVisibleAttributes().size(),
             Zb::CurrentProject::getDefaultUserVisibleAttributes().size());
   EXPECT_TRUE(Cue::getCustomMetadataDefinitions().empty());

   Journal::clear();
   repository_->setCustomAttributeTemplate(L"News");
   EXPECT_EQ(Journal::count("EditManager::setCustomAttributes"), 1u);
}

TEST_F(RemoteProjectSpaceTest, AnItemInFocusHasItsGroupsFetchedOncePerProject)
{
   enterAs("jane", "correct horse");
   const EditPtr clip = makeEdit("id=11|asset=77");
   // A group of this project the server no longer lists for the clip, and one it does.
   // An asset group's cookie is made from its collection's uuid.
   Zb::UUID keptUUID;
   ASSERT_TRUE(Zb::UUIDFromString(L"0b000000-0000-4000-8000-000000006002", keptUUID));
   Zb::Ptr<AssetAssociationGroup> gone(new AssetAssociationGroup(Cookie('H', 0x6001)));
   Zb::Ptr<AssetAssociationGroup> kept(new AssetAssociationGroup(Cookie('H', keptUUID, 0)));
   for (const auto& group : {gone, kept}) {
      group->addItem(clip->getCookie(), 0);
      AssetAssociationGroupManager::instance()->addGroup(group);
   }
   sarn_.setAssetCollections("77", "[{\"asset_collection_id\":5,\"asset_collection_uuid\":"
                                   "\"0b000000-0000-4000-8000-000000006002\",\"name\":\"Kept\",\"members\":[77]}]");
   const Zb::Ptr<Vob> view(new Vob(clip));
   // Making the view the play machine issues the editor's focus notice; two more follow.
   VobManager::setPlayMachine(view.get(), false);
   const std::size_t first = mark();
   for (int i = 0; i < 2; ++i)
      VobManager::machineNotifier().issueNotification(NotifyMsg(), VobManager::focusChangeMsgType_);
   ASSERT_TRUE(connection()->getTaskQueue()->waitForIdle(10000));
   VobManager::setPlayMachine(nullptr, false);

   std::vector<std::string> fetched;
   for (const HTTPTestRequest& seen : sarn_.requests())
      if (seen.target.find("associations") != std::string::npos)
         fetched.push_back(seen.method + " " + seen.target);
   EXPECT_EQ(fetched, std::vector<std::string>{"GET /api/v2/database/assets/77/associations"});
   EXPECT_FALSE(AssetAssociationGroupManager::instance()->getGroup(gone->getID())) << "the server no longer has it";
   EXPECT_TRUE(AssetAssociationGroupManager::instance()->getGroup(kept->getID()));
   AssetAssociationGroupManager::instance()->removeGroup(kept, "test");
   (void)first;
}

TEST_F(RemoteProjectSpaceTest, AClipWhoseMediaWentIsLookedUpFreshOnlyWhenTheServerHasSome)
{
   sarn_.addMediaSpace("5ace0001-0000-4000-8000-000000000001", "Online", "share1");
   enterAs("jane", "correct horse");
   connection()->getMediaSpaces(true, LoggerHandle());
   sarn_.addClip(11, 13);
   const EditPtr onSpace = makeEdit("id=11|asset=13");
   const EditPtr elsewhere = makeEdit("id=12|asset=14");
   const auto setLocations = [](const EditPtr& edit, const char* text) {
      LogAttributeMap values;
      values.add(Zb::CurrentProject::findAttribute(LogAttribute::eType(56)), text);
      edit->addAttributes(values);
   };
   setLocations(onSpace, "/some/old/file.mov\n5ace0001-0000-4000-8000-000000000001/in/a.mov");
   setLocations(elsewhere, "/some/old/file.mov");

   const auto clipReads = [&](const EditPtr& edit) {
      const std::size_t first = mark();
      repository_->publisher().handleLocalMediaStatusChange(NotifyMsg(edit->getCookie().asString()), Zb::Ptr<iTaskLog>());
      std::size_t reads = 0;
      const std::vector<HTTPTestRequest> all = sarn_.requests();
      for (std::size_t i = first; i < all.size(); ++i)
         reads += all[i].method == "GET" && all[i].target.find("database/clips") != std::string::npos;
      return reads;
   };
   EXPECT_EQ(clipReads(onSpace), 1u);
   EXPECT_EQ(clipReads(onSpace), 1u) << "never from the cache";
   EXPECT_EQ(clipReads(elsewhere), 0u);
}

TEST_F(RemoteProjectSpaceTest, RescanPickedFromItsMenuEntryQueuesAScanOfEachClipWithMediaOnTheServer)
{
   sarn_.addMediaSpace("5ace0001-0000-4000-8000-000000000001", "Online", "share1");
   enterAs("jane", "correct horse");
   connection()->getMediaSpaces(true, LoggerHandle());
   sarn_.addClip(11, 13);
   const EditPtr clip = makeEdit("id=11|asset=13");
   LogAttributeMap located;
   located.add(Edit::findAttribDefinition("RemoteLocations"), "5ace0001-0000-4000-8000-000000000001/in/a.mov");
   clip->addAttributes(located);
   const EditPtr nowhere = makeEdit("id=12|asset=14");
   const std::vector<iRemoteProjectSpace::AssetInstance> selection{{clip->getCookie(), 0, 0, L""},
                                                                  {nowhere->getCookie(), 0, 0, L""}};
   const std::vector<MenuItem> menu = RemoteProjectSpaceMenuItems::getMenuItemsForActions(
      repository_->getAssetActions(iRemoteProjectSpace::eAssetManagement, selection));
   const std::string rescan = narrow(resourceStrW(14093));
   const auto entry = std::find_if(menu.begin(), menu.end(), [&](const MenuItem& item) {
      return !item.isGroupHeader() && narrow(item.getText().getString()) == rescan;
   });
   ASSERT_NE(entry, menu.end());
   EXPECT_TRUE(entry->isEnabled());

   const std::size_t jobsBefore = ServerJobQueue::instance().getJobs().size();
   Journal::clear();
   entry->getCallback().run();
   const std::vector<Zb::Ptr<iServerJob>> jobs = ServerJobQueue::instance().getJobs();
   ASSERT_EQ(jobs.size(), jobsBefore + 1) << "only the clip the server keeps media of";
   const auto scan = Zb::dynamicCast<ScanAssetJob>(jobs.back());
   ASSERT_TRUE(scan);
   EXPECT_EQ(scan->getType(), ScanJobBase::eNormal);
   EXPECT_EQ(Journal::count("StatusMessage::make"), 1u);
}

// What the bins show of an item's media: its locations by the kind of space they lie on,
// backup locations counting as archive, and the status text they make.
TEST_F(RemoteProjectSpaceTest, AnItemsStatusFollowsTheKindsOfItsLocations)
{
   const std::string online = "5ace0001-0000-4000-8000-000000000001";
   const std::string nearline = "5ace0002-0000-4000-8000-000000000002";
   const std::string archive = "5ace0003-0000-4000-8000-000000000003";
   sarn_.addMediaSpace(online, "Online", "share1");
   sarn_.addMediaSpace(nearline, "Near", "share2", R"(,"nearline":true)");
   sarn_.addMediaSpace(archive, "Vault", "share3", R"(,"archive":true)");
   enterAs("jane", "correct horse");
   connection()->getMediaSpaces(true, LoggerHandle());
   const std::string onlineText = narrow(resourceStrW(14185));
   const std::string nowhereText = narrow(resourceStrW(14186));
   const std::string archiveText = narrow(resourceStrW(14187));
   struct Row
   {
      std::string locations; // the item's "RemoteLocations" lines
      std::string status;
      std::size_t any;       // locations of any kind
      std::size_t archived;  // archive locations
   };
   const Row rows[] = {
      {"", nowhereText, 0, 0},
      {"Keldar/tape7/a.mov", archiveText, 1, 1},
      {online + "/in/a.mov", onlineText, 1, 0},
      {nearline + "/in/a.mov", onlineText, 1, 0},
      {archive + "/in/a.mov", archiveText, 1, 1},
      {online + "/in/a.mov\nKeldar/tape7/a.mov", onlineText + ", " + archiveText, 2, 1},
      {"9a000000-0000-4000-8000-000000000009/in/a.mov", nowhereText, 0, 0},
   };
   int next = 20;
   for (const Row& row : rows) {
      SCOPED_TRACE(row.locations);
      const std::string ids = "id=" + std::to_string(next) + "|asset=" + std::to_string(next + 1);
      next += 2;
      const EditPtr clip = makeEdit(ids.c_str());
      if (!row.locations.empty()) {
         LogAttributeMap located;
         located.add(Edit::findAttribDefinition("RemoteLocations"), row.locations.c_str());
         clip->addAttributes(located);
      }
      EXPECT_EQ(narrow(repository_->getStatus(clip->getCookie())), row.status);
      EXPECT_EQ(repository_->getFileLocations(clip->getCookie(), 0).size(), row.any);
      EXPECT_EQ(repository_->getFileLocations(clip->getCookie(), MountPointInfo::eArchive).size(), row.archived);
   }
}

} // namespace
} // namespace ZbTest
