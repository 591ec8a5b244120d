/*
 * Checks the window manager's answers and side effects against the AppKit objects and WindowServer
 * state of the same process. The tests work from either side: they set the mouse, keys or
 * modifiers through WindowServer and query the manager, or they call the manager and look at
 * NSApp, NSCursor or the view tree. Creating a root window is what initialises the application, so
 * the tests that use NSApp make one first. Events that reach a root window are read back from the
 * fixture's handler, and the termination tests question the application delegate directly or
 * through NSApp.
 */
#include "OS/Mac/MouseCursor.h"
#include "OS/iOperatingSystem.h"
#include "OS/iRegion.h"
#include "OS/iUtils.h"
#include "OS/iVideoWindow.h"
#include "RootWindowFixture.h"
#include "platform/AppKit/NSApplication.h"
#include "platform/AppKit/NSCursor.h"
#include "platform/AppKit/NSFontManager.h"
#include "support/FreshProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <thread>

namespace {

using ZbTest::RecordedEvent;

using WindowManagerTest = ZbTest::RootWindowFixture;

TEST(WindowManagerFacade, TheFacadeHoldsOneWindowManager)
{
   iWindowManager* manager = OS()->windowMgr();
   ASSERT_TRUE(manager != nullptr);
   EXPECT_TRUE(dynamic_cast<WindowManager*>(manager) != nullptr);
   EXPECT_EQ(manager, OS()->windowMgr());
}

TEST_F(WindowManagerTest, TheFirstWindowMakesTheApplicationOnce)
{
   // Has to be read before the first createRootWindow(), which is the call that turns the answer
   // to true.
   EXPECT_FALSE(manager.isInitialised());
   Zb::Ptr<iRootWindow> root = manager.createRootWindow();
   ASSERT_TRUE(manager.isInitialised());
   NSApplication* app = NSApp;
   ASSERT_TRUE(app != nullptr);
   EXPECT_TRUE(dynamic_cast<CustomApp*>(app) != nullptr);
   EXPECT_EQ(app->activationPolicy(), NSApplicationActivationPolicyRegular);
   NSApplicationDelegate* delegate = app->delegate();
   EXPECT_TRUE(dynamic_cast<AppDelegate*>(delegate) != nullptr);

   // The application and delegate pointers were saved before this call, so a second initialisation
   // that replaced either would show as a changed pointer, while the two root windows must be
   // distinct.
   Zb::Ptr<iRootWindow> second = manager.createRootWindow();
   EXPECT_EQ(NSApp, app);
   EXPECT_EQ(app->delegate(), delegate) << "init runs once";
   EXPECT_NE(root.get(), second.get());
}

TEST_F(WindowManagerTest, ChildWindowsGoIntoTheRootWindowMadeLast)
{
   Zb::Ptr<RootWindow> root = openRoot();
   // No parent is passed, so the manager has to find the root window itself; the single subview of
   // the content view shows that the child landed there.
   Zb::Ptr<iChildVideoWindow> child = manager.createVideoWindow(XY<int>(320, 180), XY<int>(0, 0));
   ASSERT_TRUE(child);
   EXPECT_EQ(root->getContentView()->subviews().size(), 1u);
}

// The window manager's shut-down ends OpenGL for the rest of the process: this test runs in a
// fresh run of the test program.
TEST_F(WindowManagerTest, FixedAnswers)
{
   ZbTest::inFreshProcess([this] {
      EXPECT_TRUE(manager.getDefaultFont() == L"Tahoma");
      EXPECT_TRUE(manager.getDefaultFixedWidthFont() == L"Menlo");
      EXPECT_EQ(manager.getCaps(), 7u);
      // These two calls have no result to compare, so the test only requires that they return.
      // shutdown() stays last, after the calls that need a working manager.
      manager.heartbeat();
      manager.despatchPendingEvents();
      manager.shutdown();
   });
}

TEST_F(WindowManagerTest, RegionsAreMadeOfTheRectangles)
{
   // Two 10 by 10 squares with a gap from x = 10 to x = 20. The bounds span both, 0 to 30, but the
   // gap is not covered, so the region is not a rectangle.
   Zb::Ptr<iRegion> region =
      manager.createRegion({Zb::Rectangle<int>(0, 0, 10, 10), Zb::Rectangle<int>(20, 0, 30, 10)});
   ASSERT_TRUE(region);
   EXPECT_FALSE(region->isRectangular());
   EXPECT_EQ(region->getBounds(), Zb::Rectangle<int>(0, 0, 30, 10));
}

TEST_F(WindowManagerTest, FontFamiliesAreAddedOnceWhateverTheirCase)
{
   const std::vector<std::string> families = NSFontManager::sharedFontManager()->availableFontFamilies();
   ASSERT_FALSE(families.empty());
   LightweightString<wchar_t> known = OS()->utils()->fromUTF8(families[0].c_str(), -1);
   std::wstring upper(known.c_str());
   std::transform(upper.begin(), upper.end(), upper.begin(), [](wchar_t c) { return wchar_t(std::towupper(c)); });

   // The set starts with an upper-case spelling of a family that the manager will also report. A
   // set that told the two spellings apart would end with one entry too many, and one that
   // replaced entries would lose the upper-case text checked last.
   iWindowManager::FontNameSet fonts;
   fonts.insert(LightweightString<wchar_t>(upper.c_str()));
   manager.getAvailableFonts(fonts);
   EXPECT_EQ(fonts.size(), families.size()) << "every family once";
   EXPECT_EQ(fonts.count(known), 1u);
   EXPECT_TRUE(*fonts.find(known) == upper.c_str()) << "the name already there stays";
}

TEST_F(WindowManagerTest, KeyPressedReadsOneModifierOfTheHardwareState)
{
   struct Case
   {
      // The platform's flags, as handed to WindowServer.
      NSEventModifierFlags held;
      // The system's own modifier bit, as handed to isKeyPressed(); it is a different numbering
      // from the platform's.
      unsigned asked;
      bool pressed;
   };
   // With all four modifiers held, a false answer in the last rows can only come from the value
   // asked for, not from a key that is up.
   const NSEventModifierFlags all = NSEventModifierFlagCommand | NSEventModifierFlagShift |
                                    NSEventModifierFlagControl | NSEventModifierFlagOption;
   const Case cases[] = {
      {NSEventModifierFlagCommand, KeyEvent::eCommand, true},
      {NSEventModifierFlagShift, KeyEvent::eShift, true},
      {NSEventModifierFlagControl, KeyEvent::eControl, true},
      {NSEventModifierFlagOption, KeyEvent::eOption, true},
      {0, KeyEvent::eCommand, false},
      {NSEventModifierFlagShift, KeyEvent::eCommand, false},
      {NSEventModifierFlagCapsLock, KeyEvent::eShift, false}, // Caps Lock does not count here
      {all, 0x1100000, false},                                // a combination answers false
      {all, 0, false},
      {all, NSEventModifierFlagShift, false}, // the platform's bit, not the system's
   };
   for (const Case& c : cases) {
      // Set anew for each row: the answers must follow the flags of the moment, so a state
      // remembered from an earlier row would fail, as when Command goes from held to not held.
      WindowServer::setModifierFlags(c.held);
      EXPECT_EQ(manager.isKeyPressed(c.asked), c.pressed) << std::hex << "held " << c.held << " asked " << c.asked;
   }
}

TEST_F(WindowManagerTest, ALetterKeyIsPressedFromItsKeyDownToItsKeyUp)
{
   // k and l by their places on the keyboard (virtual key codes 0x28 and 0x25).
   const struct
   {
      NSEventType type;
      unsigned short keyCode;
      // The expected answers for both keys once this step's event has been sent.
      bool kHeld;
      bool lHeld;
   } steps[] = {
      {NSEventTypeKeyDown, 0x28, true, false}, {NSEventTypeKeyDown, 0x25, true, true},
      {NSEventTypeKeyUp, 0x25, true, false},   {NSEventTypeKeyUp, 0x28, false, false},
   };
   // The two presses overlap: k down, l down, l up, k up. After the third step k must still be
   // held although another key was released in between, so each key needs a state of its own.
   for (const auto& s : steps) {
      WindowServer::key(s.type, nullptr, s.keyCode == 0x28 ? u"k" : u"l", s.keyCode);
      EXPECT_EQ(manager.isKeyPressed('k'), s.kHeld) << s.type << " " << s.keyCode;
      EXPECT_EQ(manager.isKeyPressed('l'), s.lHeld) << s.type << " " << s.keyCode;
   }
   EXPECT_FALSE(manager.isKeyPressed('K')) << "a character of no key of its own";
}

TEST_F(WindowManagerTest, MousePositionIsTheGlobalBottomUpPointTruncated)
{
   // The fractions tell truncation from rounding: 12.7 must give 12, not 13. The y value stays 30,
   // so it is not turned into a distance from the top of the screen.
   WindowServer::setMouseLocation(NSPoint{12.7, 30.2});
   EXPECT_EQ(manager.getMousePosition(), XY<int>(12, 30));
}

TEST_F(WindowManagerTest, EveryHideNeedsItsOwnShow)
{
   // Hides are counted: two hides and one show leave one hide outstanding, and only the second
   // show brings the cursor back.
   manager.showMouseCursor(false);
   manager.showMouseCursor(false);
   manager.showMouseCursor(true);
   EXPECT_TRUE(WindowServer::isCursorHidden());
   manager.showMouseCursor(true);
   EXPECT_FALSE(WindowServer::isCursorHidden());
}

// A cursor object that the window manager did not make.
class ForeignCursor : public iMouseCursor
{
};

TEST_F(WindowManagerTest, OnlyItsOwnCursorsBecomeCurrent)
{
   // A null cursor and a foreign one must both leave this cursor current. The I-beam afterwards
   // shows that the setter does work for a cursor the manager made.
   NSCursor* before = NSCursor::currentCursor();
   manager.setMouseCursor(Zb::Ptr<iMouseCursor>());
   manager.setMouseCursor(Zb::Ptr<iMouseCursor>(new ForeignCursor));
   EXPECT_EQ(NSCursor::currentCursor(), before);

   manager.setMouseCursor(manager.createMouseCursor(iMouseCursor::eIBeam));
   EXPECT_EQ(NSCursor::currentCursor(), NSCursor::IBeamCursor());
}

TEST_F(WindowManagerTest, TheEventLoopRunsUntilAUserEventAnsweredOne)
{
   Zb::Ptr<RootWindow> root = openRoot();
   // Must be in place before the worker posts, since the answer 1 to the user event is what ends
   // the loop; without it startEventLoop() would not return.
   handler->onUser = [] { return 1; };
   // The lambda copies the counted pointer, so the window lives as long as the thread may use it.
   // The post can come before or after the loop starts, and the loop has to end in both cases.
   std::thread worker([root] { root->postUserMessage(); });
   manager.startEventLoop();
   worker.join();
   EXPECT_EQ(handler->count(RecordedEvent::eUser), 1u);
}

// Termination -------------------------------------------------------------------------------------------

// A window delegate that answers as told and notes that it was asked.
class AnsweringDelegate : public NSWindowDelegate
{
public:
   explicit AnsweringDelegate(bool answer) : answer_(answer) {}
   bool windowShouldClose(NSWindow*) override
   {
      ++asked;
      return answer_;
   }
   int asked = 0;

private:
   bool answer_;
};

TEST_F(WindowManagerTest, QuitAsksEveryWindowInOrderAndStopsAtTheFirstRefusal)
{
   Zb::Ptr<iRootWindow> made = manager.createRootWindow(); // makes the application and its delegate
   NSApplication* app = NSApp;
   NSApplicationDelegate* delegate = app->delegate();
   // createRootWindow() alone leaves no window to be asked. Calling the delegate directly gives
   // its answer without ending the application.
   EXPECT_EQ(delegate->applicationShouldTerminate(app), NSTerminateNow) << "no window: terminate";

   // The windows are given plain pointers to these delegates, so the delegates are declared first
   // and stay alive until the windows are closed.
   AnsweringDelegate yes(true), no(false), never(true);
   auto make = [](NSWindowDelegate* d) {
      auto* w = new NSWindow(NSMakeRect(0, 0, 50, 50), NSWindowStyleMaskTitled, NSBackingStoreBuffered, false);
      w->setDelegate(d);
      return w;
   };
   NSWindow* first = make(&yes);
   NSWindow* second = make(&no);
   NSWindow* third = make(&never);
   EXPECT_EQ(delegate->applicationShouldTerminate(app), NSTerminateCancel);
   EXPECT_EQ(yes.asked, 1);
   EXPECT_EQ(no.asked, 1);
   EXPECT_EQ(never.asked, 0) << "asking stops at the first refusal";

   // Closing the refusing window takes it out of the round; the two that are left both agree.
   second->close();
   EXPECT_EQ(delegate->applicationShouldTerminate(app), NSTerminateNow);

   // The first window still agrees, so the cancelled quit can only come from this one.
   third->setDelegate(nullptr);
   EXPECT_EQ(delegate->applicationShouldTerminate(app), NSTerminateCancel) << "no delegate counts as a refusal";
   EXPECT_TRUE(delegate->applicationShouldTerminateAfterLastWindowClosed(app));
   first->close();
   third->close();
}

TEST_F(WindowManagerTest, QuitWithTheRootWindowOpenBecomesACloseRequest)
{
   Zb::Ptr<RootWindow> root = openRoot();
   // Goes through the whole quit path. The open root window turns it into one close request for
   // the handler, which decides what happens next, and the application keeps running.
   NSApp->terminate(nullptr);
   EXPECT_EQ(handler->windowTypes(), (std::vector<int>{WindowEvent::eCloseRequest}));
   EXPECT_EQ(terminations, 0);
}

} // namespace
