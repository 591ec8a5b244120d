/*
 * Drives child and full-screen video windows against a simulated window server and checks their
 * placement, input, painting and destruction. The tests reset the server first, create windows
 * with a recording handler, inject events through WindowServer and then read back what the handler
 * or the views recorded. Child windows put a view into the content of a root window, and that view
 * outlives the child until the extinct views are removed. Positions are given top-down while view
 * and window frames are bottom-up, so the expected y values are flipped against the height of the
 * content or the screen.
 */
#include "OS/Mac/ChildVideoWindow.h"
#include "OS/Mac/FullscreenVideoWindow.h"
#include "OS/Mac/OpenGLFontBase.h"
#include "OS/Mac/Region.h"
#include "OS/Mac/RootWindow.h"
#include "OS/Mac/RootWindowView.h"
#include "OS/iFont.h"
#include "RecordingEventHandler.h"
#include "platform/AppKit/NSApplication.h"
#include "platform/AppKit/NSScreen.h"
#include "platform/AppKit/NSTextInputContext.h"
#include "platform/AppKit/WindowServer.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using ZbTest::RecordedEvent;
using ZbTest::RecordingEventHandler;

namespace {

// A titled root window whose content is 800 x 600, at the top-left of the visible area.
class RootWindowFixture : public testing::Test
{
protected:
   void SetUp() override
   {
      WindowServer::reset();
      NSApplication::sharedApplication();
      iRootWindow::InitArgs args;
      // The title bar takes 22 of the 622 points, which leaves the 600 of content asserted below.
      args.size = XY<int>(800, 622);
      args.position = XY<int>(0, 25);
      args.maximised = false;
      args.titleBar = true;
      args.eventHandler = handler_;
      root_ = Zb::Ptr<RootWindow>(new RootWindow());
      ASSERT_TRUE(root_->realize(args));
      content_ = root_->getContentView();
      ASSERT_NE(content_, nullptr);
      // The tests flip y against a literal 600, so a different content height stops them here
      // instead of failing each one in a confusing way.
      ASSERT_EQ(content_->frame().size.height, 600);
   }

   // Locals of the test body are gone by now, so their views are waiting in the extinct list. They
   // are removed while root_ still lives, because members are destroyed after TearDown.
   void TearDown() override { ChildVideoWindow::removeExtinctViews(); }

   // Compares pointers without dereferencing the view, so it can also be asked about a view that
   // has already been released.
   bool isSubviewOfContent(NSView* view) const
   {
      const std::vector<NSView*>& subviews = content_->subviews();
      return std::find(subviews.begin(), subviews.end(), view) != subviews.end();
   }

   Zb::Ptr<RecordingEventHandler> handler_{new RecordingEventHandler};
   Zb::Ptr<RootWindow> root_;
   // Borrowed from root_, so it must not be used after the root window is released.
   RootWindowView* content_ = nullptr;
};

using ChildVideoWindowTest = RootWindowFixture;

TEST_F(ChildVideoWindowTest, IsPlacedTopDownInTheRootContent)
{
   struct Case
   {
      XY<int> position;
      XY<int> size;
      double y; // bottom-up in the content view of height 600
   };
   // The expected y is 600 - position.y - height: 600 - 20 - 180 = 400 for the second case and 600
   // - 425 - 180 = -5 for the last.
   const Case cases[] = {
      {{0, 0}, {320, 180}, 420},
      {{10, 20}, {320, 180}, 400},
      {{0, 420}, {320, 180}, 0},
      // Five pixels below the bottom edge: placed partly below it, not wrapped to the top.
      {{0, 425}, {320, 180}, -5},
   };
   for (const Case& c : cases) {
      // The child dies at the end of each pass, but no timer ticks here, so its view stays among
      // the subviews until TearDown. The checks therefore look for this child's own view and do
      // not count subviews.
      Zb::Ptr<ChildVideoWindow> child(new ChildVideoWindow(root_, c.size, c.position));
      VideoWindowView* view = child->getView();
      ASSERT_NE(view, nullptr);
      EXPECT_TRUE(isSubviewOfContent(view));
      const NSRect frame = view->frame();
      EXPECT_EQ(frame.origin.x, c.position.x);
      EXPECT_EQ(frame.origin.y, c.y) << "position y " << c.position.y;
      EXPECT_EQ(frame.size.width, c.size.x);
      EXPECT_EQ(frame.size.height, c.size.y);

      // Feeding the constructor's position back must not move the view: both paths have to flip y
      // in the same way.
      child->setPosition(c.position);
      EXPECT_EQ(view->frame().origin.y, c.y) << "setPosition places it the same way";
   }
}

TEST_F(ChildVideoWindowTest, SetGeometryTakesTheNewSizeOnlyAtTheNextSetPosition)
{
   Zb::Ptr<ChildVideoWindow> child(new ChildVideoWindow(root_, XY<int>(320, 180), XY<int>(0, 0)));
   VideoWindowView* view = child->getView();

   // The origin moves at once while the new size is merely recorded, so getSize() and the view's
   // frame disagree until the next setPosition.
   child->setGeometry(XY<int>(10, 10), XY<int>(640, 360));
   EXPECT_EQ(view->frame().origin.x, 10);
   EXPECT_EQ(view->frame().size.width, 320) << "the view keeps its size";
   EXPECT_EQ(view->frame().size.height, 180);
   EXPECT_EQ(child->getSize(), XY<int>(640, 360)) << "the new size is recorded";

   // The position is unchanged; the call matters because it applies the recorded size.
   child->setPosition(XY<int>(10, 10));
   EXPECT_EQ(view->frame().size.width, 640);
   EXPECT_EQ(view->frame().size.height, 360);
   // The bottom edge lies 10 + 360 = 370 below the top of the content, so the bottom-up origin is
   // 230.
   EXPECT_EQ(view->frame().origin.y, 600 - 370);
}

TEST_F(ChildVideoWindowTest, SetVisibleHidesAndShowsTheView)
{
   Zb::Ptr<ChildVideoWindow> child(new ChildVideoWindow(root_, XY<int>(320, 180), XY<int>(0, 0)));
   child->setVisible(false);
   EXPECT_TRUE(child->getView()->isHidden());
   child->setVisible(true);
   EXPECT_FALSE(child->getView()->isHidden());
}

TEST_F(ChildVideoWindowTest, InputOverTheChildReachesTheRootHandlerInRootCoordinates)
{
   Zb::Ptr<ChildVideoWindow> child(new ChildVideoWindow(root_, XY<int>(320, 180), XY<int>(100, 50)));
   // The point is bottom-up in the window. The child covers x 100 to 420 and, bottom-up, y 370 to
   // 550, so (150, 500) falls on it. Flipped in the root this is 600 - 500 = 100; relative to the
   // child it would have been (50, 50).
   WindowServer::mouse(NSEventTypeLeftMouseDown, root_->getContentView()->window(), NSPoint{150, 500});

   const std::vector<RecordedEvent> mice = handler_->of(RecordedEvent::eMouse);
   ASSERT_EQ(mice.size(), 1u);
   EXPECT_EQ(mice[0].mouse.type_, MouseEvent::eLeftDown);
   EXPECT_EQ(mice[0].mouse.position_, XY<int>(150, 100)) << "top-down in the root view";
}

TEST_F(ChildVideoWindowTest, ADestroyedChildsViewStaysUntilTheExtinctViewsAreRemoved)
{
   Zb::Ptr<ChildVideoWindow> child(new ChildVideoWindow(root_, XY<int>(320, 180), XY<int>(0, 0)));
   VideoWindowView* view = child->getView();
   // Displaying first clears the pending dirty areas, so what is dirty after the release comes
   // from the child's destruction.
   WindowServer::displayAll();

   child = nullptr;
   EXPECT_TRUE(isSubviewOfContent(view)) << "without a timer tick the view stays";
   EXPECT_FALSE(WindowServer::dirtyRects(content_).empty()) << "the root content is marked for display";

   ChildVideoWindow::removeExtinctViews();
   EXPECT_FALSE(isSubviewOfContent(view));
   ChildVideoWindow::removeExtinctViews(); // the list was emptied: nothing is released twice
}

TEST_F(ChildVideoWindowTest, TheRootWindowsTimerTickRemovesDeadViews)
{
   ZbTest::FakeClock clock;
   Zb::Ptr<ChildVideoWindow> child(new ChildVideoWindow(root_, XY<int>(320, 180), XY<int>(0, 0)));
   VideoWindowView* view = child->getView();
   int ticks = 0;
   bool goneAtTick = false;
   // The check is made inside the handler, since looking after processEvents could not tell
   // whether the view went before or after the event.
   handler_->onTimer = [&] {
      ++ticks;
      goneAtTick = !isSubviewOfContent(view);
   };
   Zb::Ptr<iTimer> timer = root_->createTimer(10);
   // Released after the timer is made and before it ticks, so the view is waiting in the extinct
   // list when the tick comes.
   child = nullptr;

   // Advances by exactly the timer's interval, which must give a single tick.
   clock.advance(std::chrono::milliseconds(10));
   WindowServer::processEvents();
   ASSERT_EQ(ticks, 1) << "the timer ticks";
   EXPECT_TRUE(goneAtTick) << "dead views go before the TimerEvent";
}

TEST(ChildVideoWindowWithoutRoot, HasNoViewAndIgnoresChanges)
{
   WindowServer::reset();
   // With a null root there is nothing to attach a view to. Calls that would change the view must
   // do nothing, while the size given here is still remembered.
   Zb::Ptr<ChildVideoWindow> child(new ChildVideoWindow(Zb::Ptr<iRootWindow>(), XY<int>(320, 180), XY<int>(5, 5)));
   EXPECT_EQ(child->getView(), nullptr);
   child->setPosition(XY<int>(1, 2));
   child->setVisible(false);
   child->setOverlay(ImageDescriptionEx());
   EXPECT_FALSE(child->lock(true).isValid()) << "no view, no back buffer";
   EXPECT_EQ(child->getSize(), XY<int>(320, 180));
}

// Full-screen windows -----------------------------------------------------------------------------

class FullscreenVideoWindowTest : public testing::Test
{
protected:
   void SetUp() override
   {
      // The screens are laid out before any window is realised, because realize() picks a screen
      // from them. The second one is 1024 high against 1080, so its top lies 56 points below the
      // primary's in global coordinates.
      WindowServer::reset();
      // A second screen to the right of the primary one.
      WindowServer::setScreens({WindowServer::screenWithFrame(NSMakeRect(0, 0, 1920, 1080)),
                                WindowServer::screenWithFrame(NSMakeRect(1920, 0, 1280, 1024))});
      NSApplication::sharedApplication();
   }

   // Checks with EXPECT because ASSERT needs a function returning void. A failed realize() is
   // reported, but the caller still gets the window. Fields of InitArgs that are not set here keep
   // their defaults.
   Zb::Ptr<FullscreenVideoWindow> realise(const XY<int>& position, const XY<int>& size)
   {
      iRootWindow::InitArgs args;
      args.position = position;
      args.size = size;
      args.eventHandler = handler_;
      Zb::Ptr<FullscreenVideoWindow> window(new FullscreenVideoWindow());
      EXPECT_TRUE(window->realize(args));
      return window;
   }

   Zb::Ptr<RecordingEventHandler> handler_{new RecordingEventHandler};
};

TEST_F(FullscreenVideoWindowTest, CoversTheScreenHoldingTheRecordPositionFromItsTopLeft)
{
   struct Case
   {
      XY<int> position;
      XY<int> size;
      NSRect frame; // global, bottom-up
   };
   // The position merely selects the screen: x 2000 lies within 1920 to 3200, yet the window
   // starts at 1920. Its top edge is the screen's top, so a height of 600 gives y 1024 - 600 =
   // 424, and the visible height of 999 gives y 25.
   const Case cases[] = {
      // On the second screen: its top-left corner, the record's size.
      {{2000, 100}, {800, 600}, NSMakeRect(1920, 1024 - 600, 800, 600)},
      // A zero size takes that screen's visible frame.
      {{2000, 100}, {0, 0}, NSMakeRect(1920, 1024 - 999, 1280, 999)},
      // On no screen: the first screen's whole frame.
      {{-5000, 100}, {0, 0}, NSMakeRect(0, 0, 1920, 1080)},
   };
   for (const Case& c : cases) {
      Zb::Ptr<FullscreenVideoWindow> fullscreen = realise(c.position, c.size);
      NSWindow* window = fullscreen->getWindow();
      ASSERT_NE(window, nullptr);
      const NSRect frame = window->frame();
      EXPECT_EQ(frame.origin.x, c.frame.origin.x) << "position x " << c.position.x;
      EXPECT_EQ(frame.origin.y, c.frame.origin.y) << "position x " << c.position.x;
      EXPECT_EQ(frame.size.width, c.frame.size.width);
      EXPECT_EQ(frame.size.height, c.frame.size.height);
      EXPECT_EQ(window->styleMask(), NSWindowStyleMaskBorderless);
      EXPECT_EQ(window->level(), 101) << "above the menu bar and the dock";
      EXPECT_FALSE(window->hasShadow());
      EXPECT_TRUE(window->isKeyWindow()) << "borderless, it still takes the keyboard";
      EXPECT_EQ(fullscreen->getID(), static_cast<void*>(window));
      // For a zero size this stays (0, 0) although the window is 1280 x 999 or 1920 x 1080;
      // callers who need the real extent must ask the view or the window.
      EXPECT_EQ(fullscreen->getSize(), c.size) << "the recorded size";
      EXPECT_EQ(fullscreen->getPosition(), c.position);
      EXPECT_EQ(fullscreen->getView()->frame().size.width, frame.size.width);
   }
}

TEST_F(FullscreenVideoWindowTest, AnswersTheVideoWindowDefaults)
{
   Zb::Ptr<FullscreenVideoWindow> fullscreen = realise(XY<int>(10, 10), XY<int>(640, 480));
   // The pointer is on the second screen, far from this 640 x 480 window on the first, so a
   // geometric test would answer false.
   WindowServer::setMouseLocation(NSPoint{3000, 900});
   EXPECT_TRUE(fullscreen->containsMouse()) << "wherever the pointer is";
   EXPECT_EQ(fullscreen->getScale(), 0);
   EXPECT_EQ(fullscreen->getLocation(), iImageBase::eGPU);
   // The area starts at (0, 0), not at the window's position of (10, 10).
   EXPECT_EQ(fullscreen->getUserArea(), Zb::Rectangle<int>(0, 0, 640, 480));
   EXPECT_FALSE(fullscreen->createTimer(10).isValid());
   EXPECT_FALSE(fullscreen->isTitleBarEnabled());
   EXPECT_TRUE(fullscreen->isMaximised());
   Zb::Ptr<iFont> font = fullscreen->createFont(L"Courier", 15, 0, 0);
   ASSERT_TRUE(font.isValid());
   EXPECT_TRUE(Zb::dynamicCast<OpenGLFontBase>(font).isValid()) << "video windows draw text with OpenGL fonts";
   EXPECT_GT(font->measure(LightweightString<wchar_t>(L"abc"), -1).x, 0);
}

TEST_F(FullscreenVideoWindowTest, UserMessagesFromAnotherThreadReachTheHandlerAsUserEvents)
{
   Zb::Ptr<FullscreenVideoWindow> fullscreen = realise(XY<int>(10, 10), XY<int>(640, 480));
   int users = 0;
   // Answering 0 to the first message keeps the loop running, so the second must be delivered as
   // well before the 1 can stop it.
   handler_->onUser = [&] { return ++users == 2 ? 1 : 0; };

   std::thread poster([&] {
      fullscreen->postUserMessage();
      fullscreen->postUserMessage();
   });
   // Both messages are queued before the loop starts. The handler then runs on this thread, which
   // is why users needs no lock.
   poster.join();

   EXPECT_TRUE(WindowServer::runApplicationFor(10)) << "an answer of 1 stops the loop";
   EXPECT_EQ(users, 2);
}

TEST_F(FullscreenVideoWindowTest, PaintEventsCarryNoRendererAndAnEmptyArea)
{
   Zb::Ptr<FullscreenVideoWindow> fullscreen = realise(XY<int>(10, 10), XY<int>(640, 480));
   // Gets the window's first paint out of the way and forgets it, so the count below covers the
   // one requested repaint.
   WindowServer::displayAll();
   handler_->events.clear();

   fullscreen->getView()->setNeedsDisplay(true);
   WindowServer::displayAll();

   const std::vector<RecordedEvent> paints = handler_->of(RecordedEvent::ePaint);
   ASSERT_EQ(paints.size(), 1u);
   EXPECT_FALSE(paints[0].paintHadRenderer);
   // The area is empty even though the whole view was marked, so a handler cannot use it to limit
   // its drawing.
   EXPECT_EQ(paints[0].paintArea, Zb::Rectangle<int>(0, 0, 0, 0));
}

TEST_F(FullscreenVideoWindowTest, TakesMouseInputButNotTheOtherButtons)
{
   Zb::Ptr<FullscreenVideoWindow> fullscreen = realise(XY<int>(10, 10), XY<int>(640, 480));
   NSWindow* window = fullscreen->getWindow();
   struct Case
   {
      NSEventType type;
      int expectedType; // 0: nothing reaches the handler
   };
   // The middle button is listed with both its down and its up event, so that neither half slips
   // through alone.
   const Case cases[] = {
      {NSEventTypeLeftMouseDown, MouseEvent::eLeftDown},   {NSEventTypeLeftMouseUp, MouseEvent::eLeftUp},
      {NSEventTypeRightMouseDown, MouseEvent::eRightDown}, {NSEventTypeRightMouseUp, MouseEvent::eRightUp},
      {NSEventTypeOtherMouseDown, 0},                      {NSEventTypeOtherMouseUp, 0},
   };
   for (const Case& c : cases) {
      handler_->events.clear();
      // In a view 480 high the bottom-up y of 380 becomes 480 - 380 = 100 top-down.
      WindowServer::mouse(c.type, window, NSPoint{100, 380});
      const std::vector<RecordedEvent> mice = handler_->of(RecordedEvent::eMouse);
      if (c.expectedType == 0) {
         EXPECT_TRUE(mice.empty()) << "event type " << c.type;
         continue;
      }
      ASSERT_EQ(mice.size(), 1u) << "event type " << c.type;
      EXPECT_EQ(mice[0].mouse.type_, c.expectedType);
      EXPECT_EQ(mice[0].mouse.position_, XY<int>(100, 100)) << "top-down in the view";
   }
}

TEST_F(FullscreenVideoWindowTest, ComposesTextOnlyWithoutModifiers)
{
   Zb::Ptr<FullscreenVideoWindow> fullscreen = realise(XY<int>(10, 10), XY<int>(640, 480));
   fullscreen->setIMEEnabled(true);
   NSWindow* window = fullscreen->getWindow();

   WindowServer::key(NSEventTypeKeyDown, window, u"a");
   std::vector<RecordedEvent> keys = handler_->of(RecordedEvent::eKey);
   // Exactly one key event: composed text must not be accompanied by a separate key-down for the
   // same press.
   ASSERT_EQ(keys.size(), 1u);
   EXPECT_EQ(keys[0].key.type_, KeyEvent::eTextInsert);
   EXPECT_EQ(keys[0].key.text_, LightweightString<wchar_t>(L"a"));
   EXPECT_EQ(fullscreen->getView()->inputContext()->invalidateCount(), 1)
      << "the full-screen view invalidates the character coordinates on insertion";

   handler_->events.clear();
   // The input method is still enabled, so the modifier alone makes this arrive as a key-down
   // instead of inserted text.
   WindowServer::key(NSEventTypeKeyDown, window, u"A", 0, NSEventModifierFlagShift);
   keys = handler_->of(RecordedEvent::eKey);
   ASSERT_EQ(keys.size(), 1u);
   EXPECT_EQ(keys[0].key.type_, KeyEvent::eKeyDown) << "Shift keeps the key from the input method here";
   EXPECT_EQ(keys[0].key.key_, uint32_t('A'));
}

TEST_F(FullscreenVideoWindowTest, RepaintRequestsMarkEachRectangleBottomUp)
{
   Zb::Ptr<FullscreenVideoWindow> fullscreen = realise(XY<int>(10, 10), XY<int>(640, 480));
   // Clears the area left dirty by creating the window, which would otherwise be counted below.
   WindowServer::displayAll();
   iRegion::RectVector rects;
   rects.push_back(Zb::Rectangle<int>(0, 0, 10, 10));
   // The arguments are two corners, left, top, right and bottom, so this rectangle is 50 wide and
   // 60 high.
   rects.push_back(Zb::Rectangle<int>(100, 200, 150, 260));
   fullscreen->requestRepaint(Zb::Ptr<iRegion>(new Region(rects)));
   // A null region must be accepted and add nothing; the count of two below covers this.
   fullscreen->requestRepaint(Zb::Ptr<iRegion>());

   const std::vector<NSRect> dirty = WindowServer::dirtyRects(fullscreen->getView());
   // Two entries show that the rectangles are not merged into one bounding box, which would
   // repaint far more than was asked.
   ASSERT_EQ(dirty.size(), 2u);
   // The first rectangle ends 10 below the top, so its bottom-up origin is 480 - 10 = 470.
   EXPECT_EQ(dirty[0].origin.y, 470);
   EXPECT_EQ(dirty[1].origin.x, 100);
   EXPECT_EQ(dirty[1].origin.y, 480 - 260);
   EXPECT_EQ(dirty[1].size.width, 50);
   EXPECT_EQ(dirty[1].size.height, 60);
}

TEST_F(FullscreenVideoWindowTest, DestructionClosesTheWindowAndRestoresThePresentationOptions)
{
   NSApplication* app = NSApplication::sharedApplication();
   // Set to something other than the default before the window exists, so that restoring the
   // earlier options can be told apart from resetting them.
   app->setPresentationOptions(NSApplicationPresentationAutoHideDock);
   Zb::Ptr<FullscreenVideoWindow> fullscreen = realise(XY<int>(10, 10), XY<int>(640, 480));
   // Changes the options during the window's life; its destruction must undo this too.
   app->setPresentationOptions(NSApplicationPresentationHideDock | NSApplicationPresentationHideMenuBar);
   ASSERT_EQ(app->windows().size(), 1u);

   fullscreen = nullptr;
   EXPECT_TRUE(app->windows().empty());
   EXPECT_EQ(app->presentationOptions(), NSApplicationPresentationAutoHideDock);
}

} // namespace
