// The change-list options window driven through the automation tree, as a user would: its
// pages, the form's choices and switches, and what reaches the options file.
#include "automation/UIAutomationTestSupport.h"
#include "LobbyAutomationSupport.h"
#include "outside/film/ChangeList.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/GlobalConfig.h"
#include "outside/utility/configb.h"
#include "support/Files.h"
#include "support/KeptPreferences.h"
#include "support/Text.h"
#include "uif/shell/FilmListsPanel.h"
#include "uif/shell/FilmLoggerPanel.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace ShellTest;
namespace fs = std::filesystem;

namespace {

// Each test starts with a live panel, its own folder as the cutlist directory and no options file,
// so no choice is stored yet. Tests press controls found from rootElement(), then check either the
// panel's block in memory through option() or the file, read back into a separate configb.
class FilmOptionsAutomation : public ZbTest::AutomationFixture
{
protected:
   void SetUp() override
   {
      ZbTest::AutomationFixture::SetUp();
      folder_ = ZbTest::homeFile("film-options") + "/";
      fs::create_directories(folder_);
      prefs().setPreference("Cutlist directory", ZbTest::wide(folder_));
      // A file left by an earlier test would bring its choices along, and "Count from" could then
      // no longer be expected to start empty. Removing a file that isn't there is no error.
      fs::remove(ZbTest::narrow(FilmListsPanel::getOptionsFile()));
      panel_.set(dynamic_cast<FilmListsPanel*>(FilmListsPanel::create(nullptr)), true);
      // A fatal failure here skips the test body, but TearDown() still runs, so it has to cope
      // with a handle that holds no panel.
      ASSERT_TRUE(panel_.valid());
   }

   void TearDown() override
   {
      // The audio test sets this to "0" in configuration shared by the tests; without the reset, a
      // later test would find no Audio page.
      GlobalConfig().setValue("", "allow_audio_timecode_changelist", "1");
      panel_.deleteGlob();
      delete FilmLoggerPanel::instance;
      pump();
      fs::remove_all(folder_);
      ZbTest::AutomationFixture::TearDown();
   }

   // Searches from the root again after the press, so a second call returns the new window's tabs.
   // Elements kept from an earlier call belong to the window it replaced.
   Element openOptions()
   {
      invoke(findDescribed(rootElement(), iUIAutomation::eButton, L"filmbox_code_opts"));
      return findDescribed(rootElement(), iUIAutomation::eTabbedDialogue, L"ChgOptionsTabs");
   }

   // Takes direct children with the tab role only, in tree order, so comparing the result checks
   // both the number of pages and their sequence.
   static std::vector<std::wstring> tabNames(const Element& tabs)
   {
      std::vector<std::wstring> names;
      for (const Element& child : tabs->getChildren())
         if (child->getRole() == iUIAutomation::eTab)
            names.emplace_back(child->getName().c_str());
      return names;
   }

   // Reads the block in memory, so a choice can be checked here before anything has been written
   // to disk.
   LightweightString<char> option(const char* key) { return panel_->getOptions().read<LightweightString<char>>(key); }

   GlobHandle<FilmListsPanel> panel_;
   std::string folder_;

private:
   // Put back once the fixture's tear-down is done.
   const ZbTest::KeptPreferences preferences_;
};

} // namespace

// The stages build on each other: the values picked in the form are the ones later expected in the
// file and in the reopened window.
TEST_F(FilmOptionsAutomation, ChoicesAndSwitchesReachTheBlockAndTheRunsFile)
{
   const Element tabs = openOptions();
   ASSERT_TRUE(tabs);
   EXPECT_EQ(tabNames(tabs), (std::vector<std::wstring>{L"General", L"Report", L"Audio"}));
   EXPECT_FALSE(findDescribed(rootElement(), iUIAutomation::eWidgetGroup, L"filmbox_chg_report_opts"))
      << "a page is filled when first shown";

   const Element general = find(tabs, named(iUIAutomation::eWidgetGroup, L"filmbox_chg_general_opts"));
   const Element countFrom = find(general, named(iUIAutomation::eButton, L"Count from"));
   ASSERT_TRUE(countFrom);
   EXPECT_EQ(as<iUIAutomation::iValue>(countFrom)->getValue(), LightweightString<wchar_t>()) << "nothing stored yet";
   EXPECT_FALSE(setValue(countFrom, L"7")) << "not one of the entries";
   EXPECT_TRUE(setValue(countFrom, L"0"));
   EXPECT_EQ(option("chg_count_start"), LightweightString<char>("0"));
   const Element inserts = find(general, named(iUIAutomation::eButton, L"Inserts on the"));
   // From blank, the first click gives "Left" and the second "Right"; the third, below, wraps to
   // "Left", which is the value the file must hold after the run.
   invoke(inserts);
   invoke(inserts);
   EXPECT_EQ(option("chg_insert_on_right"), LightweightString<char>("Right")) << "each click moves to the next entry";
   invoke(inserts);
   EXPECT_EQ(as<iUIAutomation::iValue>(inserts)->getValue(), LightweightString<wchar_t>(L"Left")) << "after the last, the first";

   // Showing the page is what creates the report group, so the lookup has to come after this.
   invoke(find(tabs, named(iUIAutomation::eTab, L"Report")));
   const Element report = find(tabs, named(iUIAutomation::eWidgetGroup, L"filmbox_chg_report_opts"));
   ASSERT_TRUE(report);
   const Element roll = find(report, named(iUIAutomation::eCheckbox, L"Roll list"));
   ASSERT_TRUE(roll);
   EXPECT_TRUE(as<iUIAutomation::iToggle>(roll)->isEnabled()) << "the list switches are on at every opening";
   as<iUIAutomation::iToggle>(roll)->setEnabled(false);
   pump();
   // Switching off stores an explicit "0" rather than leaving the key out.
   EXPECT_EQ(option("chg_roll_list"), LightweightString<char>("0"));

   // A run writes the block, the user's choices with it.
   ZbTest::writeFile(folder_ + "A.CDB", "e1\n");
   ZbTest::writeFile(folder_ + "B.CDB", "e1\n");
   // Each list has a .CDB of the same name beside it, written before the run starts: A is the old
   // side, B the new.
   panel_->addLists({ZbTest::wide(ZbTest::writeFile(folder_ + "A.txt", "cut list"))}, FilmListsPanel::eOld, false);
   panel_->addLists({ZbTest::wide(ZbTest::writeFile(folder_ + "B.txt", "cut list"))}, FilmListsPanel::eNew, false);
   invoke(findDescribed(rootElement(), iUIAutomation::eButton, L"DoIt"));
   // A fresh configb takes its values from disk, not from the panel's block. SetUp() removed the
   // file, so finding one proves it was written during this test.
   configb written;
   ASSERT_TRUE(written.readFromFile(FilmListsPanel::getOptionsFile()));
   EXPECT_EQ(written.read<LightweightString<char>>("chg_roll_list"), LightweightString<char>("0"));
   EXPECT_EQ(written.read<LightweightString<char>>("chg_count_start"), LightweightString<char>("0"));
   EXPECT_EQ(written.read<LightweightString<char>>("chg_insert_on_right"), LightweightString<char>("Left"));
   EXPECT_TRUE(panel_->getOptionsWindow()) << "the window stays open through a run";

   // Opened again, the window replaces the former one and shows what the block holds.
   const GlobHandle<> former(panel_->getOptionsWindow());
   const Element again = openOptions();
   ASSERT_TRUE(again);
   // The handle was taken before the second opening; afterwards getOptionsWindow() would no longer
   // lead to the first window.
   EXPECT_FALSE(former.valid());
   EXPECT_EQ(as<iUIAutomation::iValue>(find(again, named(iUIAutomation::eButton, L"Count from")))->getValue(),
             LightweightString<wchar_t>(L"0"));
}

TEST_F(FilmOptionsAutomation, WithoutTheAudioSettingTwoPagesAndTheAudioKeysStillPassOn)
{
   // Must precede openOptions(), since the pages are chosen when the window is built.
   GlobalConfig().setValue("", "allow_audio_timecode_changelist", "0");
   // Set directly in the block because no page offers it now; "Tape" must still come through to
   // the file.
   panel_->getOptions().set("chg_aud_srctc", "Tape");
   const Element tabs = openOptions();
   ASSERT_TRUE(tabs);
   EXPECT_EQ(tabNames(tabs), (std::vector<std::wstring>{L"General", L"Report"}));
   // Writes the options file without a full run, so this test needs no cut lists.
   panel_->collectUif();
   configb written;
   ASSERT_TRUE(written.readFromFile(FilmListsPanel::getOptionsFile()));
   EXPECT_EQ(written.read<LightweightString<char>>("chg_aud_srctc"), LightweightString<char>("Tape"));
}

TEST_F(FilmOptionsAutomation, TheWindowGoesWithThePanelWhoseBlockItWrites)
{
   ASSERT_TRUE(openOptions());
   // A handle can still be asked whether its window exists after the deletion, where a plain
   // pointer would dangle.
   const GlobHandle<> window(panel_->getOptionsWindow());
   ASSERT_TRUE(window.valid());
   // TearDown() calls deleteGlob() on this same handle again, so a second call has to be harmless.
   panel_.deleteGlob();
   EXPECT_FALSE(window.valid());
}
