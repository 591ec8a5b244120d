/*
 * Tests that back a project up, both by calling ProjectBackupPanel::backUp directly and by
 * pressing the button of the panel. The fixture makes a project on disk and an empty backup
 * folder, and the tests judge a backup by the files found there and by the path returned, which is
 * empty on failure. The panel tests also count named events in the Journal. Globs and the current
 * project outlive a single test, so tear-down clears the globs and goes back to the lobby.
 */
#include "outside/editing/EditManager.h"
#include "outside/editing/ProjectPaths.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/editorpanels/EditingPanels.h"
#include "outside/editorpanels/ProjectBackupPanel.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/TextBox.h"
#include "outside/utility/Journal.h"

#include "support/Files.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ZbTest::narrow;
using ZbTest::readFile;
using ZbTest::wide;
using ZbTest::writeFile;

// Each test has a project space and a backup folder of its own, and a project open in it
// with a file of its own and a file in a sub-folder.
class ProjectBackupPanelTest : public testing::Test
{
protected:
   void SetUp() override
   {
      // A panel left by an earlier test would be found by findGlob, so the globs go before
      // anything is set up.
      deleteAllGlobs(false, nullptr);
      Glib::resetForTesting();
      // The test's name goes into both paths, so backups() lists only what this test has made.
      const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
      const std::string space = ZbTest::homeFile("spaces/" + name) + "/";
      backups_ = ZbTest::homeFile("backups/" + name);
      fs::create_directories(space);
      fs::create_directories(backups_);
      ProjectSpacesManager::setCurrentProjectSpace(wide(space));
      Zb::ProjectSummary summary;
      summary.name_ = L"Harbour";
      ASSERT_TRUE(EditManager::createProject(summary, {}));
      // The cookie is read from the summary after createProject has run, since that call fills it
      // in.
      project_ = summary.cookie_;
      ASSERT_EQ(EditManager::setCurrentProject(project_, 0), 0);
      folder_ = narrow(getProjectDirectory(project_, {}));
      writeFile(folder_ + "notes.txt", "night shoot");
      writeFile(folder_ + "Rooms/Count.txt", "3");
      // Cleared last, so that the counts in a test leave out whatever creating and opening the
      // project noted.
      Journal::clear();
   }

   void TearDown() override
   {
      deleteAllGlobs(false, nullptr);
      Glib::resetForTesting();
      EditManager::setCurrentProject(EditManager::lobbyCookie(), 0);
   }

   // The folders in the backup folder, by name.
   std::vector<std::string> backups() const
   {
      std::vector<std::string> names;
      // The iterator also gives names that begin with a dot, so a left-over partial copy would be
      // listed. Its order is unspecified, hence the sort.
      for (const fs::directory_entry& entry : fs::directory_iterator(backups_))
         names.push_back(entry.path().filename().string());
      std::sort(names.begin(), names.end());
      return names;
   }

   Cookie project_;
   // Ends in a slash, so names are appended to it directly; backups_ has no slash and paths under
   // it add one.
   std::string folder_;
   std::string backups_;
};

} // namespace

TEST_F(ProjectBackupPanelTest, ABackupIsAWholeCopyOfTheProjectFolderAndNeverReplacesAnEarlierOne)
{
   // A backup folder is named after the project's cookie, not after its name "Harbour".
   const std::string name = project_.asString().c_str();
   const std::string first = narrow(ProjectBackupPanel::backUp(project_, wide(backups_)));
   EXPECT_EQ(first, backups_ + "/" + name);
   EXPECT_EQ(readFile(first + "/notes.txt"), "night shoot");
   EXPECT_EQ(readFile(first + "/Rooms/Count.txt"), "3");
   EXPECT_EQ(fs::exists(first + "/Rooms"), fs::exists(folder_ + "Rooms"));

   writeFile(folder_ + "notes.txt", "day shoot");
   // The folder is given with a trailing slash this time, and the result must still have a single
   // one. The plain name is taken, so the copy gets " (2)".
   const std::string second = narrow(ProjectBackupPanel::backUp(project_, wide(backups_ + "/")));
   EXPECT_EQ(second, backups_ + "/" + name + " (2)");
   EXPECT_EQ(readFile(second + "/notes.txt"), "day shoot");
   EXPECT_EQ(readFile(first + "/notes.txt"), "night shoot") << "the earlier backup stays";
   EXPECT_EQ(backups(), (std::vector<std::string>{name, name + " (2)"})) << "no partial copy is left";
}

TEST_F(ProjectBackupPanelTest, ACopyCutShortIsNeverTakenForABackupAndIsClearedByTheNextOne)
{
   const std::string name = project_.asString().c_str();
   // What a backup killed half-way leaves: a partial copy under its temporary name.
   writeFile(backups_ + "/." + name + ".backup-partial/notes.txt", "night");
   // The stale file says "night" and the project's says "night shoot", so a copy that kept the old
   // content would show in the text read back.
   const std::string copy = narrow(ProjectBackupPanel::backUp(project_, wide(backups_)));
   EXPECT_EQ(copy, backups_ + "/" + name);
   EXPECT_EQ(readFile(copy + "/notes.txt"), "night shoot");
   // A single name in the list also proves that the partial folder, whose name starts with a dot,
   // is gone.
   EXPECT_EQ(backups(), (std::vector<std::string>{name}));
}

TEST_F(ProjectBackupPanelTest, NothingIsMadeWithoutAnExistingFolderOrProject)
{
   EXPECT_TRUE(ProjectBackupPanel::backUp(project_, wide(backups_ + "/missing")).empty());
   // A missing destination is refused and is not created on the way.
   EXPECT_FALSE(fs::exists(backups_ + "/missing"));
   EXPECT_TRUE(ProjectBackupPanel::backUp(project_, L"").empty());
   EXPECT_TRUE(ProjectBackupPanel::backUp(project_, wide(folder_ + "Rooms")).empty()) << "not into the project itself";
   EXPECT_EQ(readFile(folder_ + "Rooms/Count.txt"), "3");
   // Count.txt is the one entry, so a distance of 1 means that neither a backup nor a partial copy
   // was put beside it.
   EXPECT_EQ(std::distance(fs::directory_iterator(folder_ + "Rooms"), fs::directory_iterator()), 1);
   EXPECT_TRUE(ProjectBackupPanel::backUp(Cookie('U', 0x4242), wide(backups_)).empty()) << "a project with no folder";
   EXPECT_TRUE(backups().empty());
}

TEST_F(ProjectBackupPanelTest, ThePanelBacksTheOpenProjectUpIntoTheFolderTypedAndCloses)
{
   ProjectBackupPanel::make();
   // The cast gives null both when no glob is found and when it is of another type, so one check
   // covers both.
   auto* panel = dynamic_cast<ProjectBackupPanel*>(findGlob("ProjectBackupPanel"));
   ASSERT_NE(panel, nullptr);
   // The second call is noted in the Journal as well, which makes the count 2 although the panel
   // is still the first one.
   ProjectBackupPanel::make();
   EXPECT_EQ(Journal::count("ProjectBackupPanel::make"), 2u);
   EXPECT_EQ(findGlob("ProjectBackupPanel"), panel) << "one panel at a time";

   panel->getBackUpButton()->activate();
   Glib::runPendingCalls();
   EXPECT_EQ(Journal::count("makeMessage"), 1u) << "no folder typed: the user is told";
   EXPECT_TRUE(backups().empty());
   // The panel has to survive the refusal, because the next steps go on using the same pointer.
   ASSERT_EQ(findGlob("ProjectBackupPanel"), panel);

   panel->getFolderBox()->setString(UIString(wide(backups_)));
   panel->getBackUpButton()->activate();
   Glib::runPendingCalls();
   // A call run in the first round may queue another, so a second round runs before the panel is
   // expected to be gone.
   Glib::runPendingCalls();
   EXPECT_EQ(backups(), (std::vector<std::string>{project_.asString().c_str()}));
   EXPECT_EQ(findGlob("ProjectBackupPanel"), nullptr) << "done: the panel goes";
}

TEST_F(ProjectBackupPanelTest, InTheLobbyThereIsNothingToBackUp)
{
   EditManager::setCurrentProject(EditManager::lobbyCookie(), 0);
   ProjectBackupPanel::make();
   EXPECT_EQ(findGlob("ProjectBackupPanel"), nullptr);
   EXPECT_EQ(Journal::count("makeMessage"), 1u);
}
