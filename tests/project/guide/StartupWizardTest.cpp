// The first-run wizard and its pages, driven through their widgets.
#include "outside/toolkit/Button.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/IconCache.h"
#include "outside/toolkit/ImageView.h"
#include "outside/toolkit/LinkAwareMultiLineTextBox.h"
#include "outside/toolkit/TextBox.h"
#include "outside/toolkit/ScrollList.h"
#include "outside/toolkit/TextLabel.h"
#include "outside/toolkit/UifStd.h"
#include "outside/toolkit/WizardPanel.h"
#include "outside/utility/AppPaths.h"
#include "outside/utility/CommandMap.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/Journal.h"
#include "outside/utility/KeybindingManager.h"
#include "outside/utility/Localisation.h"
#include "outside/utility/SystemUtils.h"
#include "platform/AppKit/NSWorkspace.h"
#include "project/guide/StartupHelpPanel.h"
#include "project/guide/StartupKeyboardChooser.h"
#include "project/guide/StartupLanguagePanel.h"
#include "project/guide/StartupLayoutPanel.h"
#include "project/guide/StartupWelcomePanel.h"
#include "project/guide/StartupWizard.h"

#include "support/CursorShown.h"
#include "support/Files.h"
#include "support/GlobalSetting.h"
#include "support/OnExit.h"
#include "support/RootWindow.h"
#include "support/Text.h"
#include "support/ToolkitFixture.h"
#include "support/Widgets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using ZbTest::narrow;

namespace {

// Swaps the creator of the "Lobby" type for one that counts, so a test can see how often a wizard
// leads to the lobby without building the real one. Requests to the desktop are recorded by the
// workspace and cleared for each test.
class StartupWizardTest : public ZbTest::ToolkitFixture
{
protected:
   void SetUp() override
   {
      ZbTest::ToolkitFixture::SetUp();
      NSWorkspace::sharedWorkspace()->clearRequests();
      // The creator in use has to be fetched before it is replaced, as TearDown() needs it to put
      // things back.
      lobbyCreator_ = GlobManager::getUiComponentCreator("Lobby");
      GlobManager::replaceUiComponentType(
         "Lobby",
         [this](GlobCreationInfo*) {
            // The lambda holds `this`, so it must not stay registered after the fixture is gone.
            ++lobbies_;
            return new Glob(10, 10);
         },
         true);
   }
   void TearDown() override
   {
      // Done before the base class takes the toolkit down, and needed because the type table is
      // shared with other tests.
      GlobManager::replaceUiComponentType("Lobby", lobbyCreator_, true);
      ZbTest::ToolkitFixture::TearDown();
   }

   // The size is given in row heights, so the pages keep their proportions when the row height
   // changes. Its 15 rows leave room for the pictures and lists, which are 10 rows wide.
   static StandardPanel::InitArgs pageArgs()
   {
      StandardPanel::InitArgs args(15 * UifStd::getRowHeight(), 12 * UifStd::getRowHeight());
      return args;
   }

   // One request can carry several targets, so they are joined into one list; requests of other
   // kinds are left out.
   static std::vector<std::string> openedAddresses()
   {
      std::vector<std::string> addresses;
      for (const NSWorkspace::Request& request : NSWorkspace::sharedWorkspace()->requests())
         if (request.kind == NSWorkspace::eOpenURL)
            addresses.insert(addresses.end(), request.targets.begin(), request.targets.end());
      return addresses;
   }

   GlobManager::Creator lobbyCreator_;
   // Counts since the start of the test; a test that makes several wizards has to set it back
   // itself.
   int lobbies_ = 0;
};

std::string text(const UIString& s)
{
   return narrow(s.getString());
}

// Keeps the order of the list, so comparing the result checks sorting as well as content.
std::vector<std::string> rowsOf(const ScrollList* list)
{
   std::vector<std::string> rows;
   for (const LightweightString<wchar_t>& row : list->getItems())
      rows.push_back(narrow(row));
   return rows;
}

} // namespace

TEST_F(StartupWizardTest, FiveStagesInOrderWithTheirTitlesAndButtonTexts)
{
   const std::vector<Zb::Ptr<iWizardStage>> stages = StartupWizard::makeStages();
   const struct
   {
      // A string and not a pointer, because the first title is put together at run time and its
      // temporary would be gone after the table is built.
      std::string title;
      const char* forward;
   } expected[] = {
      {narrow(makeProductSpecific(11801)), "Next"},
      {"Language", "Next"},
      {"Key assignments", "Next"},
      {"Window style", "Next"},
      {"Learn more", "Start"},
   };
   // Has to stop the test on a mismatch: the loop runs over the stages and uses the same index for
   // the five expected entries.
   ASSERT_EQ(stages.size(), 5u);
   for (size_t i = 0; i < stages.size(); ++i) {
      EXPECT_EQ(text(stages[i]->getTitle()), expected[i].title) << "stage " << i;
      EXPECT_EQ(text(stages[i]->getBackText()), "Back") << "stage " << i << ": the first one too";
      EXPECT_EQ(text(stages[i]->getForwardText()), expected[i].forward) << "stage " << i;
   }
   // The title has the product's name worked into it, so it cannot be a plain resource id that is
   // looked up later.
   EXPECT_EQ(stages[0]->getTitle().getResId(), kNoResId) << "the welcome title is literal";
}

TEST_F(StartupWizardTest, TheWizardIsCentredAtItsSizeAndStepsThroughThePagesToOneLobby)
{
   // The type must be registered before a wizard can be made by its name.
   StartupWizard::registerUITypes();
   Glob* made = GlobManager::createGlob("StartupWizard", 0, 0);
   auto* wizard = dynamic_cast<WizardPanel*>(made);
   ASSERT_NE(wizard, nullptr) << "the type makes a wizard panel";
   // Tells whether the wizard still exists without touching the raw pointer, which is of no use
   // once the wizard has deleted itself.
   const GlobHandle<WizardPanel> alive(wizard);
   const int row = UifStd::getRowHeight();
   EXPECT_EQ(wizard->width(), 25 * row);
   EXPECT_EQ(wizard->height(), 17 * row);
   Glob* root = canvas_to_glob(glib_rootcanvas());
   // Halving whole numbers drops a half for odd sizes, so a difference of one is allowed.
   EXPECT_NEAR(wizard->getX() + wizard->width() / 2, root->width() / 2, 1) << "centred";
   EXPECT_NEAR(wizard->getY() + wizard->height() / 2, root->height() / 2, 1);

   const char* pages[] = {"StartupWelcomePanel", "StartupLanguagePanel", "StartupKeyboardChooser", "StartupLayoutPanel",
                          "StartupHelpPanel"};
   EXPECT_FALSE(wizard->getBackButton()->isActive()) << "nothing before the first stage";
   for (size_t i = 0; i < 5; ++i) {
      // Stops at the first wrong stage, as the checks on pages and buttons after it would only
      // repeat the same failure.
      ASSERT_EQ(wizard->getCurrentStage(), i);
      Glob* page = wizard->getPage(i);
      ASSERT_NE(page, nullptr);
      EXPECT_EQ(std::string(page->idstring().c_str()), pages[i]);
      EXPECT_TRUE(page->isVisible());
      EXPECT_EQ(page->parent(), wizard);
      if (i > 0) {
         EXPECT_FALSE(wizard->getPage(i - 1)->isVisible()) << "one page at a time";
      }
      // No click on the last page: the loop ends with stage 4 showing, so the "Start" text can be
      // checked before anything completes.
      if (i + 1 < 5)
         ZbTest::click(wizard->getForwardButton());
   }
   EXPECT_EQ(text(wizard->getForwardButton()->getLabel()), "Start");

   ZbTest::click(wizard->getBackButton());
   EXPECT_EQ(wizard->getCurrentStage(), 3u) << "Back";
   EXPECT_EQ(narrow(wizard->getTitle()), "Window style");
   // Returns to the last stage. Arriving there must not complete the wizard; that takes one more
   // click.
   ZbTest::click(wizard->getForwardButton());
   EXPECT_EQ(lobbies_, 0) << "nothing completes before Finish";

   ZbTest::click(wizard->getForwardButton());
   // This click reaches a wizard that has already completed. It must still exist at this point, so
   // its removal has to wait for a later turn, and it must not make a second lobby.
   ZbTest::click(wizard->getForwardButton());
   EXPECT_EQ(lobbies_, 1) << "completion makes exactly one lobby";
   ZbTest::pumpUntil([&] { return !alive.valid(); });
   EXPECT_FALSE(alive.valid()) << "the wizard goes once completed";
   // Counted again after the wizard has gone, in case its removal led to another lobby.
   EXPECT_EQ(lobbies_, 1);
}

TEST_F(StartupWizardTest, ReturnGoesOnAndTheCloseButtonOrEscapeLeavesTheWizardWhereItStands)
{
   StartupWizard::registerUITypes();
   // Sends the key through the general dispatch, not straight to the wizard, so the test also
   // covers the key finding its way there. The result is taken first and pending calls run
   // afterwards, so that the new stage can be read on return.
   const auto key = [](uint32_t code) {
      Event event(eKeyPress);
      event.keyboard_.key = code;
      const int taken = Glob::dispatch(event);
      Glib::runPendingCalls();
      return taken;
   };
   struct Row
   {
      const char* way;
      std::function<void(WizardPanel*)> leave;
   };
   const Row rows[] = {
      {"Escape", [&](WizardPanel*) { EXPECT_EQ(key(27), 1); }},
      {"close button", [](WizardPanel* wizard) { ZbTest::click(wizard->getCloseButton()); }},
   };
   for (const Row& row : rows) {
      SCOPED_TRACE(row.way);
      // The count from the row before would otherwise make this row see two lobbies.
      lobbies_ = 0;
      auto* wizard = dynamic_cast<WizardPanel*>(GlobManager::createGlob("StartupWizard", 0, 0));
      ASSERT_NE(wizard, nullptr);
      const GlobHandle<WizardPanel> alive(wizard);
      ASSERT_NE(wizard->getCloseButton(), nullptr) << "a way out in the title";
      EXPECT_EQ(key(13), 1);
      EXPECT_EQ(wizard->getCurrentStage(), 1u) << "Return goes on as Next does";
      EXPECT_EQ(key(3), 1);
      EXPECT_EQ(wizard->getCurrentStage(), 2u) << "so does Enter";
      // Leaves from stage 2, the middle of the wizard, so the way out is shown not to depend on
      // the last page.
      row.leave(wizard);
      ZbTest::pumpUntil([&] { return !alive.valid(); });
      EXPECT_FALSE(alive.valid()) << "the wizard goes";
      EXPECT_EQ(lobbies_, 1) << "to the lobby, as Start leads";
   }
}

TEST_F(StartupWizardTest, ThePagesPromiseOnlyWhatTheProgramDoes)
{
   // The key page points where a set can be chosen again: the key assignments' panel opens
   // this guide; it has no key editor.
   const std::string message = narrow(resourceStrW(14487));
   // Looks for phrases of the English text, so rewording resource 14487 means changing this test
   // with it.
   EXPECT_EQ(message.find("change each key"), std::string::npos) << message;
   EXPECT_NE(message.find("open this guide again from Key assignments"), std::string::npos) << message;
   // The help stage is named for its page, which leads to the video tutorials.
   EXPECT_EQ(text(StartupWizard::makeStages().back()->getTitle()), "Learn more");
}

TEST_F(StartupWizardTest, TheCommandMakesANewWizardEachTime)
{
   StartupWizard::registerUITypes();
   ASSERT_TRUE(CommandMap::instance()->exists("PrefsChooserTest"));
   CommandMap::instance()->callCommand("PrefsChooserTest", Cmd::Context());
   CommandMap::instance()->callCommand("PrefsChooserTest", Cmd::Context());
   int wizards = 0;
   // The comparison adds 0 or 1 per widget. Two calls must leave two wizards: the second neither
   // reuses nor replaces the first.
   for (Glob* glob : ZbTest::topLevelWidgets())
      wizards += dynamic_cast<WizardPanel*>(glob) != nullptr;
   EXPECT_EQ(wizards, 2);
}

TEST_F(StartupWizardTest, TheThumbnailOpensTheTutorialsPageOnALeftReleaseOnly)
{
   auto page = std::make_unique<StartupHelpPanel>(pageArgs());
   StartupHelpPanel::VideoThumbnail* thumb = page->getThumbnail();
   EXPECT_EQ(narrow(page->getTitleLabel()->getText().getString()), "Watch the video tutorials to learn the basics");
   EXPECT_TRUE(thumb->getImage()) << "quickstart.png";
   EXPECT_EQ(thumb->contextCursor(XY<int>(1, 1)), 20);

   // The row that opens the page comes last, because the check after the loop reads the address
   // left by that row.
   const struct
   {
      uint32_t type;
      int handled;
      size_t opened;
   } rows[] = {
      {eMouseLeftPress, 0, 0},
      {eMouseRightRelease, 0, 0},
      {eMouseRightPress, 0, 0},
      {eMouseLeftRelease, 1, 1},
   };
   for (const auto& row : rows) {
      // Requests are cleared per row, so `opened` counts this event alone.
      NSWorkspace::sharedWorkspace()->clearRequests();
      Event event(row.type);
      event.canvas_ = thumb->canvas();
      event.mouse_.local = XY<int>(5, 5);
      EXPECT_EQ(thumb->handleEvent(event), row.handled) << std::hex << row.type;
      // Checked between the event and the pending calls; only this order shows that the opening is
      // put off.
      EXPECT_TRUE(openedAddresses().empty()) << "the page opens on the next turn, not in the click";
      Glib::runPendingCalls();
      EXPECT_EQ(openedAddresses().size(), row.opened) << std::hex << row.type;
   }
   EXPECT_EQ(openedAddresses(), std::vector<std::string>{"https://www.example.com/tutorials"});

   NSWorkspace::sharedWorkspace()->clearRequests();
   ZbTest::click(thumb);
   // The page is destroyed while the call from the click is still waiting. The call must notice
   // this, and not use the deleted thumbnail.
   page.reset();
   Glib::runPendingCalls();
   EXPECT_TRUE(openedAddresses().empty()) << "a click whose call comes after the page went does nothing";
}

// Tests run with no desktop, where no browser can be started: the person is told where the
// tutorials are, not only the log.
TEST_F(StartupWizardTest, TheThumbnailWithNoBrowserToShowTheTutorialsTellsThePersonWhereTheyAre)
{
   auto page = std::make_unique<StartupHelpPanel>(pageArgs());
   // Cleared after the page is made, so that only lines caused by the click are looked at.
   Journal::clear();
   ZbTest::click(page->getThumbnail());
   Glib::runPendingCalls();
   // A second turn, because a call that runs in the first may itself leave another one waiting.
   Glib::runPendingCalls();
   std::vector<std::string> messages;
   for (const std::string& line : Journal::lines())
      if (line.rfind("makeMessage", 0) == 0)
         messages.push_back(line);
   ASSERT_EQ(messages.size(), 1u) << "a log line alone tells the person nothing";
   EXPECT_NE(messages.front().find("https://www.example.com/tutorials"), std::string::npos) << messages.front();
   // The placeholder must have been replaced by the address, not shown beside it.
   EXPECT_EQ(messages.front().find("$ADDRESS$"), std::string::npos);
}

TEST_F(StartupWizardTest, TheTutorialsHostComesFromTheConfigurationAndMustBeAPlainHost)
{
   {
      // The setting lasts for this block only, so it is put back before the bad hosts are tried. A
      // port is accepted as part of the host and kept in the address.
      ZbTest::ScopedGlobalSetting host("MakerWebHost", "learn.example.org:8443");
      EXPECT_EQ(narrow(StartupHelpPanel::getTutorialsAddress()), "https://learn.example.org:8443/tutorials");
   }
   // In a URL a slash or question mark ends the host, and what stands before an at sign is a user
   // name, so such values would change which page the address means. Each of them, like a space or
   // no text at all, gives an empty address.
   for (const char* bad : {"evil.example/x?", "user@host", "a b", ""}) {
      ZbTest::ScopedGlobalSetting host("MakerWebHost", bad);
      EXPECT_EQ(narrow(StartupHelpPanel::getTutorialsAddress()), "") << bad;
   }
}

TEST_F(StartupWizardTest, TheWelcomePageShowsItsPictureAndText)
{
   auto page = std::make_unique<StartupWelcomePanel>(pageArgs());
   EXPECT_TRUE(page->getPicture()->getImage()) << "welcome.png";
   EXPECT_EQ(page->getPicture()->width(), 10 * UifStd::getRowHeight());
   const std::string shown = narrow(page->getText()->getString());
   EXPECT_EQ(shown, narrow(resourceStrW(12067)) + "\n\n" + narrow(resourceStrW(14492)));
   // The text begins one widget gap to the right of the picture's edge, so it moves along when the
   // picture's width changes.
   EXPECT_EQ(page->getText()->xpos(), page->getPicture()->xpos() + page->getPicture()->width() + UifStd::getWidgetGap());
}

// The language page --------------------------------------------------------------------------

namespace {

const Zb::Localisation::Language kTestish{L"Testish", "tt"};
// These are the two texts that make up the language page's message, so the page visibly changes
// when this language is used.
const ResourceStringEntry kTestishTexts[] = {{14484, L"Tset egaugnal"}, {14485, L"Won"}};

} // namespace

TEST_F(StartupWizardTest, TheLanguagePageListsTheLanguagesAndAClickUsesOneAtOnce)
{
   Zb::Localisation::addLanguage(kTestish, kTestishTexts, 2);
   // The test expects row 0 to be selected at first, so it must not depend on the language an
   // earlier test left.
   Zb::Localisation::useLanguage(Zb::Localisation::getDefaultLanguage());

   auto page = std::make_unique<StartupLanguagePanel>(pageArgs());
   ScrollList* list = page->getList();
   EXPECT_EQ(rowsOf(list), (std::vector<std::string>{"English (default)", "Testish"}));
   EXPECT_EQ(list->getSelectedItem(), 0) << "the current language";
   EXPECT_EQ(list->width(), 10 * UifStd::getRowHeight());
   EXPECT_EQ(narrow(page->getMessageBox()->getString()), narrow(resourceStrW(14484)) + "\n\n" + narrow(resourceStrW(14485)));

   Journal::clear();
   list->click(1, false);
   EXPECT_EQ(Zb::Localisation::getCurrentLanguage(), kTestish);
   // The whole journal is compared, which checks the order and that nothing else happened. If
   // widgets were told first, they would fetch their texts while the old language was still in
   // use.
   EXPECT_EQ(Journal::lines(),
             (std::vector<std::string>{"Zb::Localisation::useLanguage(tt)", "GlobManager::handleUIChanges(8)"}))
      << "the language is used before everyone is told";
   EXPECT_EQ(narrow(page->getMessageBox()->getString()), "Tset egaugnal\n\nWon") << "the message in the new language";
   EXPECT_EQ(rowsOf(list), (std::vector<std::string>{"English (default)", "Testish"})) << "rows stay as built";

   Journal::clear();
   list->click(1, false);
   EXPECT_EQ(Journal::lines().size(), 2u) << "the current row clicked again still uses it and tells everyone";
   // -1 stands for a click that hits no row; it must not be used as an index.
   list->click(-1, false);
   EXPECT_EQ(Zb::Localisation::getCurrentLanguage(), kTestish) << "a click below the rows picks no language";

   // The selection is made when the page is built, so a new page is needed to see how an unknown
   // language is treated.
   page.reset();
   Zb::Localisation::useLanguage(Zb::Localisation::Language{L"Nowhere", "xx"});
   page = std::make_unique<StartupLanguagePanel>(pageArgs());
   EXPECT_EQ(page->getList()->getSelectedItem(), 0) << "an unsupported current language selects the first row";
   page.reset();
   // The language is program-wide, and other tests compare English texts.
   Zb::Localisation::useLanguage(Zb::Localisation::getDefaultLanguage());
}

// The keyboard page --------------------------------------------------------------------------

namespace {

// Makes the global preferences folder hold exactly these set files.
void makeSets(const std::vector<std::string>& names, const std::string& bytes = "{}")
{
   // File names are appended directly, so the folder must end with a separator. It is removed as a
   // whole first, which leaves no sets from an earlier call.
   const std::string folder = narrow(getPrefsDirectory(1));
   std::filesystem::remove_all(folder);
   std::filesystem::create_directories(folder);
   for (const std::string& name : names)
      ZbTest::writeFile(folder + name, bytes);
}

} // namespace

TEST_F(StartupWizardTest, TheKeyboardPageOffersThisPlatformsSetsInCodePointOrder)
{
   // Several rules meet in the long case. Files marked for another platform are left out, and so
   // is "night (mac osx)", as the mark must match in case. ".prefs" and "(Mac OSX).prefs" have no
   // name left to show. First letters are raised before sorting, so "aB" and "aa" become "AB" and
   // "Aa", and capital B comes before small a. That puts the default entry at index 3.
   const std::string folder = narrow(getPrefsDirectory(1));
   const struct
   {
      const char* name;
      std::vector<std::string> files;
      std::vector<std::string> rows;
      int selected;
      // Empty for the built-in default entry, which has no file behind it. In the last case a file
      // with the same shown name takes over the entry, and the row then carries that file's path.
      std::string selectedPath;
   } cases[] = {
      {"no sets", {}, {"Cobaltrine (default)"}, 0, ""},
      {"platforms and order",
       {"studio (Windows).prefs", "studio.prefs", "9lives.prefs", "zed.prefs", "aa.prefs", "aB.prefs",
        "night (mac osx).prefs", "late (Mac OSX).prefs", ".prefs", "(Mac OSX).prefs", "notes.txt"},
       {"9lives", "AB", "Aa", "Cobaltrine (default)", "Late", "Studio", "Zed"},
       3,
       ""},
      {"a set named as the default entry takes its place",
       {"cobaltrine (default) (Mac OSX).prefs", "alpha.prefs"},
       {"Alpha", "Cobaltrine (default)"},
       1,
       folder + "cobaltrine (default) (Mac OSX).prefs"},
   };
   for (const auto& c : cases) {
      // The folder is filled before the page is made, because the page reads it while it is being
      // built.
      makeSets(c.files);
      auto page = std::make_unique<StartupKeyboardChooser>(StartupKeyboardChooser::InitArgs(pageArgs()));
      EXPECT_EQ(rowsOf(page->getList()), c.rows) << c.name;
      EXPECT_EQ(page->getList()->getSelectedItem(), c.selected) << c.name;
      // Paths and rows run side by side by index, so their sizes must agree before the selected
      // index is used on the paths.
      ASSERT_EQ(page->getSetPaths().size(), c.rows.size()) << c.name;
      EXPECT_EQ(narrow(page->getSetPaths()[size_t(c.selected)]), c.selectedPath) << c.name;
   }

   makeSets({"studio.prefs", "studio (Mac OSX).prefs"});
   auto page = std::make_unique<StartupKeyboardChooser>(StartupKeyboardChooser::InitArgs(pageArgs()));
   EXPECT_EQ(rowsOf(page->getList()), (std::vector<std::string>{"Cobaltrine (default)", "Studio"}))
      << "two files of one text: the first listed stays";
}

TEST_F(StartupWizardTest, TheKeyboardPageNamesSetFilesForTheList)
{
   // The folder, the extension and the platform mark go, and an ASCII first letter is raised:
   // "/p/myset (Mac OSX).prefs" becomes "Myset". The é stays small. The mark is expected with a
   // space before it; without one, the one-letter name x gives an empty text.
   const struct
   {
      const wchar_t* path;
      const char* shown;
   } rows[] = {
      {L"/p/studio.prefs", "Studio"},
      {L"/p/myset (Mac OSX).prefs", "Myset"},
      {L"/p/Two words (Mac OSX).prefs", "Two words"},
      {L"/p/éclair.prefs", "éclair"},
      {L"/p/x(Mac OSX).prefs", ""},
   };
   for (const auto& row : rows)
      EXPECT_EQ(narrow(StartupKeyboardChooser::getDisplayString(row.path)), row.shown) << row.shown;
}

TEST_F(StartupWizardTest, AClickOnASetRestoresTheDefaultKeysThenImportsTheSet)
{
   // The same number is written out in the set file below, so the two have to be changed together.
   constexpr uint32_t kCtrlK = 0x0200004B;
   makeSets({"studio.prefs"}, R"({"Key : 0x0200004B": "ShowBins", "Import : studio": "yes"})");
   // This key is not in the set, so an import alone would leave it bound. Its disappearance after
   // the click is what proves that the defaults were restored.
   KeybindingManager::instance()->bindKey(ComplexKeyboardEvent(0, 'q'), "Quit");
   auto page = std::make_unique<StartupKeyboardChooser>(StartupKeyboardChooser::InitArgs(pageArgs()));
   EXPECT_EQ(narrow(page->getMessageBox()->getString()), narrow(resourceStrW(14486)) + "\n\n" + narrow(resourceStrW(14487)));
   EXPECT_EQ(std::string(KeybindingManager::instance()->findCommandBoundToKey(0, 'q', 0).c_str()), "Quit")
      << "nothing is applied when the page opens";

   // Row 1 is "Studio", since the default entry sorts before it.
   page->getList()->click(1, false);
   EXPECT_EQ(std::string(KeybindingManager::instance()->findCommandBoundToKey(0, kCtrlK, 0).c_str()), "ShowBins");
   EXPECT_EQ(std::string(KeybindingManager::instance()->findCommandBoundToKey(0, 'q', 0).c_str()), "")
      << "the defaults came back first";
   EXPECT_TRUE(prefs().getPreference("Import : studio", false));

   page->getList()->click(0, false);
   EXPECT_EQ(std::string(KeybindingManager::instance()->findCommandBoundToKey(0, kCtrlK, 0).c_str()), "")
      << "the default entry only restores the default keys";
   page.reset();
   // The import wrote this into the shared preferences, so it is taken out by hand.
   prefs().removePreference("Import : studio");
}

// The layout page ----------------------------------------------------------------------------

TEST_F(StartupWizardTest, TheLayoutPageSelectsTheArrangementInUseAndAClickSetsIt)
{
   // List positions and stored values run opposite ways: position 0 is the fixed layout, stored as
   // 1, and position 1 is floating windows, stored as 0.
   const std::vector<StartupLayoutPanel::Layout> layouts = StartupLayoutPanel::getLayouts();
   ASSERT_EQ(layouts.size(), 2u);
   EXPECT_EQ(text(layouts[0].name), "Fixed layout (default)") << "only the fixed choice is marked";
   EXPECT_EQ(text(layouts[1].name), "Floating windows");
   EXPECT_EQ(narrow(layouts[0].picture), narrow(getIconPath(L"Fixed.png")));
   EXPECT_EQ(narrow(layouts[1].picture), narrow(getIconPath(L"Flexible.png")));

   const struct
   {
      const char* name;
      // -1 is not used as the marker; -2 means that the preference is removed, which is different
      // from storing 0 even though both select the floating tile.
      int stored; // -2: none stored
      int selected;
   } rows[] = {{"unset", -2, 1}, {"flexible", 0, 1}, {"another value", 7, 1}, {"fixed", 1, 0}};
   // Only a stored 1 selects the fixed tile; 7 falls to the floating one. The page is made anew in
   // each row because it reads the preference while it is built.
   for (const auto& row : rows) {
      if (row.stored == -2)
         prefs().removePreference("UI : Window Arrangement");
      else
         prefs().setPreference("UI : Window Arrangement", row.stored);
      auto page = std::make_unique<StartupLayoutPanel>(pageArgs());
      EXPECT_EQ(page->getGrid()->getSelectedItem(), row.selected) << row.name;
   }

   // The last row left the fixed arrangement stored, so the first click below, on the floating
   // tile, is a real change.
   auto page = std::make_unique<StartupLayoutPanel>(pageArgs());
   StartupLayoutPanel::Grid* grid = page->getGrid();
   ASSERT_EQ(grid->getNumItems(), 2u);
   for (size_t i = 0; i < 2; ++i) {
      StartupLayoutPanel::LayoutItem* tile = grid->getItemAt(i);
      EXPECT_EQ(text(tile->getName()), text(layouts[i].name));
      const Zb::Rectangle<int> area = tile->getUserArea();
      // The upper edge of the user area is one row short of the tile's height, so the picture
      // cannot cover the name.
      EXPECT_EQ(area.y1, tile->height() - UifStd::getRowHeight()) << "a row along the top for the name";
   }
   ZbTest::click(grid->getItemAt(1));
   EXPECT_EQ(UifStd::getWindowArrangement(), 0);
   ZbTest::click(grid->getItemAt(0));
   EXPECT_EQ(UifStd::getWindowArrangement(), 1);
   EXPECT_EQ(grid->getSelectedItem(), 0);
   // Back to floating once more, to show that a tile which was selected before can be chosen
   // again.
   ZbTest::click(grid->getItemAt(1));
   EXPECT_EQ(UifStd::getWindowArrangement(), 0);

   std::string message;
   // The separator goes in front of each text but the first, so the expected message neither
   // begins nor ends with a blank line.
   for (const int id : StartupLayoutPanel::kMessageComponents)
      message += (message.empty() ? "" : "\n\n") + narrow(resourceStrW(id));
   EXPECT_EQ(narrow(page->getMessageBox()->getString()), message);
   page.reset();

   // The text is emptied before the new page is made, as the page puts its message together while
   // it is built.
   addResourceString(14488, L"");
   page = std::make_unique<StartupLayoutPanel>(pageArgs());
   // Two characters are enough: a separator left at the front would be exactly two newlines.
   EXPECT_EQ(narrow(page->getMessageBox()->getString()).substr(0, 2), narrow(resourceStrW(14489)).substr(0, 2))
      << "no blank line before the second text when the first is empty";
   page.reset();
   // Resource texts are program-wide, so 14488 gets words again for whatever runs next.
   addResourceString(14488, L"Choose how the editor arranges its windows.");
   prefs().removePreference("UI : Window Arrangement");
}

TEST_F(StartupWizardTest, ThePointerOverTheThumbnailShowsTheHand)
{
   const Zb::Ptr<iRootWindow> root = ZbTest::openRootWindow(1280, 800, false);
   ASSERT_TRUE(root);
   // Declared after `root`, so it runs before `root` is released, also when a failed ASSERT leaves
   // the test early.
   const ZbTest::OnExit detach([] { glib_rootcanvas()->setWindow(nullptr); });
   // Points the icon folder at the test resources for the length of this test.
   const ZbTest::ScopedGlobalSetting icons("icon_folder", narrow(ZB_TEST_RESOURCES_W));
   auto* page = new StartupHelpPanel(pageArgs());
   const StartupHelpPanel::VideoThumbnail* thumb = page->getThumbnail();
   // The middle of the thumbnail keeps the pointer well away from its borders, where a small
   // change in layout could move it off.
   const XY<int> middle(thumb->getX() + thumb->width() / 2, thumb->getY() + thumb->height() / 2);
   EXPECT_EQ(ZbTest::cursorAfterMoveTo(middle), ZbTest::kPointingHandCursor);
   // A second place on the same page, to show that the hand belongs to the thumbnail and not to
   // the whole page.
   const XY<int> title(page->getTitleLabel()->getX() + 2, page->getTitleLabel()->getY() + 2);
   EXPECT_EQ(ZbTest::cursorAfterMoveTo(title), "arrow");
}
