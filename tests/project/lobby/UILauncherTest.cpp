/*
 * These tests drive the one launcher of the process from start to shutdown and check what is left
 * on the screen. Starting takes one of two paths: with no welcome panel registered the project
 * browser becomes the lobby, and with one registered that panel asks for the lobby by name. A
 * normal shutdown then deletes the widgets and turns refreshes off, while an abnormal one only
 * drops the lobby pointer. The launcher outlives each test, so the fixture's tear-down has to undo
 * what a test registered or opened. The last test stands apart and asks the widget tree whether
 * the project may be left.
 */
#include "project/lobby/UILauncher.h"

#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/utility/CommandMap.h"
#include "outside/utility/Journal.h"
#include "project/lobby/FullscreenProjectBrowser.h"
#include "project/views/ProjectViewBase.h"

#include "support/Widgets.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// A widget that refuses to go while the editor exits.
class StubbornPanel : public Glob
{
public:
   explicit StubbornPanel(Glob* parent = nullptr) : Glob(10, 10, parent) {}
   // Only reason 1 is refused; any other reason is accepted.
   bool canBeDestroyed(int reason) const override { return reason != 1; }
};

using ZbTest::topLevelWidgets;

// Written by the creator lambda, which captures nothing, so the test needs a variable at this
// scope to see the widget.
Glob* welcomePanel = nullptr;

// The launcher is one per process: each test starts with an empty journal and leaves no
// widgets, no lobby, no registered types and refreshes on, as a fresh process has them.
class UILauncherTest : public testing::Test
{
protected:
   void SetUp() override { Journal::clear(); }
   void TearDown() override
   {
      // Refreshes are off after a normal exit, so this shutdown comes first and the toolkit's
      // reset follows it.
      UILauncher::instance().shutdown(Shutdown::eNormalExit); // every widget goes, the lobby is forgotten
      GlobManager::clearRegistrations();
      Glib::resetForTesting();
      welcomePanel = nullptr;
   }
};

} // namespace

TEST_F(UILauncherTest, StartWithoutWelcomePanelShowsTheProjectBrowser)
{
   UILauncher& launcher = UILauncher::instance();
   EXPECT_EQ(&launcher, &UILauncher::instance()) << "one launcher per process";
   launcher.start();

   Glob* lobby = launcher.getLobbyWidget();
   ASSERT_NE(lobby, nullptr);
   EXPECT_NE(dynamic_cast<FullscreenProjectBrowser*>(lobby), nullptr);
   EXPECT_EQ(lobby->idstring(), LightweightString<char>("FullscreenProjectBrowser"));
   EXPECT_TRUE(launcher.inLobby());
   EXPECT_FALSE(GlobManager::canCreate("Lobby")) << "\"Lobby\" is registered only for a welcome panel";
   EXPECT_EQ(launcher.createProjectBrowser(), lobby) << "the lobby is shown once";
   EXPECT_EQ(Journal::count("UILauncher::start"), 1u);

   CommandMapRec rec;
   ASSERT_TRUE(CommandMap::instance()->findCommand("BackToLobby", rec));
   EXPECT_EQ(rec.scope_, 2u);
   // The command has a key record even without a key, so the count is one and the record itself
   // says it is not in force.
   ASSERT_EQ(rec.defaultKeys_.size(), 1u);
   EXPECT_FALSE(rec.defaultKeys_[0].inForce()) << "no default key";
}

TEST_F(UILauncherTest, StartWithWelcomePanelLetsItCreateTheLobby)
{
   // The welcome panel of the server plug-in creates the lobby at once.
   GlobManager::registerUiComponentType(
      "WelcomePanel",
      [](GlobCreationInfo*) {
         welcomePanel = new Glob(5, 5);
         // Asking for "Lobby" from inside this creator works only if the launcher registers that
         // name before it creates the panel.
         GlobCreationInfo info;
         GlobManager::create("Lobby", info);
         return welcomePanel;
      },
      true);

   UILauncher& launcher = UILauncher::instance();
   launcher.start();

   EXPECT_NE(welcomePanel, nullptr);
   EXPECT_TRUE(GlobManager::canCreate("Lobby"));
   ASSERT_NE(launcher.getLobbyWidget(), nullptr) << "creating \"Lobby\" built the browser";
   GlobCreationInfo info;
   EXPECT_EQ(GlobManager::create("Lobby", info), launcher.getLobbyWidget()) << "the creator returns the browser";
}

TEST_F(UILauncherTest, NormalShutdownDeletesEveryWidget)
{
   UILauncher& launcher = UILauncher::instance();
   launcher.start();
   new Glob(20, 20);
   // The two are the lobby from start() and the plain widget just made.
   ASSERT_EQ(topLevelWidgets().size(), 2u);

   launcher.shutdown(Shutdown::eNormalExit);

   EXPECT_TRUE(topLevelWidgets().empty());
   EXPECT_EQ(launcher.getLobbyWidget(), nullptr);
   EXPECT_FALSE(refresh_is_on()) << "screen refreshes stop at a normal exit";
}

TEST_F(UILauncherTest, AbnormalShutdownOnlyForgetsTheLobby)
{
   UILauncher& launcher = UILauncher::instance();
   launcher.start();
   // Fetched before the shutdown, because the launcher returns null afterwards.
   Glob* lobby = launcher.getLobbyWidget();

   launcher.shutdown(Shutdown::eAbnormalExit);

   EXPECT_EQ(launcher.getLobbyWidget(), nullptr);
   EXPECT_TRUE(is_good_glob_ptr(lobby)) << "widgets stay";
   EXPECT_TRUE(refresh_is_on());
}

TEST_F(UILauncherTest, SaveStateInTheLobbyDoesNothing)
{
   UILauncher& launcher = UILauncher::instance();
   launcher.start();
   launcher.saveState();
   EXPECT_NE(launcher.getLobbyWidget(), nullptr);
}

TEST(ProjectViewBase, ExitIsRefusedWhileAWidgetRefusesToGo)
{
   EXPECT_TRUE(ProjectViewBase::isProjectExitAllowed()) << "no widgets";

   auto parent = std::make_unique<Glob>(50, 50);
   EXPECT_TRUE(ProjectViewBase::isProjectExitAllowed());

   // A refusing child deep in the tree counts as well.
   new StubbornPanel(parent.get());
   EXPECT_FALSE(ProjectViewBase::isProjectExitAllowed());

   // The child goes with its parent, so nothing is left to refuse.
   parent.reset();
   EXPECT_TRUE(ProjectViewBase::isProjectExitAllowed());
}
