// A folder archive as a signed-in user starts it, through the UI automation tree: the Sarn
// module loaded by the plug-in manager and signed in to the fake server, the archive action
// of a media-space folder opens the panel, the user picks a nearline destination, ticks the
// sub-folders box and runs it; the job joins the server job queue, and the panel keeps the
// destination for next time. A batch metadata change: the repository's command for two
// chosen server clips opens the panel, the user types a scene and applies it to both. And a
// project entered in the module's project space as the launcher enters it: its full
// synchronisation publishes it and lists its contents. Each runs in a process of its own:
// the module, loaded once, stays.
#include "LobbyAutomationSupport.h"
#include "SarnAutomationSupport.h"
#include "ZbResourcesBase/ActionParam.h"
#include "misc/ResourceStrings.h"
#include "outside/editing/Edit.h"
#include "outside/editing/ProjectPaths.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/importexport/MediaSpaceFolder.h"
#include "outside/importexport/RepositorySyncer.h"
#include "outside/toolkit/EventTimeServer.h"
#include "outside/toolkit/RootWindowProgress.h"
#include "outside/utility/BackgroundTaskQueueManager.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/Journal.h"
#include "outside/utility/WrappedData.h"
#include "project/card/BackgroundTasksObserver.h"
#include "project/lobby/FullscreenProjectBrowser.h"
#include "project/views/ProjectSelection.h"

#include "support/FreshProcess.h"
#include "support/ScriptedTask.h"
#include "support/TestProject.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>

using namespace ShellTest;

namespace {

const char kDestinationKey[] = "Sarn : last folder archive destination";

class SarnAutomation : public LobbyAutomationFixture
{
protected:
   void SetUp() override
   {
      LobbyAutomationFixture::SetUp();
      sarn_.setUp();
      prefs().removePreference(kDestinationKey);
   }

   iRemoteProjectSpace* signIn() { return sarn_.signIn(); }

   static std::vector<Zb::Ptr<iBackgroundTask>> queuedJobs()
   {
      std::vector<Zb::Ptr<iBackgroundTask>> tasks;
      for (iBackgroundTaskQueue* queue : BackgroundTaskQueueManager::instance()->getQueues(iBackgroundTaskQueue::eUserQueue))
         for (const Zb::Ptr<iBackgroundTask>& task : queue->getQueuedTasks())
            tasks.push_back(task);
      return tasks;
   }

   static Element panel() { return find(rootElement(), described(iUIAutomation::eGeneric, L"SarnFolderArchivePanel")); }

   // Signed in, a new project of that name made in the module's project space and entered as
   // the launcher enters it; its cookie (null when it could not be made).
   Cookie enterNewProject(const wchar_t* name)
   {
      iRemoteProjectSpace* space = signIn();
      EXPECT_TRUE(space) << "the module's remote project space";
      const LightweightString<wchar_t> projects = RepositorySyncer::getLocalProjectsLocation(space);
      if (projects.empty())
         return Cookie();
      std::filesystem::create_directories(ZbTest::narrow(projects));
      ProjectSpacesManager::setCurrentProjectSpace(projects, ProjectSpacesManager::eRemote);
      Zb::ProjectSummary summary;
      summary.name_ = name;
      if (!EditManager::createProject(summary, projects))
         return Cookie();
      UILauncher::instance().start();
      UILauncher::instance().setCurrentProject(summary.cookie_);
      return summary.cookie_;
   }

   // Whether the fake server was sent a request of the method whose target holds `target`
   // (and whose body holds `body`).
   bool seen(const std::string& method, const std::string& target, const std::string& body = "") const
   {
      for (const ZbTest::HTTPTestRequest& request : sarn_.sarn_.requests())
         if (request.method == method && request.target.find(target) != std::string::npos &&
             request.body.find(body) != std::string::npos)
            return true;
      return false;
   }

   // The lobby of the fake's server space as a person meets it: the server space added, its
   // guest folder current, the sign-in page shown; the module's remote project space.
   iRemoteProjectSpace* showSignInPage()
   {
      iRemoteProjectSpace* space = sarn_.load();
      EXPECT_TRUE(space) << "the module's remote project space";
      if (!space)
         return nullptr;
      ServerSpace given;
      given.addresses_.push_back(ServerSpace::Address{L"127.0.0.1", uint16_t(sarn_.sarn_.port())});
      const ServerSpace stored = RepositorySyncer::createServerSpace(space, given);
      EXPECT_FALSE(stored.serverID_.empty()) << "the fake answers with its id";
      const LightweightString<wchar_t> guest = stored.folder_ + ProjectSpacesManager::getRepoGuestUser() + L"/";
      ProjectSpacesManager::registerNewLobby(guest);
      ProjectSpacesManager::setCurrentProjectSpace(guest);
      UILauncher::instance().start();
      pump();
      return space;
   }

   // Password and name typed on the sign-in page (a value entered in either field signs in
   // once both are there).
   void typeCredentials()
   {
      EXPECT_TRUE(setValue(find(rootElement(), described(iUIAutomation::eEditableText, L"Password")), L"correct horse"));
      EXPECT_TRUE(find(rootElement(), described(iUIAutomation::eButton, L"SignIn")));
      EXPECT_TRUE(setValue(find(rootElement(), described(iUIAutomation::eEditableText, L"UserName")), L"jane"));
      EXPECT_TRUE(sarn_.repository_->isAuthenticated()) << "signed in";
   }

   // Signed in from the lobby, the server's project of that name listed by its tile; its
   // cookie here (null when it is not listed).
   Cookie signInAndFind(const wchar_t* name)
   {
      iRemoteProjectSpace* space = showSignInPage();
      if (!space)
         return Cookie();
      typeCredentials();
      EXPECT_TRUE(ZbTest::waitFor([&] {
         pump();
         return bool(find(iUIAutomation::eCheckbox, name));
      }))
         << ZbTest::narrow(name) << " is listed";
      const LightweightString<wchar_t> projects = RepositorySyncer::getLocalProjectsLocation(space);
      std::error_code none;
      for (const auto& entry : std::filesystem::directory_iterator(ZbTest::narrow(projects), none)) {
         const Cookie cookie(LightweightString<char>(entry.path().filename().string().c_str()));
         if (!cookie.isNull() && EditManager::getProjectSummary(cookie, projects).name_ == LightweightString<wchar_t>(name))
            return cookie;
      }
      return Cookie();
   }

   // The project opened as the lobby opens it, its entry's synchronisation ended.
   void open(const Cookie& project)
   {
      UILauncher::instance().switchToProject(
         Zb::Ptr<ProjectSelection>(new ProjectSelection(EditManager::getProjectSummary(project, {}), L"")));
      pump();
      EXPECT_EQ(EditManager::getCurrentProjectID(), project);
      EXPECT_TRUE(ZbTest::waitFor(sarnTasksIdle, std::chrono::seconds(60))) << "the synchronisation ends";
   }

   // In the lobby, the project's tile chosen and the Delete key pressed.
   static void pressDeleteOn(const wchar_t* name)
   {
      const Element tile = find(iUIAutomation::eCheckbox, name);
      ASSERT_TRUE(tile) << ZbTest::narrow(name) << " has a tile";
      // Chosen as by a single click (invoking it opens it).
      as<iUIAutomation::iToggle>(tile)->setEnabled(true);
      pump();
      press(kDeleteKey);
   }

   // The texts of the messages and questions shown since the journal was cleared.
   static std::vector<std::string> shownTexts()
   {
      std::vector<std::string> texts;
      for (const Journal::Entry& entry : Journal::entries())
         if ((entry.call == "makeMessage" || entry.call == "make_warn") && !entry.args.empty())
            texts.push_back(entry.args.back());
      return texts;
   }

   // The synchronisations the Sarn queue holds or ran.
   static size_t synchronisations()
   {
      const LightweightString<wchar_t> described = resourceStrW(13383);
      size_t count = 0;
      for (iBackgroundTaskQueue* queue : BackgroundTaskQueueManager::instance()->getQueues(iBackgroundTaskQueue::eInternalQueue))
         if (queue->getName() == L"Sarn Tasks") {
            for (const Zb::Ptr<iBackgroundTask>& task : queue->getQueuedTasks())
               count += task->getDescription() == described;
            for (const iBackgroundTaskQueue::CompletedTask& done : queue->getCompletedTasks())
               count += done.description == described;
         }
      return count;
   }

   static constexpr uint32_t kDeleteKey = 134217728 + 83;

   static bool sarnTasksIdle()
   {
      iBackgroundTaskQueue* queue = sarnTasks();
      return !queue || queue->empty();
   }

   static iBackgroundTaskQueue* sarnTasks()
   {
      for (iBackgroundTaskQueue* queue : BackgroundTaskQueueManager::instance()->getQueues(iBackgroundTaskQueue::eInternalQueue))
         if (queue->getName() == L"Sarn Tasks")
            return queue;
      return nullptr;
   }

   // The words on the project's tile in the lobby, other than its name.
   static std::vector<std::string> tileWords(const wchar_t* name)
   {
      std::vector<std::string> words;
      const Element tile = find(iUIAutomation::eCheckbox, name);
      if (!tile)
         return {"(no tile)"};
      find(tile, [&](const Element& e) {
         if (e->getRole() == iUIAutomation::eText && e->getName() != LightweightString<wchar_t>(name) && !e->getName().empty())
            words.push_back(ZbTest::narrow(e->getName()));
         return false;
      });
      return words;
   }

   static bool said(const std::string& text)
   {
      const std::vector<std::string> texts = shownTexts();
      return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(text) != std::string::npos; });
   }

   // The root window's progress gauge after the calls posted meanwhile and the observer's
   // progress scan (every eighth time event).
   static Gauge* progressShown()
   {
      pump();
      for (int i = 0; i < 8; ++i) {
         Event tick(eTimeTick);
         BackgroundTasksObserver::instance()->handleEvent(tick);
      }
      return glib_rootWindowProgressGauge();
   }

   SarnSignIn sarn_;
};

} // namespace

TEST_F(SarnAutomation, AFolderArchiveChosenTickedAndRunIsQueuedAndItsDestinationKept)
{
   // The module stays loaded to the end of the process, and its job queue with it.
   ZbTest::inFreshProcess([this] {
      iRemoteProjectSpace* space = signIn();
      ASSERT_TRUE(space) << "the module's remote project space";
      const iRemoteProjectSpace::Actions actions =
         space->getMediaSpaceActions({MediaSpaceFolder(ZbTest::wide(SarnSignIn::kOnline), L"", L"Day1")});
      ASSERT_FALSE(actions.empty()) << "a folder with a path can be archived";
      actions.front()->execute();
      pump();

      const Element archive = panel();
      ASSERT_TRUE(archive) << "the folder archive panel";
      const Element run = find(archive, described(iUIAutomation::eButton, L"DoIt"));
      ASSERT_TRUE(run);
      EXPECT_TRUE(run->getState() & iUIAutomation::eInactive) << "no destination yet";

      // The destination: the drop-down button drops the media-space tree; a click on the
      // nearline space chooses it.
      const Element destination = find(archive, described(iUIAutomation::eButton, L"DropDownMediaSpacesButton"));
      ASSERT_TRUE(destination);
      invoke(destination);
      const Element vault = find(rootElement(), named(iUIAutomation::eGeneric, L"Vault"));
      ASSERT_TRUE(vault) << "the tree offers the nearline space";
      EXPECT_FALSE(find(rootElement(), named(iUIAutomation::eGeneric, L"Online"))) << "online spaces are no archive";
      invoke(vault);
      pump();
      EXPECT_FALSE(panel()->getState() & iUIAutomation::eInvisible);
      EXPECT_FALSE(run->getState() & iUIAutomation::eInactive) << "a nearline destination is allowed";

      const Element recursive = find(archive, [](const Element& e) { return e->getRole() == iUIAutomation::eCheckbox; });
      ASSERT_TRUE(recursive);
      as<iUIAutomation::iToggle>(recursive)->setEnabled(true);
      pump();
      EXPECT_TRUE(recursive->getState() & iUIAutomation::eChecked);

      const size_t before = queuedJobs().size();
      invoke(run);
      EXPECT_FALSE(panel()) << "the panel closes once the job is queued";
      EXPECT_EQ(queuedJobs().size(), before + 1) << "the job joins the server job queue";

      const MediaSpaceFolder kept = MediaSpaceFolder::fromJSON(prefs().getPreference(kDestinationKey, L""));
      EXPECT_EQ(ZbTest::narrow(kept.getUUID()), SarnSignIn::kNearline) << "the destination is kept";
      actions.front()->execute();
      pump();
      ASSERT_TRUE(panel());
      const Element again = find(panel(), described(iUIAutomation::eButton, L"DoIt"));
      ASSERT_TRUE(again);
      EXPECT_FALSE(again->getState() & iUIAutomation::eInactive) << "the next panel opens on the kept destination";
      invoke(again);
      EXPECT_FALSE(panel());
      EXPECT_EQ(queuedJobs().size(), before + 2);
      sarn_.signOff();
   });
}

TEST_F(SarnAutomation, TheBatchMetadataCommandWritesWhatTheUserTypedIntoEveryChosenClip)
{
   ZbTest::inFreshProcess([this] {
      // Two server clips a search finds.
      std::vector<std::string> hits;
      for (int id : {7, 8}) {
         const std::string record = "{\"clip_id\":" + std::to_string(id) + ",\"asset\":{\"asset_id\":" + std::to_string(100 + id) +
                                    ",\"uuid\":\"5a2e0000-0000-4000-8000-00000000000" + std::to_string(id) +
                                    "\"},\"metadata\":{\"clip_name\":\"Shot " + std::to_string(id) +
                                    "\",\"timecode_start\":\"10:00:00:00:25/1\"}}";
         sarn_.sarn_.addRecord("clips", id, record);
         hits.push_back("{\"clip_id\":" + std::to_string(id) + ",\"data\":" + record + "}");
      }
      sarn_.sarn_.setSearchHitsForGroup("SEARCH_CLIPS", hits);
      iRemoteProjectSpace* space = signIn();
      ASSERT_TRUE(space);
      iMediaFileRepository* repository = sarn_.repository_;
      ASSERT_FALSE(ZbTest::openTestProject("batch", "Graded").isNull()) << "a project to take the clips";
      // The user's projects of the Sarn server are the current project space: its
      // repository's attributes are offered.
      ProjectSpacesManager::setCurrentProjectSpace(RepositorySyncer::getLocalProjectsLocation(space), ProjectSpacesManager::eRemote);

      // The user chooses the clips the search found; the browser asks for the commands of
      // that selection and presses the one it offers.
      iMediaFileRepository::SearchQuery query;
      query.typeMask_ = iMediaFileRepository::eClip;
      query.pageSize_ = 20;
      const std::vector<iMediaFileRepository::RemoteAsset> chosen = repository->search(query).assets_;
      ASSERT_EQ(chosen.size(), 2u);
      ASSERT_EQ(repository->import(chosen, 0, LoggerHandle()), 0) << "the clips are in the project";
      const std::vector<iMediaFileRepository::CustomCommand> commands = repository->getCustomCommands(chosen);
      ASSERT_EQ(commands.size(), 1u);
      ASSERT_EQ(commands[0].params_.size(), 1u);
      const auto* command = dynamic_cast<const GenericParam::ActionParam*>(commands[0].params_[0].get());
      ASSERT_TRUE(command);
      EXPECT_TRUE(command->press({Zb::Ptr<iObject>(new WrappedData<std::vector<iMediaFileRepository::RemoteAsset>>(chosen))}));
      pump();

      const Element panel = find(rootElement(), described(iUIAutomation::eGeneric, L"BatchMetadataUpdatePanelBase"));
      ASSERT_TRUE(panel) << "the batch metadata panel";
      const Element table = find(panel, [](const Element& e) { return e->getRole() == iUIAutomation::eTable; });
      ASSERT_TRUE(table);
      // The scene's row (its field cell names the field); the user types into its new text.
      const LogAttribute scene(LogAttribute::eType(4));
      const std::string sceneName = "Scene";
      Element sceneRow;
      for (const Element& row : table->getChildren())
         if (const Element field = find(row, named(iUIAutomation::eGeneric, L"Field")))
            if (as<iUIAutomation::iValue>(field) && ZbTest::narrow(as<iUIAutomation::iValue>(field)->getValue()) == sceneName)
               sceneRow = row;
      ASSERT_TRUE(sceneRow) << "a row for the scene";
      EXPECT_TRUE(setValue(find(sceneRow, named(iUIAutomation::eGeneric, L"New text")), L"Harbour"));
      const Element apply = find(sceneRow, named(iUIAutomation::eGeneric, L"Apply"));
      ASSERT_TRUE(apply);
      EXPECT_EQ(ZbTest::narrow(as<iUIAutomation::iValue>(apply)->getValue()), "true") << "typing ticks the row";

      invoke(find(panel, described(iUIAutomation::eButton, L"DoIt")));
      EXPECT_FALSE(find(rootElement(), described(iUIAutomation::eGeneric, L"BatchMetadataUpdatePanelBase")))
         << "the panel closes once written";
      // Each chosen clip's own local item holds the value.
      for (const iMediaFileRepository::RemoteAsset& clip : chosen) {
         const EditPtr edit = repository->openEdit(clip, eOpenNormal);
         ASSERT_TRUE(edit);
         EXPECT_EQ(std::string(edit->getAttribute(scene).c_str()), "Harbour");
      }
      sarn_.signOff();
   });
}

TEST_F(SarnAutomation, ANewProjectEnteredInTheSarnSpaceIsPublishedAndListedByItsSynchronisation)
{
   ZbTest::inFreshProcess([this] {
      const Cookie project = enterNewProject(L"Pier");
      ASSERT_FALSE(project.isNull());
      ASSERT_EQ(EditManager::getCurrentProjectID(), project);
      // The entry's full synchronisation gives the project its server project, then lists it.
      EXPECT_TRUE(ZbTest::waitFor([&] { return seen("POST", "database/projects"); }, std::chrono::seconds(60)))
         << "the project is published";
      EXPECT_TRUE(ZbTest::waitFor([&] { return seen("GET", "?contents=true"); }, std::chrono::seconds(60)))
         << "its contents are listed";
      EXPECT_TRUE(ZbTest::waitFor(sarnTasksIdle, std::chrono::seconds(60))) << "the synchronisation ends";
      EditManager::setCurrentProject(EditManager::lobbyCookie(), 0);
      sarn_.signOff();
   });
}

// The user renames the open server project on its card (Details, the name box, Return): the
// server's project record gets the new name.
TEST_F(SarnAutomation, ARenameOnTheCardOfAServerProjectReachesTheServer)
{
   ZbTest::inFreshProcess([this] {
      const Cookie project = enterNewProject(L"Pier");
      ASSERT_FALSE(project.isNull());
      ASSERT_TRUE(ZbTest::waitFor([&] { return seen("POST", "database/projects"); }, std::chrono::seconds(60)))
         << "the project is published";
      ASSERT_TRUE(ZbTest::waitFor(sarnTasksIdle, std::chrono::seconds(60))) << "the synchronisation ends";
      EXPECT_FALSE(seen("PUT", "database/projects/", R"("name":"Jetty")"));

      // The project's view, as the lobby opens it.
      UILauncher::instance().switchToProject(
         Zb::Ptr<ProjectSelection>(new ProjectSelection(EditManager::getProjectSummary(project, {}), L"")));
      pump();
      const Element settings = find(rootElement(), described(iUIAutomation::eButton, L"ProjectSettings"));
      ASSERT_TRUE(settings) << "the project label's settings button";
      invoke(settings);
      const Element card = find(rootElement(), described(iUIAutomation::eGeneric, L"ProjectCard"));
      ASSERT_TRUE(card) << "the card dropped down";
      const Element details = find(card, named(iUIAutomation::eTab, L"Details"));
      ASSERT_TRUE(details);
      invoke(details);
      const Element name = find(find(card, named(iUIAutomation::eWidgetGroup, L"Project name")),
                                [](const Element& e) { return e->getRole() == iUIAutomation::eEditableText; });
      ASSERT_TRUE(name) << "the details form's name box";
      ASSERT_TRUE(setValue(name, L"Jetty"));
      EXPECT_EQ(ZbTest::narrow(EditManager::getProjectSummary(project, {}).name_), "Jetty");
      EXPECT_TRUE(ZbTest::waitFor([&] { return seen("PUT", "database/projects/", R"("name":"Jetty")"); },
                                  std::chrono::seconds(60)))
         << "the server's project takes the new name";
      EXPECT_TRUE(ZbTest::waitFor(sarnTasksIdle, std::chrono::seconds(60)));
      EditManager::setCurrentProject(EditManager::lobbyCookie(), 0);
      sarn_.signOff();
   });
}

TEST_F(SarnAutomation, SigningInFromTheLobbyListsTheServersProjects)
{
   ZbTest::inFreshProcess([this] {
      sarn_.sarn_.setProjects(R"([{"project_id":41,"project_uuid":"0a000000-0000-4000-8000-000000000041","name":"Harbour"},
                                  {"project_id":42,"project_uuid":"0a000000-0000-4000-8000-000000000042","name":"Mill"},
                                  {"project_id":43,"project_uuid":"0a000000-0000-4000-8000-000000000043","name":"Quay"}])");
      iRemoteProjectSpace* space = showSignInPage();
      ASSERT_TRUE(space);
      EXPECT_FALSE(find(iUIAutomation::eCheckbox, L"Harbour")) << "nothing listed before signing in";
      typeCredentials();
      ASSERT_TRUE(sarn_.repository_->isAuthenticated()) << "signed in";

      EXPECT_FALSE(sarn_.sarn_.requestsTo("GET database/projects").empty()) << "the lobby asked the server for its projects";
      for (const wchar_t* name : {L"Harbour", L"Mill", L"Quay"})
         EXPECT_TRUE(ZbTest::waitFor([&] {
            pump();
            return bool(find(iUIAutomation::eCheckbox, name));
         }))
            << ZbTest::narrow(name) << " is listed";
      // Each listed project knows its server project.
      std::vector<std::string> kept;
      const std::filesystem::path metadata = ZbTest::narrow(RepositorySyncer::getLocalProjectsLocation(space)) + "RepositoryMetadata";
      for (const auto& entry : std::filesystem::directory_iterator(metadata))
         kept.push_back(ZbTest::readFile(entry.path().string()));
      std::sort(kept.begin(), kept.end());
      EXPECT_EQ(kept, (std::vector<std::string>{"id=41\n", "id=42\n", "id=43\n"}));
      sarn_.signOff();
   });
}

// A listed server project's card shows the server's description and the day the server made
// it. A rename and a new description typed on the card reach the server's record under the
// server's own uuid (its listing then shows them); a change the server refuses is told, and
// the project here takes the server's details again.
TEST_F(SarnAutomation, DetailsChangedOnTheCardOfAListedServerProjectReachItsRecordAndARefusalIsTold)
{
   ZbTest::inFreshProcess([this] {
      sarn_.sarn_.setProjects(R"([{"project_id":41,"project_uuid":"9ae4cf4a-0000-4000-8000-000000000041",)"
                              R"("name":"Harbour Documentary","description":"Night shoot at the harbour",)"
                              R"("owner_name":"ann","created":"2019-03-04T05:06:07Z"}])");
      const Cookie project = signInAndFind(L"Harbour Documentary");
      ASSERT_FALSE(project.isNull());
      open(project);
      const auto card = [] { return find(rootElement(), described(iUIAutomation::eGeneric, L"ProjectCard")); };
      const auto text = [](const Element& e) { return e ? ZbTest::narrow(as<iUIAutomation::iValue>(e)->getValue()) : ""; };
      const Element settings = find(rootElement(), described(iUIAutomation::eButton, L"ProjectSettings"));
      ASSERT_TRUE(settings);
      invoke(settings);
      ASSERT_TRUE(card()) << "the card dropped down";
      invoke(find(card(), named(iUIAutomation::eTab, L"Details")));
      EXPECT_EQ(text(find(card(), described(iUIAutomation::eEditableText, L"Notes"))), "Night shoot at the harbour")
         << "the server's description";
      EXPECT_EQ(text(find(card(), described(iUIAutomation::eButton, L"Created"))), "Mar 04, 2019") << "the day the server made it";

      const auto sent = [this](const std::string& what) {
         for (const ZbTest::HTTPTestRequest& request : sarn_.sarn_.requestsTo("PUT database/projects/41"))
            if (request.body.find(what) != std::string::npos)
               return true;
         return false;
      };
      const Element name = find(find(card(), named(iUIAutomation::eWidgetGroup, L"Project name")),
                                [](const Element& e) { return e->getRole() == iUIAutomation::eEditableText; });
      ASSERT_TRUE(setValue(name, L"Harbour Doc Two"));
      ASSERT_TRUE(ZbTest::waitFor([&] { return sent(R"("name":"Harbour Doc Two")"); }, std::chrono::seconds(60)))
         << "the rename is sent";
      EXPECT_TRUE(sent(R"("project_uuid":"9ae4cf4a-0000-4000-8000-000000000041")")) << "under the server's uuid";
      EXPECT_TRUE(ZbTest::waitFor(sarnTasksIdle, std::chrono::seconds(60)));
      ASSERT_TRUE(setValue(find(card(), described(iUIAutomation::eEditableText, L"Notes")), L"Dawn at the quay"));
      invoke(settings);
      EXPECT_FALSE(card()) << "closed on its details: they are stored";
      ASSERT_TRUE(ZbTest::waitFor([&] { return sent(R"("description":"Dawn at the quay")"); }, std::chrono::seconds(60)))
         << "the description is sent";
      EXPECT_TRUE(ZbTest::waitFor(sarnTasksIdle, std::chrono::seconds(60)));
      const std::string record = sarn_.sarn_.project(41);
      EXPECT_NE(record.find(R"("name":"Harbour Doc Two")"), std::string::npos) << record;
      EXPECT_NE(record.find(R"("description":"Dawn at the quay")"), std::string::npos) << record;

      // Refused: the person is told, and the name here is the server's again.
      sarn_.sarn_.failNext("PUT database/projects/41", ZbTest::replyOf(400, R"({"error":"name taken"})"));
      Journal::clear();
      invoke(settings);
      invoke(find(card(), named(iUIAutomation::eTab, L"Details")));
      ASSERT_TRUE(setValue(find(find(card(), named(iUIAutomation::eWidgetGroup, L"Project name")),
                                [](const Element& e) { return e->getRole() == iUIAutomation::eEditableText; }),
                           L"Harbour Doc Three"));
      EXPECT_TRUE(ZbTest::waitFor(
         [&] {
            pump();
            const std::vector<std::string> said = shownTexts();
            return std::any_of(said.begin(), said.end(), [](const std::string& t) { return t.find("did not take") != std::string::npos; });
         },
         std::chrono::seconds(60)))
         << "the refusal is told";
      EXPECT_TRUE(ZbTest::waitFor(sarnTasksIdle, std::chrono::seconds(60)));
      EXPECT_EQ(ZbTest::narrow(EditManager::getProjectSummary(project, {}).name_), "Harbour Doc Two") << "the server's name";
      EXPECT_NE(sarn_.sarn_.project(41).find(R"("name":"Harbour Doc Two")"), std::string::npos);
      EditManager::setCurrentProject(EditManager::lobbyCookie(), 0);
      sarn_.signOff();
   });
}

// The server dropped a project that another user owns; opened here, the person is told. Back in
// the lobby its copy here can be removed (the Delete key): the question says nothing is deleted
// on the server, and nothing is sent there.
TEST_F(SarnAutomation, TheCopyOfAProjectTheServerDroppedIsRemovedHereByAUserWhoDoesNotOwnIt)
{
   ZbTest::inFreshProcess([this] {
      sarn_.sarn_.setProjects(R"([{"project_id":43,"project_uuid":"0a000000-0000-4000-8000-000000000043",)"
                              R"("name":"Archive Reels","owner_name":"ann"}])");
      const Cookie project = signInAndFind(L"Archive Reels");
      ASSERT_FALSE(project.isNull());
      sarn_.sarn_.setProjects("[]");
      Journal::clear();
      open(project);
      pump();
      std::vector<std::string> said = shownTexts();
      EXPECT_TRUE(std::any_of(said.begin(), said.end(), [](const std::string& t) { return t.find("no longer has the project") != std::string::npos; }))
         << ::testing::PrintToString(said);
      if (const Element ok = find(iUIAutomation::eButton, L"OK"))
         invoke(ok);
      invoke(find(iUIAutomation::eButton, L"Lobby: Back to lobby"));
      ASSERT_TRUE(EditManager::inLobby());

      Journal::clear();
      const size_t requests = sarn_.sarn_.requests().size();
      pressDeleteOn(L"Archive Reels");
      said = shownTexts();
      ASSERT_EQ(said.size(), 1u) << "the question: " << ::testing::PrintToString(said);
      EXPECT_NE(said[0].find("nothing is deleted on the server"), std::string::npos) << said[0];
      const Element yes = find(iUIAutomation::eButton, L"Delete");
      ASSERT_TRUE(yes);
      invoke(yes);
      EXPECT_FALSE(std::filesystem::exists(ZbTest::narrow(getProjectDirectory(project, {})))) << "the copy here is gone";
      EXPECT_TRUE(ZbTest::waitFor(sarnTasksIdle, std::chrono::seconds(60)));
      std::vector<std::string> sent;
      const std::vector<ZbTest::HTTPTestRequest> all = sarn_.sarn_.requests();
      for (size_t i = requests; i < all.size(); ++i)
         if (all[i].method != "GET")
            sent.push_back(all[i].method + " " + all[i].target);
      EXPECT_TRUE(sent.empty()) << ::testing::PrintToString(sent);
      sarn_.signOff();
   });
}

// The lobby's deletion makes the project current only to delete it: no synchronisation starts,
// and the server hears the project's DELETE alone.
TEST_F(SarnAutomation, TheLobbysDeletionOfAServerProjectStartsNoSynchronisation)
{
   ZbTest::inFreshProcess([this] {
      sarn_.sarn_.addUser({"jane", "correct horse", {"browse", "fable"}, {"create_projects", "meta_data_writes"}, true, false});
      sarn_.sarn_.setProjects(R"([{"project_id":44,"project_uuid":"0a000000-0000-4000-8000-000000000044",)"
                              R"("name":"Slipway","owner_name":"jane"}])");
      const Cookie project = signInAndFind(L"Slipway");
      ASSERT_FALSE(project.isNull());
      ASSERT_TRUE(ZbTest::waitFor(sarnTasksIdle, std::chrono::seconds(60)));
      const size_t before = synchronisations();
      const size_t requests = sarn_.sarn_.requests().size();
      pressDeleteOn(L"Slipway");
      const Element yes = find(iUIAutomation::eButton, L"Delete");
      ASSERT_TRUE(yes) << "the question";
      invoke(yes);
      EXPECT_EQ(synchronisations(), before) << "no synchronisation of a project being deleted";
      EXPECT_FALSE(std::filesystem::exists(ZbTest::narrow(getProjectDirectory(project, {}))));
      EXPECT_TRUE(ZbTest::waitFor(sarnTasksIdle, std::chrono::seconds(60)));
      std::vector<std::string> sent;
      const std::vector<ZbTest::HTTPTestRequest> all = sarn_.sarn_.requests();
      for (size_t i = requests; i < all.size(); ++i)
         if (all[i].target.find("database/projects") != std::string::npos)
            sent.push_back(all[i].method + " " + all[i].target);
      EXPECT_EQ(sent, std::vector<std::string>{"DELETE /api/v2/database/projects/44"}) << "its DELETE alone";
      sarn_.signOff();
   });
}

// While a project's synchronisation waits on a slow reply the root window's progress gauge
// shows it under way; it goes when the synchronisation ends. A Sarn task that says nothing of
// what it does shows nothing, however far it has come.
TEST_F(SarnAutomation, AProjectsSynchronisationIsShownUnderWayUntilItEnds)
{
   ZbTest::inFreshProcess([this] {
      sarn_.sarn_.setProjects(R"([{"project_id":45,"project_uuid":"0a000000-0000-4000-8000-000000000045","name":"Lighthouse"}])");
      BackgroundTasksObserver::instance();
      const Cookie project = signInAndFind(L"Lighthouse");
      ASSERT_FALSE(project.isNull());
      ASSERT_TRUE(ZbTest::waitFor(sarnTasksIdle, std::chrono::seconds(60)));
      EXPECT_FALSE(progressShown()) << "nothing under way in the lobby";

      std::atomic<bool> held{false};
      std::atomic<bool> released{false};
      sarn_.sarn_.whileAnswering("GET database/projects/45", [&] {
         held = true;
         ZbTest::waitFor([&] { return released.load(); }, std::chrono::seconds(60));
      });
      UILauncher::instance().switchToProject(
         Zb::Ptr<ProjectSelection>(new ProjectSelection(EditManager::getProjectSummary(project, {}), L"")));
      ASSERT_TRUE(ZbTest::waitFor([&] { return held.load(); }, std::chrono::seconds(60))) << "the listing waits";
      EXPECT_TRUE(progressShown()) << "the synchronisation is shown under way";
      EXPECT_TRUE(progressShown()) << "and stays while the reply is held";
      released = true;
      ASSERT_TRUE(ZbTest::waitFor(sarnTasksIdle, std::chrono::seconds(60))) << "the synchronisation ends";
      EXPECT_TRUE(ZbTest::waitFor([] { return !progressShown(); }, std::chrono::seconds(60))) << "its progress goes";

      // Half done and held on the Sarn queue, a task without a description.
      Zb::Ptr<ZbTest::ScriptedTask> quiet(new ZbTest::ScriptedTask("Quiet"));
      quiet->getLog()->updateProgress(0.5, {});
      quiet->hold();
      ASSERT_TRUE(sarnTasks());
      sarnTasks()->queue(Zb::Ptr<iBackgroundTask>(quiet), false);
      ASSERT_TRUE(ZbTest::waitFor([&] { return quiet->started(); }, std::chrono::seconds(60)));
      EXPECT_FALSE(progressShown()) << "a Sarn task that says nothing of what it does is not shown";
      quiet->letGo();
      EXPECT_TRUE(ZbTest::waitFor(sarnTasksIdle, std::chrono::seconds(60)));
      EditManager::setCurrentProject(EditManager::lobbyCookie(), 0);
      sarn_.signOff();
   });
}

// A project the server dropped reads "removed from the server" on its tile once its
// synchronisation found it gone from the server's list; listed again (at the next sign-in), it
// reads nothing of the kind.
TEST_F(SarnAutomation, TheTileOfAProjectTheServerDroppedSaysSoUntilTheServerListsItAgain)
{
   ZbTest::inFreshProcess([this] {
      const char* listed = R"([{"project_id":47,"project_uuid":"0a000000-0000-4000-8000-000000000047",)"
                           R"("name":"Boathouse","owner_name":"jane"}])";
      sarn_.sarn_.setProjects(listed);
      const Cookie project = signInAndFind(L"Boathouse");
      ASSERT_FALSE(project.isNull());
      EXPECT_EQ(tileWords(L"Boathouse"), std::vector<std::string>{}) << "listed: nothing to say";

      sarn_.sarn_.setProjects("[]");
      open(project);
      if (const Element ok = find(iUIAutomation::eButton, L"OK"))
         invoke(ok);
      invoke(find(iUIAutomation::eButton, L"Lobby: Back to lobby"));
      ASSERT_TRUE(EditManager::inLobby());
      pump();
      EXPECT_EQ(tileWords(L"Boathouse"), std::vector<std::string>{"(removed from the server)"});

      // Signed out by the lobby's link and in again: the server's list names it once more.
      sarn_.sarn_.setProjects(listed);
      auto* lobby = dynamic_cast<FullscreenProjectBrowser*>(UILauncher::instance().getLobbyWidget());
      ASSERT_TRUE(lobby);
      lobby->signOut(NotifyMsg());
      pump();
      typeCredentials();
      ASSERT_TRUE(ZbTest::waitFor([&] {
         pump();
         return bool(find(iUIAutomation::eCheckbox, L"Boathouse"));
      }));
      EXPECT_TRUE(ZbTest::waitFor(sarnTasksIdle, std::chrono::seconds(60)));
      pump();
      ASSERT_TRUE(sarn_.repository_->isConnected());
      EXPECT_EQ(tileWords(L"Boathouse"), std::vector<std::string>{});
      sarn_.signOff();
   });
}

// A reply lost on the way loses the server: the person is told, and told again, naming the
// server, once a renewal of the session is taken.
TEST_F(SarnAutomation, TheLobbySaysWhenTheServerCanBeReachedAgain)
{
   ZbTest::inFreshProcess([this] {
      sarn_.sarn_.setProjects(R"([{"project_id":48,"project_uuid":"0a000000-0000-4000-8000-000000000048","name":"Jetty"}])");
      const Cookie project = signInAndFind(L"Jetty");
      ASSERT_FALSE(project.isNull());
      ASSERT_TRUE(ZbTest::waitFor(sarnTasksIdle, std::chrono::seconds(60)));
      Journal::clear();
      // Twice: a client may send a request once more when a kept connection closes unanswered.
      sarn_.sarn_.failNext("GET database/projects/48", ZbTest::replyOf(200, "", ZbTest::HTTPTestReply::eDropBeforeReply), 2);
      open(project);
      EXPECT_TRUE(ZbTest::waitFor([] {
         pump();
         return said("127.0.0.1");
      }))
         << "the loss is told: " << ::testing::PrintToString(shownTexts());
      EXPECT_FALSE(said("can be reached again"));
      if (const Element ok = find(iUIAutomation::eButton, L"OK"))
         invoke(ok);
      invoke(find(iUIAutomation::eButton, L"Lobby: Back to lobby"));
      ASSERT_TRUE(EditManager::inLobby());

      Journal::clear();
      const size_t renewals = sarn_.sarn_.requestsTo("PUT admin/login/jane").size();
      EXPECT_TRUE(ZbTest::waitFor(
         [] {
            EventTimeServer::instance().tick();
            pump();
            return said("can be reached again");
         },
         std::chrono::seconds(60)))
         << ::testing::PrintToString(shownTexts());
      EXPECT_GT(sarn_.sarn_.requestsTo("PUT admin/login/jane").size(), renewals) << "after a renewal";
      const std::vector<std::string> texts = shownTexts();
      ASSERT_EQ(texts.size(), 1u) << ::testing::PrintToString(texts);
      EXPECT_EQ(texts[0], "<colour=subheading>127.0.0.1</colour> can be reached again.");
      sarn_.signOff();
   });
}
