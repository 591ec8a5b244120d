/*
 * Drives the launcher from its start to an open project and back, through the widgets a user
 * touches, and checks the views, project spaces, files and preferences that result. A typical test
 * makes projects on disk, starts the launcher, double-clicks a tile, answers a warning if one
 * appears, and runs the queued background tasks by hand. An upgrade or conversion opens its
 * project in two steps, the queued task and then the calls it posted, so checks made between the
 * steps see the lobby still in place. The launcher, queue and managers are shared by the whole
 * process, so each test closes the launcher when it ends.
 */
#include "LobbyFixture.h"
#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "outside/editing/BinManager.h"
#include "outside/editing/BinUtils.h"
#include "outside/editing/Cel.h"
#include "outside/editing/DocumentManager.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/Projdb.h"
#include "outside/editing/ProjectPaths.h"
#include "outside/editing/Vob.h"
#include "outside/editing/VobManager.h"
#include "outside/importexport/RepositorySyncer.h"
#include "outside/toolkit/Canvas.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/Logger.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/GlobalConfig.h"
#include "outside/utility/MethodTask.h"
#include "outside/utility/UIBackgroundTasksQueue.h"
#include "project/layouts/FixedLayoutProjectView.h"
#include "project/layouts/FixedPreviewPanels.h"
#include "project/lobby/AddRepositoryServerPanel.h"
#include "project/lobby/FullscreenProjectBrowser.h"
#include "project/lobby/ProjectUpgradeTask.h"
#include "project/lobby/UILauncher.h"
#include "project/rooms/FloatingLayoutProjectView.h"
#include "project/rooms/Room.h"
#include "project/views/ProjectLabel.h"
#include "project/views/ProjectViewBase.h"
#include "support/KeptPreferences.h"
#include "support/Launcher.h"
#include "support/Files.h"
#include "support/FreshProcess.h"
#include "support/Layout.h"
#include "support/ScriptedTask.h"
#include "support/Text.h"
#include "support/Widgets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Value 0 opens projects in the floating view and 1 in the fixed view. The tests store -1 for a
// user who has not chosen yet, which setupUIBehaviour() replaces with 0 or 1.
const char kArrangement[] = "UI : Window Arrangement";

class LauncherTest : public ZbTest::LobbyFixture
{
protected:
   void SetUp() override
   {
      LobbyFixture::SetUp();
      // Pins the floating arrangement, so a test that needs the fixed view must set 1 itself
      // before it opens a project.
      prefs().setPreference(kArrangement, 0);
      // Queued tasks now wait for runQueuedTasks(), which lets a test inspect the state between
      // queueing a task and running it.
      UIBackgroundTasksQueue::instance()->setManualRun(true);
   }
   void TearDown() override
   {
      // The launcher is closed while the base fixture is still set up; its views and lobby must
      // not outlive what LobbyFixture::TearDown() takes down.
      ZbTest::closeLauncher();
      // Registrations are gone for the next test in the same process. A test that creates globs by
      // type name, as the one with the "viewer" does, has to have them registered again.
      GlobManager::clearRegistrations();
      LobbyFixture::TearDown();
   }

   // Creates a project in the current project space and returns the cookie the summary holds after
   // creation, so callers need not pass one. Passing a cookie fixes the project's kind and number,
   // as the conversion tests need. A failed creation is reported but the cookie is still returned,
   // because a function with a result cannot use ASSERT.
   static Cookie make(const wchar_t* name, Cookie cookie = Cookie())
   {
      Zb::ProjectSummary summary(cookie);
      summary.name_ = name;
      EXPECT_TRUE(EditManager::createProject(summary, {}));
      return summary.cookie_;
   }

   // Double-clicks the project's tile in the browser, as the user does.
   static void openInBrowser(const wchar_t* name)
   {
      // A failed ASSERT here leaves this helper only; the calling test runs on and has to check
      // the view or panel it expects. The cast also fails when no lobby widget is shown, for
      // instance while a project is open.
      auto* browser = dynamic_cast<FullscreenProjectBrowser*>(UILauncher::instance().getLobbyWidget());
      ASSERT_NE(browser, nullptr);
      ASSERT_NE(browser->getGrid(), nullptr);
      // Grid items are looked up by the project's position in getProjects(), so the two must stay
      // in the same order. With two projects of one name the first is opened.
      for (size_t i = 0; i < browser->getProjects().size(); ++i)
         if (browser->getProjects()[i].name_ == LightweightString<wchar_t>(name)) {
            // Returns at once, because opening a project can take the browser away and the loop
            // must not touch it again.
            ZbTest::doubleClick(browser->getGrid()->getItem(i));
            return;
         }
      FAIL() << "no tile " << ZbTest::narrow(name);
   }

   // Runs the queued background tasks and the calls they posted.
   static void runTasks()
   {
      // The order matters: a task posts its follow-up, such as opening the upgraded project, as a
      // pending call, so running the calls first would leave that follow-up undone.
      UIBackgroundTasksQueue::instance()->runQueuedTasks();
      Glib::runPendingCalls();
   }

private:
   // Put back once the fixture's tear-down is done.
   const ZbTest::KeptPreferences preferences_;
};

// Moves a project's last use into the past by the given age, in the units of timeNow(). The
// summary is read, changed in one field and written back, so its other fields stay as they were.
void setLastUsed(const Cookie& cookie, int64_t ago)
{
   Zb::ProjectSummary summary = EditManager::getProjectSummary(cookie, {});
   summary.lastUsed_ = int64_t(OS()->fileMgr()->timeNow()) - ago;
   ASSERT_TRUE(EditManager::updateProject(summary, {}));
}

} // namespace

TEST_F(LauncherTest, AnUnchosenArrangementFollowsTheLastMonthsWork)
{
   // A day is 86,400 seconds, so this value means that ages are counted in units of 100
   // nanoseconds, ten million to the second.
   const int64_t day = 864'000'000'000;
   const struct
   {
      // One project is made for each age. No projects gives 1, one used 29 days ago gives 0, and
      // projects of 31 and 40 days give 1. With ages of 40 days and 1 day the result is 0: a
      // single recent project is enough, whatever its place in the list.
      std::vector<int64_t> ages;
      int arrangement;
   } cases[] = {{{}, 1}, {{29 * day}, 0}, {{31 * day, 40 * day}, 1}, {{40 * day, 1 * day}, 0}};
   int n = 0;
   for (const auto& c : cases) {
      // Each case gets a space of its own, or the projects of earlier cases would count as recent
      // work in later ones. The folder number starts at 0 while the failure message shows n after
      // the increment, so folder "case0" is reported as case 1.
      const std::string space = space_ + "case" + std::to_string(n++) + "/";
      ProjectSpacesManager::setCurrentProjectSpace(ZbTest::wide(space));
      std::filesystem::create_directories(space);
      for (int64_t age : c.ages)
         setLastUsed(make(L"p"), age);
      // Set again for every case, because the previous pass stored its own result and a chosen
      // arrangement would not be worked out anew.
      prefs().setPreference(kArrangement, -1);
      UILauncher::instance().setupUIBehaviour();
      EXPECT_EQ(prefs().getPreference(kArrangement, -1), c.arrangement) << "case " << n;
   }
}

TEST_F(LauncherTest, TheArrangementSetsTheBehaviourPreferences)
{
   EditorPreferences& p = prefs();
   // These keys are removed so that the next check can tell whether arrangement 0 writes to
   // "DragDropASAP": after the call it must still be absent, not merely hold its old value.
   for (const char* key : {"DragDropASAP", "Gallery : Link tiles", "Search : Bins in racks"})
      p.removePreference(key);
   p.setPreference(kArrangement, 0);
   UILauncher::instance().setupUIBehaviour();
   EXPECT_FALSE(p.hasPreference("DragDropASAP")) << "the floating arrangement leaves the five untouched";
   const struct
   {
      const char* key;
      // The value expected in arrangement 0; arrangement 1 must give the opposite.
      bool floating;
   } table[] = {{"Behaviour : Cue Panel", true},        {"Behaviour : Audio Mixer", true},
                {"Behaviour : Recording", true},        {"Behaviour : Sizable tracks", true},
                {"Behaviour : Clip sound", true},       {"Behaviour : Timeline ppms", false},
                {"Behaviour : Easy Audio Mute", false}, {"Behaviour : TrimView all tracks", false}};
   for (int arrangement : {0, 1}) {
      p.setPreference(kArrangement, arrangement);
      UILauncher::instance().setupUIBehaviour();
      // The fallback is the opposite of the floating value, so in arrangement 0 a preference that
      // was never written fails. In arrangement 1 the fallback equals the expected value, but the
      // first pass left the other one stored. "Behaviour : Cue Panel" is true after pass 0 and
      // must read false after pass 1, which fails if the second call leaves it alone. The order 0,
      // then 1, is therefore part of the test.
      for (const auto& row : table)
         EXPECT_EQ(p.getPreference(row.key, !row.floating), arrangement == 0 ? row.floating : !row.floating)
            << row.key << " in arrangement " << arrangement;
   }
   // The loop ended in arrangement 1, so these are the values of the fixed arrangement. Each
   // fallback differs from the expected value, so a missing preference fails too.
   EXPECT_TRUE(p.getPreference("DragDropASAP", false));
   EXPECT_TRUE(p.getPreference("Gallery : Link tiles", false));
   EXPECT_FALSE(p.getPreference("Search : Bins in racks", true));
   EXPECT_EQ(p.getPreference("Stripview : Slide black", 0), 0x2000020);
}

// Against a current version of 7, 3 the first number must match exactly and the second may be
// higher but not lower: 7, 4 stays as it is, while 7, 2 and 6, 3 are upgraded. A default-made
// version, as of a project that records none, is upgraded as well, unless the current version is
// default-made too.
TEST_F(LauncherTest, AProjectIsUpgradedWhenItsFormatDiffersOrItsRevisionIsLower)
{
   const projdb::Version current(7, 3);
   const struct
   {
      projdb::Version project;
      bool upgrade;
   } cases[] = {{projdb::Version(7, 3), false},
                {projdb::Version(7, 4), false},
                {projdb::Version(7, 2), true},
                {projdb::Version(6, 3), true},
                {projdb::Version(), true}};
   for (const auto& c : cases)
      EXPECT_EQ(UILauncher::needsUpgrade(c.project, current), c.upgrade) << c.project.asString().c_str();
   EXPECT_FALSE(UILauncher::needsUpgrade(projdb::Version(), projdb::Version())) << "an old project, no current version";
}

TEST_F(LauncherTest, AProjectOpensFromTheBrowserAndTheViewLeadsBack)
{
   const Cookie cookie = make(L"Holiday");
   UILauncher& launcher = UILauncher::instance();
   launcher.start();
   openInBrowser(L"Holiday");

   // With the current format no upgrade is queued, so the project is open as soon as the
   // double-click returns and runTasks() is not needed.
   auto* view = dynamic_cast<FloatingLayoutProjectView*>(launcher.getProjectView());
   ASSERT_NE(view, nullptr) << "arrangement 0: the floating view";
   EXPECT_EQ(EditManager::getCurrentProjectID(), cookie);
   EXPECT_EQ(launcher.getLobbyWidget(), nullptr);
   EXPECT_TRUE(std::filesystem::is_directory(ZbTest::narrow(getRoomsDir(cookie)))) << "the rooms folder is made";

   // A project task of lifetime 0 holds the user in the project.
   UIBackgroundTasksQueue::instance()->queue(Zb::Ptr<iBackgroundTask>(new ZbTest::ScriptedTask("Blocking", {}, 0)), false);
   // The view's title widgets stand on the root canvas: the label holds the lobby button.
   ASSERT_NE(ProjectLabel::theOne_, nullptr);
   Button* back = ProjectLabel::theOne_->getLobbyButton();
   ASSERT_NE(back, nullptr);
   EXPECT_TRUE(view->children().empty()) << "the view itself is an empty 0 x 0 panel";
   // The same button is pressed twice. The first press must change nothing while the blocking task
   // is queued; the second, after the queue has run, must lead to the lobby. That the view pointer
   // is unchanged shows that the project was not closed and reopened.
   back->activate();
   EXPECT_EQ(launcher.getProjectView(), view) << "refused while the task waits";
   UIBackgroundTasksQueue::instance()->runQueuedTasks();

   back->activate();
   EXPECT_EQ(launcher.getProjectView(), nullptr);
   EXPECT_NE(launcher.getLobbyWidget(), nullptr);
   EXPECT_TRUE(EditManager::inLobby());
}

TEST_F(LauncherTest, SelectingTheCurrentProjectMakesNoCall)
{
   const Cookie cookie = make(L"Here");
   UILauncher& launcher = UILauncher::instance();
   launcher.setCurrentProject(cookie);
   // The first selection is a real switch and may write to the journal, so the journal is emptied
   // before the repeated call that is under test.
   Journal::clear();
   launcher.setCurrentProject(cookie);
   EXPECT_TRUE(Journal::lines().empty()) << "no flush, no switch";
}

TEST_F(LauncherTest, AnOldDatabaseIsRebuiltBeforeTheProjectOpens)
{
   const Cookie cookie = make(L"Old");
   const std::string file = ZbTest::narrow(getProjectSummaryFile(cookie, {}));
   std::string text = ZbTest::readFile(file);
   // Builds the exact text of the version entry as the summary file holds it. If the file's
   // spacing or key changed, find() would return npos and replace() would throw std::out_of_range,
   // so the test cannot pass by leaving the file unaltered.
   const std::string current = "\"projdb\": " + std::to_string(projdb::getCurrentVersion().value());
   text.replace(text.find(current), current.size(), "\"projdb\": 6");
   ZbTest::writeFile(file, text);

   // Overrides the fixture's 0, which is why the project must end up in the fixed view.
   prefs().setPreference(kArrangement, 1);
   UILauncher& launcher = UILauncher::instance();
   launcher.start();
   openInBrowser(L"Old");
   auto* panel = dynamic_cast<Logger*>(launcher.getUpgradePanel());
   ASSERT_NE(panel, nullptr) << "the upgrade shows its log";
   // The lobby stays on screen but inactive while the upgrade is waiting, so no second project can
   // be opened meanwhile.
   EXPECT_FALSE(launcher.getLobbyWidget()->isActive());
   ASSERT_EQ(panel->getLines().size(), 2u);
   EXPECT_NE(panel->getLines()[0].find("Old"), std::string::npos);
   EXPECT_EQ(launcher.getProjectView(), nullptr) << "nothing opens before the task ran";

   // Runs the rebuild and then the posted call that opens the project; the upgrade panel is gone
   // once that has happened.
   runTasks();
   EXPECT_NE(dynamic_cast<FixedLayoutProjectView*>(launcher.getProjectView()), nullptr);
   EXPECT_EQ(projdb::getVersion(cookie), projdb::getCurrentVersion());
   EXPECT_EQ(launcher.getUpgradePanel(), nullptr);
}

TEST_F(LauncherTest, AFailedRebuildOpensNothingAndLeavesTheBrowserUsable)
{
   const Cookie cookie = make(L"Broken");
   UILauncher& launcher = UILauncher::instance();
   launcher.start();
   // The file is spoilt after the browser has listed the project, so its tile is still there to
   // double-click and the failure falls in the opening, not in the listing.
   ZbTest::writeFile(ZbTest::narrow(getProjectSummaryFile(cookie, {})), "damaged");
   openInBrowser(L"Broken");
   runTasks();
   EXPECT_EQ(launcher.getProjectView(), nullptr);
   auto* panel = dynamic_cast<Logger*>(launcher.getUpgradePanel());
   ASSERT_NE(panel, nullptr) << "the log stays";
   EXPECT_NE(panel->getLines().back().find("cannot be read"), std::string::npos);
   // A failure must undo the lock on the lobby that the upgrade put there, while the log panel
   // stays so the user can read the reason.
   EXPECT_TRUE(launcher.getLobbyWidget()->isActive());
}

TEST_F(LauncherTest, AnOldKindProjectIsConvertedWithItsFilesAndOpensAsTheNewProject)
{
   // Conversion keeps a project's number and changes its kind: 'P' with 0x5a becomes 'U' with
   // 0x5a, so the test can name the new project's cookie beforehand.
   Zb::ProjectSummary legacy(Cookie('P', 0x5a));
   legacy.name_ = L"Legacy";
   legacy.assetMetadata_ = {LogAttribute(UIString(L"Reel"), "reel", 'u', 3, 0, LogAttribute::eType(10001))};
   legacy.markerMetadata_ = {LogAttribute(UIString(L"Take"), "take", 'u', 3, 0, LogAttribute::eType(10002))};
   ASSERT_TRUE(EditManager::createProject(legacy, {}));
   const std::string folder = ZbTest::narrow(getProjectDirectory(legacy.cookie_, {}));
   const std::string projectEdit = std::string(Cookie('E', 0x5a).asString().c_str()) + ".edit";
   // A second edit whose number differs from the project's, to show that other edits are carried
   // over as well. Both keep their file names in the new folder.
   const std::string clipEdit = std::string(Cookie('E', 0x77).asString().c_str()) + ".edit";
   ZbTest::writeFile(folder + projectEdit, "project edit");
   ZbTest::writeFile(folder + clipEdit, "clip");
   ZbTest::writeFile(folder + "Settings.json", "{}");
   ZbTest::writeFile(folder + "Look.icg", "grade");
   std::filesystem::create_directories(folder + "Rooms");
   ASSERT_TRUE(Room({}, L"One").save(ZbTest::wide(folder + "Rooms/One.Room")));
   ZbTest::writeFile(folder + "Documents/notes.txt", "notes");

   UILauncher& launcher = UILauncher::instance();
   launcher.start();
   openInBrowser(L"Legacy");
   ASSERT_EQ(warnings().size(), 1u) << "an old-kind project is confirmed first";
   // The first button accepts the conversion. Nothing has been converted up to here; the work is
   // done by the task that runTasks() then runs.
   warnings()[0]->getButtons()[0]->activate();
   runTasks();

   const Cookie converted('U', 0x5a);
   EXPECT_EQ(EditManager::getCurrentProjectID(), converted) << "the new project opens";
   const std::string made = ZbTest::narrow(getProjectDirectory(converted, {}));
   const std::pair<std::string, const char*> files[] = {{projectEdit, "project edit"}, {clipEdit, "clip"},
                                                        {"Settings.json", "{}"},        {"Look.icg", "grade"},
                                                        {"Rooms/One.Room", nullptr},    {"Documents/notes.txt", "notes"}};
   // A null content means that only the file's existence is checked. That applies to the room,
   // which is written by Room::save() and not from a text the test knows.
   for (const auto& [name, content] : files) {
      EXPECT_TRUE(std::filesystem::exists(made + name)) << name;
      if (content) {
         EXPECT_EQ(ZbTest::readFile(made + name), content) << name;
      }
   }
   const Zb::ProjectSummary summary = EditManager::getProjectSummary(converted, {});
   EXPECT_EQ(ZbTest::narrow(summary.name_), "Legacy");
   EXPECT_EQ(summary.assetMetadata_.size(), 1u) << "the project's custom fields come along";
   EXPECT_EQ(summary.markerMetadata_.size(), 1u);
   EXPECT_TRUE(projdb::getVersion(converted).valid());
}

TEST_F(LauncherTest, AConversionThatCannotMakeItsProjectCopiesNothingSendsNothingAndGivesTheLobbyBack)
{
   const Cookie old = make(L"Stuck", Cookie('P', 0x5b));
   ZbTest::writeFile(ZbTest::narrow(getProjectDirectory(old, {})) + "Settings.json", "{}");
   // The new project's folder is taken: it cannot be made.
   const std::string taken = ZbTest::narrow(getProjectDirectory(Cookie('U', 0x5b), {}));
   // Merely having this folder on disk makes the creation fail. It starts empty, so the later look
   // for Settings.json in it shows whether anything was copied in spite of the failure.
   std::filesystem::create_directories(taken);

   UILauncher& launcher = UILauncher::instance();
   launcher.start();
   openInBrowser(L"Stuck");
   ASSERT_EQ(warnings().size(), 1u);
   warnings()[0]->getButtons()[0]->activate();
   runTasks();
   EXPECT_EQ(launcher.getProjectView(), nullptr);
   auto* panel = dynamic_cast<Logger*>(launcher.getUpgradePanel());
   ASSERT_NE(panel, nullptr) << "the log stays in view";
   EXPECT_NE(panel->getLines().back().find("could not be made"), std::string::npos);
   EXPECT_TRUE(launcher.getLobbyWidget()->isActive()) << "the browser is usable again";
   EXPECT_TRUE(EditManager::inLobby());

   // Counts the notifications a task sends to its callback, empty ones included.
   class Count : public iCallbackBase<int, NotifyMsg>
   {
   public:
      int execute(const NotifyMsg&) override { return ++notices; }
      int notices = 0;
   };
   const Zb::Ptr<Count> count(new Count);
   // The launcher's own run shows what the user sees but not what was sent. The task is therefore
   // run a second time directly, outside the queue, with a callback the test can read. The folder
   // is still taken, so it fails in the same way and returns 1.
   ProjectUpgradeTask task(Zb::Ptr<ProjectSelection>(new ProjectSelection(EditManager::getProjectSummary(old, {}), {})), count);
   EXPECT_EQ(task.execute(), 1);
   EXPECT_EQ(count->notices, 0) << "no notification, not even an empty one";
   EXPECT_FALSE(std::filesystem::exists(taken + "Settings.json")) << "nothing is copied";
}

TEST_F(LauncherTest, WithAServerRepositoryAndNoSpaceTheFirstServerDialogComesFirst)
{
   FakeRemoteSpaceScript& script = loadFakeSpace();
   // Lets the fake server at this address answer with the ID "srv-9", under which the new space's
   // details and local folder are looked up below.
   script.serverIDs[L"first.test"] = L"srv-9";
   UILauncher& launcher = UILauncher::instance();
   launcher.start();
   EXPECT_EQ(launcher.getLobbyWidget(), nullptr);
   AddRepositoryServerPanel* dialog = nullptr;
   // Looks at the root canvas's last child alone, since the step sets c to null. The dialog is
   // found only if it is that child, which is stricter than searching the whole tree.
   for (Canvas* c = glib_rootcanvas()->lastChild(); c && !dialog; c = nullptr)
      dialog = dynamic_cast<AddRepositoryServerPanel*>(canvas_to_glob(c));
   ASSERT_NE(dialog, nullptr);
   EXPECT_FALSE(dialog->isMovable());
   EXPECT_EQ(ZbTest::narrow(dialog->getDoItButton()->getLabel().getString()), "Add server");
   EXPECT_EQ(get_kbd_focus(), dialog->getNameBox()) << "the space's name is typed at once";

   dialog->getNameBox()->type(L"Studio");
   // The address carries a port. The server is looked up by "first.test" without it, and 8443 must
   // turn up in the stored address's port_.
   dialog->getAddressBox()->type(L"first.test:8443");
   dialog->getDoItButton()->activate();
   Glib::runPendingCalls();

   const ServerSpace stored = RepositorySyncer::getServerSpaceDetails(L"Fake", L"srv-9");
   ASSERT_EQ(stored.addresses_.size(), 1u);
   EXPECT_EQ(stored.addresses_[0].port_, 8443);
   // Nobody has signed in yet, so the space made current is the guest's folder for that server.
   EXPECT_EQ(ProjectSpacesManager::getCurrentProjectSpace(),
             RepositorySyncer::getLocalProjectsLocation(L"Fake", L"srv-9", L"Guest"));
   EXPECT_NE(launcher.getLobbyWidget(), nullptr) << "the new space's browser";
}

TEST_F(LauncherTest, ARemoteSpaceThatDescribesNoRepositoryHasNoServerSpaceYet)
{
   // The server module's component before its repository is known: no server space can
   // have been defined for it, so the first-server dialog comes first.
   loadFakeSpace();
   callFakeModule("fakeAddBareRemoteSpace");
   UILauncher& launcher = UILauncher::instance();
   launcher.start();
   EXPECT_EQ(launcher.getLobbyWidget(), nullptr) << "no local lobby";
   AddRepositoryServerPanel* dialog = nullptr;
   // Searches the whole canvas tree, so unlike a look at the last child it does not depend on the
   // dialog's place in it.
   canvas_walk_children(glib_rootcanvas(), [&dialog](Canvas* c) {
      if (auto* panel = dynamic_cast<AddRepositoryServerPanel*>(canvas_to_glob(c)))
         dialog = panel;
   });
   ASSERT_NE(dialog, nullptr);
   EXPECT_FALSE(dialog->isMovable());
}

TEST_F(LauncherTest, ADisconnectionClosesTheOpenProjectForTheGuestSpace)
{
   // The project lives in the folder of a named user of srv-1. The disconnection must move to the
   // "Guest" folder of the same server, not to the local space.
   const LightweightString<wchar_t> userSpace = RepositorySyncer::getLocalProjectsLocation(L"Fake", L"srv-1", L"ann");
   makeFolders(userSpace);
   ProjectSpacesManager::setCurrentProjectSpace(userSpace);
   make(L"Remote");
   UILauncher& launcher = UILauncher::instance();
   launcher.start();
   openInBrowser(L"Remote");
   ASSERT_NE(launcher.getProjectView(), nullptr);

   // Opening the project sends messages as well; emptying the journal here makes the count of two
   // cover the disconnection alone.
   Journal::clear();
   ProjectSpacesManager::issueDisconnectionNotification();
   EXPECT_EQ(launcher.getProjectView(), nullptr);
   EXPECT_TRUE(EditManager::inLobby());
   EXPECT_EQ(ProjectSpacesManager::getCurrentProjectSpace(),
             RepositorySyncer::getLocalProjectsLocation(L"Fake", L"srv-1", L"Guest"));
   EXPECT_EQ(Journal::count("makeMessage"), 2u) << "leaving the project, then the disconnection";
}

// The repairs of a converted project, one edit of the old project per case; the project
// edit counts at 24 frames.
TEST_F(LauncherTest, AConvertedProjectsEditsAreRepairedForTheNewKind)
{
   const Cookie old = make(L"Reels", Cookie('P', 0x61));
   // The edits below are made in the current project, so the old project has to be entered first.
   ASSERT_EQ(EditManager::setCurrentProject(old, 0), 0);
   const VideoMetadata projectVideo{Zb::eFrameRate24, 1920, 1080, 0};
   // Makes an edit with a chosen number, so that it can be found again by cookie after the
   // conversion. EXPECT is used because a lambda that returns a value cannot use ASSERT.
   const auto clip = [](uint64_t number, Zb::FrameRate rate, eLogType type, int32_t audioTracks = 0) {
      const EditModifier made = EditManager::makeNewClip(1, audioTracks, 10.0, rate, Cookie('E', number));
      EXPECT_TRUE(made);
      made->setLogType(type);
      return made.getEdit();
   };
   // This edit has the project's own number, 0x61, which makes it the project edit. Its 24-frame
   // rate and video metadata are what the other edits are repaired to.
   clip(0x61, Zb::eFrameRate24, eLogClip)->setVideoMetadata(projectVideo, false);
   clip(0x25, Zb::eFrameRate25, eLogClip);
   clip(0x24, Zb::eFrameRate24, eLogClip);
   // No edit is made for 0x404, so a subclip that refers to it has a source that cannot be opened.
   const Cookie from25('E', 0x25), from24('E', 0x24), missing('E', 0x404);
   EditLabel pal;
   pal.labelType_ = 3;
   // A medium recorded at 25 frames, from which a repaired subclip takes its rate. noMedium
   // differs from this label in that one field.
   pal.medium_ = getMediumRollfromInputDetails(0, Zb::eFrameRate25);
   pal.tcKind_ = 5;
   EditLabel noMedium = pal;
   noMedium.medium_ = 0;

   struct Case
   {
      const char* what;
      uint64_t number;
      eLogType type;
      Cookie source;
      EditLabel label;
      // Every strip starts at 50. Material of 25 frames puts that at 2 seconds, which is 48 frames
      // at 24 (50 x 24 / 25). It stays 50 where the source already runs at 24, where the source is
      // missing, and where the edit is a plain clip.
      double stripTime;        // after the conversion
      Zb::FrameRate rate;      // after the conversion
      Zb::FrameRate videoRate; // of the video metadata after the conversion
   };
   const Case cases[] = {
      {"a sequence of 25-frame material is counted at 24",
       0x101,
       eLogSequence,
       from25,
       {},
       48,
       Zb::eFrameRate24,
       Zb::eFrameRate24},
      {"a sequence of 24-frame material keeps its offsets",
       0x102,
       eLogSequence,
       from24,
       {},
       50,
       Zb::eFrameRate24,
       Zb::eFrameRate24},
      {"a subclip takes its medium's rate and is rescaled", 0x103, eLogSubclip, from25, pal, 48, Zb::eFrameRate25,
       Zb::eFrameRate25},
      {"a subclip without a medium keeps its rate but is rescaled", 0x104, eLogSubclip, from25, noMedium, 48, Zb::eFrameRate29_97,
       Zb::eFrameRate24},
      {"a subclip whose source is gone is left alone", 0x105, eLogSubclip, missing, pal, 50, Zb::eFrameRate29_97,
       Zb::eFrameRate24},
      {"a clip is not touched", 0x106, eLogClip, from25, pal, 50, Zb::eFrameRate29_97, Zb::eFrameRateNone},
   };
   for (const Case& c : cases) {
      // All cases start at 29.97, a rate that neither the project nor the material has, so a rate
      // of 24 or 25 afterwards can only come from the repair.
      const EditPtr edit = clip(c.number, Zb::eFrameRate29_97, c.type);
      edit->addStripEvent(edit->getFirstChan(eChanVideoAndAudio, 15), c.source, 50);
      // The two sequences have no label, and adding an empty one would change what is being
      // tested.
      if (c.label.labelType_)
         edit->addLabel(c.label, true);
   }
   // Leaves the old project before the launcher starts, so that opening its tile is a real switch
   // from the lobby.
   EditManager::setCurrentProject(EditManager::lobbyCookie(), 0);

   UILauncher::instance().start();
   openInBrowser(L"Reels");
   ASSERT_EQ(warnings().size(), 1u) << "an old-kind project is confirmed first";
   warnings()[0]->getButtons()[0]->activate();
   runTasks();

   ASSERT_EQ(EditManager::getCurrentProjectID(), Cookie('U', 0x61));
   for (const Case& c : cases) {
      EditPtr edit;
      // The edits keep their cookies when the project's kind changes, so each is opened by the
      // number it was made with.
      edit.i_open(Cookie('E', c.number), eOpenNormal);
      ASSERT_TRUE(edit) << c.what;
      EXPECT_EQ(edit->get_edit_cel_p(0).get_start_ceh().get_strip_time(0), c.stripTime) << c.what;
      EXPECT_EQ(edit->getFrameRate(), c.rate) << c.what;
      EXPECT_EQ(edit->getVideoMetadata().frameRate, c.videoRate) << c.what;
      // Holds for one case, the subclip with the 25-frame medium; the other subclips end at 29.97.
      if (c.type == eLogSubclip && c.rate == Zb::eFrameRate25) {
         EXPECT_EQ(edit->getSourceMedium(), pal.medium_) << c.what;
      }
      // The repair may read the label's medium but must leave the label itself as it was, without
      // adding a second one.
      if (c.label.labelType_) {
         EXPECT_EQ(edit->getLabels(), std::vector<EditLabel>{c.label}) << c.what;
      }
   }
}

namespace {

// The first-server dialog on the screen, or null.
AddRepositoryServerPanel* firstServerDialog()
{
   // Stays null when the walk meets no such panel, which the tests use to check that the dialog
   // has gone.
   AddRepositoryServerPanel* dialog = nullptr;
   canvas_walk_children(glib_rootcanvas(), [&dialog](Canvas* c) {
      if (auto* panel = dynamic_cast<AddRepositoryServerPanel*>(canvas_to_glob(c)))
         dialog = panel;
   });
   return dialog;
}

// A key press as the event loop sends it: where the keyboard focus is.
void pressKey(uint32_t key)
{
   Event event(eKeyPress);
   event.keyboard_.key = key;
   Glob::dispatch(event);
}

} // namespace

TEST_F(LauncherTest, TheFirstServerDialogLeadsToTheLocalLobbyByItsButtonOrByEscape)
{
   loadFakeSpace();
   const Cookie kept = make(L"Kept locally");
   // Both ways out must end in the same state. The launcher is closed at the end of each pass, so
   // the second one meets the dialog afresh, while the local project made above serves both.
   for (const bool escape : {false, true}) {
      SCOPED_TRACE(escape ? "Escape" : "the local projects button");
      UILauncher& launcher = UILauncher::instance();
      launcher.start();
      AddRepositoryServerPanel* dialog = firstServerDialog();
      ASSERT_NE(dialog, nullptr);
      EXPECT_GE(dialog->titleStripHeight(), 14) << "its title shows above the boxes";
      Button* local = dynamic_cast<Button*>(ZbTest::findWidget("LocalProjects"));
      ASSERT_NE(local, nullptr) << "a visible way past the dialog without a server";
      EXPECT_TRUE(local->isVisible());
      EXPECT_TRUE(local->isActive());
      EXPECT_EQ(ZbTest::narrow(local->getLabel().getString()), "Local projects");
      // The title strip's height is passed so that the layout is judged below it, in the area left
      // for the boxes and buttons.
      EXPECT_EQ(ZbTest::layoutFaults(dialog, dialog->titleStripHeight()), std::vector<std::string>{});
      if (escape)
         pressKey(27);
      else
         local->activate();
      Glib::runPendingCalls();

      EXPECT_EQ(firstServerDialog(), nullptr) << "the dialog goes";
      auto* browser = dynamic_cast<FullscreenProjectBrowser*>(launcher.getLobbyWidget());
      ASSERT_NE(browser, nullptr) << "the local lobby";
      ASSERT_NE(browser->getSpaceTabs(), nullptr);
      ASSERT_EQ(browser->getSpaceTabs()->getPageNames().size(), 1u);
      EXPECT_EQ(ZbTest::narrow(browser->getSpaceTabs()->getPageNames()[0]), "Local");
      ASSERT_EQ(browser->getProjects().size(), 1u);
      EXPECT_EQ(browser->getProjects()[0].cookie_.compare(kept), 0);
      ZbTest::closeLauncher();
   }
}

TEST_F(LauncherTest, AServerSpaceAddedInTheFirstServerDialogTakesTheDialogAway)
{
   FakeRemoteSpaceScript& script = loadFakeSpace();
   script.serverIDs[L"first.test"] = L"srv-9";
   UILauncher::instance().start();
   AddRepositoryServerPanel* dialog = firstServerDialog();
   ASSERT_NE(dialog, nullptr);
   // Empties the box first, so that the typed address is all it holds.
   dialog->getAddressBox()->setString(UIString(L""));
   dialog->getAddressBox()->type(L"first.test");
   dialog->getDoItButton()->activate();
   Glib::runPendingCalls();
   ASSERT_NE(UILauncher::instance().getLobbyWidget(), nullptr);
   EXPECT_EQ(firstServerDialog(), nullptr) << "not left over the new space's browser";
}

// A start once a server space exists (and "lp" is not set): the only tab is the server
// space's, and the space current, the projects shown and the page under the tab are its,
// never the local projects.
TEST_F(LauncherTest, AStartWithAServerSpaceShowsThatSpaceUnderItsTab)
{
   withServer();
   make(L"Kept locally");
   // Makes sure the local space is current beforehand; otherwise the check for the guest's space
   // further down could pass without the launcher having switched.
   ASSERT_EQ(ProjectSpacesManager::getCurrentProjectSpaceType(), ProjectSpacesManager::eLocal);
   UILauncher::instance().start();
   Glib::runPendingCalls();
   auto* browser = dynamic_cast<FullscreenProjectBrowser*>(UILauncher::instance().getLobbyWidget());
   ASSERT_NE(browser, nullptr);
   ASSERT_NE(browser->getSpaceTabs(), nullptr);
   ASSERT_EQ(browser->getSpaceTabs()->getPageNames().size(), 1u) << "no local tab";
   EXPECT_NE(ZbTest::narrow(browser->getSpaceTabs()->getPageNames()[0]), "Local");
   EXPECT_EQ(ProjectSpacesManager::getCurrentProjectSpace(), userFolder(L"Guest")) << "the tab's space is current";
   EXPECT_TRUE(browser->getProjects().empty()) << "no local project under the server's tab";
   EXPECT_EQ(browser->getGrid(), nullptr) << "the sign-in page, as a click on the tab shows it";
   EXPECT_EQ(ZbTest::findWidget("Restore"), nullptr) << "no Restore project... under it";
   // Counts browsers in the whole canvas tree, since a second one hidden behind the first would
   // not show through getLobbyWidget().
   int browsers = 0;
   canvas_walk_children(glib_rootcanvas(), [&browsers](Canvas* c) {
      browsers += dynamic_cast<FullscreenProjectBrowser*>(canvas_to_glob(c)) != nullptr;
   });
   EXPECT_EQ(browsers, 1) << "one lobby";
}

// With "lp" set, a start with a server space stays with the local projects: the local space
// stays current and its projects are listed. ("lp" is read once, hence a fresh process.)
TEST_F(LauncherTest, WithLocalProjectsAlwaysOfferedAStartWithAServerSpaceStaysLocal)
{
   ZbTest::inFreshProcess([this] {
      // Has to be set before anything in the new process reads it, so it comes ahead of the server
      // and the launcher.
      GlobalConfig().setValue(LightweightString<char>(), "lp", 1);
      withServer();
      make(L"Kept locally");
      // Remembered before the start, so the check afterwards proves that the launcher did not move
      // to the server's space.
      const LightweightString<wchar_t> local = ProjectSpacesManager::getCurrentProjectSpace();
      UILauncher::instance().start();
      Glib::runPendingCalls();
      auto* browser = dynamic_cast<FullscreenProjectBrowser*>(UILauncher::instance().getLobbyWidget());
      ASSERT_NE(browser, nullptr) << "the browser, not the first-server dialog";
      EXPECT_EQ(ProjectSpacesManager::getCurrentProjectSpace(), local) << "the local space stays current";
      ASSERT_EQ(browser->getProjects().size(), 1u);
      EXPECT_EQ(ZbTest::narrow(browser->getProjects()[0].name_), "Kept locally");
   });
}

// A project opened after another shows none of the other's items: not its clip in the viewer
// nor in the machines, not its bins or documents, and its state file names none of them.
TEST_F(LauncherTest, AProjectOpenedAfterAnotherShowsNoneOfTheOthersItems)
{
   // The fixed view is needed for its Log page and content viewer, which the test reads directly.
   prefs().setPreference(kArrangement, 1);
   make(L"Harbour Documentary");
   const Cookie archive = make(L"Archive Reels");
   // Archive Reels was left on the VFX page, which has no source machine of its own.
   std::filesystem::create_directories(ZbTest::narrow(getRoomsDir(archive)));
   ZbTest::writeFile(ZbTest::narrow(getRoomsDir(archive)) + "UIState.txt", "{\nTab=2\n}\n");
   // The tests before cleared the toolkit's registrations: the view hands it its types afresh.
   ProjectViewBase::clearRegistrations();
   UILauncher& launcher = UILauncher::instance();
   launcher.start();

   // In Harbour Documentary: a clip double-clicked into the Log page's preview, a bin of its
   // clips and a document.
   openInBrowser(L"Harbour Documentary");
   auto* view = dynamic_cast<FixedLayoutProjectView*>(launcher.getProjectView());
   ASSERT_NE(view, nullptr);
   ASSERT_TRUE(view->setView(FixedLayoutProjectView::eLog));
   EditModifier made = EditManager::makeNewClip(1, 2, 10, Zb::eFrameRate25, Cookie());
   ASSERT_TRUE(made);
   made->setName(L"Counted frames", false);
   made->setImported(true);
   const Cookie counted = made->getCookie();
   EditManager::flushChanges(true);
   {
      const Zb::Ptr<Vob> clip = VobManager::createVob(counted, Vob::makeUniqueID());
      GlobCreationInfo info(0, 0);
      // The viewer is told by this identifier which vob to show, and the Log page's content viewer
      // must then report the clip's cookie.
      info.config.set("GROUPID", clip->getIdentifier());
      GlobManager::create("viewer", info);
   }
   auto* content = dynamic_cast<FixedContentViewer*>(view->getComponents().front());
   ASSERT_NE(content, nullptr);
   ASSERT_EQ(content->getAssetID(), counted) << "the preview shows the clip";
   Zb::Ptr<BinData> bin(new BinData(BinUtils::getDefaultBin()));
   bin->addItem(counted, 0);
   BinManager::instance()->addBin(bin);
   // The bin and the document are added while Harbour Documentary is open, so they belong to it:
   // absent in Archive Reels, back again on its return.
   const Cookie leaflet(Cookie::eDocument, 0x1ea);
   DocumentManager::addDocument(Zb::Ptr<Document>(new Document(leaflet)));
   launcher.backToLobby();

   openInBrowser(L"Archive Reels");
   ASSERT_EQ(EditManager::getCurrentProjectID(), archive);
   // A machine may be empty, which passes; it fails only if it holds the first project's clip.
   for (const Zb::Ptr<Vob>& machine :
        {Vob::getSourceMachine(), Vob::getRecordMachine(), Vob::getPlayMachine(), Vob::getPreviousSourceMachine()})
      EXPECT_FALSE(machine && machine->getCookie() == counted) << "no machine shows the other project's clip";
   EXPECT_FALSE(BinManager::instance()->getData(BinUtils::getDefaultBin())) << "no bin of the other project";
   EXPECT_TRUE(DocumentManager::getDocuments().empty()) << "no document of the other project";
   // The earlier view closed with its project, so both view and content are fetched again before
   // use.
   view = dynamic_cast<FixedLayoutProjectView*>(launcher.getProjectView());
   ASSERT_NE(view, nullptr);
   ASSERT_TRUE(view->setView(FixedLayoutProjectView::eLog));
   content = dynamic_cast<FixedContentViewer*>(view->getComponents().front());
   ASSERT_NE(content, nullptr);
   EXPECT_NE(content->getAssetID(), counted) << "its preview";
   // Its own items only (the empty sequence the Edit page made for it among them): none of the
   // other project's, and none missing.
   for (const Cookie& item : content->getContentManager()->getItems()) {
      EXPECT_NE(item, counted) << "its bin lists no clip of the other project";
      EXPECT_TRUE(EditManager::openEdit(item)) << "its bin lists no missing item";
   }
   // The project is left before its state file is read, so that anything written on the way out is
   // checked as well.
   launcher.backToLobby();
   const std::string state = ZbTest::readFile(ZbTest::narrow(getRoomsDir(archive)) + "UIState.txt");
   EXPECT_EQ(state.find(counted.asString().c_str()), std::string::npos) << state;

   // Harbour Documentary keeps its own.
   openInBrowser(L"Harbour Documentary");
   EXPECT_EQ(BinManager::instance()->getData(BinUtils::getDefaultBin()), bin);
   EXPECT_TRUE(DocumentManager::getDocument(leaflet));
   // The bin and document sit in managers shared by the process, so they are removed rather than
   // left for later tests.
   BinManager::instance()->destroy(BinUtils::getDefaultBin(), "test");
   DocumentManager::destroy(leaflet, "test");
}
