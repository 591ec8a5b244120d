// The panels on the root canvas of an open project, through the UI automation tree as an
// outside client sees the editor: the screen console's buttons run the editing commands
// (their Shift commands while Shift is held), the window furniture shows only without the
// desktop's title bar, and the logo opens the maker's page.
#include "LobbyAutomationSupport.h"
#include "OS/iRootWindow.h"
#include "outside/editing/Vob.h"
#include "outside/media/UifPlayManager.h"
#include "outside/toolkit/GlibNotifier.h"
#include "outside/toolkit/GlobManager.h"
#include "platform/AppKit/NSWorkspace.h"
#include "platform/AppKit/WindowServer.h"
#include "project/rooms/ScreenConsole.h"
#include "project/rooms/WindowFurniture.h"
#include "project/rooms/ZbLogo.h"
#include "uif/uifbind/EditingCommands.h"

#include "support/GlobalSetting.h"
#include "support/RootWindow.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ShellTest;

namespace {

// The root window is optional: root_ stays null until a test calls openRoot, and the console test
// runs without one.
class RootCanvasAutomation : public LobbyAutomationFixture
{
protected:
   void SetUp() override
   {
      LobbyAutomationFixture::SetUp();
      // The shared workspace keeps its requests between tests, and the logo test expects exactly
      // one.
      NSWorkspace::sharedWorkspace()->clearRequests();
      GlobManager::registerUiComponentType("ScreenConsole", &ScreenConsole::create, true);
   }
   void TearDown() override
   {
      // Modifier flags, playback, console focus and the preference are all global. They are reset
      // here as well so that a test that stops early, for instance with Shift still held, leaves
      // nothing to the next.
      WindowServer::setModifierFlags(0);
      UifPlayManager::instance()->stopPlay(false);
      set_console_focus(nullptr);
      prefs().removePreference("Play controls");
      // The order matters: the widgets go first, then the canvas lets go of its window, and only
      // then is the fixture's reference to that window dropped.
      ZbTest::deleteAllWidgets();
      glib_rootcanvas()->setWindow(nullptr);
      root_ = Zb::Ptr<iRootWindow>();
      LobbyAutomationFixture::TearDown();
   }

   // The new project open, as the lobby's new-project form opens it.
   void openProject(const wchar_t* name)
   {
      UILauncher::instance().start();
      invoke(find(iUIAutomation::eButton, L"New project..."));
      ASSERT_TRUE(as<iUIAutomation::iValue>(find(iUIAutomation::eEditableText, L"Name"))->setValue(name));
      pump();
      invoke(find(iUIAutomation::eButton, L"Create"));
      ASSERT_FALSE(EditManager::inLobby());
   }

   void openRoot(bool titleBar)
   {
      // The fixture keeps the reference so that the window lasts through the test body and into
      // TearDown.
      root_ = ZbTest::openRootWindow(1280, 800, titleBar);
      ASSERT_TRUE(root_);
   }

   Zb::Ptr<iRootWindow> root_;
};

} // namespace

TEST_F(RootCanvasAutomation, TheConsolesButtonsRunTheEditingCommandsAndShiftRunsTheirOthers)
{
   registerEditingCommands();
   openProject(L"Console film");
   const EditModifier clip = EditManager::makeNewClip(1, 2, 10.0, Zb::eFrameRate25, Cookie());
   const Zb::Ptr<Vob> player(new Vob(clip.getEdit()));
   // With a player in focus the transport buttons have something to act on, which the check of the
   // play button's state relies on.
   set_console_focus(player.get());
   prefs().setPreference("Play controls", 2);
   ScreenConsole::makeVisible(true);
   const Element console = findDescribed(rootElement(), iUIAutomation::eGeneric, L"ScreenConsole");
   ASSERT_TRUE(console) << "the console is in the tree";
   const Element play = findDescribed(console, iUIAutomation::eButton, L"play");
   ASSERT_TRUE(play);
   EXPECT_FALSE(play->getState() & iUIAutomation::eInactive) << "a play machine: the transport can act";

   // The flags stand in for a held key, so they stay set until cleared and must be in place before
   // the press.
   WindowServer::setModifierFlags(NSEventModifierFlagShift);
   invoke(play);
   // The sign gives the direction and 0 means stopped. The three presses go from rest to -1024
   // with Shift, then to 0 without it, then to 1024: a press while playing stops, whichever way it
   // was running.
   EXPECT_EQ(UifPlayManager::instance()->playSpeed(), -1024) << "Shift: play backwards";
   WindowServer::setModifierFlags(0);
   invoke(play);
   EXPECT_EQ(UifPlayManager::instance()->playSpeed(), 0) << "the same button stops";
   invoke(play);
   EXPECT_EQ(UifPlayManager::instance()->playSpeed(), 1024) << "and plays forwards";

   const Element insert = findDescribed(console, iUIAutomation::eButton, L"insert");
   ASSERT_TRUE(insert);
   // The description "insert" is the key for the lookup, while the name "Insert" is the label a
   // client reads.
   EXPECT_EQ(ZbTest::narrow(insert->getName()), "Insert");
   EXPECT_TRUE(insert->getState() & iUIAutomation::eInactive) << "no source to insert";
   ScreenConsole::makeVisible(false);
   // A hidden console leaves the tree altogether, unlike the window furniture, whose element is
   // kept and only stops being shown.
   EXPECT_FALSE(findDescribed(rootElement(), iUIAutomation::eGeneric, L"ScreenConsole"));
}

TEST_F(RootCanvasAutomation, TheFurnitureShowsOnlyWithoutATitleBar)
{
   openProject(L"Furnished film");
   // Opening the project has already made the furniture, before there is a root window.
   ASSERT_NE(WindowFurniture::theOne_, nullptr) << "the floating view's furniture";
   openRoot(false);
   // As the root window tells the toolkit when it appears.
   Glib::issueNotification(Glib::kRootWindowMovedNotification);
   pump();
   const Element element = findDescribed(rootElement(), iUIAutomation::eGeneric, L"WindowFurniture");
   ASSERT_TRUE(element);
   // The title bar switched on and off again, as the lobby's settings menu does: the window
   // tells the toolkit itself.
   for (const bool titleBar : {false, true, false}) {
      // The first pass repeats the state the window was opened in; the next two switch the bar on
      // and off again, so the furniture's return is checked as well as its hiding.
      glib_setUseWindowsTitleBar(titleBar);
      pump();
      EXPECT_EQ(glib_rootWindowHasTitleBar(), titleBar);
      // The element was found once before the loop, so the same one is followed through hiding and
      // showing.
      EXPECT_EQ(shown(element), !titleBar) << "title bar " << titleBar;
      const Glob* furniture = WindowFurniture::theOne_;
      if (!titleBar) {
         // The vertical position counts up from the bottom, so the top edge is y plus height. In a
         // window 800 high, furniture 30 high would sit at y = 770.
         EXPECT_EQ(furniture->getY() + furniture->height(), glib_getRootWindowHeight()) << "along the top";
      }
   }
   const Element close = findDescribed(element, iUIAutomation::eButton, L"Close");
   ASSERT_TRUE(close);
   EXPECT_EQ(ZbTest::narrow(close->getName()), "Close");
   // Minimising comes before closing, since the close button asks for the whole program to end.
   invoke(findDescribed(element, iUIAutomation::eButton, L"Minimise"));
   EXPECT_TRUE(root_->isMinimised());
   invoke(close);
   // Closing only records a request, so the test runs on. The toolkit is reset afterwards so that
   // the request does not reach later tests.
   EXPECT_TRUE(Glib::shutdownRequested()) << "the close button ends the program";
   glib_rootcanvas()->setWindow(nullptr);
   Glib::resetForTesting();
}

TEST_F(RootCanvasAutomation, TheLogoOpensTheMakersPage)
{
   // Both settings are in place before the window and the project open, and their holders live to
   // the end of the test body, so they still apply when the logo is pressed.
   const ZbTest::ScopedGlobalSetting icons("icon_folder", ZbTest::narrow(ZB_TEST_RESOURCES_W));
   const ZbTest::ScopedGlobalSetting page("HomePageAddress", "https://maker.example/");
   openRoot(false);
   openProject(L"Logo film");
   // One of the standard windows the room brings.
   const Element element = findDescribed(rootElement(), iUIAutomation::eImageView, L"ZbLogo");
   ASSERT_TRUE(element);
   EXPECT_TRUE(shown(element));
   // The logo is an image view, not a button, yet it offers the invoke pattern, which is called
   // directly here.
   as<iUIAutomation::iInvoke>(element)->invoke();
   pump();
   const std::vector<NSWorkspace::Request> requests = NSWorkspace::sharedWorkspace()->requests();
   // Stops the test on any other count, because the next lines read the first request.
   ASSERT_EQ(requests.size(), 1u);
   EXPECT_EQ(requests[0].kind, NSWorkspace::eOpenURL);
   EXPECT_EQ(requests[0].targets, std::vector<std::string>{"https://maker.example/"});
}
