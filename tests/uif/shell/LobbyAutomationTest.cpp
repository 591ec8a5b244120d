// A new user's first steps, through the UI automation tree as an outside client sees the
// editor: make a project in the lobby, open it, and go back to the lobby.
#include "LobbyAutomationSupport.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/ProjectPaths.h"
#include "outside/utility/EditorPreferences.h"
#include "project/lobby/UILauncher.h"

#include "support/Files.h"
#include "support/KeptPreferences.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

using namespace ShellTest;

namespace {

// Walks through the lobby's own tasks: making a project and leaving it, restoring an archive, and
// changing a setting in the menu. These cases start the launcher, find widgets by role and name,
// act on them through their automation patterns and pump, since the effects of an action are
// queued. The class adds nothing to the shared fixture and only gives the cases their suite. The
// preferences case stands outside it as a plain TEST, because it has to watch a fixture's whole
// life from outside.
class LobbyAutomation : public LobbyAutomationFixture
{
};

} // namespace

// The fixture leaves the preferences as it found them, whatever it and its case set: a case
// after it in the same run (a display case, whose program reads them from the same home)
// opens its project in the arrangement it found, not in the fixture's floating one.
TEST(LobbyAutomationFixtureTest, LeavesThePreferencesAsItFoundThem)
{
   // Declared first and so destroyed last: it undoes the changes this test itself makes, after the
   // comparison.
   const ZbTest::KeptPreferences own;
   // A starting state that differs from what the fixture and its case set: arrangement 1 against
   // their 0, and no hints preference where the case stores one. Restoring therefore has to put a
   // value back and also remove an added one.
   prefs().setPreference("UI : Window Arrangement", 1);
   prefs().removePreference("UI : Show hints");
   const std::map<std::string, std::string> before = ZbTest::KeptPreferences::current();

   // A local subclass can reach the fixture's protected SetUp and TearDown, and its TestBody makes
   // the class concrete, so it can be created without being registered with gtest.
   class Case : public LobbyAutomationFixture
   {
   public:
      void TestBody() override { prefs().setPreference("UI : Show hints", false); }
      void runWhole()
      {
         SetUp();
         TestBody();
         TearDown();
      }
   };
   // The temporary pointer dies at the end of this statement, and the fixture with it. That
   // matters because the preferences are put back on destruction, after TearDown, so the
   // comparison must come later.
   std::make_unique<Case>()->runWhole();
   EXPECT_EQ(ZbTest::KeptPreferences::current(), before);
}

TEST_F(LobbyAutomation, ANewProjectIsMadeOpenedAndLeftForTheLobby)
{
   UILauncher::instance().start();

   const Element newProject = find(iUIAutomation::eButton, L"New project...");
   ASSERT_TRUE(newProject) << "the lobby offers a new project";
   as<iUIAutomation::iInvoke>(newProject)->invoke();
   pump();

   const Element name = find(iUIAutomation::eEditableText, L"Name");
   // Held from before the name is entered; the same element is asked for its state again
   // afterwards, when the inactive bit must be gone.
   const Element create = find(iUIAutomation::eButton, L"Create");
   ASSERT_TRUE(name && create) << "the new-project form";
   EXPECT_TRUE(create->getState() & iUIAutomation::eInactive) << "nothing to create without a name";
   ASSERT_TRUE(as<iUIAutomation::iValue>(name)->setValue(L"First film"));
   pump();
   EXPECT_FALSE(create->getState() & iUIAutomation::eInactive);
   as<iUIAutomation::iInvoke>(create)->invoke();
   pump();

   const Cookie opened = EditManager::getCurrentProjectID();
   ASSERT_FALSE(EditManager::inLobby()) << "the new project opens";
   EXPECT_EQ(ZbTest::narrow(EditManager::getProjectSummary(opened, {}).name_), "First film");
   EXPECT_TRUE(std::filesystem::is_directory(ZbTest::narrow(getProjectDirectory(opened, {})))) << "in a folder of its own";
   EXPECT_FALSE(find(iUIAutomation::eButton, L"Create")) << "the form went";

   const Element back = find(iUIAutomation::eButton, L"Lobby: Back to lobby");
   ASSERT_TRUE(back);
   as<iUIAutomation::iInvoke>(back)->invoke();
   pump();
   EXPECT_TRUE(EditManager::inLobby());
   EXPECT_TRUE(find(iUIAutomation::eButton, L"New project...")) << "the lobby is shown again";
}

TEST_F(LobbyAutomation, AnArchiveOfAListedProjectIsRestoredAsANewOneWhenTheUserSaysSo)
{
   // The cookie is the one the archive below carries as U3c, so the restore meets a project that
   // already exists.
   Zb::ProjectSummary existing(Cookie('U', 0x3c));
   existing.name_ = L"Trip";
   // Created before the launcher starts, so the project is already there when the lobby opens.
   ASSERT_TRUE(EditManager::createProject(existing, {}));
   const std::string archive = ZbTest::homeFile("archives/U3c");
   ZbTest::writeFile(archive + "/Archive.json", R"({"cookie":"U3c","name":"Trip","video_standard":3})");
   ZbTest::writeFile(archive + "/E3c.edit", "project edit");
   ZbTest::writeFile(archive + "/Trip.arclog", "archived");
   UILauncher::instance().start();
   const Element restore = find(iUIAutomation::eButton, L"Restore project...");
   ASSERT_TRUE(restore);
   as<iUIAutomation::iInvoke>(restore)->invoke();
   pump();

   const Element path = find(iUIAutomation::eEditableText, L"Path");
   ASSERT_TRUE(path) << "the archive browser";
   // Setting the path is the pick itself: no further button is pressed before the browser is
   // expected to be gone.
   ASSERT_TRUE(as<iUIAutomation::iValue>(path)->setValue(ZbTest::wide(archive + "/Trip.arclog")));
   pump();
   EXPECT_FALSE(find(iUIAutomation::eEditableText, L"Path")) << "the browser went with the pick";
   const Element restoreAsNew = find(iUIAutomation::eButton, L"OK");
   ASSERT_TRUE(restoreAsNew) << "the project exists: the user is asked first";
   // Nothing may be opened while the question is still unanswered.
   EXPECT_TRUE(EditManager::inLobby());

   as<iUIAutomation::iInvoke>(restoreAsNew)->invoke();
   pump();
   const Cookie opened = EditManager::getCurrentProjectID();
   ASSERT_FALSE(EditManager::inLobby()) << "the restored project opens";
   // The name stays Trip, so only the cookie tells the restored project from the one that was
   // there.
   EXPECT_NE(opened, existing.cookie_) << "as a new project, with a new cookie";
   EXPECT_EQ(ZbTest::narrow(EditManager::getProjectSummary(opened, {}).name_), "Trip");
}

TEST_F(LobbyAutomation, TheSettingsMenuTurnsHintsOff)
{
   // Turned on first, so that the final check sees a change made by the menu and not a value left
   // from before.
   prefs().setPreference("UI : Show hints", true);
   UILauncher::instance().start();
   const Element settings = find(iUIAutomation::eButton, L"Settings");
   ASSERT_TRUE(settings);
   as<iUIAutomation::iInvoke>(settings)->invoke();
   pump();

   const Element hintsOff = find(iUIAutomation::eGeneric, L"Hints : Off");
   ASSERT_TRUE(hintsOff) << "the menu lists its options";
   EXPECT_TRUE(find(iUIAutomation::eGeneric, L"Manage project spaces...")->getState() & iUIAutomation::eInactive)
      << "no permissions manager and no server space resource";
   as<iUIAutomation::iInvoke>(hintsOff)->invoke();
   pump();
   // The fallback passed is true, so a missing preference would fail here as well: the menu has to
   // have stored false.
   EXPECT_FALSE(prefs().getPreference("UI : Show hints", true));
   EXPECT_FALSE(find(iUIAutomation::eGeneric, L"Hints : Off")) << "the menu closed";
}
