/*
 * Restores small archive folders, written afresh by the tests, and compares what arrives in the
 * project's folder. An archive goes in through a chooser, through the lobby's archive browser or
 * straight into a restore task. Choosing one makes the project at once, while its edits come with
 * a background task, so many tests look at the folder both before and after runAll. The fixture
 * holds the task queue in manual mode to keep those two moments apart. Calls that leave no file
 * behind are checked through the journal, and questions to the user through the list of warnings.
 */
#include "LobbyFixture.h"
#include "outside/editing/ProjectPaths.h"
#include "outside/importexport/DiskManager.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/Logger.h"
#include "outside/toolkit/MediaFileBrowser.h"
#include "outside/toolkit/MessageBase.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/UIBackgroundTasksQueue.h"
#include "project/lobby/FullscreenProjectBrowser.h"
#include "project/lobby/ProjectChooserBase.h"
#include "project/lobby/ProjectRestoreTasks.h"
#include "support/KeptPreferences.h"
#include "support/StuckPipe.h"
#include "outside/utility/CommandMap.h"
#include "outside/utility/Journal.h"
#include "outside/toolkit/Glib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Counts the runs of the "ShowLayouts" command. It lives outside the tests because the command map
// is given a plain function, which has no object to count in.
int showLayoutsCalls = 0;
void showLayouts()
{
   ++showLayoutsCalls;
}

// An edit file's name: the text of its cookie, ".edit".
std::string editFile(uint64_t number)
{
   // A project's own edit carries the project's number under the kind 'E': for project U1a it is
   // editFile(0x1a). The tests use 0x99 for the clip, a number that none of their projects has.
   return std::string(Cookie('E', number).asString().c_str()) + ".edit";
}

// A chooser with the least behaviour the base class asks for. It notes each project reported as
// restored, in order, so a test can tell both whether and for which cookie the report came.
class RestoringChooser : public ProjectChooserBase
{
public:
   RestoringChooser() : ProjectChooserBase(InitArgs(400, 300)) {}
   std::vector<Cookie> restored;

protected:
   void handleProjectSpaceChange() override { getProjectSpaces(); }
   void prepareToRestoreProject(const Cookie&) override {}
   void handleProjectRestoration(const Cookie& project) override
   {
      restored.push_back(project);
      getProjectSpaces();
   }
};

class ArchiveRestoreTest : public ZbTest::LobbyFixture
{
protected:
   // The base fixture comes first. Manual mode is switched on before any test body runs, so a
   // queued restore waits until runAll or the tear-down.
   void SetUp() override
   {
      LobbyFixture::SetUp();
      prefs().setPreference("UI : Window Arrangement", 0);
      UIBackgroundTasksQueue::instance()->setManualRun(true);
   }
   // Tasks that a test left queued are run while manual mode is still on, so none is carried over
   // into the next test. The drives are put back online here because a failed assertion could
   // leave the offline test early.
   void TearDown() override
   {
      UIBackgroundTasksQueue::instance()->runQueuedTasks();
      UIBackgroundTasksQueue::instance()->setManualRun(false);
      DiskManager::setDrivesOffline(false);
      LobbyFixture::TearDown();
   }

   // An archive folder of the project cookie with its edit, a clip, a document and the
   // room counter.
   std::string archive(const char* cookie, int standard = 3)
   {
      // The test's name is part of the path, so archives of different tests do not mix. The last
      // component is the cookie, which makes the folder above it the "last archive path".
      const std::string folder =
         ZbTest::homeFile("archives/") + testing::UnitTest::GetInstance()->current_test_info()->name() + "/" + cookie;
      // Drops the kind letter and leaves the hexadecimal number: "U1a" gives "1a", which is read
      // below with base 16 as 0x1a.
      const std::string number = std::string(cookie).substr(1);
      // The description gives the project its cookie, name and video standard. A standard of 0
      // stands for none, and the old-kind test relies on that.
      ZbTest::writeFile(folder + "/Archive.json", std::string("{\"cookie\":\"") + cookie +
                                                     "\",\"name\":\"Trip\",\"video_standard\":" + std::to_string(standard) + "}");
      ZbTest::writeFile(folder + "/" + editFile(std::stoull(number, nullptr, 16)), "project edit");
      ZbTest::writeFile(folder + "/" + editFile(0x99), "clip");
      ZbTest::writeFile(folder + "/Rooms/Count.txt", "4");
      ZbTest::writeFile(folder + "/misc/CustomAssetMetadata.json", "[{\"name\":\"Mood\",\"internal\":\"mood\",\"type\":900}]");
      return folder;
   }

   // The order matters: waiting calls run first, then the queued tasks, then the calls which those
   // tasks left for the user-interface thread. Without the last step, work that a task hands back
   // would still be pending when the test looks.
   static void runAll()
   {
      Glib::runPendingCalls();
      UIBackgroundTasksQueue::instance()->runQueuedTasks();
      Glib::runPendingCalls();
   }

private:
   // Put back once the fixture's tear-down is done.
   const ZbTest::KeptPreferences preferences_;
};

} // namespace

TEST_F(ArchiveRestoreTest, AnArchiveBecomesAProjectWithItsFiles)
{
   RestoringChooser chooser;
   chooser.chooseArchive(ZbTest::wide(archive("U1a")));
   const Cookie project('U', 0x1a);
   // The chooser hears of the project before any task has run; the report means that the project
   // exists, not that its edits have arrived.
   ASSERT_EQ(chooser.restored, (std::vector<Cookie>{project}));
   EXPECT_EQ(ZbTest::narrow(EditManager::getProjectSummary(project, {}).name_), "Trip");
   const std::string folder = ZbTest::narrow(getProjectDirectory(project, {}));
   EXPECT_EQ(ZbTest::readFile(folder + "Rooms/Count.txt"), "4") << "arrangement 0 copies the room counter";
   EXPECT_FALSE(std::filesystem::exists(folder + editFile(0x1a))) << "the edit comes with the task";
   EXPECT_FALSE(std::filesystem::exists(folder + editFile(0x99))) << "and so does the rest";

   runAll();
   EXPECT_EQ(ZbTest::readFile(folder + editFile(0x1a)), "project edit");
   EXPECT_EQ(ZbTest::readFile(folder + editFile(0x99)), "clip");
   // Only the opening of the list is compared, so the test does not depend on how the rest of the
   // metadata is written out.
   EXPECT_EQ(ZbTest::readFile(folder + "misc/CustomAssetMetadata.json").substr(0, 2), "[{");
   EXPECT_EQ(Journal::count("BinManager::reInit"), 1u);
   // What is remembered is the folder that holds the archive, with a slash at its end, and not the
   // archive's own folder.
   EXPECT_EQ(ZbTest::narrow(prefs().getPreference("New Project : Last archive path", LightweightString<wchar_t>())),
             ZbTest::homeFile("archives/") + "AnArchiveBecomesAProjectWithItsFiles/");
}

TEST_F(ArchiveRestoreTest, TheRestoreButtonsBrowserRestoresThePickedArchiveLogAndOpensWhereTheLastWas)
{
   const std::string folder = archive("U1b");
   // The browser picks a log file, and the archive restored is the folder around it. The log's own
   // text is not an archive description; that is still Archive.json.
   ZbTest::writeFile(folder + "/Trip.arclog", "archived");
   const std::string archives = std::filesystem::path(folder).parent_path().string() + "/";
   prefs().setPreference("New Project : Last archive path", ZbTest::wide(archives));
   FullscreenProjectBrowser lobby{FullscreenProjectBrowser::InitArgs()};
   // Asks the lobby each time instead of keeping a pointer, because the browser goes away with a
   // successful pick. The result is then null, which the test checks.
   const auto browser = [&lobby] { return dynamic_cast<MediaFileBrowser*>(lobby.getArchiveBrowser()); };
   const auto pathBox = [&browser] {
      for (Glob* child : browser()->children())
         if (child->idstring() == LightweightString<char>("Path"))
            return dynamic_cast<TextBox*>(child);
      return static_cast<TextBox*>(nullptr);
   };
   // Types as a person would: one backspace for each character now in the box, then the path, then
   // a return to enter it. A box that shows "/tmp/" gets five backspaces first.
   const auto typePath = [&pathBox](const std::string& path) {
      pathBox()->type(ZbTest::wide(std::string(pathBox()->getString().size(), '\b') + path + "\r").c_str());
   };

   lobby.getRestoreButton()->activate();
   ASSERT_NE(browser(), nullptr);
   EXPECT_EQ(browser()->idstring(), LightweightString<char>("ArchiveBrowser"));
   EXPECT_EQ(browser()->getTitle().getString(), resourceStrW(13078));
   EXPECT_EQ(Journal::count("GlobManager::createModal"), 1u) << "modal";
   EXPECT_EQ(ZbTest::narrow(browser()->getFolder()), archives) << "it opens where the last archive was";
   ASSERT_TRUE(browser()->setFolder(ZbTest::wide(folder)));
   // The folder also holds Archive.json and two edits, which the browser must leave out. The
   // expected order puts capitals before small letters, with folders and logs in one sequence.
   EXPECT_EQ(browser()->getEntries(), (std::vector<LightweightString<wchar_t>>{L"Rooms", L"Trip.arclog", L"misc"}))
      << "folders and archive logs only";

   lobby.getRestoreButton()->activate();
   EXPECT_EQ(Journal::count("GlobManager::createModal"), 1u) << "one browser at a time";
   // Two ways to pick nothing: a file that exists but is no archive log, and a log's name in a
   // folder that does not exist. The browser must stay open after both.
   for (const std::string& path : {folder + "/Archive.json", folder + "-missing/Trip.arclog"}) {
      typePath(path);
      ASSERT_NE(browser(), nullptr) << path << ": no archive log, nothing picked";
   }
   EXPECT_TRUE(EditManager::getProjectSummary(Cookie('U', 0x1b), {}).name_.empty());

   typePath(folder + "/Trip.arclog");
   EXPECT_EQ(browser(), nullptr) << "the browser goes with the pick";
   EXPECT_EQ(ZbTest::narrow(EditManager::getProjectSummary(Cookie('U', 0x1b), {}).name_), "Trip");
   runAll();
   EXPECT_EQ(ZbTest::readFile(ZbTest::narrow(getProjectDirectory(Cookie('U', 0x1b), {})) + editFile(0x1b)), "project edit");
   EXPECT_EQ(ZbTest::narrow(prefs().getPreference("New Project : Last archive path", LightweightString<wchar_t>())), archives);
}

TEST_F(ArchiveRestoreTest, TheRestoreBrowsersUpButtonGoesToTheFolderAboveUpToTheRoot)
{
   const std::string folder = archive("U1c");
   const std::string archives = std::filesystem::path(folder).parent_path().string() + "/";
   // Here the preference is the archive's own folder, so the first step up lands in the folder
   // that holds it.
   prefs().setPreference("New Project : Last archive path", ZbTest::wide(folder));
   FullscreenProjectBrowser lobby{FullscreenProjectBrowser::InitArgs()};
   lobby.getRestoreButton()->activate();
   auto* browser = dynamic_cast<MediaFileBrowser*>(lobby.getArchiveBrowser());
   ASSERT_NE(browser, nullptr);
   Button* up = nullptr;
   for (Glob* child : browser->children())
      if (child->idstring() == LightweightString<char>("Up"))
         up = dynamic_cast<Button*>(child);
   ASSERT_NE(up, nullptr) << "a way up beside the browser's other buttons";
   EXPECT_EQ(ZbTest::narrow(up->getLabel().getString()), "Up");

   up->activate();
   EXPECT_EQ(ZbTest::narrow(browser->getFolder()), archives);
   const std::string name = std::filesystem::path(folder).filename().string();
   EXPECT_NE(std::find(browser->getEntries().begin(), browser->getEntries().end(), ZbTest::wide(name)),
             browser->getEntries().end())
      << "the archive's folder is listed in the folder above";
   // The button's activity ends the loop. The limit of 64 steps keeps the test from running for
   // ever if the button never becomes inactive.
   for (int i = 0; i < 64 && up->isActive(); ++i)
      up->activate();
   EXPECT_EQ(ZbTest::narrow(browser->getFolder()), "/") << "up to the root, where the button is inactive";
   EXPECT_FALSE(browser->goUp());
}

TEST_F(ArchiveRestoreTest, AnArchiveOfAListedProjectAsksAndCanBecomeANewProject)
{
   // A project with the archive's cookie is already listed, so the archive cannot simply take its
   // identity.
   Zb::ProjectSummary existing(Cookie('U', 0x2b));
   existing.name_ = L"Mine";
   ASSERT_TRUE(EditManager::createProject(existing, {}));
   const std::string existingFolder = ZbTest::narrow(getProjectDirectory(existing.cookie_, {}));
   RestoringChooser chooser;
   chooser.chooseArchive(ZbTest::wide(archive("U2b")));
   ASSERT_EQ(warnings().size(), 1u) << "asks first";
   EXPECT_TRUE(chooser.restored.empty());

   // The first button is the answer that makes a new project. Until it is pressed nothing has been
   // restored.
   warnings()[0]->getButtons()[0]->activate();
   runAll();
   ASSERT_EQ(chooser.restored.size(), 1u);
   // The new number is not known beforehand, so it is taken from what the chooser was told.
   const Cookie made = chooser.restored[0];
   EXPECT_EQ(made.kind(), 'U');
   EXPECT_NE(made, existing.cookie_) << "a new identity";
   EXPECT_EQ(ZbTest::readFile(ZbTest::narrow(getProjectDirectory(made, {})) + editFile(0x99)), "clip");
   // The edit has to change its name on the way: in the archive it is editFile(0x2b), in the new
   // project it has the number of the new cookie.
   EXPECT_EQ(ZbTest::readFile(ZbTest::narrow(getProjectDirectory(made, {})) + editFile(made.number())), "project edit")
      << "the archived project's edit is the new project's edit";
   EXPECT_FALSE(std::filesystem::exists(existingFolder + editFile(0x99))) << "the listed project is left alone";
   EXPECT_EQ(ZbTest::narrow(EditManager::getProjectName(existing.cookie_)), "Mine");
   EXPECT_TRUE(warnings().empty());
}

TEST_F(ArchiveRestoreTest, TheDockedArrangementLeavesTheRoomCounter)
{
   // Replaces the arrangement 0 from the set-up, and must come before the archive is chosen, since
   // the room counter is copied during that call.
   prefs().setPreference("UI : Window Arrangement", 1);
   RestoringChooser chooser;
   chooser.chooseArchive(ZbTest::wide(archive("U3c")));
   EXPECT_FALSE(std::filesystem::exists(ZbTest::narrow(getRoomsDir(Cookie('U', 0x3c))) + "Count.txt"));
}

TEST_F(ArchiveRestoreTest, WithoutADriveTheProjectStaysEmptyAndTheUserIsTold)
{
   DiskManager::setDrivesOffline(true);
   RestoringChooser chooser;
   chooser.chooseArchive(ZbTest::wide(archive("U4d")));
   ASSERT_EQ(warnings().size(), 1u);
   EXPECT_EQ(ZbTest::narrow(warnings()[0]->getText().getString()), "No media location can take the media.");
   // The project is made before the lack of a drive stops the restore, so it is valid although the
   // chooser never hears of it.
   EXPECT_TRUE(EditManager::getProjectSummary(Cookie('U', 0x4d), {}).isValid()) << "the project made stays";
   EXPECT_TRUE(chooser.restored.empty());
}

TEST_F(ArchiveRestoreTest, AnOldKindArchiveIsRestoredByTheLegacyTask)
{
   RestoringChooser chooser;
   // The default standard of 3 is replaced by 0. The choice then ends without a project, a warning
   // or a report.
   chooser.chooseArchive(ZbTest::wide(archive("P5e", 0)));
   EXPECT_FALSE(EditManager::getProjectSummary(Cookie('P', 0x5e), {}).isValid()) << "no video standard: nothing";
   EXPECT_TRUE(warnings().empty()) << "and says nothing";

   chooser.chooseArchive(ZbTest::wide(archive("P6f", 2)));
   EXPECT_NE(dynamic_cast<Logger*>(chooser.getRestoreLog()), nullptr);
   // The chooser stays inactive while the task is outstanding, and the log is there to show for
   // it.
   EXPECT_FALSE(chooser.isActive());
   const std::string folder = ZbTest::narrow(getProjectDirectory(Cookie('P', 0x6f), {}));
   // The table is written after the choice and before the task, so its absence later is the task's
   // doing. Its name is the project's number under the kind 'O'.
   const std::string table = folder + Cookie('O', 0x6f).asString().c_str() + ".odb";
   ZbTest::writeFile(table, "table");
   runAll();
   EXPECT_EQ(chooser.restored, (std::vector<Cookie>{Cookie('P', 0x6f)}));
   EXPECT_FALSE(std::filesystem::exists(table)) << "the object table goes";
   EXPECT_EQ(ZbTest::readFile(folder + editFile(0x99)), "clip");
   EXPECT_EQ(chooser.getRestoreLog(), nullptr);
}

TEST_F(ArchiveRestoreTest, RestoreTasksPaceTheirProgressAndShowTheRoomListForTwoRoomsOnly)
{
   // The command map is shared by the whole process, so the command is registered only if the name
   // is still free.
   if (!CommandMap::instance()->exists("ShowLayouts"))
      CommandMap::instance()->registerCommand(CommandMapRec("ShowLayouts", Cmd::Function(&showLayouts)));
   const std::string rooms = ZbTest::narrow(getRoomsDir(Cookie()));
   // One and two rooms lie on either side of the limit: the room list is shown from two rooms on.
   for (const int count : {1, 2}) {
      SCOPED_TRACE(std::to_string(count) + " rooms");
      // The rooms of the round before are removed, or the second round could count files it did
      // not write.
      std::filesystem::remove_all(rooms);
      for (int i = 0; i < count; ++i)
         ZbTest::writeFile(rooms + "R" + std::to_string(i) + ".Room", "{\nVERSION=1\nNAME=R" + std::to_string(i) + "\n}\n");
      // The counter and the journal start afresh in each round, so that the counts below belong to
      // one task.
      showLayoutsCalls = 0;
      Journal::clear();
      // The task is executed directly and not through the queue. Its result is therefore at hand,
      // and what it leaves for later can be seen still pending.
      ProjectRestoreTask task(Zb::Ptr<ImportFileInfoRep>(new ImportFileInfoRep(ZbTest::wide(archive("U7a")), 0, Cookie(), 0, {})));
      EXPECT_EQ(task.getID(), LightweightString<char>("ProjectRestoreTask"));
      EXPECT_EQ(task.execute(), 1);
      ASSERT_FALSE(Journal::lines().empty());
      EXPECT_EQ(Journal::lines().front(), "UnArchiver::start(1.000000)") << "progress at most once a second";
      EXPECT_EQ(Journal::count("BinManager::reInit"), 1u);
      EXPECT_EQ(showLayoutsCalls, 0) << "the room list waits for the user-interface thread";
      Glib::runPendingCalls();
      EXPECT_EQ(showLayoutsCalls, count >= 2 ? 1 : 0);
   }

   // The old-kind project's folder is taken by a file: nothing can be restored, and the
   // caller hears all the same.
   const Cookie old('P', 0x7b);
   std::string folder = ZbTest::narrow(getProjectDirectory(old, {}));
   // The directory's name ends in a slash. Without that last character it names a plain file, and
   // once this file exists the project's folder cannot be made.
   ZbTest::writeFile(folder.substr(0, folder.size() - 1), "in the way");
   class Count : public iCallbackBase<int, NotifyMsg>
   {
   public:
      int execute(const NotifyMsg& message) override
      {
         // Counts only messages that carry a project summary, so an empty message would not pass
         // for the expected report.
         summaries += message.getData<Zb::ProjectSummary>() ? 1 : 0;
         return 0;
      }
      int summaries = 0;
   };
   const Zb::Ptr<Count> heard(new Count);
   Journal::clear();
   LegacyProjectRestoreTask legacy(Zb::Ptr<ImportFileInfoRep>(new ImportFileInfoRep(ZbTest::wide(archive("P7b", 2)), 0, Cookie(), 0, {})),
                                   Zb::ProjectSummary(old), heard);
   EXPECT_EQ(legacy.getID(), LightweightString<char>("ProjectRestoreTask"));
   EXPECT_EQ(legacy.execute(), 0) << "the unarchiver's failure is the task's result";
   EXPECT_EQ(heard->summaries, 1) << "the caller is told with the summary even so";
   EXPECT_EQ(Journal::count("UnArchiver::start"), 1u);
   EXPECT_EQ(Journal::lines().front(), "UnArchiver::start(1.000000)");
}

// A pipe in the archive where the project's edit, the room counter or a clip's edit should
// be is never waited on: the restore and its task end, the pipe's file is not restored, and
// the rest is.
TEST_F(ArchiveRestoreTest, PipesInTheArchiveAreRefusedWithoutWaiting)
{
   const struct {
      const char* cookie;
      std::string file;
   } cases[] = {
      {"U8a", editFile(0x8a)},
      {"U8b", "Rooms/Count.txt"},
      {"U8c", editFile(0x99)},
   };
   for (const auto& c : cases) {
      SCOPED_TRACE(c.file);
      const std::string folder = archive(c.cookie);
      // The ordinary file has to go first, since the pipe is made under the same path.
      std::filesystem::remove(folder + "/" + c.file);
      const ZbTest::StuckPipe pipe(folder + "/" + c.file);
      ASSERT_TRUE(pipe.made());
      RestoringChooser chooser;
      chooser.chooseArchive(ZbTest::wide(folder));
      runAll();
      EXPECT_FALSE(pipe.released()) << "an open of the pipe blocked";
      const Cookie project('U', std::stoull(std::string(c.cookie).substr(1), nullptr, 16));
      ASSERT_EQ(chooser.restored, (std::vector<Cookie>{project}));
      const std::string restored = ZbTest::narrow(getProjectDirectory(project, {}));
      EXPECT_FALSE(std::filesystem::exists(restored + c.file)) << "the pipe is not restored";
      // Goes through the three files that each case's archive holds and leaves out the one
      // replaced by the pipe.
      for (const std::string& other : {editFile(project.number()), std::string("Rooms/Count.txt"), editFile(0x99)})
         if (other != c.file) {
            // Asks for a regular file and not merely for something of that name, which a pipe
            // would satisfy too.
            EXPECT_TRUE(std::filesystem::is_regular_file(restored + other)) << other;
         }
   }
}

// An archive whose edit is a large sparse file (little on disk) is over the expansion bound:
// the user-interface thread copies nothing of it, and the restore task restores nothing.
TEST_F(ArchiveRestoreTest, AnArchiveOverTheUnpackBoundsIsNotRestoredAndNothingIsCopiedOnTheUserInterfaceThread)
{
   const std::string archived = archive("U9a");
   // Extends the twelve bytes of the edit to 256 * 2^20 = 268435456 without writing the new part,
   // so the file counts as large but takes little space.
   std::filesystem::resize_file(archived + "/" + editFile(0x9a), uint64_t(256) << 20);
   RestoringChooser chooser;
   chooser.chooseArchive(ZbTest::wide(archived));
   const Cookie project('U', 0x9a);
   // The report comes although nothing will be copied: it tells of the project made, as in the
   // ordinary case.
   ASSERT_EQ(chooser.restored, (std::vector<Cookie>{project}));
   const std::string folder = ZbTest::narrow(getProjectDirectory(project, {}));
   EXPECT_FALSE(std::filesystem::exists(folder + editFile(0x9a))) << "nothing of the edit on the user-interface thread";

   runAll();
   EXPECT_FALSE(std::filesystem::exists(folder + editFile(0x9a)));
   EXPECT_FALSE(std::filesystem::exists(folder + editFile(0x99))) << "over a bound nothing is restored";
   EXPECT_EQ(ZbTest::narrow(EditManager::getProjectSummary(project, {}).name_), "Trip") << "the project made stays";
}
