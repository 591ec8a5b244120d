/*
 * Drives the film change-list panel, the logger it opens and the EDL inspector as live widgets,
 * and checks what they leave in files, preferences and the widget tree. The panel tests follow one
 * path: cut lists go into the table's old and new columns, the rows become pairs of ".CDB" files,
 * a do-it message compares them, and the result lands in an output file, an options file and a
 * logger. From the logger a button leads to the inspector, which is then tested by itself for line
 * splitting, colours, size, position and file limits. Preferences, the options file, the current
 * project and the logger's static instance are shared by the whole process, so each fixture resets
 * what its tests depend on. Work may be queued by a click, which is why several tests run the
 * pending calls before they look for a widget.
 */
#include "misc/ResourceStrings.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/Oledb.h"
#include "outside/film/ChangeList.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/DropDownMenuButton.h"
#include "outside/toolkit/FileBrowserBase.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/TableWidget.h"
#include "outside/toolkit/TitleTextBox.h"
#include "outside/utility/AppPaths.h"
#include "outside/utility/CommandMap.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/Journal.h"
#include "outside/utility/configb.h"
#include "platform/AppKit/NSWorkspace.h"
#include "support/Files.h"
#include "support/FreshProcess.h"
#include "support/GlobalSetting.h"
#include "support/KeptPreferences.h"
#include "support/TestProject.h"
#include "support/Text.h"
#include "support/Widgets.h"
#include "uif/shell/FilmListsPanel.h"
#include "uif/shell/FilmLoggerPanel.h"
#include "uif/shell/PersistableXY.h"
#include "uif/shell/edlwin.h"
#include "OS/iFont.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/TableWidget.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace fs = std::filesystem;
using ZbTest::wide;
using ZbTest::narrow;

TEST(FilmListsPanel, TheShowCommandExistsByDefault)
{
   // Registration has to come before the lookup. findCommand then reports success through its
   // result and fills rec with the details checked below.
   FilmListsPanel::registerCommands();
   CommandMapRec rec;
   ASSERT_TRUE(CommandMap::instance()->findCommand("ShowFilmListsPanel", rec));
   EXPECT_EQ(rec.scope_, 2u);
   EXPECT_EQ(rec.presentation_.name_, UIString(10630));
   // One key entry exists although no key is assigned, so the size and inForce() are tested
   // separately. An empty vector would make the index on the next line invalid, hence the ASSERT.
   ASSERT_EQ(rec.defaultKeys_.size(), 1u);
   EXPECT_FALSE(rec.defaultKeys_[0].inForce()) << "no default key";

   // Registering the types is what lets the manager build the panel from the name "filmbox". The
   // typed handle being non-null shows that the name leads to this class and not just to some
   // widget.
   FilmListsPanel::registerTypes();
   GlobCreationInfo info;
   const GlobHandle<Glob> panel(GlobManager::create("filmbox", info), true);
   ASSERT_NE(panel.getTyped<FilmListsPanel>(), nullptr);
}

// Commands stay registered for the life of the process, and the program registers this one at
// its start-up: whether it is left out is seen in a fresh run of the test program.
TEST(FilmListsPanel, NoCommandWhenFilmBehaviourIsOff)
{
   // The preference must be off before registerCommands runs, because the decision is made at
   // registration. Inside the fresh process no earlier test has registered the command.
   ZbTest::inFreshProcess([] {
      prefs().setPreference("Behaviour : Film", false);
      FilmListsPanel::registerCommands();
      EXPECT_FALSE(CommandMap::instance()->exists("ShowFilmListsPanel"));
   });
}

namespace {

// A panel over cut lists of the test's own: each list "<name>.txt" with its companion
// "<name>.CDB" holding the events given.
class FilmLists : public testing::Test
{
protected:
   // Preferences and files are put in place before the panel is created, since creation reads the
   // options file. Removing that file gives each test the default options instead of those written
   // by the run before it.
   void SetUp() override
   {
      // Both folder names end in "/" so that a file name can simply be appended. The tests also
      // compare them directly with folders reported by the panel and the preferences, which carry
      // the same ending.
      folder_ = ZbTest::homeFile("film") + "/";
      out_ = ZbTest::homeFile("film-out") + "/";
      fs::create_directories(out_);
      prefs().setPreference("Cutlist directory", wide(out_));
      fs::remove(narrow(FilmListsPanel::getOptionsFile()));
      panel_.set(dynamic_cast<FilmListsPanel*>(FilmListsPanel::create(nullptr)), true);
      ASSERT_TRUE(panel_.valid());
   }

   // The widgets go first, then the queued calls, then the folders, so nothing that still runs
   // finds its files missing. The panel is deleted before the logger and the inspectors that its
   // runs may have opened.
   void TearDown() override
   {
      panel_.deleteGlob();
      // A test that made no run has no logger, and one test deletes the logger itself. The guard
      // therefore relies on instance being null again once the logger is gone; otherwise this
      // would be a second delete.
      if (FilmLoggerPanel::instance)
         delete FilmLoggerPanel::instance;
      for (Glob* glob : ZbTest::topLevelWidgets())
         if (dynamic_cast<edlwin*>(glob))
            delete glob;
      // Runs whatever is still queued now, so that no call is left over to fire during the next
      // test.
      Glib::runPendingCalls();
      fs::remove_all(folder_);
      fs::remove_all(out_);
   }

   // Returns the path of the ".txt", which is what the panel is given; the comparison works on the
   // events in the ".CDB". With no events the companion is still written, as an empty file, which
   // is a different case from a missing one.
   LightweightString<wchar_t> list(const std::string& name, const std::string& events = "")
   {
      ZbTest::writeFile(folder_ + name + ".CDB", events);
      return wide(ZbTest::writeFile(folder_ + name + ".txt", "cut list"));
   }

   // Reads one field from every record, top to bottom, so a whole column can be compared at once.
   // Field 0 is the index, 1 the old name, 2 the new name and 3 the full path of the old list. A
   // null text becomes "", because a std::string must not be built from a null pointer.
   std::vector<std::string> column(int32_t field) const
   {
      std::vector<std::string> texts;
      for (size_t record = 0; record < panel_->getTable().getNumRecords(); ++record)
         texts.push_back(panel_->getTable().getField(record, field).c_str() ? panel_->getTable().getField(record, field).c_str() : "");
      return texts;
   }

   // Some tests delete this panel and set a new one to see what a fresh opening reads. Pointers
   // and references taken from the old panel must not be used after that.
   GlobHandle<FilmListsPanel> panel_;
   // Input lists live here and output goes to out_. Keeping them apart lets a test tell which
   // folder a path or preference was taken from.
   std::string folder_;
   std::string out_;

private:
   // Put back once the fixture's tear-down is done.
   const ZbTest::KeptPreferences preferences_;
};

} // namespace

TEST_F(FilmLists, OldAndNewListsFillTheirColumnsIndependently)
{
   Button* doIt = panel_->getDoItButton();
   ASSERT_NE(doIt, nullptr);
   EXPECT_FALSE(doIt->isActive()) << "nothing to do while the table is empty";

   panel_->addLists({list("o1"), list("o2"), list("o3")}, FilmListsPanel::eOld, true);
   EXPECT_TRUE(doIt->isActive());
   // Two new lists beside three old ones leave the third row with an empty new side. The columns
   // fill separately, so the row count follows the longer one.
   panel_->addLists({list("n1"), list("n2")}, FilmListsPanel::eNew, true);
   EXPECT_EQ(column(0), (std::vector<std::string>{"1", "2", "3"}));
   EXPECT_EQ(column(1), (std::vector<std::string>{"o1", "o2", "o3"}));
   EXPECT_EQ(column(2), (std::vector<std::string>{"n1", "n2", ""}));

   std::vector<CutListPair> pairs;
   // There is one pair per row, old list first and new list second, with ".txt" exchanged for
   // ".CDB". An empty name goes through the same step, which leaves the extension alone.
   panel_->getCDBsForChangeList(pairs);
   ASSERT_EQ(pairs.size(), 3u);
   EXPECT_EQ(narrow(pairs[0].first), folder_ + "o1.CDB");
   EXPECT_EQ(narrow(pairs[2].second), ".CDB") << "an empty side is handed over as a bare \".CDB\"";
   EXPECT_EQ(narrow(FilmListsPanel::getCDBFileForCutList(LightweightString<wchar_t>())), ".CDB");

   // The new column holds n1 and n2 in three rows, so n3 takes row 3 and n4 adds row 4. Clearing
   // the old column keeps all four rows because the new one uses them; o5, o6 and o7 then fill
   // rows 1 to 3. When the new column is cleared, row 4 is used by neither side and goes, leaving
   // three.
   panel_->addLists({list("n3"), list("n4")}, FilmListsPanel::eNew, true);
   panel_->clearLists(FilmListsPanel::eOld);
   panel_->addLists({list("o5")}, FilmListsPanel::eOld, true);
   EXPECT_EQ(column(1), (std::vector<std::string>{"o5", "", "", ""}));
   panel_->addLists({list("o6"), list("o7")}, FilmListsPanel::eOld, true);
   EXPECT_EQ(column(1), (std::vector<std::string>{"o5", "o6", "o7", ""})) << "no row is added while the new column has room";
   panel_->clearLists(FilmListsPanel::eNew);
   EXPECT_EQ(column(1), (std::vector<std::string>{"o5", "o6", "o7"})) << "rows that neither column uses go";
}

TEST_F(FilmLists, EachClearButtonClearsItsOwnColumnAndTheDoItButtonRuns)
{
   // Two old and three new lists give the rows A/B, C/D and an empty old side beside F. Only A, B
   // and C carry events.
   panel_->addLists({list("A", "e1\ne2\n"), list("C", "e5\n")}, FilmListsPanel::eOld, false);
   panel_->addLists({list("B", "e1\n"), list("D"), list("F")}, FilmListsPanel::eNew, false);
   // Marker values that no list would produce, so that clearing one column can be seen to empty
   // its own preference and leave the other untouched.
   prefs().setPreference("Cutlist old lists", L"old");
   prefs().setPreference("Cutlist new lists", L"new");

   // The old pair of buttons sits left of the new pair, as the user sees them.
   auto* clearOld = dynamic_cast<Button*>(panel_->find("ClearOld"));
   auto* clearNew = dynamic_cast<Button*>(panel_->find("ClearNew"));
   ASSERT_NE(clearOld, nullptr);
   ASSERT_NE(clearNew, nullptr);
   EXPECT_LT(clearOld->xpos(), clearNew->xpos());

   clearOld->activate();
   EXPECT_EQ(column(1), (std::vector<std::string>{"", "", ""})) << "the old column is cleared";
   EXPECT_EQ(column(2), (std::vector<std::string>{"B", "D", "F"})) << "the new column stays";
   // The fallback "?" separates two cases: a removed preference would return it, while the
   // expected "" shows that an empty value was stored.
   EXPECT_EQ(narrow(prefs().getPreference("Cutlist old lists", LightweightString<wchar_t>(L"?"))), "");
   EXPECT_EQ(narrow(prefs().getPreference("Cutlist new lists", LightweightString<wchar_t>(L"?"))), "new");

   panel_->addLists({list("A", "e1\ne2\n")}, FilmListsPanel::eOld, false);
   // Row 1 pairs A with B; rows 2 and 3 have no old list, handed over as bare ".CDB"s (no events).
   Button* doIt = panel_->getDoItButton();
   ASSERT_NE(doIt, nullptr);
   ASSERT_TRUE(doIt->isActive());
   doIt->activate();
   // The name comes from the first row, A beside B. A holds e1 and e2 and B holds only e1, so e2
   // has to appear as deleted.
   const std::string text = ZbTest::readFile(out_ + "A to B.txt");
   EXPECT_NE(text.find("DELETE e2\n"), std::string::npos) << text;
   EXPECT_NE(FilmLoggerPanel::instance, nullptr) << "the do-it button runs the change list";

   clearNew->activate();
   EXPECT_EQ(column(1), (std::vector<std::string>{"A"}));
   EXPECT_EQ(column(2), (std::vector<std::string>{""})) << "the new column is cleared, rows no one uses go";
   EXPECT_EQ(narrow(prefs().getPreference("Cutlist new lists", LightweightString<wchar_t>(L"?"))), "");
}

TEST_F(FilmLists, AListIsWrittenAfterTheColumnsLastEntryNeverOverOne)
{
   panel_->addLists({list("o1")}, FilmListsPanel::eOld, false);
   panel_->addLists({list("n1"), list("n2")}, FilmListsPanel::eNew, false);
   // The user cleared the first old name by hand: the next list still goes below o1's row.
   ChangeListiTableAdaptor adaptor(const_cast<oledb*>(&panel_->getTable()), UifStd::getColourScheme());
   // The position gives the field first and the row second, so (1, 0) is the old name in the first
   // row. Only the name is blanked: field 3 still holds o1's path, and the row goes on counting as
   // used. That is why o2 lands in the second row.
   adaptor.storeFieldText(LightweightString<wchar_t>(), XY<int>(1, 0));
   panel_->addLists({list("o2")}, FilmListsPanel::eOld, false);
   EXPECT_EQ(column(3)[0], folder_ + "o1.txt");
   EXPECT_EQ(column(3)[1], folder_ + "o2.txt");
}

TEST_F(FilmLists, SwappingRowsCarriesTheFullPathWithItsName)
{
   panel_->addLists({list("a"), list("b")}, FilmListsPanel::eOld, false);
   // The panel gives out its table as const, while the adaptor edits it in place. The cast makes
   // the adaptor work on the panel's own table, so the changes show up in column() afterwards.
   ChangeListiTableAdaptor adaptor(const_cast<oledb*>(&panel_->getTable()), UifStd::getColourScheme());
   // The first two arguments are the rows and the last is the field. Swapping a row with itself
   // changes nothing and reports false; swapping rows 0 and 1 reports true and moves the hidden
   // path in field 3 along with the name.
   EXPECT_FALSE(adaptor.swapFields(0, 0, 1));
   EXPECT_TRUE(adaptor.swapFields(0, 1, 1));
   EXPECT_EQ(column(1), (std::vector<std::string>{"b", "a"}));
   EXPECT_EQ(column(3), (std::vector<std::string>{folder_ + "b.txt", folder_ + "a.txt"}));
   EXPECT_EQ(column(0), (std::vector<std::string>{"1", "2"})) << "the index stays";
}

TEST_F(FilmLists, TheOutputIsNamedFromTheListsOrTheNameBox)
{
   panel_->addLists({list("A")}, FilmListsPanel::eOld, false);
   panel_->addLists({list("B")}, FilmListsPanel::eNew, false);
   // Each row pairs the typed name with the expected file. An empty box falls back to the list
   // names. "reel1DOC" has no dot, so ".txt" is appended; "reel1.DOC" keeps its extension in lower
   // case; "notes.text" has another extension, which is replaced by ".txt".
   const struct
   {
      const wchar_t* typed;
      std::string file;
   } rows[] = {{L"", "A to B.txt"}, {L"reel1DOC", "reel1DOC.txt"}, {L"reel1.DOC", "reel1.doc"}, {L"notes.text", "notes.txt"}};
   for (const auto& row : rows) {
      panel_->getOutputNameBox()->setString(row.typed);
      // Setting the box does not settle the output path by itself: collectOutFile reads the box
      // and the folder and works out the value that getOutputFile returns.
      panel_->collectOutFile();
      EXPECT_EQ(narrow(panel_->getOutputFile()), out_ + row.file) << narrow(row.typed);
   }
   EXPECT_EQ(narrow(prefs().getPreference("Cutlist directory", L"")), out_);
}

TEST_F(FilmLists, AChangeListRunWritesTheOutputAndTheInspectorShowsIt)
{
   // Old e1, e2, e3 against new e1, e3, e4: e1 and e3 are common, e2 is gone and e4 is added. The
   // output numbers the two changes 1 and 2.
   panel_->addLists({list("A", "e1\ne2\ne3\n")}, FilmListsPanel::eOld, false);
   panel_->addLists({list("B", "e1\ne3\ne4\n")}, FilmListsPanel::eNew, false);
   // The message does the work of the do-it button. The run is complete when sendMsg returns, so
   // the output can be read at once without running pending calls.
   sendMsg(panel_.get(), nullptr, StandardPanel::doItMsg);

   const std::string output = out_ + "A to B.txt";
   const std::string text = ZbTest::readFile(output);
   EXPECT_NE(text.find("1 DELETE e2\n"), std::string::npos) << text;
   EXPECT_NE(text.find("2 INSERT e4\n"), std::string::npos) << text;
   FilmLoggerPanel* logger = FilmLoggerPanel::instance;
   ASSERT_NE(logger, nullptr);
   EXPECT_EQ(logger->getFiles(), std::vector<LightweightString<wchar_t>>{wide(output)});
   ASSERT_TRUE(logger->getButton(0)->isActive());
   const std::vector<std::string> lines = logger->getLines();
   ASSERT_FALSE(lines.empty());
   EXPECT_NE(lines.back().find(output), std::string::npos) << "the result line names the output";

   // A second run leaves one logger, the second.
   sendMsg(panel_.get(), nullptr, StandardPanel::doItMsg);
   EXPECT_NE(FilmLoggerPanel::instance, nullptr);
   // The static instance names one logger at most and could not reveal a leftover from the first
   // run, so the top-level widgets are counted as well.
   int loggers = 0;
   for (Glob* glob : ZbTest::topLevelWidgets())
      loggers += dynamic_cast<FilmLoggerPanel*>(glob) ? 1 : 0;
   EXPECT_EQ(loggers, 1);

   FilmLoggerPanel::instance->getButton(0)->activate();
   // The click may leave the opening of the inspector to a queued call, so the queue is run before
   // the widget is looked up.
   Glib::runPendingCalls();
   edlwin* inspector = dynamic_cast<edlwin*>(ZbTest::findWidget("edlwin"));
   ASSERT_NE(inspector, nullptr);
   // The size is the number of lines shown: the heading checked next, and at least one line for
   // each of the two changes.
   ASSERT_GT(inspector->getSize(), 2u);
   EXPECT_EQ(narrow(inspector->getFieldText(XY<int>(0, 0))), "COMMENT: CHANGE LIST");
   EXPECT_EQ(inspector->getFileChooser(), nullptr) << "one file, no chooser";

   // Closing the logger leaves the inspector working.
   delete FilmLoggerPanel::instance;
   // Checks that the pointer still names a live widget, then reads a line again to show that the
   // inspector's text does not depend on the logger.
   EXPECT_TRUE(is_good_glob_ptr(inspector));
   EXPECT_EQ(narrow(inspector->getFieldText(XY<int>(0, 0))), "COMMENT: CHANGE LIST");
}

TEST_F(FilmLists, AMissingCompanionIsAnErrorAndNothingIsWritten)
{
   panel_->addLists({list("A", "e1\n")}, FilmListsPanel::eOld, false);
   const LightweightString<wchar_t> newList = list("B", "e2\n");
   // list() writes both files, so the companion is taken away afterwards. The ".txt" is still
   // there and the panel accepts it; the run fails when it needs the events.
   fs::remove(folder_ + "B.CDB");
   panel_->addLists({newList}, FilmListsPanel::eNew, false);
   sendMsg(panel_.get(), nullptr, StandardPanel::doItMsg);

   EXPECT_FALSE(fs::exists(out_ + "A to B.txt"));
   FilmLoggerPanel* logger = FilmLoggerPanel::instance;
   ASSERT_NE(logger, nullptr);
   EXPECT_TRUE(logger->getFiles().empty());
   EXPECT_FALSE(logger->getButton(0)->isActive()) << "nothing to inspect after a failed run";
   const std::vector<LoggerBase::Item> items = logger->getItems();
   ASSERT_FALSE(items.empty());
   EXPECT_EQ(items.back().outputType, iTaskLog::eError);
   EXPECT_NE(narrow(items.back().text).find("B.CDB"), std::string::npos);
   // The button is inactive, so inspect() is called directly. With no files to show it must return
   // without opening an inspector.
   logger->inspect();
   EXPECT_EQ(ZbTest::findWidget("edlwin"), nullptr);
}

TEST_F(FilmLists, AnOutputThatCannotBeWrittenStopsTheRunBeforeTheLogger)
{
   panel_->addLists({list("A", "e1\n")}, FilmListsPanel::eOld, false);
   panel_->addLists({list("B", "e2\n")}, FilmListsPanel::eNew, false);
   // With the folder gone the output cannot be created. The run ends before a logger is made, so
   // instance, null since the last tear-down, stays null. The options file lies outside this
   // folder and is written before the run gives up.
   fs::remove_all(out_);
   sendMsg(panel_.get(), nullptr, StandardPanel::doItMsg);
   EXPECT_EQ(FilmLoggerPanel::instance, nullptr);
   EXPECT_TRUE(fs::exists(narrow(FilmListsPanel::getOptionsFile()))) << "the options are still written";
}

TEST_F(FilmLists, TheOptionsFileCarriesTheRunAndKeepsUnknownKeys)
{
   // getOptions returns a reference, so these settings change the panel's own options and go into
   // the file at the next run.
   configb& options = panel_->getOptions();
   options.set("chg_roll_list", "0");
   // Stored in mixed case and later found as "vendor_key" and "VENDOR_KEY": keys are matched
   // without regard to case. The panel does not use this key and must pass it through unchanged.
   options.set("Vendor_Key", "kept");
   panel_->addLists({list("A", "e1\n")}, FilmListsPanel::eOld, false);
   panel_->addLists({list("B", "e1\n")}, FilmListsPanel::eNew, false);
   sendMsg(panel_.get(), nullptr, StandardPanel::doItMsg);

   // The file is read into a separate object, so the checks see what reached the disk and not what
   // the panel holds in memory.
   configb written;
   ASSERT_TRUE(written.readFromFile(FilmListsPanel::getOptionsFile()));
   // in() returns a position, or a negative number when the key is absent, so zero or more means
   // present. This loop tests presence; the values that matter are compared below.
   for (const char* key : {"PGM_ID", "PROJ_FILE", "PROJ_NAME", "OUTPUT_FILE", "LOG_FILE", "EDG_FILE", "CHAN_TYPE", "CHAN_NUM",
                           "some_lists", "vendor_key"})
      EXPECT_GE(written.in(key), 0) << key;
   EXPECT_EQ(written.read<LightweightString<char>>("chg_roll_list"), LightweightString<char>("0"));
   EXPECT_EQ(written.read<LightweightString<char>>("PGM_ID"), LightweightString<char>("14.7.3.132343"));
   EXPECT_EQ(written.read<LightweightString<char>>("some_lists"), LightweightString<char>("1"));
   EXPECT_EQ(written.read<LightweightString<char>>("OUTPUT_FILE"), LightweightString<char>((out_ + "A to B.txt").c_str()));

   // A new panel reads the file just written. "chg_roll_list" was saved as "0" yet comes back as
   // "1", while the unknown key keeps its value: the switches are reset on opening and the rest is
   // carried over.
   panel_.deleteGlob();
   panel_.set(dynamic_cast<FilmListsPanel*>(FilmListsPanel::create(nullptr)), true);
   EXPECT_EQ(panel_->getOptions().read<LightweightString<char>>("chg_roll_list"), LightweightString<char>("1"))
      << "the list switches are on at every opening";
   EXPECT_EQ(panel_->getOptions().read<LightweightString<char>>("VENDOR_KEY"), LightweightString<char>("kept"));
}

TEST_F(FilmLists, AnUnparsableOptionsFileIsIgnored)
{
   panel_.deleteGlob();
   // A well-formed entry stands before the line that cannot be parsed. Its absence afterwards
   // shows that the file is dropped as a whole and not read up to the bad line, while the defaults
   // remain. The panel is recreated because the file is read at creation.
   ZbTest::writeFile(narrow(FilmListsPanel::getOptionsFile()), "{\nchg_count_start=0\nnot an entry\n");
   panel_.set(dynamic_cast<FilmListsPanel*>(FilmListsPanel::create(nullptr)), true);
   EXPECT_LT(panel_->getOptions().in("chg_count_start"), 0);
   EXPECT_GE(panel_->getOptions().in("chg_summary_list"), 0);
}

TEST_F(FilmLists, ListsChosenInTheBrowserComeFromItsFolder)
{
   const LightweightString<wchar_t> chosen = list("reel2");
   sendMsg(panel_.get(), nullptr, "filmbox_generate_newed_list");
   FileBrowser* browser = panel_->getFileBrowser();
   ASSERT_NE(browser, nullptr);
   // The browser starts in the "Cutlist directory" preference, which the fixture pointed at out_.
   // The chosen list lies in folder_, so the preference has to change once the choice is made.
   EXPECT_EQ(narrow(browser->getFolder()), out_);
   ASSERT_TRUE(browser->setSelectedFileW(chosen));
   browser->choose();
   // The choice and the closing of the browser may be finished by queued calls, which have to run
   // before the table and the preference are checked.
   Glib::runPendingCalls();
   EXPECT_EQ(panel_->getFileBrowser(), nullptr);
   EXPECT_EQ(column(2), std::vector<std::string>{"reel2"});
   EXPECT_EQ(narrow(prefs().getPreference("Cutlist directory", L"")), folder_) << "the next browser starts there";
}

TEST_F(FilmLists, TheLoggerIsTitledForChangeListsAndOpensItsInspectorWhereANewOneGoes)
{
   panel_->addLists({list("A", "e1\n")}, FilmListsPanel::eOld, false);
   panel_->addLists({list("B", "e2\n")}, FilmListsPanel::eNew, false);
   sendMsg(panel_.get(), nullptr, StandardPanel::doItMsg);
   FilmLoggerPanel* logger = FilmLoggerPanel::instance;
   ASSERT_NE(logger, nullptr);
   EXPECT_EQ(ZbTest::wstring(logger->getTitle()), ZbTest::wstring(resourceStrW(10584)));
   const std::vector<LoggerBase::Item> items = logger->getItems();
   ASSERT_FALSE(items.empty());
   EXPECT_EQ(items.back().outputType, iTaskLog::eSuccess) << "the result line is a success";

   // An inspector is open already: the logger's opens offset from it.
   ZbTest::writeFile(ZbTest::homeFile("edl/open.edl"), "x\n");
   auto* open = new edlwin({wide(ZbTest::homeFile("edl/open.edl"))}, nullptr, UifStd::getColourScheme());
   // Taken while the first inspector is open and before the logger opens another, since the answer
   // depends on how many are open. The next line makes sure the spot differs from the first
   // inspector's, or the final comparison would prove nothing.
   const XY<int> at = edlwin::getPosForWindow();
   ASSERT_NE(at, XY<int>(open->xpos(), open->ypos()));
   logger->getButton(0)->activate();
   Glib::runPendingCalls();
   // Two inspectors are open by now, so a search by name could return either. The loop picks the
   // one that is not the test's own.
   edlwin* inspector = nullptr;
   for (Glob* glob : ZbTest::topLevelWidgets())
      if (auto* found = dynamic_cast<edlwin*>(glob); found && found != open)
         inspector = found;
   ASSERT_NE(inspector, nullptr);
   EXPECT_EQ(XY<int>(inspector->xpos(), inspector->ypos()), at);
}

// The project's files and the run's keys that the film library reads from the options.
TEST_F(FilmLists, TheOptionsNameTheProjectsFilesAndSayWhetherAllFourListsAreOn)
{
   // The fixture's panel was made before the project was opened. It is dropped here and a new one
   // is created once the project and its "LOG_FILE" option are in place.
   panel_.deleteGlob();
   const Cookie project = ZbTest::openTestProject("film-space", "Reels");
   ASSERT_FALSE(project.isNull());
   // The destructor returns to the lobby however the test ends, including when an ASSERT leaves it
   // early. Without it, later tests would start inside this project.
   struct BackToLobby
   {
      ~BackToLobby() { EditManager::setCurrentProject(EditManager::lobbyCookie(), 0); }
   } lobby;
   ASSERT_TRUE(EditManager::setProjOpt("LOG_FILE", "/logs/reels.log"));
   panel_.set(dynamic_cast<FilmListsPanel*>(FilmListsPanel::create(nullptr)), true);
   ASSERT_TRUE(panel_.valid());

   // Writes the options file through collectUif, without a run, and returns one value as read back
   // from disk. The check is an EXPECT because an ASSERT returns without a value and cannot stand
   // in a function that yields a string.
   const auto written = [this](const char* key) {
      panel_->collectUif();
      configb file;
      EXPECT_TRUE(file.readFromFile(FilmListsPanel::getOptionsFile()));
      return std::string(file.read<LightweightString<char>>(key).c_str() ? file.read<LightweightString<char>>(key).c_str() : "");
   };
   std::string folder = narrow(getProjectDirectory(Cookie(), LightweightString<wchar_t>()));
   // The file sits beside the project folder, not in it: "_filmbox.edg" is joined straight to the
   // folder's name. A trailing slash would put it inside, so slashes are stripped first.
   while (!folder.empty() && folder.back() == '/')
      folder.pop_back();
   EXPECT_EQ(written("EDG_FILE"), folder + "_filmbox.edg");
   EXPECT_EQ(written("LOG_FILE"), "/logs/reels.log") << "the project's log file";

   // Refers to the options of the panel that is current here. It is not used again after that
   // panel is replaced further down.
   configb& options = panel_->getOptions();
   for (const char* key : {"roll_list", "pull_list", "assembly_list", "optical_list"})
      options.set(key, "1");
   EXPECT_EQ(written("some_lists"), "0") << "all four lists";
   // Each switch is turned off alone and put back before the next, so every one of the four is
   // shown to matter. "some_lists" is "0" only while all four are "1".
   for (const char* key : {"roll_list", "pull_list", "assembly_list", "optical_list"}) {
      options.set(key, "0");
      EXPECT_EQ(written("some_lists"), "1") << key << " off";
      options.set(key, "1");
   }

   // A project without a log file: the file's "LOG_FILE" is empty and the project gets the empty one.
   panel_.deleteGlob();
   // The option is removed while no panel exists, and the next panel then finds none.
   EditManager::ProjOpts().remove("LOG_FILE");
   panel_.set(dynamic_cast<FilmListsPanel*>(FilmListsPanel::create(nullptr)), true);
   EXPECT_EQ(written("LOG_FILE"), "");
   // Being present and being empty are tested separately, because reading an absent key could look
   // the same as reading an empty one.
   EXPECT_GE(EditManager::ProjOpts().in("LOG_FILE"), 0);
   EXPECT_TRUE(EditManager::ProjOpts().read<LightweightString<char>>("LOG_FILE").empty());
}

TEST_F(FilmLists, TheOptionsWindowOpensBesideThePanel)
{
   sendMsg(panel_.get(), nullptr, "filmbox_code_opts");
   Glob* window = panel_->getOptionsWindow();
   ASSERT_NE(window, nullptr);
   // The offset is 50 to the right and 50 off the vertical position: a panel at (200, 300) puts
   // the window at (250, 250).
   EXPECT_EQ(XY<int>(window->xpos(), window->ypos()), XY<int>(panel_->xpos() + 50, panel_->ypos() - 50));
   auto* panel = dynamic_cast<StandardPanel*>(window);
   ASSERT_NE(panel, nullptr);
   EXPECT_EQ(ZbTest::wstring(panel->getTitle()), ZbTest::wstring(resourceStrW(10644)));
}

TEST_F(FilmLists, TheCommandOpensAPanelOnlyInAProject)
{
   // Counts the open panels of this type. The tests compare with the count taken beforehand, so it
   // does not matter whether the fixture's panel is among them.
   const auto panels = [] {
      int count = 0;
      for (Glob* glob : ZbTest::topLevelWidgets())
         count += dynamic_cast<FilmListsPanel*>(glob) ? 1 : 0;
      return count;
   };
   ASSERT_TRUE(EditManager::inLobby());
   const int before = panels();
   FilmListsPanel::show();
   EXPECT_EQ(panels(), before) << "in the lobby";

   ASSERT_FALSE(ZbTest::openTestProject("film-space", "Shown").isNull());
   struct BackToLobby
   {
      ~BackToLobby() { EditManager::setCurrentProject(EditManager::lobbyCookie(), 0); }
   } lobby;
   FilmListsPanel::show();
   EXPECT_EQ(panels(), before + 1);
   // The panel opened by show() is not held by the fixture, so it is deleted here. The fixture's
   // own panel is skipped because the tear-down deletes it.
   for (Glob* glob : ZbTest::topLevelWidgets())
      if (glob != panel_.get() && dynamic_cast<FilmListsPanel*>(glob))
         delete glob;
}

TEST_F(FilmLists, TheOutputNameBoxRefusesWhatAFileNameMayNotHold)
{
   // Goes through typing, where characters are filtered: of the whole string the letters, the
   // digit and the space remain. The dot is refused too, although setString puts one in the box in
   // the naming test above.
   panel_->getOutputNameBox()->getTextBox()->type(L"r*e?e\"l/|1><,'\\.: x");
   EXPECT_EQ(narrow(panel_->getOutputNameBox()->getString()), "reel1 x");
}

TEST_F(FilmLists, TheIndexColumnIsDimmed)
{
   panel_->addLists({list("A")}, FilmListsPanel::eOld, false);
   const Palette palette = UifStd::getColourScheme();
   ChangeListiTableAdaptor adaptor(const_cast<oledb*>(&panel_->getTable()), palette);
   // Fields 0 to 2 of the first row. The index is expected at 0.4 of the palette's text colour,
   // and the other two must leave the default colours as they were.
   for (int column = 0; column < 3; ++column) {
      TableCellColours colours;
      adaptor.getFieldColours(XY<int>(column, 0), colours);
      EXPECT_EQ(colours.text, column == 0 ? Palette::scaled(palette.text(0), 0.4) : TableCellColours().text) << column;
   }
}

// The EDL inspector ---------------------------------------------------------------------------

namespace {

// Tests create inspectors with a plain new and leave them to the tear-down, which deletes each one
// still open. A test that closes its own first uses a unique_ptr.
class EdlInspector : public testing::Test
{
protected:
   // Closing an inspector stores its size, and the tear-down closes some too. The preference is
   // removed before each test so that a size left by the last one does not replace the default.
   void SetUp() override { prefs().removePreference("Edl inspector window size"); }
   void TearDown() override
   {
      for (Glob* glob : ZbTest::topLevelWidgets())
         if (dynamic_cast<edlwin*>(glob))
            delete glob;
   }
   // Builds paths only and creates nothing. A test has to write the files it wants, and can name
   // one that does not exist to see how that is shown.
   static std::vector<LightweightString<wchar_t>> files(std::initializer_list<std::string> names)
   {
      std::vector<LightweightString<wchar_t>> paths;
      for (const std::string& name : names)
         paths.push_back(wide(ZbTest::homeFile("edl/" + name)));
      return paths;
   }
};

} // namespace

TEST_F(EdlInspector, EachNewInspectorOpensOffsetFromTheOpenOnes)
{
   ZbTest::writeFile(ZbTest::homeFile("edl/a.edl"), "TITLE\n");
   const XY<int> first = edlwin::getPosForWindow();
   EXPECT_EQ(first, glib_getPosForWindow(XY<int>(800, 480)));
   auto one = std::make_unique<edlwin>(files({"a.edl"}), nullptr, UifStd::getColourScheme());
   // Each open inspector moves the next position by 20 to the right and 20 off the vertical. With
   // two open the offset is 40, and with one closed it falls back to 20, whichever of them was
   // closed.
   EXPECT_EQ(edlwin::getPosForWindow(), XY<int>(first.x + 20, first.y - 20));
   auto two = std::make_unique<edlwin>(files({"a.edl"}), nullptr, UifStd::getColourScheme());
   EXPECT_EQ(edlwin::getPosForWindow(), XY<int>(first.x + 40, first.y - 40));
   one.reset();
   EXPECT_EQ(edlwin::getPosForWindow(), XY<int>(first.x + 20, first.y - 20)) << "counted by the open ones";

   // The size is stored on closing, so the resize has to come before the reset. The next inspector
   // then opens at 1000 by 600 instead of 800 by 480.
   two->resize(1000, 600);
   two.reset();
   EXPECT_EQ(edlwin::getSizeForWindow(), XY<int>(1000, 600));
   EXPECT_EQ(PersistableXY<int>(prefs().getPreference("Edl inspector window size", L"")), PersistableXY<int>(1000, 600));
   auto* three = new edlwin(files({"a.edl"}), nullptr, UifStd::getColourScheme());
   EXPECT_EQ(XY<int>(three->width(), three->height()), XY<int>(1000, 600));
}

TEST_F(EdlInspector, CommentLinesAreColouredByTheirText)
{
   // Leading spaces are skipped, but not a tab, and the line must then begin with "COMMENT"; no
   // colon is needed. "WARNING" anywhere after that makes it a warning. In "x COMMENT: WARNING"
   // the word is not at the start, so the line stays normal.
   const struct
   {
      const char* line;
      edlwin::eLineColour colour;
   } rows[] = {
      {"   COMMENT: tape WARNING: gap", edlwin::eWarning},
      {"COMMENT: reel 2", edlwin::eComment},
      {"COMMENTWARNING", edlwin::eWarning},
      {"x COMMENT: WARNING", edlwin::eNormal},
      {"\tCOMMENT", edlwin::eNormal},
      {"COMMEN", edlwin::eNormal},
      {"   ", edlwin::eNormal},
      {"", edlwin::eNormal},
   };
   for (const auto& row : rows)
      EXPECT_EQ(edlwin::colourOf(row.line), row.colour) << '"' << row.line << '"';

   ZbTest::writeFile(ZbTest::homeFile("edl/c.edl"), "COMMENT: WARNING\nCOMMENT: ok\n001 V C\n");
   auto* inspector = new edlwin(files({"c.edl"}), nullptr, UifStd::getColourScheme());
   const Palette palette = UifStd::getColourScheme();
   TableCellColours colours[3];
   // The colours start out as defaults and are passed in to be changed. The third line is no
   // comment, so its entry must come back untouched.
   for (int row = 0; row < 3; ++row)
      inspector->getFieldColours(XY<int>(0, row), colours[row]);
   EXPECT_EQ(colours[0].text, palette.warning());
   EXPECT_EQ(colours[1].text, palette.subheadingText());
   EXPECT_EQ(colours[2].text, TableCellColours().text) << "other lines keep the table's colours";
}

// The lines line up in columns: every character of the table's font is as wide as any
// other, and the column is as wide as the longest line in that font.
TEST_F(EdlInspector, TheLinesAreShownInAMonospacedFont)
{
   ZbTest::writeFile(ZbTest::homeFile("edl/m.edl"), "001  AX  V  C\niiiiiiiiiiiiiiiiiiii\nMMMM\n");
   auto* inspector = new edlwin(files({"m.edl"}), nullptr, UifStd::getColourScheme());
   const Zb::Ptr<iFont> font = inspector->getTable()->getFont();
   ASSERT_TRUE(font);
   EXPECT_NE(font, Glib::getDefaultFont(0)) << "not the toolkit's default font";
   // Ten narrow and ten wide letters measure the same only in a fixed-width font. The check for
   // more than zero rules out a font that measures everything as nothing.
   const int narrowWidth = font->measure(L"iiiiiiiiii", -1).x;
   EXPECT_GT(narrowWidth, 0);
   EXPECT_EQ(narrowWidth, font->measure(L"MMMMMMMMMM", -1).x);
   // The longest line has 20 characters, against 13 and 4 in the others. The column is that line's
   // width plus one text margin on each side.
   EXPECT_EQ(inspector->getColumnDefinitions()[0].width,
             font->measure(L"iiiiiiiiiiiiiiiiiiii", -1).x + 2 * TableColumnDescription::textMargin())
      << "the longest line by its bytes";
}

TEST_F(EdlInspector, AnyFileShowsAsLinesAndAnUnreadableOneAsNothing)
{
   // The length 14 is given because the text contains a zero byte, at which a plain C string would
   // end. It splits into four lines: "a", "b\0c", the two bytes that are not valid UTF-8, and
   // "long" without a line end.
   ZbTest::writeFile(ZbTest::homeFile("edl/odd.edl"), std::string("a\r\nb\0c\n\xff\xfe\nlong", 14));
   ZbTest::writeFile(ZbTest::homeFile("edl/big.edl"), "");
   // Grows the empty file to one byte over the limit without writing the content out.
   fs::resize_file(ZbTest::homeFile("edl/big.edl"), edlwin::maxFileBytes() + 1);
   auto* inspector = new edlwin(files({"odd.edl", "missing.edl", "big.edl"}), nullptr, UifStd::getColourScheme());
   EXPECT_EQ(inspector->getSize(), 4u);
   EXPECT_EQ(narrow(inspector->getFieldText(XY<int>(0, 0))), "a");
   EXPECT_EQ(narrow(inspector->getFieldText(XY<int>(0, 9))), "") << "past the lines";
   EXPECT_GT(inspector->getColumnDefinitions()[0].width, 0);

   DropDownMenuButton* chooser = inspector->getFileChooser();
   ASSERT_NE(chooser, nullptr);
   // Item 1 is the missing file and item 2 the one that is too big. Both still become the current
   // item, with no lines and the default width, so the chooser and the table agree.
   for (unsigned short index : {1, 2}) {
      chooser->chooseItem(index);
      EXPECT_EQ(inspector->getCurrent(), index);
      EXPECT_EQ(inspector->getSize(), 0u) << "an empty table";
      EXPECT_EQ(inspector->getColumnDefinitions()[0].width, 0) << "the default width";
   }
   chooser->chooseItem(0);
   EXPECT_EQ(inspector->getSize(), 4u);
   EXPECT_EQ(narrow(inspector->getTitle()), "odd.edl");
   fs::remove(ZbTest::homeFile("edl/big.edl"));
}

// The bound is the setting "EDLInspectorLimitMb": a file over it is refused with a message
// naming the bound; one within it shows its lines as they are, whatever their line ends.
TEST_F(EdlInspector, AFileOverTheBoundIsRefusedClearlyAndOneWithinItShowsEveryLine)
{
   const ZbTest::ScopedGlobalSetting limit("EDLInspectorLimitMb", "1");
   EXPECT_EQ(edlwin::maxFileBytes(), uint64_t(1) << 20);
   // Exactly the bound: short lines of every ending, the last without one.
   std::string within;
   std::vector<std::string> lines;
   // Stops at least 8 bytes short of 1 MiB, since a line adds at most 9 here, so the filler length
   // below cannot go negative. The order of the endings matters: a bare "\r" is followed by a line
   // ending in "\r\n", so an empty line there gives "\r\r\n", two breaks. A lone "\n" in that
   // place would join the "\r" and lose a line.
   for (int i = 0; within.size() < (1u << 20) - 16; ++i) {
      lines.push_back(i % 7 == 0 ? "" : "L" + std::to_string(i));
      within += lines.back() + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
   }
   lines.push_back(std::string((1u << 20) - within.size(), 'z'));
   within += lines.back();
   ASSERT_EQ(within.size(), 1u << 20);
   ZbTest::writeFile(ZbTest::homeFile("edl/within.edl"), within);
   // One byte more than the limit. Together with the file of exactly 1048576 bytes it fixes the
   // bound as inclusive.
   ZbTest::writeFile(ZbTest::homeFile("edl/over.edl"), within + "\n");

   // Cleared first so that the counts below cover this inspector alone: no message for the file
   // within the bound, one for the file over it.
   Journal::clear();
   auto* inspector = new edlwin(files({"within.edl", "over.edl"}), nullptr, UifStd::getColourScheme());
   EXPECT_EQ(Journal::count("makeMessage"), 0u);
   ASSERT_EQ(inspector->getSize(), lines.size());
   // An ASSERT stops at the first wrong row; an EXPECT could report many thousands of them after a
   // single shift.
   for (size_t row = 0; row < lines.size(); ++row)
      ASSERT_EQ(narrow(inspector->getFieldText(XY<int>(0, int(row)))), lines[row]) << "row " << row;
   EXPECT_EQ(std::string(inspector->getText().getLineBytes(unsigned(lines.size() - 1))), lines.back());

   inspector->getFileChooser()->chooseItem(1);
   EXPECT_EQ(inspector->getSize(), 0u) << "refused: nothing shown";
   ASSERT_EQ(Journal::count("makeMessage"), 1u);
   // The arguments are joined, so the test does not depend on which of them carries the file name,
   // the limit or the setting's name.
   std::string said;
   for (const Journal::Entry& entry : Journal::entries())
      if (entry.call == "makeMessage")
         for (const std::string& arg : entry.args)
            said += arg;
   EXPECT_NE(said.find("over.edl"), std::string::npos) << said;
   EXPECT_NE(said.find("1 MiB"), std::string::npos) << said;
   EXPECT_NE(said.find("EDLInspectorLimitMb"), std::string::npos) << said;

   // Zero, a negative number, one that is too large and a word all give the default. 4096 is not
   // cut down to some maximum, and the outer value "1" does not show through.
   for (const char* unusable : {"0", "-3", "4096", "many"}) {
      const ZbTest::ScopedGlobalSetting odd("EDLInspectorLimitMb", unusable);
      EXPECT_EQ(edlwin::maxFileBytes(), uint64_t(edlwin::kDefaultLimitMb) << 20) << unusable;
   }
}

TEST_F(EdlInspector, TheOwnerIsToldWhenTheInspectorGoes)
{
   ZbTest::writeFile(ZbTest::homeFile("edl/a.edl"), "x\n");
   class Owner : public Glob
   {
   public:
      Owner() : Glob(10, 10) {}
      // Keeps the text of the last message event and ignores other kinds, so heard holds what the
      // inspector sent as it went.
      int handleEvent(Event& event) override
      {
         if (event.type_ == eMessageEvent)
            heard = event.message_.c_str();
         return 1;
      }
      std::string heard;
   };
   const GlobHandle<Owner> owner(new Owner, true);
   auto inspector = std::make_unique<edlwin>(files({"a.edl"}), owner.get(), UifStd::getColourScheme());
   char expected[64];
   // The message carries the inspector's address, so the expected text is built while the pointer
   // is still held; after the reset, get() would return null.
   std::snprintf(expected, sizeof expected, "edlwin_has_gone %p", static_cast<void*>(inspector.get()));
   inspector.reset();
   EXPECT_EQ(owner->heard, expected);
}

TEST_F(EdlInspector, UntilOneIsClosedAnInspectorIs800By480)
{
   ZbTest::writeFile(ZbTest::homeFile("edl/a.edl"), "x\n");
   EXPECT_EQ(edlwin::getSizeForWindow(), XY<int>(800, 480));
   auto* inspector = new edlwin(files({"a.edl"}), nullptr, UifStd::getColourScheme());
   EXPECT_EQ(XY<int>(inspector->width(), inspector->height()), XY<int>(800, 480));
}

TEST_F(EdlInspector, TheEditButtonOpensTheShownFileAndTheTitleNamesIt)
{
   ZbTest::writeFile(ZbTest::homeFile("edl/a.edl"), "a\n");
   ZbTest::writeFile(ZbTest::homeFile("edl/b.edl"), "b\n");
   auto* inspector = new edlwin(files({"a.edl", "b.edl"}), nullptr, UifStd::getColourScheme());
   auto* edit = dynamic_cast<Button*>(inspector->find("edit_it"));
   ASSERT_NE(edit, nullptr);
   DropDownMenuButton* chooser = inspector->getFileChooser();
   ASSERT_NE(chooser, nullptr);
   ASSERT_EQ(chooser->getMenuData().size(), 2u);
   for (unsigned short i = 0; i < 2; ++i)
      EXPECT_EQ(narrow(chooser->getMenuData().getItem(i).getText().getString()), i == 0 ? "a.edl" : "b.edl") << "names without folders";
   // The first file is shown on opening, so the second is chosen first: both passes then make a
   // real change.
   for (const unsigned short index : {1, 0}) {
      const std::string name = index == 0 ? "a.edl" : "b.edl";
      inspector->getFileChooser()->chooseItem(index);
      EXPECT_EQ(narrow(inspector->getTitle()), name);
      // Each file's only line is the first letter of its name, so this shows that the content
      // changed along with the title.
      EXPECT_EQ(narrow(inspector->getFieldText(XY<int>(0, 0))), name.substr(0, 1));
      // Emptied before each click, so that exactly one request has to come from this one. It must
      // carry the full path, although the title and the menu show the bare name.
      NSWorkspace::sharedWorkspace()->clearRequests();
      edit->activate();
      const std::vector<NSWorkspace::Request> requests = NSWorkspace::sharedWorkspace()->requests();
      ASSERT_EQ(requests.size(), 1u);
      EXPECT_EQ(requests[0].targets, std::vector<std::string>{ZbTest::homeFile("edl/" + name)});
   }
}

// The film library stand-in --------------------------------------------------------------------

TEST(FilmLibrary, TheOutputCheckRefusesWhatCannotBeWritten)
{
   const std::string folder = ZbTest::homeFile("outcheck");
   fs::create_directories(folder + "/sub");
   // A result of 0 means that the file can be written. The others are refused: an empty path, a
   // path with no file name, one whose parent folder does not exist, and one that names an
   // existing folder.
   const struct
   {
      std::string path;
      int result;
   } rows[] = {{folder + "/list.txt", 0}, {"", 1}, {folder + "/", 1}, {folder + "/none/list.txt", 1}, {folder + "/sub", 1}};
   for (const auto& row : rows)
      EXPECT_EQ(outfile_uif_report(wide(row.path), false, nullptr, "filmbox_doit_NOW", 6, 0, 0), row.result) << row.path;
   // With no pairs to compare, the call must return something non-empty, even though the output
   // path itself could be written.
   EXPECT_FALSE(mr_make_changelist({}, wide(folder + "/x.txt"), configb(), LoggerHandle()).empty()) << "no pairs";
}
