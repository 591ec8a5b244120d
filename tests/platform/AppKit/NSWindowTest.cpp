/*
 * Checks windows end to end: mouse, key and tracking events, key status, closing, frames, screens,
 * zoom and full screen. Injected events enter through WindowServer, go to a view or window, and
 * climb the responder chain, where recording views append "name.event" to a shared log. The order
 * of entries is therefore the order of delivery, and tests clear the log before each step they
 * measure. Geometry tests instead compare frames and the notifications posted for them.
 */
#include "AppKitTestSupport.h"

#include "platform/AppKit/NSScreen.h"
#include "platform/AppKit/NSTrackingArea.h"
#include "platform/Foundation/NSNotification.h"

using namespace AppKitTest;

namespace {

// Refuses to close until answer is set to true, and counts the questions so a test can tell a
// refusal from never having been asked.
class ClosingDelegate : public NSWindowDelegate
{
public:
   bool windowShouldClose(NSWindow*) override
   {
      ++asked;
      return answer;
   }
   bool answer = false;
   int asked = 0;
};

// Several windows write to one log, which shows the order of key changes between them and not just
// within each.
class KeyRecordingWindow : public NSWindow
{
public:
   KeyRecordingWindow(NSRect content, std::vector<std::string>* log, const char* name)
      : NSWindow(content, NSWindowStyleMaskTitled, NSBackingStoreBuffered, false), log_(log), name_(name)
   {
   }
   void becomeKeyWindow() override
   {
      // The base class does its work first, so an entry means the change has been handed on to
      // NSWindow.
      NSWindow::becomeKeyWindow();
      log_->push_back(name_ + ".becomeKey");
   }
   void resignKeyWindow() override
   {
      NSWindow::resignKeyWindow();
      log_->push_back(name_ + ".resignKey");
   }

private:
   // Borrowed from the test, so the vector has to outlive every window that writes to it.
   std::vector<std::string>* log_;
   std::string name_;
};

} // namespace

using WindowTest = Fixture;

class WindowEventsTest : public Fixture
{
protected:
   // content: "root" (300 × 200) holding "child" at (50, 40, 100, 80) holding "inner" at
   // (10, 10, 20, 20); every view passes what it gets on.
   void SetUp() override
   {
      Fixture::SetUp();
      window = titledWindow();
      root = new RecordingView(NSMakeRect(0, 0, 300, 200), "root", &log, true);
      child = new RecordingView(NSMakeRect(50, 40, 100, 80), "child", &log, true);
      inner = new RecordingView(NSMakeRect(10, 10, 20, 20), "inner", &log, true);
      child->addSubview(inner);
      root->addSubview(child);
      window->setContentView(root);
      // From here the view tree owns all three views; the fixture keeps plain pointers to them.
      inner->release();
      child->release();
      root->release();
      window->makeKeyAndOrderFront(nullptr);
   }

   // Declared before the window so that it is destroyed after it: the views in the window hold a
   // pointer to this log.
   std::vector<std::string> log;
   Owned<NSWindow> window;
   RecordingView* root = nullptr;
   RecordingView* child = nullptr;
   RecordingView* inner = nullptr;
};

TEST_F(WindowEventsTest, APressGoesToTheDeepestViewAndUpTheResponderChain)
{
   // In window coordinates the child covers 50..149 by 40..119 and the inner view 60..79 by
   // 50..69. So (65, 55) starts at the inner view, and (55, 45) at the child.
   struct Case
   {
      NSPoint point;
      std::vector<std::string> expected;
   } cases[] = {
      {{65, 55}, {"inner.mouseDown", "child.mouseDown", "root.mouseDown"}},
      {{55, 45}, {"child.mouseDown", "root.mouseDown"}},
      {{150, 120}, {"root.mouseDown"}}, // the upper right edge of the child is outside it
      {{5, 5}, {"root.mouseDown"}},
      {{400, 5}, {}},                   // outside the content
   };
   for (const Case& c : cases) {
      log.clear();
      WindowServer::mouse(NSEventTypeLeftMouseDown, window.get(), c.point);
      // Every press is paired with a release, since a held button would tie later mouse events to
      // the view pressed first.
      WindowServer::mouse(NSEventTypeLeftMouseUp, window.get(), c.point);
      std::vector<std::string> downs;
      // Releases and any other entries are left out, so a case compares only who received the
      // press.
      for (const auto& entry : log)
         if (entry.find("Down") != std::string::npos)
            downs.push_back(entry);
      EXPECT_EQ(downs, c.expected) << c.point.x << "," << c.point.y;
   }

   // Hiding the child takes the inner view out of reach as well, so a point inside both falls
   // through to the root.
   child->setHidden(true);
   log.clear();
   WindowServer::mouse(NSEventTypeLeftMouseDown, window.get(), NSPoint{65, 55});
   EXPECT_EQ(log, std::vector<std::string>{"root.mouseDown"}) << "hidden views take no clicks";
}

TEST_F(WindowEventsTest, DragsAndTheReleaseFollowThePressedView)
{
   WindowServer::mouse(NSEventTypeLeftMouseDown, window.get(), NSPoint{65, 55});
   log.clear();
   // The point (250, 150) is outside both the child and the inner view, yet the inner view still
   // gets the drag and the release because the press began there.
   WindowServer::mouse(NSEventTypeLeftMouseDragged, window.get(), NSPoint{250, 150});
   WindowServer::mouse(NSEventTypeLeftMouseUp, window.get(), NSPoint{250, 150});
   EXPECT_EQ(log, (std::vector<std::string>{"inner.mouseDragged", "child.mouseDragged", "root.mouseDragged",
                                            "inner.mouseUp", "child.mouseUp", "root.mouseUp"}));
   EXPECT_EQ(NSEvent::pressedMouseButtons(), 0u);
   // The location is in screen coordinates: the window's left edge at 100 plus 250 inside it.
   EXPECT_EQ(NSEvent::mouseLocation().x, 350) << "the pointer moved with the injected events";
}

TEST_F(WindowEventsTest, KeysGoToTheFirstResponderOrElseTheContentView)
{
   // No view has been made first responder yet, so the content view, here the root, receives the
   // events.
   WindowServer::key(NSEventTypeKeyDown, window.get(), u"a");
   WindowServer::flagsChanged(window.get(), NSEventModifierFlagShift);
   EXPECT_EQ(log, (std::vector<std::string>{"root.keyDown", "root.flagsChanged"}));
   EXPECT_EQ(NSEvent::currentModifierFlags(), NSEventModifierFlagShift);

   EXPECT_FALSE(window->makeFirstResponder(inner)) << "it does not accept";
   // The same request succeeds once the view accepts, so the refusal above came from the view and
   // not from the window.
   inner->acceptsFirstResponder_ = true;
   ASSERT_TRUE(window->makeFirstResponder(inner));
   log.clear();
   WindowServer::key(NSEventTypeKeyUp, window.get(), u"a");
   EXPECT_EQ(log, (std::vector<std::string>{"inner.keyUp", "child.keyUp", "root.keyUp"}));

   // The fixture gave up its own reference in SetUp, so the inner view is not used after this
   // line.
   inner->removeFromSuperview();
   EXPECT_EQ(window->firstResponder(), window.get()) << "a removed view is no longer first responder";
}

TEST_F(WindowEventsTest, TrackingAreasReportEntriesExitsAndMovesToTheirOwner)
{
   // The empty rectangle is no mistake: with NSTrackingInVisibleRect the area covers whatever part
   // of its view is visible.
   auto area = make<NSTrackingArea>(NSRect{}, NSTrackingMouseEnteredAndExited | NSTrackingMouseMoved |
                                                 NSTrackingActiveInActiveApp | NSTrackingInVisibleRect,
                                    child, nullptr);
   child->addTrackingArea(area.get());
   // Entering counts as a move too, so the second step gives both events, but leaving gives only
   // the exit. The point (60, 50) also lies in the inner view, which logs nothing because the
   // child owns the area; the root entries come from the child passing events on.
   const struct
   {
      NSPoint point;
      std::vector<std::string> expected;
   } steps[] = {
      {{10, 10}, {}},
      {{60, 50}, {"child.mouseEntered", "root.mouseEntered", "child.mouseMoved", "root.mouseMoved"}},
      {{70, 50}, {"child.mouseMoved", "root.mouseMoved"}},
      {{200, 150}, {"child.mouseExited", "root.mouseExited"}},
   };
   for (const auto& step : steps) {
      log.clear();
      WindowServer::mouse(NSEventTypeMouseMoved, window.get(), step.point);
      EXPECT_EQ(log, step.expected) << step.point.x << "," << step.point.y;
   }

   // The visible rectangle follows the view's size.
   child->setFrameSize(NSSize{200, 150});
   log.clear();
   WindowServer::mouse(NSEventTypeMouseMoved, window.get(), NSPoint{200, 150});
   EXPECT_EQ(log.front(), "child.mouseEntered");

   // Active only in the active application.
   NSApp->hide(nullptr);
   log.clear();
   // The pointer goes from inside the child to outside it, which would log an exit if the
   // application were still active.
   WindowServer::mouse(NSEventTypeMouseMoved, window.get(), NSPoint{5, 5});
   EXPECT_TRUE(log.empty());
}

TEST_F(WindowEventsTest, AClickMakesAWindowKeyAndKeyChangesAreAnnounced)
{
   std::vector<std::string> keys;
   KeyRecordingWindow* a = new KeyRecordingWindow(NSMakeRect(0, 0, 100, 100), &keys, "a");
   KeyRecordingWindow* b = new KeyRecordingWindow(NSMakeRect(200, 0, 100, 100), &keys, "b");
   a->makeKeyAndOrderFront(nullptr);
   // Ordering a window in does not make it key, so a keeps the status until the click on b.
   b->orderFront(nullptr);
   EXPECT_TRUE(a->isKeyWindow());
   EXPECT_TRUE(a->isMainWindow());
   WindowServer::mouse(NSEventTypeLeftMouseDown, b, NSPoint{10, 10});
   EXPECT_TRUE(b->isKeyWindow());
   EXPECT_FALSE(a->isKeyWindow());
   // The old key window resigns before the new one takes over. The fixture's own window also loses
   // the status earlier, but it does not record.
   EXPECT_EQ(keys, (std::vector<std::string>{"a.becomeKey", "a.resignKey", "b.becomeKey"}));

   keys.clear();
   // Taking out the key window hands the status to a, again with the resignation first.
   b->orderOut(nullptr);
   EXPECT_EQ(NSApp->keyWindow(), a) << "the key status passes to a visible window";
   EXPECT_EQ(keys, (std::vector<std::string>{"b.resignKey", "a.becomeKey"}));

   auto borderless = make<NSWindow>(NSMakeRect(0, 0, 10, 10), NSWindowStyleMaskBorderless, NSBackingStoreBuffered,
                                    false);
   // The window is ordered in, but the request for key status has no effect on it.
   borderless->makeKeyAndOrderFront(nullptr);
   EXPECT_FALSE(borderless->isKeyWindow()) << "a borderless window cannot become key";
   a->release();
   b->release();
}

TEST_F(WindowEventsTest, PerformCloseAsksTheDelegate)
{
   ClosingDelegate delegate;
   // Taken out of its owner because a successful close drops the creating reference itself; an
   // owner would drop it a second time.
   NSWindow* other = titledWindow().release();
   other->retain(); // to look at it after a close
   other->setDelegate(&delegate);
   other->performClose(nullptr);
   EXPECT_EQ(delegate.asked, 1);
   // The two are the fixture's window and this one; a refused close leaves both listed.
   EXPECT_EQ(NSApp->windows().size(), 2u) << "refused";

   delegate.answer = true;
   other->performClose(nullptr);
   EXPECT_EQ(NSApp->windows().size(), 1u);
   EXPECT_EQ(other->retainCount(), 1u) << "the creator's reference went with the close";
   other->release();
}

TEST_F(WindowTest, FrameChangesPostMoveAndResizeAndResizeTheContent)
{
   auto window = titledWindow();
   auto* content = new NSView(NSMakeRect(0, 0, 300, 200));
   auto* stretchy = new NSView(NSMakeRect(10, 10, 280, 180));
   stretchy->setAutoresizingMask(NSViewWidthSizable | NSViewHeightSizable);
   content->addSubview(stretchy);
   window->setContentView(content);
   // The frame is 300 × 200 as created, so the size of the content is unchanged on being
   // installed.
   EXPECT_EQ(content->frame().size.width, 300) << "the content view takes the content size";
   content->release();
   stretchy->release();
   EXPECT_EQ(window->frame().size.height, 222) << "a 22-point title bar";

   std::vector<std::string> posted;
   NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
   // The address of the vector serves as the observer's identity, and the callback writes into
   // that vector. Both registrations have to be removed before it goes out of scope.
   for (const char* name : {NSWindowDidMoveNotification, NSWindowDidResizeNotification})
      center->addObserver(&posted, [&](const NSNotification& n) { posted.push_back(n.name); }, name, window.get());

   window->setFrameOrigin(NSPoint{120, 100});
   EXPECT_EQ(posted, std::vector<std::string>{NSWindowDidMoveNotification});
   posted.clear();
   // The origin stays at (120, 100), so no move is announced. The content becomes 400 × 300 after
   // the 22-point title bar, 100 more each way, and the stretchy view grows from 280 × 180 to 380
   // × 280.
   window->setFrame(NSMakeRect(120, 100, 400, 322));
   EXPECT_EQ(posted, std::vector<std::string>{NSWindowDidResizeNotification});
   EXPECT_EQ(stretchy->frame().size.width, 380);
   EXPECT_EQ(stretchy->frame().size.height, 280);
   posted.clear();
   // The top is given but the origin is at the bottom: 500 - 322 = 178. The size stays, so only a
   // move is posted.
   window->setFrameTopLeftPoint(NSPoint{0, 500});
   EXPECT_EQ(window->frame().origin.y, 178);
   EXPECT_EQ(posted, std::vector<std::string>{NSWindowDidMoveNotification});
   center->removeObserver(&posted);
}

TEST_F(WindowTest, ScreensAreConfigurableAndPlaceWindows)
{
   std::vector<NSScreen*> screens = NSScreen::screens();
   ASSERT_EQ(screens.size(), 1u);
   EXPECT_EQ(screens[0]->frame().size.width, 1920);
   EXPECT_EQ(screens[0]->visibleFrame().size.height, 1055) << "less the menu bar";
   EXPECT_EQ(NSScreen::mainScreen(), screens[0]);

   WindowServer::setScreens({WindowServer::screenWithFrame(NSMakeRect(0, 0, 1920, 1080)),
                             WindowServer::screenWithFrame(NSMakeRect(1920, 0, 1280, 1024), 2)});
   // Asked for again, since the earlier list describes the screens before the change.
   screens = NSScreen::screens();
   ASSERT_EQ(screens.size(), 2u);
   // The menu bar takes 25 points from each screen: 1024 - 25 = 999 here and 1080 - 25 = 1055 on
   // the first.
   EXPECT_EQ(screens[1]->visibleFrame().size.height, 999);

   // A rectangle given with a screen counts from that screen's origin.
   auto right = make<NSWindow>(NSMakeRect(100, 100, 200, 100), NSWindowStyleMaskBorderless, NSBackingStoreBuffered,
                               false, screens[1]);
   // The second screen begins at 1920, so an x of 100 within it is 2020 overall.
   EXPECT_EQ(right->frame().origin.x, 2020);
   EXPECT_EQ(right->screen(), screens[1]);
   EXPECT_EQ(right->backingScaleFactor(), 2);

   // Ordering a titled window in keeps its title bar under the menu bar; a borderless one stays.
   auto high = titledWindow(NSMakeRect(100, 1000, 300, 200));
   high->makeKeyAndOrderFront(nullptr);
   // Starting at 1000 with 200 points of content, the window would end above 1055, so it is moved
   // down until its top meets that line.
   EXPECT_EQ(high->frame().origin.y + high->frame().size.height, 1055);
   EXPECT_EQ(NSScreen::mainScreen(), screens[0]) << "the key window's screen";
   auto loose = make<NSWindow>(NSMakeRect(100, 1000, 300, 200), NSWindowStyleMaskBorderless, NSBackingStoreBuffered,
                               false);
   loose->orderFront(nullptr);
   EXPECT_EQ(loose->frame().origin.y, 1000);

   // With no screens left, lookups give null, also for a window that was on one before.
   WindowServer::setScreens({});
   EXPECT_TRUE(NSScreen::screens().empty());
   EXPECT_EQ(NSScreen::mainScreen(), nullptr);
   EXPECT_EQ(high->screen(), nullptr);
}

TEST_F(WindowTest, ZoomAndFullScreenToggleTheFrame)
{
   auto window = titledWindow();
   const NSRect before = window->frame();
   window->zoom(nullptr);
   EXPECT_TRUE(window->isZoomed());
   // Zooming fills the visible height, 1080 less the 25-point menu bar; a second zoom returns to
   // the frame from before.
   EXPECT_EQ(window->frame().size.height, 1055);
   window->zoom(nullptr);
   EXPECT_FALSE(window->isZoomed());
   EXPECT_EQ(window->frame().origin.x, before.origin.x);

   window->toggleFullScreen(nullptr);
   EXPECT_TRUE(window->styleMask() & NSWindowStyleMaskFullScreen);
   // Full screen takes the whole 1080 points, menu bar included, and the content gets all of it.
   // Toggling again brings back the earlier height.
   EXPECT_EQ(window->frame().size.height, 1080);
   EXPECT_EQ(window->contentView()->frame().size.height, 1080) << "no title bar in full screen";
   window->toggleFullScreen(nullptr);
   EXPECT_EQ(window->frame().size.height, before.size.height);

   // A miniaturized window counts as not visible, although it was not ordered out.
   window->miniaturize(nullptr);
   EXPECT_TRUE(window->isMiniaturized());
   EXPECT_FALSE(window->isVisible());
}
