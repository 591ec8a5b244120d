/*
 * Checks how files come into and go out of a project through the panels: the import and export
 * icons with their menus and commands, the handler of dropped files, the batch import panel and
 * the export panel. A drop goes as an event to WindowsFileImportHandler, which lists the files off
 * this thread and then either starts an import or passes them to the batch panel, which reads them
 * off this thread as well. Results come back as calls posted to this thread, so a test must run
 * those calls while it waits. Journal counts show which actions were started. Tests of one-time
 * registration and of shut-down run in a process of their own.
 */
#include "outside/editing/EditManager.h"
#include "outside/editing/EditingEngine.h"
#include "outside/editing/Vob.h"
#include "outside/editorpanels/ImageViewClient.h"
#include "outside/editorpanels/Tools.h"
#include "outside/toolkit/Event.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/utility/CommandMap.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/Journal.h"
#include "outside/utility/RecentPaths.h"
#include "panels/BatchImportPanel.h"
#include "panels/ExportIcon.h"
#include "panels/FileMsgManager.h"
#include "panels/ImportIcon.h"
#include "misc/ResourceStrings.h"
#include "outside/toolkit/MenuGlob.h"
#include "outside/toolkit/ProgInd.h"
#include "panels/WindowsFileImportHandler.h"
#include "outside/importexport/Importer.h"
#include "outside/utility/UIBackgroundTasksQueue.h"
#include "support/Files.h"
#include "support/KeptPreferences.h"
#include "support/SoundFile.h"
#include "support/FreshProcess.h"
#include "support/GlobalSetting.h"
#include "support/TestProject.h"
#include "support/Text.h"
#include "support/ToolkitFixture.h"
#include "support/WaitFor.h"
#include "support/Widgets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <string>

namespace {

using ZbTest::topLevelWidgets;
using ZbTest::narrow;
using ZbTest::wide;

} // namespace

TEST(BatchImportPanel, RegistersThePanelAndTheQuickImport)
{
   Journal::clear();
   EXPECT_TRUE(BatchImportPanel::registerTypes());
   GlobCreationInfo info;
   Glob* panel = GlobManager::create("ImportPanel", info);
   ASSERT_NE(dynamic_cast<BatchImportPanel*>(panel), nullptr);
   EXPECT_EQ(panel->idstring(), LightweightString<char>("ImportPanel"));
   delete panel;

   // A null result alone could also mean that the name is unknown, so the Journal count is what
   // proves that the quick import was started.
   EXPECT_EQ(GlobManager::create("ImportController", info), nullptr) << "a quick import makes no widget";
   EXPECT_EQ(Journal::count("BatchImportPanel::invokeQuickImport"), 1u);
}

// Type names stay registered for the life of the process, and the program registers these
// at its start-up too: the first registration is tried in a fresh run of the test program.
TEST(ImportAndExportIcons, RegisterTheirTypesAndTheExportCommand)
{
   ZbTest::inFreshProcess([] {
      EXPECT_TRUE(ImportIcon::registerTypes());
      EXPECT_TRUE(ExportIcon::registerTypes());
      EXPECT_FALSE(ImportIcon::registerTypes()) << "a second registration is refused by the toolkit";

      GlobCreationInfo info(32, 32);
      for (const char* type : {"ImportIcon", "ExportIcon"}) {
         Glob* icon = GlobManager::create(type, info);
         ASSERT_NE(icon, nullptr) << type;
         EXPECT_EQ(icon->idstring(), LightweightString<char>(type));
         delete icon;
      }

      // Registering the export icon's types is also what adds the "Export" command, with F2 as its
      // one default key.
      CommandMapRec rec;
      ASSERT_TRUE(CommandMap::instance()->findCommand("Export", rec));
      EXPECT_EQ(rec.scope_, 2u);
      EXPECT_EQ(rec.presentation_.group_, UIString(10097));
      ASSERT_EQ(rec.defaultKeys_.size(), 1u);
      EXPECT_TRUE(rec.defaultKeys_[0].inForce());
      EXPECT_EQ(rec.defaultKeys_[0].key_, ComplexKeyboardEvent(0, 0x0800003C)) << "F2";
   });
}

TEST(ImportIcon, ItsMenuChoicesSetTheImportPreferences)
{
   const GlobHandle<ImportIcon> icon(new ImportIcon(GlobCreationInfo(32, 32)), true);
   // With the preference removed, the index falls back to 0, the first size in the menu.
   prefs().removePreference("EDL : handle size");
   EXPECT_EQ(ImportIcon::currentHandleSizeIndex(), 0u);
   // The text of the choice is turned into a number and stored if it is one of the menu's sizes. A
   // size that is not offered, such as 7, still returns 1 because the message is known, but
   // changes nothing.
   EXPECT_EQ(icon->handleDataMessageEvent("EDLHandleSize", nullptr, L"5"), 1);
   EXPECT_EQ(prefs().getPreference("EDL : handle size", 0), 5);
   EXPECT_EQ(ImportIcon::currentHandleSizeIndex(), 3u) << "the menu shows 5 as current";
   EXPECT_EQ(icon->handleDataMessageEvent("EDLHandleSize", nullptr, L"7"), 1);
   EXPECT_EQ(prefs().getPreference("EDL : handle size", 0), 5) << "no size matches: unchanged";

   const LightweightString<wchar_t> on = UIString(10000).getString();
   EXPECT_EQ(icon->handleDataMessageEvent("DragDrop", nullptr, UIString(10001).getString()), 1);
   // The default passed here is the opposite of the value expected, so a preference that was never
   // stored would make the check fail. The checks after it do the same.
   EXPECT_FALSE(prefs().getPreference("DragDropASAP", true));
   EXPECT_EQ(icon->handleDataMessageEvent("DragDrop", nullptr, on), 1);
   EXPECT_TRUE(prefs().getPreference("DragDropASAP", false));
   EXPECT_EQ(icon->handleDataMessageEvent("Other", nullptr, on), 0);
   // The choice's text is compared without regard to letter case.
   std::wstring other(on.c_str());
   // Swaps the case of each letter, which gives a text that differs from the resource in case
   // alone. The assertion after the loop makes sure the text has letters to swap; without them the
   // check would prove nothing.
   for (wchar_t& c : other)
      c = std::iswupper(wint_t(c)) ? wchar_t(std::towlower(wint_t(c))) : wchar_t(std::towupper(wint_t(c)));
   ASSERT_NE(other, std::wstring(on.c_str()));
   // Switched off first, so that the differently cased text has to change the preference for the
   // last check to hold.
   EXPECT_EQ(icon->handleDataMessageEvent("DragDrop", nullptr, UIString(10001).getString()), 1);
   EXPECT_EQ(icon->handleDataMessageEvent("DragDrop", nullptr, LightweightString<wchar_t>(other.c_str())), 1);
   EXPECT_TRUE(prefs().getPreference("DragDropASAP", false)) << "\"" << ZbTest::narrow(other.c_str()) << "\" is on";

   Journal::clear();
   EXPECT_EQ(sendMsg(icon.get(), nullptr, "BatchImport"), 1);
   icon->activate();
   EXPECT_EQ(Journal::count("ImportController::startBatchImport"), 1u);
   EXPECT_EQ(Journal::count("ImportController::startQuickImport"), 1u) << "activating the icon starts a quick import";
}

TEST(ImportIcon, ItsMenuShowsThePreferencesAndItsChoicesReachTheIcon)
{
   const GlobHandle<ImportIcon> icon(new ImportIcon(GlobCreationInfo(32, 32)), true);
   prefs().setPreference("DragDropASAP", true);
   prefs().setPreference("EDL : handle size", 2);
   // Builds a new menu on each call, because a menu shows the preferences as they were when the
   // icon filled it. A menu is not used again after a choice; the last one, where nothing is
   // chosen, is deleted by hand.
   auto review = [&] {
      auto* menu = new MenuGlob(GlobCreationInfo(200, 200));
      icon->reviewMenu(*menu);
      return menu;
   };
   MenuGlob* menu = review();
   ASSERT_EQ(menu->getItems().size(), 3u);
   EXPECT_EQ(menu->getTitle().getString(), UIString(11554).getString());
   EXPECT_EQ(menu->getItems()[0].getText().getString(), ellipsisResourceStrW(11508));
   EXPECT_EQ(menu->getItems()[1].getChosenIndex(), 0) << "on";
   EXPECT_EQ(menu->getItems()[2].getChosenIndex(), 2) << "the size 2";

   Journal::clear();
   // The first item is a plain command without a list of choices, so the second argument is -1.
   // For the other two items it is the index within the list.
   menu->choose(0, -1);
   EXPECT_EQ(Journal::count("ImportController::startBatchImport"), 1u);
   Glib::runPendingCalls();
   menu = review();
   menu->choose(1, 1);
   EXPECT_FALSE(prefs().getPreference("DragDropASAP", true));
   Glib::runPendingCalls();
   menu = review();
   // Index 3 is the size 5, the same pairing that currentHandleSizeIndex() gives in the test
   // above.
   menu->choose(2, 3);
   EXPECT_EQ(prefs().getPreference("EDL : handle size", 0), 5);
   Glib::runPendingCalls();
   menu = review();
   EXPECT_EQ(menu->getItems()[1].getChosenIndex(), 1) << "off";
   EXPECT_EQ(menu->getItems()[2].getChosenIndex(), 3);
   delete menu;
   // Puts back the value this test began with, since it has no fixture to restore preferences.
   prefs().setPreference("DragDropASAP", true);
}

// Drops --------------------------------------------------------------------------------------

TEST(WindowsFileImportHandler, TheDroppedTextSplitsIntoPaths)
{
   // The length rule applies to a piece with a separator on both sides. In "a|b||c" the b is
   // dropped, while a at the start and c at the end are kept although they are one character long
   // too.
   const struct
   {
      const char* text;
      std::vector<std::string> paths;
   } rows[] = {
      {"a|b||c", {"a", "c"}}, // a one-character piece between separators is no path
      {"ab|cd||ef", {"ab", "cd", "ef"}},
      {"|/m/a.mov|", {"/m/a.mov"}},
      {"/m/x.mov|y|/m/b é.wav", {"/m/x.mov", "/m/b é.wav"}},
      {"", {}},
      {"||", {}},
      {"a|é|b", {"a", "b"}},         // one character, however many bytes
      {"a|éé|b", {"a", "éé", "b"}}, // two characters in four bytes
   };
   for (const auto& row : rows) {
      std::vector<std::string> got;
      for (const auto& piece : WindowsFileImportHandler::splitDropText(row.text))
         got.push_back(narrow(piece));
      EXPECT_EQ(got, row.paths) << row.text;
      // The user-interface thread counts what the reading thread will split.
      EXPECT_EQ(WindowsFileImportHandler::countDropPieces(row.text), row.paths.size()) << row.text;
   }
}

TEST(WindowsFileImportHandler, APathIsOnAMediaDriveOnlyWithinItsMountLocation)
{
   // A matching prefix is not enough: after the mount location the path must end or go on with a
   // slash. So "/mnt/drive2/a.mov" is outside "/mnt/drive", and so is the parent "/mnt".
   const struct
   {
      const char* path;
      bool on;
   } rows[] = {{"/mnt/drive", true}, {"/mnt/drive/", true}, {"/mnt/drive/a.mov", true}, {"/mnt/drive2/a.mov", false},
               {"/mnt/driveX", false}, {"/mnt", false}};
   for (const auto& row : rows)
      EXPECT_EQ(WindowsFileImportHandler::isOnMediaDrive(wide(row.path), L"/mnt/drive"), row.on) << row.path;
}

TEST(WindowsFileImportHandler, TheDropDecidesByFormatAndEnding)
{
   using Paths = WindowsFileImportHandler::Paths;
   // One file that calls for the batch panel is enough, as with a.mov beside b.aiff, and the
   // ending is matched in either letter case. An archive neither asks for the panel nor speaks
   // against it, so alone it gives false.
   const struct
   {
      Paths paths;
      bool batch;
   } rows[] = {
      {{L"/m/a.mov"}, false},
      {{L"/m/a.WAV"}, true},
      {{L"/m/a.mov", L"/m/b.aiff"}, true},
      {{L"/m/cut.edl"}, true},
      {{L"/m/a.wav", L"/m/p.zip"}, true}, // an archive is one file: it leaves the decision
      {{L"/m/p.zip"}, false},
      {{}, false},
   };
   // The test writes none of these files: the paths become items, and the decision is made from
   // what their names tell.
   for (const auto& row : rows)
      EXPECT_EQ(WindowsFileImportHandler::needsBatchPanel(Importer::expandFolders(row.paths)), row.batch)
         << (row.paths.empty() ? "" : narrow(row.paths[0]));

   // An item of several source files decides anew, whatever came before it.
   auto several = [](size_t files) {
      // Repeats one path as often as asked, because only the number of source files matters to the
      // decision.
      Zb::Ptr<ImportFileInfoRep> item(new ImportFileInfoRep(L"/m/take.mov"));
      item->setImportFormat(eImportMultiSource);
      item->setSourceFiles(std::vector<LightweightString<wchar_t>>(files, L"/m/take.mov"));
      return item;
   };
   // The sound file alone would ask for the panel. The item with one source file after it turns
   // the answer to false, and the item with two turns it back to true, so the order of the items
   // matters.
   ImportItems items = Importer::expandFolders({L"/m/a.wav"});
   items.push_back(several(1));
   EXPECT_FALSE(WindowsFileImportHandler::needsBatchPanel(items)) << "one file: imported at once";
   items.push_back(several(2));
   EXPECT_TRUE(WindowsFileImportHandler::needsBatchPanel(items));
}

namespace {

// Gives each test a project, a handler of its own and a folder for its media. drop() waits until
// all is read; dropWithoutWaiting() and awaitPanel() are for tests that look at the state in
// between.
class Drops : public ZbTest::ToolkitFixture
{
protected:
   void SetUp() override
   {
      ToolkitFixture::SetUp();
      const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
      ASSERT_FALSE(ZbTest::openTestProject("drops", name).isNull());
      // The path ends with a slash, so that tests can append file names to it directly and drop it
      // as a folder.
      media_ = ZbTest::homeFile("drop-media/" + name) + "/";
      // Lets suitable media be imported at once. Tests that want such files in the batch panel
      // switch it off for themselves.
      prefs().setPreference("DragDropASAP", true);
   }
   void TearDown() override
   {
      ToolkitFixture::TearDown();
      EditManager::setCurrentProject(EditManager::lobbyCookie(), 0);
   }
   void drop(const std::string& text)
   {
      Event event(eFileDropEvent);
      event.message_ = text.c_str();
      EXPECT_EQ(handler_->handleEvent(event), 1);
      EXPECT_TRUE(readAll());
   }
   // The handler lists the drops, and a batch panel reads the files, off this thread.
   bool readAll()
   {
      // The posted calls are run in each round, because the reading threads hand over their
      // results through them and the wait would not end otherwise. Both stages must be done: the
      // handler's listing and, if there is a panel, its reading. The panel is looked up each time
      // since it may appear or go meanwhile.
      return ZbTest::waitFor([&] {
         Glib::runPendingCalls();
         return !handler_->isReading() && (!panel() || !panel()->isReading());
      });
   }
   // Runs the calls posted to this thread, one turn's worth at a time, until a batch panel shows.
   BatchImportPanel* awaitPanel()
   {
      // Stops at the first turn that shows a panel, when it may still be reading. The result is
      // null if the wait runs out, so callers assert it.
      EXPECT_TRUE(ZbTest::waitFor([&] {
         Glib::runPendingCalls();
         return panel() != nullptr;
      }));
      return panel();
   }
   // Looks the widget up on each call instead of keeping a pointer, so it gives null once a test
   // has deleted the panel.
   BatchImportPanel* panel() const { return dynamic_cast<BatchImportPanel*>(ZbTest::findWidget("ImportPanel")); }
   void dropWithoutWaiting(const std::string& text)
   {
      Event event(eFileDropEvent);
      event.message_ = text.c_str();
      EXPECT_EQ(handler_->handleEvent(event), 1);
   }

   Zb::Ptr<WindowsFileImportHandler> handler_{new WindowsFileImportHandler};
   std::string media_;

private:
   // Put back once the fixture's tear-down is done.
   const ZbTest::KeptPreferences preferences_;
};

} // namespace

TEST_F(Drops, AMediaFileIsImportedAtOnceIntoTheBinUnderTheDropAndItsFolderRemembered)
{
   const std::string file = ZbTest::writeFile(media_ + "take1.mov", ZbTest::wavBytes());
   Journal::clear();
   // Holds queued tasks back until runQueuedTasks(), so the test decides when the import task
   // runs. It must be set before the drop that queues the task, and it is switched off afterwards
   // because the queue is shared by the whole process.
   UIBackgroundTasksQueue::instance()->setManualRun(true);
   // The separator at the end adds no second path, so this is a drop of one file.
   drop(file + "|");
   EXPECT_EQ(panel(), nullptr);
   EXPECT_EQ(Journal::count("CurrentProject::setDefaultVideoFrameRate"), 1u);
   EXPECT_EQ(Journal::count("ImportController::startImport"), 1u);
   UIBackgroundTasksQueue::instance()->runQueuedTasks();
   UIBackgroundTasksQueue::instance()->setManualRun(false);
   EXPECT_EQ(Journal::count("Importer::start"), 1u) << "the import task ran";
   ASSERT_FALSE(RecentPaths::instance()->getPaths().empty());
   EXPECT_EQ(narrow(RecentPaths::instance()->getPaths()[0]), media_);
}

TEST_F(Drops, AudioAndEditListsGoToTheBatchPanelWhichLaterDropsFill)
{
   // The content is no real sound or edit list: the ending alone sends these files to the batch
   // panel.
   const std::string wav = ZbTest::writeFile(media_ + "a.wav", "x");
   const std::string edl = ZbTest::writeFile(media_ + "cut.edl", "x");
   Journal::clear();
   drop(wav);
   ASSERT_NE(panel(), nullptr);
   drop(edl);
   EXPECT_EQ(ZbTest::topLevelWidgets().size(), 1u) << "the open panel is reused";
   // The rows keep the order of the drops, the later one after those already there.
   EXPECT_EQ(panel()->getFiles(), (BatchImportPanel::Paths{wide(wav), wide(edl)}));
   EXPECT_EQ(panel()->getTitle(), UIString(14400).getString());
   EXPECT_EQ(Journal::count("ImportController::startImport"), 0u);
}

TEST_F(Drops, TheBatchPanelReadsADropOffTheUserInterfaceThreadShowingItsProgressAndAtMostTheBound)
{
   // Six files are written against a bound of five, so that the last one is what each part of this
   // test must leave out.
   const ZbTest::ScopedGlobalSetting bound("ImportDropFileLimit", "5");
   std::vector<std::string> files;
   for (const char* name : {"a.wav", "b.wav", "c.wav", "d.wav", "e.wav", "f.wav"})
      files.push_back(ZbTest::writeFile(media_ + name, "x"));
   dropWithoutWaiting(files[0] + "|" + files[1] + "|" + files[2]);
   EXPECT_TRUE(handler_->isReading());
   ASSERT_NE(awaitPanel(), nullptr);
   // The turn that made the panel started its reading: no rows yet, the indicator shown.
   EXPECT_EQ(panel()->getSize(), 0u);
   EXPECT_TRUE(panel()->isReading());
   EXPECT_NE(dynamic_cast<ProgInd*>(panel()->getReadingProgress()), nullptr);

   // A drop while the first is read is read after it, as far as the bound leaves room.
   testing::internal::CaptureStdout();
   // Three files are still being read, so the bound leaves room for 5 - 3 = 2: d.wav and e.wav are
   // taken and f.wav is not.
   dropWithoutWaiting(files[3] + "|" + files[4] + "|" + files[5]);
   // Flushes what stdio still holds, so that the whole message is in the captured text.
   std::fflush(stdout);
   const std::string log = testing::internal::GetCapturedStdout();
   EXPECT_NE(log.find("3 files given while 3 are read or wait; the first 2 are read (ImportDropFileLimit)"), std::string::npos)
      << log;
   ASSERT_TRUE(readAll());
   EXPECT_EQ(panel()->getFiles(),
             (BatchImportPanel::Paths{wide(files[0]), wide(files[1]), wide(files[2]), wide(files[3]), wide(files[4])}));
   EXPECT_EQ(panel()->getReadingProgress(), nullptr) << "the indicator goes once all is read";
   // Rows 0 to 2 came with the first drop and rows 3 and 4 with the second, so the tag has moved
   // from the first group to the later one.
   EXPECT_FALSE(panel()->getTag(0));
   EXPECT_TRUE(panel()->getTag(3)) << "the rows of the last reading are tagged";

   // One drop alone past the bound; a folder past what the bound leaves.
   delete panel();
   testing::internal::CaptureStdout();
   // The same bound met by a single drop has a log text of its own, without the part about files
   // that are read or wait.
   drop(files[0] + "|" + files[1] + "|" + files[2] + "|" + files[3] + "|" + files[4] + "|" + files[5]);
   std::fflush(stdout);
   const std::string alone = testing::internal::GetCapturedStdout();
   EXPECT_NE(alone.find("6 files given at once; the first 5 are read (ImportDropFileLimit)"), std::string::npos) << alone;
   ASSERT_NE(panel(), nullptr);
   EXPECT_EQ(panel()->getSize(), 5u);
   delete panel();
   // The folder holds the six files written above. The panel was deleted first, so its five rows
   // show what this drop alone gives.
   drop(media_);
   ASSERT_NE(panel(), nullptr);
   EXPECT_EQ(panel()->getFiles(), (BatchImportPanel::Paths{wide(files[0]), wide(files[1]), wide(files[2]), wide(files[3]),
                                                           wide(files[4])}))
      << "the first files of the folder by name";
}

TEST_F(Drops, DropsThatWaitWhileOneIsReadAreBoundedTogether)
{
   const ZbTest::ScopedGlobalSetting bound("ImportDropFileLimit", "10");
   std::vector<std::string> drops;
   // Five drops of four files make 20 against a bound of 10. The first two drops fit whole with 8
   // files, the third gives d2f0 and d2f1, and the last two give nothing.
   for (int d = 0; d < 5; ++d) {
      std::string text;
      for (int f = 0; f < 4; ++f)
         text += ZbTest::writeFile(media_ + "d" + std::to_string(d) + "f" + std::to_string(f) + ".wav", "x") + "|";
      drops.push_back(text);
   }
   // All five come before this thread takes a turn: the first is listed, the others wait.
   for (const std::string& text : drops)
      dropWithoutWaiting(text);
   ASSERT_TRUE(readAll());
   ASSERT_NE(panel(), nullptr);
   const BatchImportPanel::Paths files = panel()->getFiles();
   EXPECT_EQ(files.size(), 10u) << "20 files dropped, at most 10 read or waiting at once";
   ASSERT_FALSE(files.empty());
   EXPECT_EQ(narrow(files.front()), media_ + "d0f0.wav");
   EXPECT_EQ(narrow(files.back()), media_ + "d2f1.wav") << "in drop order, the first that fit";

   // Once read, the rows do not count: a later drop is read whole.
   drop(drops[4]);
   // The 10 rows from before plus all 4 files of the last drop. None of those four had been taken
   // the first time, so no file is in the panel twice.
   EXPECT_EQ(panel()->getSize(), 14u);
}

// A folder dropped while other drops wait behind it gives no more files than the bound leaves
// beside them: listed before their turn, the drops behind it still count.
TEST_F(Drops, AFolderDroppedBeforeOthersGivesNoMoreThanTheBoundLeavesBesideThem)
{
   const ZbTest::ScopedGlobalSetting bound("ImportDropFileLimit", "10");
   const std::string first = ZbTest::writeFile(media_ + "first.wav", "x");
   const std::string folder = media_ + "folder/";
   for (int i = 0; i < 10; ++i)
      ZbTest::writeFile(folder + "a" + std::to_string(i) + ".wav", "x");
   std::string behind;
   for (int i = 0; i < 4; ++i)
      behind += ZbTest::writeFile(media_ + "b" + std::to_string(i) + ".wav", "x") + "|";
   testing::internal::CaptureStdout();
   // The first drop's items wait for a turn of this thread; the folder and four files wait
   // behind them, so that the folder is listed while the four still count.
   dropWithoutWaiting(first);
   // The order of the three drops is the point here: the folder must come up for listing while the
   // four files behind it are still waiting.
   dropWithoutWaiting(folder);
   dropWithoutWaiting(behind);
   // The result is kept and asserted only after the captured output has been fetched, since an
   // assertion that failed here would leave the test with the capture still on.
   const bool read = readAll();
   std::fflush(stdout);
   const std::string log = testing::internal::GetCapturedStdout();
   ASSERT_TRUE(read);
   EXPECT_NE(log.find("the dropped folders hold 4 files more than the 6 read (ImportDropFileLimit)"), std::string::npos) << log;
   ASSERT_NE(panel(), nullptr);
   const BatchImportPanel::Paths files = panel()->getFiles();
   // The four waiting files leave 10 - 4 = 6 places for the folder, so a0 to a5 are in the panel
   // and a6 to a9 are not. The count must be exactly one, which also rules out a file listed
   // twice.
   for (int i = 0; i < 10; ++i) {
      const std::string file = folder + "a" + std::to_string(i) + ".wav";
      EXPECT_EQ(std::count(files.begin(), files.end(), wide(file)), i < 6 ? 1 : 0) << file;
   }
}

TEST_F(Drops, ADroppedFolderIsListedAfterTheDropReturns)
{
   // With the preference off, the .mov files go to the batch panel too, where the test can see
   // what was listed.
   prefs().setPreference("DragDropASAP", false);
   const std::string first = ZbTest::writeFile(media_ + "first.wav", "x");
   const std::string folder = media_ + "folder/";
   ZbTest::writeFile(folder + "a.mov", "x");
   // The first drop's items wait for a turn of this thread, and the folder behind them.
   dropWithoutWaiting(first);
   dropWithoutWaiting(folder);
   EXPECT_TRUE(handler_->isReading());
   EXPECT_EQ(panel(), nullptr);
   // Written after both drops have returned and before this thread takes a turn. It can be in the
   // panel only if the folder is listed later than the drop itself.
   const std::string later = ZbTest::writeFile(folder + "b.mov", "x");
   ASSERT_TRUE(readAll());
   ASSERT_NE(panel(), nullptr);
   EXPECT_EQ(panel()->getFiles(), (BatchImportPanel::Paths{wide(first), wide(folder + "a.mov"), wide(later)}))
      << "the folder was listed once the drop had returned";
}

TEST_F(Drops, ABatchPanelClosedWhileItReadsADropStopsReading)
{
   prefs().setPreference("DragDropASAP", false);
   std::string text;
   // Two hundred files give the reading enough to do that the panel can be closed in the midst of
   // it.
   for (int i = 0; i < 200; ++i)
      text += ZbTest::writeFile(media_ + "f" + std::to_string(i) + ".wav", "x") + "|";
   dropWithoutWaiting(text);
   ASSERT_NE(awaitPanel(), nullptr);
   delete panel();
   // The wait must still come to an end after the panel has gone, and the results of the stopped
   // reading must not bring up a new panel.
   ASSERT_TRUE(readAll());
   EXPECT_TRUE(ZbTest::topLevelWidgets().empty());
}

TEST_F(Drops, WithDropImportOffAFolderDropFillsTheBatchPanel)
{
   prefs().setPreference("DragDropASAP", false);
   // The names are given out of order, so that the sorted result cannot come from the order of
   // creation. The entries that end with a slash are folders.
   ZbTest::makeEntries(media_, {"b.mov", "a.mov", "sub/", "sub/c.mov"});
   drop(media_);
   ASSERT_NE(panel(), nullptr);
   EXPECT_EQ(panel()->getFiles(), (BatchImportPanel::Paths{wide(media_ + "a.mov"), wide(media_ + "b.mov")}))
      << "the files of the folder, in name order (the import framework does not go into its folders)";
   EXPECT_EQ(panel()->getTitle(), UIString(11539).getString());
}

TEST_F(Drops, NothingHappensInTheLobby)
{
   EditManager::setCurrentProject(EditManager::lobbyCookie(), 0);
   Journal::clear();
   // One file of each sort, a .mov that would be imported at once and a .wav that would open the
   // batch panel, so both ways are seen to be closed.
   drop(ZbTest::writeFile(media_ + "take1.mov", ZbTest::wavBytes()) + "|" + ZbTest::writeFile(media_ + "a.wav", "x"));
   EXPECT_TRUE(ZbTest::topLevelWidgets().empty());
   EXPECT_EQ(Journal::count("Importer::start"), 0u);
}

// Export ---------------------------------------------------------------------------------------

namespace {

// Each test gets a project of its own and the export panel's types registered, so that opening the
// panel by its name works.
class ExportCommand : public ZbTest::ToolkitFixture
{
protected:
   void SetUp() override
   {
      ToolkitFixture::SetUp();
      const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
      ASSERT_FALSE(ZbTest::openTestProject("export", name).isNull());
      ExportPanel::registerTypes();
   }
   void TearDown() override
   {
      ToolkitFixture::TearDown();
      EditManager::setCurrentProject(EditManager::lobbyCookie(), 0);
   }
};

} // namespace

TEST_F(ExportCommand, F2OpensTheExportPanelAndF2AgainClosesIt)
{
   // The project needs something to export, or the command would show a message in place of the
   // panel.
   ASSERT_TRUE(createEmptyEdit(Cookie(), L"Sequence", 1, 2, 10, Zb::eFrameRateNone));
   Journal::clear();
   // The "Export" command exists once the icon's types are registered. The result is not checked,
   // since an earlier test in the same process may have registered them.
   ExportIcon::registerTypes();
   ASSERT_TRUE(CommandMap::instance()->callCommand("Export", Cmd::Context()));
   EXPECT_NE(findGlob("Export"), nullptr);
   EXPECT_EQ(Journal::count("ExportPanel::create"), 1u);
   ASSERT_TRUE(CommandMap::instance()->callCommand("Export", Cmd::Context()));
   // The panel's closing may be finished by posted calls, so they run before the test looks for
   // it.
   Glib::runPendingCalls();
   EXPECT_EQ(findGlob("Export"), nullptr) << "the second F2 closes it";
   // Still one: the second call found the open panel and closed it, without making another.
   EXPECT_EQ(Journal::count("ExportPanel::create"), 1u);
}

TEST_F(ExportCommand, ARecordViewerShowingAnImageIsAskedForItsExportFirst)
{
   // A widget that is also an image view client, the least that the export code needs to find a
   // view to ask. Its id string is what appears in the Journal line below.
   class StillView : public Glob, public iImageViewClient
   {
   public:
      explicit StillView(const GlobCreationInfo& info) : Glob(info) { setIdString("StillView"); }
   };
   const EditModifier edit = createEmptyEdit(Cookie(), L"Sequence", 1, 2, 10, Zb::eFrameRateNone);
   ASSERT_TRUE(edit);
   const Zb::Ptr<Vob> record(new Vob(edit.getEdit()));
   // Makes this the record machine, and the view is tied to the same Vob. That link is how the
   // export code gets from the record side to the view.
   Vob::setRecordMachine(record);
   const GlobHandle<StillView> view(new StillView(GlobCreationInfo(10, 10)), true);
   view->setVob(record);
   Journal::clear();
   ExportIcon::showExportPanel();
   const std::vector<std::string> lines = Journal::lines();
   // The view's id stands within the line, so the whole line is searched for instead of a count by
   // name. It proves that this view was asked.
   EXPECT_NE(std::find(lines.begin(), lines.end(), "ExportMenuItems::showExportPanel(StillView)"), lines.end());
   EXPECT_NE(findGlob("Export"), nullptr) << "the view's menu gave no panel: the generic one opens";
   // The record machine is shared by the whole process, so it is cleared for the tests that
   // follow.
   Vob::setRecordMachine(Zb::Ptr<Vob>());
}

TEST_F(ExportCommand, AProjectWithNothingToExportShowsAMessage)
{
   get_clipboard_cookie(true);
   Journal::clear();
   ExportIcon::showExportPanel();
   EXPECT_EQ(findGlob("Export"), nullptr);
   EXPECT_EQ(Journal::count("ExportPanel::create"), 0u);
   EXPECT_FALSE(ZbTest::topLevelWidgets().empty()) << "the message";

   EditManager::setCurrentProject(EditManager::lobbyCookie(), 0);
   // Removes the message shown above, so that the last check sees only what the call in the lobby
   // brings up.
   deleteAllGlobs(false, nullptr);
   ExportIcon::showExportPanel();
   EXPECT_TRUE(ZbTest::topLevelWidgets().empty()) << "nothing in the lobby";
}

// The shut-down is for good: it runs in a fresh run of the test program.
TEST(FileMsgManager, OneManagerLivesUntilItsShutDownCallback)
{
   ZbTest::inFreshProcess([] {
      // Holds only in a fresh process, where no earlier test has called start().
      EXPECT_EQ(FileMsgManager::instance(), nullptr);
      EXPECT_TRUE(FileMsgManager::start());
      FileMsgManager* manager = FileMsgManager::instance();
      ASSERT_NE(manager, nullptr);
      EXPECT_TRUE(FileMsgManager::start());
      EXPECT_EQ(FileMsgManager::instance(), manager) << "a second start keeps the manager";

      // Stands in for a normal end of the program. The manager is gone once the callbacks have
      // run, and instance() gives null afterwards, as it did before start().
      Shutdown::executeCallbacks(Shutdown::eNormalExit);
      EXPECT_EQ(FileMsgManager::instance(), nullptr);
   });
}
