// The lobby's settings menu: what it offers against the screens, the video hardware and the
// preferences, and what its entries do, picked as a user clicks them.
#include "LobbyFixture.h"
#include "OS/iOperatingSystem.h"
#include "OS/iWindowManager.h"
#include "outside/media/UIHWDeviceManager.h"
#include "outside/media/ZbVideoResourceInfo.h"
#include "outside/editorpanels/Tools.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/Hint.h"
#include "outside/toolkit/Logger.h"
#include "outside/toolkit/RootWindowEventHandler.h"
#include "outside/toolkit/UifStd.h"
#include "outside/toolkit/ZbToolTip.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/Localisation.h"
#include "outside/utility/UIBackgroundTasksQueue.h"
#include "platform/AppKit/WindowServer.h"
#include "project/guide/HintManager.h"
#include "project/lobby/FullscreenProjectBrowser.h"
#include "project/lobby/LobbySetupPanel.h"
#include "project/rooms/FullscreenPreviewWindow.h"
#include "project/rooms/SecondaryDisplay.h"

#include "support/Files.h"
#include "support/KeptPreferences.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Devices = std::vector<LightweightString<char>>;

// Screens stand side by side with their lower edges at 0. Only the left edge and the size vary: a
// screen of width 1280 at 1920 ends at 3200, where the next one starts.
WindowServer::Screen screen(double x, double width, double height)
{
   return WindowServer::screenWithFrame(NSMakeRect(x, 0, width, height));
}

// The formats made here differ in size alone; the first argument is the same for all of them.
ShotVideoMetadata format(uint32_t width, uint32_t height)
{
   return ShotVideoMetadata(0x32595559, width, height);
}

// The journal's lines of one call, oldest first.
std::vector<std::string> journalled(const std::string& call)
{
   // A line counts if it is the bare name or the name followed by an opening bracket.
   // "makeMessage" thus finds "makeMessage(...)" but not the line of a call whose name merely
   // begins that way.
   std::vector<std::string> out;
   for (const std::string& line : Journal::lines())
      if (line == call || line.rfind(call + "(", 0) == 0)
         out.push_back(line);
   return out;
}

// The menu as lines: "# header", "- " before an inactive entry, options or sub-entries in
// braces and the one shown as chosen after "=".
std::vector<std::string> describe(const MenuGlob& menu)
{
   // Turns the menu into text so that one comparison covers the entries, their order, their
   // activity and their choices. A failure then shows both menus in readable form.
   std::vector<std::string> lines;
   for (const MenuItem& item : menu.getItems()) {
      // A header is marked as such whether or not it is enabled; the mark for inactive entries is
      // put on other items only.
      std::string line = item.isGroupHeader() ? "# " : item.isEnabled() ? "" : "- ";
      line += ZbTest::narrow(item.getText().getString());
      std::vector<std::string> choices;
      // Options and sub-entries go into one list, options first, because the expected lines do not
      // tell them apart. Both appear between the braces.
      for (const UIString& option : item.getOptions())
         choices.push_back(ZbTest::narrow(option.getString()));
      for (const MenuItem& sub : item.getSubItems())
         choices.push_back(ZbTest::narrow(sub.getText().getString()));
      if (!choices.empty()) {
         line += " {";
         for (size_t i = 0; i < choices.size(); ++i)
            line += (i ? ", " : "") + choices[i];
         // The index counts from 0 within the braces: "Hints {On, Off} =1" shows Off. Entries
         // without choices get neither braces nor index.
         line += "} =" + std::to_string(item.getChosenIndex());
      }
      lines.push_back(line);
   }
   return lines;
}

class BrowserMenuTest : public ZbTest::LobbyFixture
{
protected:
   // Puts the shared state that the menu reads to a known start: preferences, devices, formats,
   // tool-tip speed and language. The browser is not made here, so a test can still change this
   // state before the first opening.
   void SetUp() override
   {
      LobbyFixture::SetUp();
      // Removed and not set to a value, so that a test which leaves them alone sees the defaults.
      for (const char* key : {"Behaviour : flexible layout", "UI : Show hints", "Fullscreen preview monitor"})
         prefs().removePreference(key);
      prefs().setPreference("UI : Window Arrangement", 0);
      UIHWDeviceManager::instance()->setDevices({});
      UIHWDeviceManager::instance()->setAvailableVideoOutputFormats({});
      UIHWDeviceManager::instance()->setPreferredOutputFormat(ShotVideoMetadata());
      UIHWDeviceManager::instance()->setConsoleEnabled(false);
      ZbVideoResourceInfo::setComponentOutputActive(false);
      ZbToolTip::speed_ = ZbToolTip::eNormal;
      Zb::Localisation::useLanguage(Zb::Localisation::getDefaultLanguage());
      UIBackgroundTasksQueue::instance()->setManualRun(true);
      root_ = OS()->windowMgr()->createRootWindow();
      iRootWindow::InitArgs args;
      args.size = XY<int>(1280, 720);
      args.maximised = false;
      args.titleBar = false;
      args.eventHandler = Zb::Ptr<iEventHandler>(new RootWindowEventHandler);
      ASSERT_TRUE(root_->realize(args));
      // The canvas is given a plain pointer, while root_ holds the window. The tear-down therefore
      // has to detach the canvas before it lets the window go.
      glib_rootcanvas()->setWindow(root_.get());
      // Comes last, so that the journal starts with the test's own calls and not with those of the
      // set-up.
      Journal::clear();
   }

   void TearDown() override
   {
      // Queued tasks run while the browser and the root window still exist, since a task may write
      // into a panel that belongs to them.
      UIBackgroundTasksQueue::instance()->runQueuedTasks();
      UIBackgroundTasksQueue::instance()->setManualRun(false);
      // The browser goes before the window is detached from the root canvas, and the window is
      // released last of the three.
      browser_.reset();
      glib_rootcanvas()->setWindow(nullptr);
      root_ = Zb::Ptr<iRootWindow>();
      WindowServer::setScreens({screen(0, 1920, 1080)});
      UIHWDeviceManager::instance()->setDevices({});
      ZbToolTip::speed_ = ZbToolTip::eNormal;
      Zb::Localisation::useLanguage(Zb::Localisation::getDefaultLanguage());
      for (const char* key : {"Behaviour : flexible layout", "UI : Show hints", "Fullscreen preview monitor"})
         prefs().removePreference(key);
      // Panel types that a test registered must not stay for the next one.
      GlobManager::clearRegistrations();
      LobbyFixture::TearDown();
   }

   // Makes the browser on first use, so that screens and devices set at the start of a test are
   // already in place.
   FullscreenProjectBrowser& browser()
   {
      if (!browser_)
         browser_.reset(new FullscreenProjectBrowser(FullscreenProjectBrowser::InitArgs()));
      return *browser_;
   }

   // The settings button pressed: the menu it opens.
   MenuGlob& openMenu()
   {
      // The button toggles: pressing it while the menu is open would close it. It is therefore
      // pressed only when there is no menu.
      if (!browser().getSettingsMenu())
         browser().getSettingsButton()->activate();
      MenuGlob* menu = browser().getSettingsMenu();
      EXPECT_NE(menu, nullptr);
      return *menu;
   }

   // A click on the shown row of that name, as the user (or the automation tree) gives it.
   void pick(const std::string& name)
   {
      // Opens the menu if need be, so each pick stands by itself although the pick before it has
      // closed the menu.
      MenuGlob& menu = openMenu();
      for (const Menu::ShownEntry& row : menu.getShownEntries()) {
         // An option is a row of its own, named by its entry and its text, such as "Hints : Off".
         // A command has only its own name.
         if (ZbTest::narrow(menu.getMenuData().getItem(row.item).getText().getString()) != name)
            continue;
         for (uint32_t type : {uint32_t(eMouseLeftPress), uint32_t(eMouseLeftRelease)}) {
            Event event(type);
            event.canvas_ = menu.canvas();
            // The middle of the row, in the menu's own coordinates: a row from 10 to 30 in height
            // is hit at 20.
            event.mouse_.local = XY<int>((row.rect.x0 + row.rect.x1) / 2, (row.rect.y0 + row.rect.y1) / 2);
            menu.handleEvent(event);
         }
         // Work that the click put off is done before the caller looks. The loop is left straight
         // after, because the menu whose rows it walks may be gone by then.
         Glib::runPendingCalls();
         return;
      }
      ADD_FAILURE() << "no row " << name;
   }

   Zb::Ptr<iRootWindow> root_;
   std::unique_ptr<FullscreenProjectBrowser> browser_;

private:
   // Put back once the fixture's tear-down is done.
   const ZbTest::KeptPreferences preferences_;
};

} // namespace

TEST_F(BrowserMenuTest, TheMenuOffersWhatTheScreensHardwareAndPreferencesAllow)
{
   // These lines are the same in every case; only the middle part depends on screens, hardware and
   // preferences.
   const std::vector<std::string> head = {"# Project spaces", "- Manage project spaces...",
                                          "# User interface", "Key assignments...",
                                          "Appearance...",    "Language {English, Edit wording...} =0"};
   const std::vector<std::string> tail = {"Output tests", "Graphics tests", "# About", "Credits"};
   const struct
   {
      const char* name;
      std::vector<WindowServer::Screen> screens;
      Devices devices;
      // An index into devices. It is not used when that list is empty.
      int current;
      // The order given here does not matter: 1080, 486 and 720 are expected as 486, 720 and 1080
      // after "Automatic". With 1280x720 preferred, the index is therefore 2.
      std::set<ShotVideoMetadata> formats;
      ShotVideoMetadata preferred;
      // Without the flexible layout the "Window style" line is missing altogether. For hints and
      // component output "On" comes first, so true is shown as index 0 and false as 1.
      bool flexible, hints, componentOutput;
      // "Preview monitor" appears only with more than one screen. "Component output" appears only
      // if the board is among the devices, and is inactive unless the board is the current one. A
      // preferred format that is not offered is shown as index 0.
      std::vector<std::string> middle;
   } cases[] = {
      {"one screen, no device",
       {screen(0, 1920, 1080)},
       {},
       0,
       {},
       {},
       true,
       true,
       false,
       {"Hints {On, Off} =0", "Tooltips {Slow, Normal, Fast} =1", "Window style {Fixed layout, Floating windows} =1",
        "# Video hardware", "Console support {On, Off} =1", "- Video device {None} =0"}},
      {"three screens, the board not current, formats by height",
       {screen(0, 1920, 1080), screen(1920, 1280, 720), screen(3200, 1920, 1080)},
       {"Deck", "Studio output board"},
       0,
       {format(1920, 1080), format(720, 486), format(1280, 720)},
       format(1280, 720),
       false,
       false,
       true,
       {"Preview monitor {1, 2, 3} =1", "Hints {On, Off} =1", "Tooltips {Slow, Normal, Fast} =1", "# Video hardware",
        "Console support {On, Off} =1", "Video device {Deck, Studio output board} =0", "- Component output {On, Off} =0",
        "Output format {Automatic, 720x486p YUY2, 1280x720p YUY2, 1920x1080p YUY2} =2"}},
      {"the board current, a preferred format not offered, no formats at all",
       {screen(0, 1920, 1080), screen(1920, 1920, 1080)},
       {"Studio output board", "Deck"},
       0,
       {},
       format(640, 480),
       true,
       true,
       false,
       {"Preview monitor {1, 2} =1", "Hints {On, Off} =0", "Tooltips {Slow, Normal, Fast} =1",
        "Window style {Fixed layout, Floating windows} =1", "# Video hardware", "Console support {On, Off} =1",
        "Video device {Studio output board, Deck} =0", "Component output {On, Off} =1",
        "- Output format {No output format is available, Automatic} =0"}},
      {"a preferred format not among those offered",
       {screen(0, 1920, 1080)},
       {"Deck", "Tape"},
       1,
       {format(1920, 1080)},
       format(640, 480),
       true,
       true,
       false,
       {"Hints {On, Off} =0", "Tooltips {Slow, Normal, Fast} =1", "Window style {Fixed layout, Floating windows} =1",
        "# Video hardware", "Console support {On, Off} =1", "Video device {Deck, Tape} =1",
        "Output format {Automatic, 1920x1080p YUY2} =0"}},
   };
   ASSERT_EQ(OS()->windowMgr()->getCaps() & 2, 2u) << "this window manager keeps the title bar: no entry for it";
   for (const auto& c : cases) {
      // All of the state is set before the menu opens, because the menu reads it while it is being
      // built.
      WindowServer::setScreens(c.screens);
      UIHWDeviceManager* hardware = UIHWDeviceManager::instance();
      hardware->setDevices(c.devices);
      // With no devices there is nothing to make current, and the index would point into an empty
      // list.
      if (!c.devices.empty())
         hardware->setCurrentHW(c.devices[size_t(c.current)], ShotVideoMetadata());
      hardware->setAvailableVideoOutputFormats(c.formats);
      hardware->setPreferredOutputFormat(c.preferred);
      prefs().setPreference("Behaviour : flexible layout", c.flexible);
      prefs().setPreference("UI : Show hints", c.hints);
      ZbVideoResourceInfo::setComponentOutputActive(c.componentOutput);

      std::vector<std::string> want = head;
      want.insert(want.end(), c.middle.begin(), c.middle.end());
      want.insert(want.end(), tail.begin(), tail.end());
      EXPECT_EQ(describe(openMenu()), want) << c.name;
      // Closing the menu is also what makes the next case build a new one; openMenu would
      // otherwise return the one still open.
      browser().getSettingsButton()->activate();
      EXPECT_EQ(browser().getSettingsMenu(), nullptr) << "a second press closes the menu";
   }
}

TEST_F(BrowserMenuTest, TheMenuIsBuiltAfreshAtEachOpening)
{
   MenuGlob& menu = openMenu();
   EXPECT_EQ(menu.findEntry(L"Hints")->getChosenIndex(), 0);
   EXPECT_EQ(menu.getTitle().getString(), LightweightString<wchar_t>(L"Settings"));
   // Closes the first menu, so the next call to openMenu builds another. The checks after it use
   // the new reference.
   browser().getSettingsButton()->activate();

   prefs().setPreference("UI : Show hints", false);
   // A language that the menu has no entry for, to show what is marked as chosen when the one in
   // use cannot be found.
   Zb::Localisation::useLanguage(Zb::Localisation::Language{L"Nowhere", "xx"});
   MenuGlob& again = openMenu();
   EXPECT_EQ(again.findEntry(L"Hints")->getChosenIndex(), 1);
   EXPECT_EQ(again.findEntry(L"Language")->getChosenIndex(), 0) << "a language not offered shows the default one";
}

TEST_F(BrowserMenuTest, OptionsChangeTheirSettingsAndTheMenuCloses)
{
   // The third screen has a width that no other has, so the size of the preview shows which screen
   // it went to.
   WindowServer::setScreens({screen(0, 1920, 1080), screen(1920, 1280, 720), screen(3200, 1600, 900)});
   UIHWDeviceManager::instance()->setDevices({"Deck", "Studio output board"});
   UIHWDeviceManager::instance()->setAvailableVideoOutputFormats({format(1920, 1080), format(1280, 720)});
   // Two keys that look alike: the first belongs to a hint, the second merely shares the
   // beginning. Switching hints off must remove the first and keep the second.
   prefs().setPreference(Hint::keyOf(45), true);
   prefs().setPreference("Hint : notes", true);

   pick("Hints : Off");
   EXPECT_FALSE(HintManager::instance()->getHintsEnabled());
   EXPECT_FALSE(prefs().hasPreference(Hint::keyOf(45))) << "hints seen show again";
   EXPECT_TRUE(prefs().hasPreference("Hint : notes")) << "not a hint's key";
   EXPECT_EQ(browser().getSettingsMenu(), nullptr) << "a pick closes the menu";
   pick("Hints : On");
   EXPECT_TRUE(HintManager::instance()->getHintsEnabled());

   pick("Tooltips : Fast");
   EXPECT_EQ(ZbToolTip::speed_, int(ZbToolTip::eFast));
   pick("Window style : Fixed layout");
   // The place in the menu and the stored value run opposite ways: "Fixed layout" is the first
   // option but arrangement 1, and "Floating windows" is the second but arrangement 0.
   EXPECT_EQ(UifStd::getWindowArrangement(), 1);
   pick("Window style : Floating windows");
   EXPECT_EQ(UifStd::getWindowArrangement(), 0);
   pick("Console support : On");
   EXPECT_TRUE(UIHWDeviceManager::instance()->getConsoleEnabled());

   // The preview is shown before the pick, so that its move to the other screen can be seen.
   SecondaryDisplay::instance()->toggleVisibility();
   pick("Preview monitor : 3");
   // The menu counts screens from 1 and the preference from 0, so "3" is stored as 2.
   EXPECT_EQ(prefs().getPreference("Fullscreen preview monitor", -1), 2);
   const Zb::Rectangle<int> geometry = SecondaryDisplay::instance()->getGeometry();
   EXPECT_EQ(geometry.x1 - geometry.x0, 1600);
   ASSERT_TRUE(SecondaryDisplay::instance()->isVisible()) << "the shown preview moves there";
   EXPECT_EQ(SecondaryDisplay::instance()->getWindow()->getVideoWindow()->getPosition().x, geometry.x0);
   // Hides the preview again, because the secondary display is shared and outlives this test.
   SecondaryDisplay::instance()->toggleVisibility();

   pick("Output format : 1280x720p YUY2");
   EXPECT_TRUE(UIHWDeviceManager::instance()->getPreferredOutputFormat() == format(1280, 720));
   pick("Output format : Automatic");
   // "Automatic" is stored as a default-made format, the same value that the set-up uses.
   EXPECT_TRUE(UIHWDeviceManager::instance()->getPreferredOutputFormat() == ShotVideoMetadata());

   // The board has to be picked first: "Component output" is inactive while another device is
   // current, and a click on it would then change nothing.
   pick("Video device : Studio output board");
   EXPECT_EQ(UIHWDeviceManager::instance()->getCurrentHW(), 1);
   pick("Component output : On");
   EXPECT_TRUE(ZbVideoResourceInfo::getComponentOutputActive());
   pick("Component output : Off");
   EXPECT_FALSE(ZbVideoResourceInfo::getComponentOutputActive());
}

TEST_F(BrowserMenuTest, ADeviceGoneSinceTheMenuOpenedFallsBackToNone)
{
   // "None" is here the name of a listed device, so the fallback has something to select.
   UIHWDeviceManager::instance()->setDevices({"Deck", "Tape", "None"});
   MenuGlob& menu = openMenu();
   const unsigned reviews = menu.reviewCount();
   // The open menu still offers "Deck" although the device has gone; the next steps choose from
   // that outdated list.
   UIHWDeviceManager::instance()->setDevices({"Tape", "None"});
   // findEntry refers into the menu's own list, so the distance from the start of that list is the
   // entry's index, as choose expects it.
   const auto index = static_cast<unsigned short>(&*menu.findEntry(L"Video device") - menu.getItems().data());
   menu.choose(index, 0);
   // The chosen name is tried first, and "None" is asked for only after that has failed.
   EXPECT_EQ(journalled("UIHWDeviceManager::setCurrentHW"),
             (std::vector<std::string>{"UIHWDeviceManager::setCurrentHW(Deck)", "UIHWDeviceManager::setCurrentHW(None)"}));
   // In the new list of "Tape" and "None" the fallback stands at index 1.
   EXPECT_EQ(UIHWDeviceManager::instance()->getCurrentHW(), 1);
   EXPECT_EQ(menu.reviewCount(), reviews + 1) << "the open menu is brought up to date";
   EXPECT_EQ(menu.findEntry(L"Video device")->getChosenIndex(), 1);
}

TEST_F(BrowserMenuTest, CommandsOpenTheirPanelsAndRunTheTests)
{
   // Plain widgets take the place of the two panels. Each bears the name it was registered under,
   // so the test can tell which entry opened it. The name is captured as a pointer, which stays
   // valid because it points at a literal.
   for (const char* name : {"KeyBindingPanel", "UIAppearancePanel"})
      GlobManager::registerUiComponentType(
         name,
         [name](GlobCreationInfo* info) {
            auto* glob = new Glob(*info);
            glob->setIdString(name);
            return glob;
         },
         false);
   pick("Key assignments...");
   ASSERT_NE(browser().getPanel(), nullptr);
   EXPECT_EQ(browser().getPanel()->idstring(), LightweightString<char>("KeyBindingPanel"));
   pick("Appearance...");
   // The second command replaces the panel of the first, so getPanel now gives the new one.
   EXPECT_EQ(browser().getPanel()->idstring(), LightweightString<char>("UIAppearancePanel"));

   // The entry is active only with a permissions manager or a server space resource.
   browser().manageProjectSpaces(NotifyMsg());
   ASSERT_NE(LobbySetupPanel::theOne_, nullptr) << "the set-up panel";
   EXPECT_EQ(journalled("GlobManager::createModal").size(), 1u) << "modal";

   pick("Language : English");
   EXPECT_EQ(journalled("Zb::Localisation::useLanguage"), std::vector<std::string>{"Zb::Localisation::useLanguage(en)"})
      << "the language in use is set again";
   EXPECT_EQ(journalled("GlobManager::handleUIChanges"), std::vector<std::string>{"GlobManager::handleUIChanges(8)"});

   pick("Graphics tests");
   Logger* log = nullptr;
   // The browser does not give out this log, so it is searched for by type among the widgets below
   // the root canvas.
   canvas_walk_children(glib_rootcanvas(), [&log](Canvas* c) {
      if (auto* found = dynamic_cast<Logger*>(canvas_to_glob(c)))
         log = found;
   });
   ASSERT_NE(log, nullptr) << "the tests' log is shown";
   EXPECT_EQ(Journal::count("GPUTests::runAllTests"), 0u) << "the tests wait for the queue";
   UIBackgroundTasksQueue::instance()->runQueuedTasks();
   EXPECT_EQ(Journal::count("GPUTests::runAllTests"), 1u);
   EXPECT_EQ(log->getLines().size(), 1u) << "the tests write into the panel's log";

   Button* close = nullptr;
   canvas_walk_children(log->canvas(), [&close](Canvas* c) {
      if (auto* found = dynamic_cast<Button*>(canvas_to_glob(c)); found && found->idstring() == "Close")
         close = found;
   });
   ASSERT_NE(close, nullptr) << "nobody holds the panel: it has its own close button";
   close->activate();
   // The panel is not taken away inside the click itself; the pending calls have to run first.
   Glib::runPendingCalls();
   EXPECT_FALSE(is_good_glob_ptr(log)) << "the close button takes the panel away";

   pick("Graphics tests");
   // Cleared, so that the old pointer cannot satisfy the assertion below if no new log is found.
   log = nullptr;
   canvas_walk_children(glib_rootcanvas(), [&log](Canvas* c) {
      if (auto* found = dynamic_cast<Logger*>(canvas_to_glob(c)))
         log = found;
   });
   ASSERT_NE(log, nullptr);
   // Lets the queued tests finish while their log still exists, before Escape takes it away.
   UIBackgroundTasksQueue::instance()->runQueuedTasks();
   Event escape(eKeyPress);
   escape.keyboard_.key = 27;
   // The key is sent through the general dispatch and not to the panel, and the result 1 shows
   // that somebody took it.
   EXPECT_EQ(Glob::dispatch(escape), 1);
   Glib::runPendingCalls();
   EXPECT_FALSE(is_good_glob_ptr(log)) << "so does Escape";
}

// "Edit wording..." and "Output tests" open their panels, visible, and a second pick closes one.
TEST_F(BrowserMenuTest, EditWordingAndOutputTestsOpenVisiblePanels)
{
   // Registers the panels' own create functions, unlike the plain widgets of the test above, so
   // that visibility and width are those of the actual panels.
   GlobManager::registerUiComponentType("LanguageSetupPanel", &LanguageSetupPanel::create, false);
   GlobManager::registerUiComponentType("TestOutputsPanel", &TestOutputsPanel::create, false);
   for (const char* entry : {"Language : Edit wording...", "Output tests"}) {
      SCOPED_TRACE(entry);
      pick(entry);
      ASSERT_NE(browser().getPanel(), nullptr) << "a panel, not nothing";
      EXPECT_TRUE(browser().getPanel()->isVisible());
      EXPECT_GT(browser().getPanel()->width(), 0);
   }
   // Both picks went through the same browser, and the panel left is that of the second.
   EXPECT_EQ(browser().getPanel()->idstring(), LightweightString<char>("TestOutputsPanel"));
   pick("Output tests");
   EXPECT_EQ(browser().getPanel(), nullptr) << "a second pick closes it";
}

TEST_F(BrowserMenuTest, CreditsWithNoBrowserToShowThemTellThePersonWhereTheyAre)
{
   // Tests run with no desktop, where no browser can be started.
   pick("Credits");
   // The message to the user is read from the journal, where its text is part of the recorded
   // line.
   const std::vector<std::string> messages = journalled("makeMessage");
   ASSERT_EQ(messages.size(), 1u) << "a log line alone tells the person nothing";
   EXPECT_NE(messages.front().find("https://www.example.com/fable/credits"), std::string::npos) << messages.front();
   // The wording holds a placeholder for the address; it must have been replaced and not shown
   // beside the address.
   EXPECT_EQ(messages.front().find("$ADDRESS$"), std::string::npos);
}
