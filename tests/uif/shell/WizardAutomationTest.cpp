// The first-run wizard through the UI automation tree and the window server, as a new user
// meets it: five stages, a language, a keyboard set whose key then works, an arrangement, the
// tutorials page, and the lobby at the end.
#include "LobbyAutomationSupport.h"
#include "OS/iRootWindow.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/AppPaths.h"
#include "outside/utility/CommandMap.h"
#include "outside/utility/Journal.h"
#include "outside/utility/KeybindingManager.h"
#include "outside/utility/SystemUtils.h"
#include "platform/AppKit/NSWorkspace.h"
#include "platform/AppKit/WindowServer.h"
#include "project/guide/StartupWizard.h"

#include "support/Files.h"
#include "support/GlobalSetting.h"
#include "support/RootWindow.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using namespace ShellTest;

namespace {

// Counts the runs of the command bound in the test's keyboard set. It is global because the
// command is a plain function, and SetUp() resets it.
int setCommandRuns = 0;
void setCommand()
{
   ++setCommandRuns;
}

// Used both to open the root window and to turn screen points over in clickAt(), so the two cannot
// drift apart.
constexpr int kHeight = 800;

class WizardAutomation : public LobbyAutomationFixture
{
protected:
   // The order matters: the stock Lobby creator is fetched before it is replaced, and the window
   // is opened last, when commands and types are in place.
   void SetUp() override
   {
      LobbyAutomationFixture::SetUp();
      // The workspace is shared by the process, so requests left by an earlier test would spoil
      // the count on the tutorials page.
      NSWorkspace::sharedWorkspace()->clearRequests();
      KeybindingManager::instance()->resetToDefault();
      CommandMap::instance()->registerCommand(
         CommandMapRec("WizardSetCommand", Cmd::Function(setCommand), Cmd::Presentation(), eCmdScopeGlobal, MapItem()));
      setCommandRuns = 0;
      lobbyCreator_ = GlobManager::getUiComponentCreator("Lobby");
      // The replacement counts each lobby and then builds it with the stock creator, so the
      // program behaves as usual. It captures this fixture, which is why TearDown() must put the
      // stock creator back.
      GlobManager::replaceUiComponentType(
         "Lobby",
         [this](GlobCreationInfo* info) {
            ++lobbies_;
            return lobbyCreator_ ? lobbyCreator_(info) : nullptr;
         },
         true);
      StartupWizard::registerUITypes();
      root_ = ZbTest::openRootWindow(1280, kHeight, false);
      ASSERT_TRUE(root_);
   }
   // Undoes SetUp() with the window still alive: widgets are deleted first, then the canvas lets
   // go of the window, then the last reference held here is dropped, and the base fixture goes
   // last.
   void TearDown() override
   {
      GlobManager::replaceUiComponentType("Lobby", lobbyCreator_, true);
      KeybindingManager::instance()->resetToDefault();
      ZbTest::deleteAllWidgets();
      glib_rootcanvas()->setWindow(nullptr);
      root_ = Zb::Ptr<iRootWindow>();
      LobbyAutomationFixture::TearDown();
   }

   // A left click of the window server at a screen point (top-down) of the root window.
   static void clickAt(int x, int yTopDown, NSEventType down = NSEventTypeLeftMouseDown,
                       NSEventType up = NSEventTypeLeftMouseUp)
   {
      // The click goes to whichever window is key. A failed assertion in a helper like this leaves
      // the helper only; the test itself carries on.
      NSWindow* window = WindowServer::keyWindow();
      ASSERT_NE(window, nullptr);
      // The window server counts y from the bottom. With a height of 800, a point 100 below the
      // top becomes y 700.
      const NSPoint point{double(x), double(kHeight - yTopDown)};
      WindowServer::mouse(down, window, point);
      WindowServer::mouse(up, window, point);
      // Press and release are both queued before events are processed, so the program receives
      // them as one click, and pump() lets the widgets react.
      WindowServer::processEvents();
      pump();
   }
   // A click on row `row` of a list element.
   static void clickRow(const Element& list, int row)
   {
      ASSERT_TRUE(list);
      const Zb::Rectangle<int> bounds = list->getBounds();
      // Aims at the middle of the row: with a row height of 20, row 1 is hit 30 below the top of
      // the list. This holds for a list that is not scrolled and has no header inside its bounds.
      const int height = UifStd::getRowHeight();
      clickAt(bounds.x0 + 20, bounds.y0 + row * height + height / 2);
   }
   static void clickCentre(const Element& element)
   {
      ASSERT_TRUE(element);
      const Zb::Rectangle<int> b = element->getBounds();
      clickAt((b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2);
   }
   // The shown element of the page whose identifier is `id`.
   static Element shownDescribed(const Element& from, const wchar_t* id)
   {
      // The identifier alone is not enough, since a page that is not on view may still have its
      // elements in the tree.
      return find(from, [=](const Element& e) { return e->getDescription() == LightweightString<wchar_t>(id) && shown(e); });
   }
   static std::string valueOf(const Element& element)
   {
      auto* value = element ? as<iUIAutomation::iValue>(element) : nullptr;
      return value ? ZbTest::narrow(value->getValue()) : std::string("<none>");
   }

   Zb::Ptr<iRootWindow> root_;
   // The creator that was registered before the counting one; it builds the lobbies and is
   // restored in TearDown().
   GlobManager::Creator lobbyCreator_;
   // The number of lobbies asked for since SetUp(), as the fixture is made anew for each test.
   int lobbies_ = 0;
};

} // namespace

TEST_F(WizardAutomation, ANewUserGoesThroughTheFiveStagesIntoTheLobby)
{
   // Lasts until the end of the test, so the icon folder is set while every page is built.
   const ZbTest::ScopedGlobalSetting icons("icon_folder", ZbTest::narrow(ZB_TEST_RESOURCES_W));
   // Written before the wizard opens, so the keyboard page can offer it. Its one binding ties a
   // key to the command that SetUp() registered.
   ZbTest::writeFile(ZbTest::narrow(getPrefsDirectory(1)) + "studio.prefs", R"({"Key : 0x0200004B": "WizardSetCommand"})");
   ASSERT_TRUE(CommandMap::instance()->callCommand("PrefsChooserTest", Cmd::Context()));
   pump();

   const Element wizard = find(rootElement(), described(iUIAutomation::eWidgetGroup, L"WizardPanel"));
   ASSERT_TRUE(wizard);
   const Zb::Rectangle<int> bounds = wizard->getBounds();
   const int row = UifStd::getRowHeight();
   // The panel is measured in rows, 25 wide and 17 high, so the check follows the row height in
   // use.
   EXPECT_EQ(bounds.x1 - bounds.x0, 25 * row);
   EXPECT_EQ(bounds.y1 - bounds.y0, 17 * row);
   // Centred on the root canvas, which the root window's first turn has not yet resized.
   const Glob* canvas = canvas_to_glob(glib_rootcanvas());
   // A tolerance of one allows for the halves lost in integer division.
   EXPECT_NEAR((bounds.x0 + bounds.x1) / 2, canvas->width() / 2, 1) << "centred";
   EXPECT_NEAR((bounds.y0 + bounds.y1) / 2, canvas->height() / 2, 1);

   // One title for each stage, in order. The length of this list also sets the number of passes
   // and decides which stage is the last.
   const std::vector<std::string> titles = {ZbTest::narrow(makeProductSpecific(11801)), "Language", "Key assignments",
                                            "Window style", ZbTest::narrow(resourceStrW(13416))};
   for (size_t stage = 0; stage < titles.size(); ++stage) {
      // Looked up afresh on each pass, because the title and the page have changed since the last
      // one.
      const Element now = find(rootElement(), described(iUIAutomation::eWidgetGroup, L"WizardPanel"));
      ASSERT_TRUE(now);
      EXPECT_EQ(ZbTest::narrow(now->getName()), titles[stage]) << "stage " << stage;
      const Element back = find(now, named(iUIAutomation::eButton, L"Back"));
      ASSERT_TRUE(back) << "every stage has Back";
      // Back is present on every stage but inactive on the first, where there is nothing to return
      // to.
      EXPECT_EQ((back->getState() & iUIAutomation::eInactive) != 0, stage == 0) << "stage " << stage;
      // With five titles, stages 0 to 3 look for "Next" and stage 4 for "Start".
      const wchar_t* forwardText = stage + 1 < titles.size() ? L"Next" : L"Start";
      const Element forward = find(now, named(iUIAutomation::eButton, forwardText));
      ASSERT_TRUE(forward) << "stage " << stage;

      switch (stage) {
      case 0:
         // Only the first ten characters are compared, so the rest of the welcome text is left
         // open.
         EXPECT_EQ(valueOf(shownDescribed(now, L"Message")).substr(0, 10), ZbTest::narrow(resourceStrW(12067)).substr(0, 10));
         break;
      case 1: {
         EXPECT_EQ(valueOf(shownDescribed(now, L"Message")),
                   ZbTest::narrow(resourceStrW(14484)) + "\n\n" + ZbTest::narrow(resourceStrW(14485)));
         // Cleared right before the click, so the two lines below must come from choosing the
         // language. They are searched for one by one, and other lines may stand between them.
         Journal::clear();
         clickRow(shownDescribed(now, L"Languages"), 0);
         const std::vector<std::string> lines = Journal::lines();
         EXPECT_NE(std::find(lines.begin(), lines.end(), "Zb::Localisation::useLanguage(en)"), lines.end());
         EXPECT_NE(std::find(lines.begin(), lines.end(), "GlobManager::handleUIChanges(8)"), lines.end());
         break;
      }
      case 2: {
         EXPECT_EQ(valueOf(shownDescribed(now, L"Message")),
                   ZbTest::narrow(resourceStrW(14486)) + "\n\n" + ZbTest::narrow(resourceStrW(14487)));
         // The second row is the set from the file written above; choosing it has to take effect
         // at once, since the key is pressed while the wizard is still open.
         clickRow(shownDescribed(now, L"Keyboard sets"), 1);
         NSWindow* window = WindowServer::keyWindow();
         WindowServer::key(NSEventTypeKeyDown, window, u"k", 40, NSEventModifierFlagControl);
         WindowServer::key(NSEventTypeKeyUp, window, u"k", 40, NSEventModifierFlagControl);
         WindowServer::processEvents();
         // As the program's event handler takes them: the widgets, then the key bindings.
         while (Event* event = event_receive()) {
            processEvent(event);
            event_free(event);
         }
         // Exactly one run: the press triggers the command and the release does not trigger it
         // again.
         EXPECT_EQ(setCommandRuns, 1) << "Control-K of the chosen set runs its command";
         break;
      }
      case 3: {
         const Element tiles = shownDescribed(now, L"Layouts");
         ASSERT_TRUE(tiles);
         // Checked before the click, so the change to 1 below can be put down to the tile.
         EXPECT_EQ(UifStd::getWindowArrangement(), 0);
         const Zb::Rectangle<int> grid = tiles->getBounds();
         // Halfway across and three row heights down falls inside the topmost tile.
         clickAt((grid.x0 + grid.x1) / 2, grid.y0 + 3 * row) ;
         EXPECT_EQ(UifStd::getWindowArrangement(), 1) << "the fixed tile, at the top";
         break;
      }
      case 4: {
         const Element thumb = shownDescribed(now, L"Tutorials");
         ASSERT_TRUE(thumb);
         EXPECT_EQ(thumb->getRole(), iUIAutomation::eImageView);
         clickCentre(thumb);
         // The workspace records what it is asked to open, so the link can be checked without a
         // browser.
         const std::vector<NSWorkspace::Request> requests = NSWorkspace::sharedWorkspace()->requests();
         ASSERT_EQ(requests.size(), 1u);
         EXPECT_EQ(requests[0].targets, std::vector<std::string>{"https://www.example.com/tutorials"});
         break;
      }
      }
      // Checked on every stage before moving on, the last included, so the lobby counted after the
      // loop must come from Start.
      EXPECT_EQ(lobbies_, 0);
      invoke(forward);
   }
   EXPECT_EQ(lobbies_, 1) << "Start opens one lobby";
   EXPECT_FALSE(find(rootElement(), described(iUIAutomation::eWidgetGroup, L"WizardPanel"))) << "the wizard went";
   // Removed so that the extra keyboard set is not offered to a later test.
   std::filesystem::remove(ZbTest::narrow(getPrefsDirectory(1)) + "studio.prefs");
}

TEST_F(WizardAutomation, BackReturnsToThePageAsItWasLeft)
{
   ASSERT_TRUE(CommandMap::instance()->callCommand("PrefsChooserTest", Cmd::Context()));
   pump();
   // A function instead of a stored element, so every step looks at the wizard as it is in the
   // tree at that moment.
   const auto wizard = [] { return find(rootElement(), described(iUIAutomation::eWidgetGroup, L"WizardPanel")); };
   // Two steps forward lead from the first stage through "Language" to "Key assignments", and Back
   // must then undo just one.
   invoke(find(wizard(), named(iUIAutomation::eButton, L"Next")));
   invoke(find(wizard(), named(iUIAutomation::eButton, L"Next")));
   EXPECT_EQ(ZbTest::narrow(wizard()->getName()), "Key assignments");
   invoke(find(wizard(), named(iUIAutomation::eButton, L"Back")));
   EXPECT_EQ(ZbTest::narrow(wizard()->getName()), "Language");
   EXPECT_TRUE(shownDescribed(wizard(), L"Languages"));
   EXPECT_FALSE(shownDescribed(wizard(), L"Keyboard sets")) << "one page shows at a time";
   EXPECT_EQ(lobbies_, 0);
}
