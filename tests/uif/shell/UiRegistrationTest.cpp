/*
 * Checks what registering the user interface leaves behind: creatable widget types, named
 * commands, theme parameters, and settings written to disk. Most tests clear the Journal, make one
 * registration or creation call, and compare the lines it logged with a fixed list, so both the
 * set of calls and their order count. GlobManager and CommandMap are process-wide, so what one
 * test registers is still there for the tests after it. The load-time tests therefore stand first,
 * before registerUiTypes() and registerGlobalFeatures() are called.
 */
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/GlobManager.h"
#include "OS/iOperatingSystem.h"
#include "OS/iSettings.h"
#include "OS/iShell.h"
#include "OS/iUtils.h"
#include "misc/PathsLite.h"
#include "outside/utility/CommandMap.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/GlobalConfig.h"
#include "outside/utility/Journal.h"
#include "support/Files.h"
#include "support/Text.h"
#include "uif/shell/UiRegistration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The journal's lines from the first one equal to `first`, in order.
std::vector<std::string> linesFrom(const std::string& first)
{
   // The lines are held in a local so that both iterators belong to the same vector. When nothing
   // equals `first` the result is empty, and a comparison with a filled list fails plainly.
   const std::vector<std::string> lines = Journal::lines();
   const auto start = std::find(lines.begin(), lines.end(), first);
   return std::vector<std::string>(start, lines.end());
}

// The lines that end with `suffix`, in order.
std::vector<std::string> linesEndingWith(const std::string& suffix)
{
   std::vector<std::string> out;
   // The length is tested before the comparison because the subtraction is unsigned: for a line
   // shorter than the suffix it would wrap to a huge offset and compare() would throw.
   for (const std::string& line : Journal::lines())
      if (line.size() >= suffix.size() && line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0)
         out.push_back(line);
   return out;
}

// Whether some file below HOME holds the text.
bool homeHolds(const std::string& text)
{
   // The whole tree is searched by content, so a caller need not know which file a setting lands
   // in. Directories and other irregular entries are skipped before reading.
   for (const auto& entry : std::filesystem::recursive_directory_iterator(ZbTest::home()))
      if (entry.is_regular_file() && ZbTest::readFile(entry.path()).find(text) != std::string::npos)
         return true;
   return false;
}

} // namespace

// Nothing here calls a registration function, so whatever is found was registered while the
// program loaded. Run after the registration tests, it could no longer tell the two apart.
TEST(UiRegistration, LoadTimeTypesAndTestCommandsExistBeforeStartUp)
{
   for (const char* type : {"MediaFilePreviewTile", "BinSubsetUI", "vtrblock", "qcardgen", "stripv", "toolbox",
                            "RootReelRack"})
      EXPECT_TRUE(GlobManager::canCreate(type)) << type;

   for (const char* name : {"JSONTest", "StringTest"}) {
      // A fresh record for each name, so nothing found for the first command can pass for the
      // second.
      CommandMapRec rec;
      ASSERT_TRUE(CommandMap::instance()->findCommand(name, rec)) << name;
      EXPECT_EQ(rec.scope_, 2u) << name;
      // This stops the test on a wrong count, because the next two lines index the first key item.
      ASSERT_EQ(rec.defaultKeys_.size(), 1u) << name;
      EXPECT_EQ(rec.defaultKeys_[0].flag_, 1u) << name << ": the empty key item";
      EXPECT_EQ(rec.defaultKeys_[0].key_, ComplexKeyboardEvent()) << name;
   }
   EXPECT_EQ(bogusFunctionToForceUiTypesLinkage(), 7);
}

// Both types are built through the manager by name, which shows that the creator stored at load
// time passes the size in the creation record on to the widget.
TEST(UiRegistration, LoadTimeCreatorsBuildFromTheRecordOrItsSettings)
{
   Journal::clear();
   GlobCreationInfo info(120, 40);
   for (const char* type : {"stripv", "toolbox"}) {
      const GlobHandle<Glob> glob(GlobManager::create(type, info), true);
      // An assertion, not an expectation, since the widget is dereferenced straight after.
      ASSERT_NE(glob.get(), nullptr) << type;
      EXPECT_EQ(glob->width(), 120) << type;
      EXPECT_EQ(glob->height(), 40) << type;
   }
   // The whole journal is compared, so one extra construction would fail. The StripView line
   // carries no size, which leaves the width and height checks above as the proof for that type.
   EXPECT_EQ(Journal::lines(), (std::vector<std::string>{"StripView::StripView", "Toolbox::Toolbox(120, 40)"}));
}

TEST(UiRegistration, RegisterUiTypesCallsTheRegistrationsInOrder)
{
   Journal::clear();
   registerUiTypes();

   // The order of this list is part of the expectation. A new registration has to be added at the
   // place where registerUiTypes() calls it, or it goes unnoticed by the comparison below.
   const std::vector<std::string> expected = {
      "FilmListsPanel::registerTypes",   "ExternalAppManagerPanel::registerTypes",
      "BatchImportPanel::registerTypes", "ExportPanel::registerTypes",
      "ImportIcon::registerTypes",       "ExportIcon::registerTypes",
      "VtrMonitorUI::registerTypes",     "ProjectCard::registerTypes",
      "CelStrip::registerTypes",         "AudioCelstrip::registerTypes",
      "SharkGenerator::registerTypes",   "ZbToolTip::registerTypes",
      "SoundMonitorPanel::registerTypes", "viewblok::registerTypes",
      "LabelCalculator::registerTypes",  "FloatingLogMetadataPanel::registerTypes",
      "registerEffectsPanels",           "StartupWizard::registerUITypes",
      "Gallery::initViewFactory"};
   // Lines that are not in the list are dropped, so other logging between the calls does no harm.
   // Repeats are kept, so a registration made twice still fails, as does a swapped pair.
   std::vector<std::string> seen;
   for (const std::string& line : Journal::lines())
      if (std::find(expected.begin(), expected.end(), line) != expected.end())
         seen.push_back(line);
   EXPECT_EQ(seen, expected);

   // These types are asked for by name alone; the list mixes names registered by the panels above
   // with names from the registration table.
   for (const char* type : {"VideoAnalysesPanel", "GalleryGenerator", "LanguageSetupPanel", "TestOutputsPanel",
                            "KeyBindingPanel", "tilev", "PlayoutViewer", "VoiceOverPanel", "viewer", "ScopePanel",
                            "ContentManagerItem", "TutorialViewerPanel", "UnpurchasedClipsView", "log_panel",
                            "RecordIcon", "ImportPanel", "ImportController", "ImportIcon", "ExportIcon", "filmbox",
                            "StartupWizard"})
      EXPECT_TRUE(GlobManager::canCreate(type)) << type;

   // Each table name reaches its own creator.
   const struct
   {
      const char* type;
      const char* creator;
   } creators[] = {{"ScopePanel", "VideoToolsPanel::create"}, {"viewer", "Viewer::create"},
                   {"tilev", "TileView::create"}, {"log_panel", "RecordPanel::create"},
                   {"GalleryGenerator", "GalleryGenerator::create"}};
   // The creators log their own name and return null here, so the journal is the evidence. It is
   // cleared on each turn: "viewer" must leave exactly "Viewer::create", and a name wired to its
   // neighbour's creator would leave the wrong line.
   for (const auto& c : creators) {
      Journal::clear();
      GlobCreationInfo info;
      EXPECT_EQ(GlobManager::create(c.type, info), nullptr) << c.type;
      EXPECT_EQ(Journal::lines(), std::vector<std::string>{c.creator}) << c.type;
   }
}

// Covers the command registrations as one unbroken run of journal lines, plus a few commands
// looked up by name.
TEST(UiRegistration, RegisterGlobalFeaturesRegistersTheCommandTablesInOrder)
{
   registerGlobalFeatures();

   EXPECT_TRUE(CommandMap::instance()->exists("ExitApp")) << "the exit filter comes first";
   // Whatever was logged before the first entry is skipped, but everything after it counts, so an
   // additional line in the middle or at the end breaks the match. The strings must equal the
   // logged text letter for letter, including the three m's in the StripView entry.
   EXPECT_EQ(linesFrom("NotifierBase::registerCommands"),
             (std::vector<std::string>{"NotifierBase::registerCommands",
                                       "EditCache::registerCommands",
                                       "FilmListsPanel::registerCommands",
                                       "LabelCalculator::registerCommands",
                                       "TwinPlayManager::registerCommands",
                                       "GalleryGenerator::registerCommands",
                                       "BinViewBase::registerCommands",
                                       "ProjectNavigator::registerCommands",
                                       "Vob::registerCommands",
                                       "SecondaryDisplay::registerCommands",
                                       "TrimObj::registerCommands",
                                       "StripView::registerCommmands",
                                       "vtr_register_commands",
                                       "registerKeybindableTransitionsCommands",
                                       "registerKeybindableMulticamCommands",
                                       "ChequerPanel::registerCommands",
                                       "OverlayPanel::registerTypes",
                                       "FixedAudioMixer::registerTypes",
                                       "EditAssociatesPanel::registerTypes",
                                       "DocumentAssociatesPanel::registerTypes"}));
   EXPECT_TRUE(CommandMap::instance()->exists("ToggleFullScreen"));
   EXPECT_TRUE(CommandMap::instance()->exists("Nudge forward")) << "the editing commands";
}

// The parameters are registered when "aa" is 1 or the advanced preference is on; the one
// combination that registers nothing is aa 0 with the preference off.
TEST(UiRegistration, ThemeParametersFollowAdvancedAppearance)
{
   const std::vector<std::string> all = {
      "StandardPanel::registerUIThemeParams", "Menu::registerUIThemeParams",   "MessageBase::registerUIThemeParams",
      "StatusMessage::registerUIThemeParams", "Warn::registerUIThemeParams",   "ZbToolTip::registerUIThemeParams",
      "Button::registerUIThemeParams",        "PushButton::registerUIThemeParams",
      "SettingsButton::registerUIThemeParams", "TableWidget::registerUIThemeParams"};
   // All four combinations are listed. With aa 0 the result follows the preference, while with aa
   // 1 it is true both times.
   const struct
   {
      int aa;
      bool advanced;
      bool registers;
   } cases[] = {{0, true, true}, {0, false, false}, {1, false, true}, {1, true, true}};
   for (const auto& c : cases) {
      // Both settings outlive a turn of the loop, so each case sets both and inherits nothing from
      // the one before.
      GlobalConfig().setValue("", "aa", c.aa);
      prefs().setPreference("Behaviour : Advanced appearance", c.advanced);
      // Cleared after the settings are changed, so that anything those changes log is not counted.
      Journal::clear();
      registerUIThemeParams();
      // The suffix starts with "::", which leaves out a line that is just the bare function name.
      // For the silent case the expected list is empty.
      EXPECT_EQ(linesEndingWith("::registerUIThemeParams"), c.registers ? all : std::vector<std::string>{})
         << "aa " << c.aa << ", advanced " << c.advanced;
   }
}

// "E1f" and "I1f" differ in their first letter alone, so it is that letter which decides whether
// the log is revealed.
TEST(UiRegistration, ContentManagerItemRevealsLogsButNotImages)
{
   const struct
   {
      const char* logId;
      bool reveals;
   } cases[] = {{"E1f", true}, {"I1f", false}, {"B20", true}};
   for (const auto& c : cases) {
      Journal::clear();
      GlobCreationInfo info;
      info.config.set("LogID", c.logId);
      // The function is called as a widget creator would be, with a creation record, but it works
      // by its side effect. Null is therefore expected whether or not something was revealed, and
      // the journal count tells the cases apart.
      EXPECT_EQ(revealItemInContentManager(&info), nullptr) << "never a widget";
      EXPECT_EQ(Journal::count("revealLogInBinView"), c.reveals ? 1u : 0u) << c.logId;
   }
}

TEST(UiRegistration, SaveSettingsPersistsBothSettingsFiles)
{
   // The two values differ, so each search below can be met by its own setting alone. Both are set
   // through the in-memory settings objects.
   OS()->shell()->getSettings(iSettings::eUser)->setValue("savedUser", "user-value-8d1", "Configuration");
   OS()->shell()->getSettings(iSettings::eGlobal)->setValue("savedGlobal", "global-value-3f7", "Configuration");
   // Without this check the test could pass on a setValue() that writes through at once, and would
   // then say nothing about saveSettings().
   EXPECT_FALSE(homeHolds("user-value-8d1")) << "nothing is written before";

   saveSettings();

   EXPECT_TRUE(homeHolds("user-value-8d1"));
   EXPECT_TRUE(homeHolds("global-value-3f7"));
}

TEST(UiRegistration, StringTestReportsBothTimings)
{
   // The command prints its timings to standard output, so the capture has to be running before
   // the call.
   testing::internal::CaptureStdout();
   ASSERT_TRUE(CommandMap::instance()->callCommand("StringTest", Cmd::Context()));
   const std::string out = testing::internal::GetCapturedStdout();
   const size_t shared = out.find("StringTest NEW strings : ");
   const size_t standard = out.find("StringTest OLD strings : ");
   // Both positions are checked first, because npos is the largest size_t and a missing second
   // line would otherwise satisfy the order check.
   ASSERT_NE(shared, std::string::npos) << out;
   ASSERT_NE(standard, std::string::npos) << out;
   EXPECT_LT(shared, standard);
}

// Runs the command twice, first with no file and then with one in the user data directory. The
// file name is appended to that path directly, so the path has to end with a separator.
TEST(UiRegistration, JSONTestReadsItsFileWhenThereIsOne)
{
   testing::internal::CaptureStdout();
   // A missing file is not a failure: the command still returns true and prints nothing.
   EXPECT_TRUE(CommandMap::instance()->callCommand("JSONTest", Cmd::Context()));
   EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "no file: nothing to read";

   // A document that is not JSON is refused by the parser with one log line.
   ZbTest::writeFile(ZbTest::narrow(Zb::PathsLite::getUserDataPath()) + "JSONTest.json", "{\"a\": [1, 2, 3]");
   // A second capture, started once the file is in place, so the output belongs to this run alone.
   testing::internal::CaptureStdout();
   EXPECT_TRUE(CommandMap::instance()->callCommand("JSONTest", Cmd::Context()));
   EXPECT_NE(testing::internal::GetCapturedStdout(), "") << "the whole file was read and parsed";
}
