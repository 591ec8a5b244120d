// The window server shown on a private X server: what the windows drew is what the screen
// shows, and X input, the window manager's requests and the screens come back through the
// simulation.

#include "DisplayFixture.h"
#include "platform/AppKit/NSGraphicsContext.h"
#include "platform/AppKit/NSScreen.h"
#include "platform/Foundation/NSNotification.h"
#include "support/FakeClock.h"
#include "support/WaitFor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include <xcb/xcb.h>

using namespace AppKitTest;

namespace {

// A view that paints four coloured quarters with a band of grey steps across them, and
// records the events it gets.
class PaintedView : public NSView
{
public:
   using NSView::NSView;

   struct Got
   {
      NSEventType type;
      NSPoint location;
      NSInteger clickCount;
      std::u16string characters;
      NSTimeInterval timestamp;
   };
   std::vector<Got> got;

   bool acceptsFirstResponder() override { return true; }

   void drawRect(NSRect) override
   {
      CGContextRef cg = NSGraphicsContext::currentContext()->CGContext();
      const NSSize size = bounds().size;
      const CGFloat w = size.width / 2, h = size.height / 2;
      const CGFloat quarters[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}};
      for (int i = 0; i < 4; ++i) {
         CGContextSetRGBFillColor(cg, quarters[i][0], quarters[i][1], quarters[i][2], 1);
         CGContextFillRect(cg, CGRectMake((i % 2) * w, (i / 2) * h, w, h));
      }
      for (int step = 0; step < 10; ++step) {
         CGContextSetRGBFillColor(cg, step / 10.0, step / 10.0, step / 10.0, 1);
         CGContextFillRect(cg, CGRectMake(step * size.width / 10, h - 10, size.width / 10, 20));
      }
   }

   void mouseDown(NSEvent* e) override { note(e); }
   void mouseUp(NSEvent* e) override { note(e); }
   void rightMouseDown(NSEvent* e) override { note(e); }
   void scrollWheel(NSEvent* e) override { note(e); }
   void keyDown(NSEvent* e) override { note(e); }

private:
   void note(NSEvent* e)
   {
      got.push_back({e->type(), e->locationInWindow(), e->clickCount(), e->characters(), e->timestamp()});
   }
};

class X11DisplayTest : public DisplayFixture
{
protected:
   void TearDown() override
   {
      window_.reset();
      DisplayFixture::TearDown();
   }

   // A key window titled `title` whose content (300 × 200) sits at (100, 100) of the screen:
   // at (100, 780) in X's coordinates, top-down.
   PaintedView* show(const std::string& title)
   {
      window_ = make<NSWindow>(NSMakeRect(100, 100, 300, 200), NSWindowStyleMaskTitled | NSWindowStyleMaskClosable |
                                                                  NSWindowStyleMaskResizable,
                               NSBackingStoreBuffered, false);
      auto* view = new PaintedView(NSMakeRect(0, 0, 300, 200));
      window_->setContentView(view);
      view->release();
      window_->setTitle(title);
      window_->makeKeyAndOrderFront(nullptr);
      return view;
   }

   // Turns the main loop until the condition holds (bounded).
   template <class Condition>
   bool pumpUntil(Condition condition)
   {
      return ZbTest::waitFor([&] {
         WindowServer::processEvents();
         return condition();
      });
   }

   uint32_t xWindow(const std::string& title) const
   {
      const std::string found = server_->run("xdotool search --name '^" + title + "$'");
      return found.empty() ? 0 : uint32_t(std::stoul(found));
   }

   // Every pixel of the window's content on the screen is its backing store's.
   bool screenShowsTheStore(int left, int top)
   {
      const PrivateXServer::Picture shot = server_->screenshot();
      if (shot.pixels.empty())
         return false;
      for (int y = 0; y < 200; ++y)
         for (int x = 0; x < 300; ++x)
            if (shot.at(left + x, top + y) != (WindowServer::pixel(window_.get(), x, y) & 0xFFFFFF))
               return false;
      return true;
   }

   Owned<NSWindow> window_;
};

TEST_F(X11DisplayTest, TheScreenShowsWhatTheWindowDrewAndRedrew)
{
   PaintedView* view = show("Painted");
   EXPECT_TRUE(pumpUntil([&] { return screenShowsTheStore(100, 780); })) << "the first picture";

   // Moved by the program: the picture follows to the new place.
   window_->setFrameOrigin(NSPoint{400, 300});
   view->setNeedsDisplay(true);
   EXPECT_TRUE(pumpUntil([&] { return screenShowsTheStore(400, 1080 - 300 - 200); })) << "after a move";
}

TEST_F(X11DisplayTest, TheScreensAreTheDisplaysMonitors)
{
   const std::vector<NSScreen*> screens = NSScreen::screens();
   ASSERT_EQ(screens.size(), 1u);
   const NSRect frame = screens.front()->frame();
   EXPECT_EQ(frame.origin.x, 0);
   EXPECT_EQ(frame.origin.y, 0);
   EXPECT_EQ(frame.size.width, 1920);
   EXPECT_EQ(frame.size.height, 1080);
}

namespace {

// A connection of the test's own to the private server, standing in for a window manager.
class RootProperties
{
public:
   explicit RootProperties(const std::string& display) : c_(xcb_connect(display.c_str(), nullptr))
   {
      root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
   }
   ~RootProperties() { xcb_disconnect(c_); }

   xcb_atom_t atom(const char* name)
   {
      std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
         xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, uint16_t(std::strlen(name)), name), nullptr), &std::free);
      return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
   }
   void set(const char* name, xcb_atom_t type, std::vector<uint32_t> values)
   {
      xcb_change_property(c_, XCB_PROP_MODE_REPLACE, root_, atom(name), type, 32, uint32_t(values.size()), values.data());
      xcb_flush(c_);
      sync();
   }
   std::vector<uint32_t> get(uint32_t window, const char* name)
   {
      std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
         xcb_get_property_reply(c_, xcb_get_property(c_, 0, window, atom(name), XCB_ATOM_ANY, 0, 64), nullptr), &std::free);
      if (!reply || reply->format != 32)
         return {};
      const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
      return std::vector<uint32_t>(values, values + xcb_get_property_value_length(reply.get()) / 4);
   }
   uint32_t root() const { return root_; }

private:
   void sync() { free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

   xcb_connection_t* c_;
   xcb_window_t root_;
};

} // namespace

// X has no menu bar: with no window manager a window that fills its screen's visible part
// starts at the top of the screen; a window manager's work area (its panels left out) is the
// visible part, and such a window asks the manager to keep it, frame and all, on the screen.
TEST_F(X11DisplayTest, AScreenFillingWindowFitsTheScreenOrTheWindowManagersWorkArea)
{
   const auto showFilling = [&](const std::string& title) {
      const NSRect visible = NSScreen::screens().front()->visibleFrame();
      window_ = make<NSWindow>(visible, NSWindowStyleMaskTitled | NSWindowStyleMaskResizable, NSBackingStoreBuffered, false);
      window_->setTitle(title);
      window_->makeKeyAndOrderFront(nullptr);
      EXPECT_TRUE(window_->isZoomed());
      uint32_t id = 0;
      pumpUntil([&] { return (id = xWindow(title)) != 0; });
      return id;
   };
   const auto geometry = [&](uint32_t id) { return server_->run("xdotool getwindowgeometry " + std::to_string(id)); };

   NSScreen* screen = NSScreen::screens().front();
   EXPECT_EQ(screen->visibleFrame().size.height, 1080) << "no menu bar";
   EXPECT_EQ(screen->visibleFrame().size.width, 1920);
   const uint32_t bare = showFilling("Bare");
   ASSERT_NE(bare, 0u);
   EXPECT_NE(geometry(bare).find("Position: 0,0"), std::string::npos) << geometry(bare);
   EXPECT_NE(geometry(bare).find("Geometry: 1920x1080"), std::string::npos) << geometry(bare);
   RootProperties x(server_->display());
   EXPECT_TRUE(x.get(bare, "_NET_WM_STATE").empty()) << "no window manager to ask";
   window_.reset();

   // A window manager with a 30-pixel panel at the top.
   x.set("_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW, {x.root()});
   x.set("_NET_WORKAREA", XCB_ATOM_CARDINAL, {0, 30, 1920, 1050});
   ASSERT_TRUE(WindowServer::useDisplay(server_->display().c_str()));
   screen = NSScreen::screens().front();
   EXPECT_EQ(screen->visibleFrame().origin.y, 0);
   EXPECT_EQ(screen->visibleFrame().size.height, 1050);
   const uint32_t managed = showFilling("Managed");
   ASSERT_NE(managed, 0u);
   EXPECT_NE(geometry(managed).find("Position: 0,30"), std::string::npos) << geometry(managed);
   const std::vector<uint32_t> state = x.get(managed, "_NET_WM_STATE");
   EXPECT_NE(std::find(state.begin(), state.end(), x.atom("_NET_WM_STATE_MAXIMIZED_VERT")), state.end());
   EXPECT_NE(std::find(state.begin(), state.end(), x.atom("_NET_WM_STATE_MAXIMIZED_HORZ")), state.end());
}

TEST_F(X11DisplayTest, PointerAndKeysReachTheViewInItsCoordinates)
{
   PaintedView* view = show("Input");
   ASSERT_TRUE(pumpUntil([&] { return screenShowsTheStore(100, 780); }));

   struct Case
   {
      const char* command;   // xdotool, with the pointer at (150, 830): (50, 150) of the window
      NSEventType type;
      NSInteger clickCount;
      std::u16string characters;
   };
   const Case cases[] = {
      {"click 1", NSEventTypeLeftMouseDown, 1, u""},
      {"click 3", NSEventTypeRightMouseDown, 1, u""},
      {"click 4", NSEventTypeScrollWheel, 0, u""},
      {"key a", NSEventTypeKeyDown, 0, u"a"},
      {"key shift+b", NSEventTypeKeyDown, 0, u"B"},
      {"key Return", NSEventTypeKeyDown, 0, u"\r"},
      {"key Left", NSEventTypeKeyDown, 0, std::u16string(1, NSLeftArrowFunctionKey)},
   };
   server_->run("xdotool mousemove 150 830");
   for (const Case& c : cases) {
      view->got.clear();
      server_->run(std::string("xdotool ") + c.command);
      ASSERT_TRUE(pumpUntil([&] {
         for (const PaintedView::Got& got : view->got)
            if (got.type == c.type)
               return true;
         return false;
      })) << c.command;
      const auto got = std::find_if(view->got.begin(), view->got.end(),
                                    [&](const PaintedView::Got& g) { return g.type == c.type; });
      if (c.type == NSEventTypeKeyDown) {
         EXPECT_EQ(got->characters, c.characters) << c.command;
      } else {
         EXPECT_EQ(got->location.x, 50) << c.command;
         EXPECT_EQ(got->location.y, 150) << c.command;
      }
      if (c.clickCount) {
         EXPECT_EQ(got->clickCount, c.clickCount) << c.command;
      }
   }

   // Two quick clicks: the second press counts two.
   view->got.clear();
   server_->run("xdotool click --repeat 2 --delay 50 1");
   ASSERT_TRUE(pumpUntil([&] {
      return std::count_if(view->got.begin(), view->got.end(),
                           [](const PaintedView::Got& g) { return g.type == NSEventTypeLeftMouseDown; }) == 2;
   }));
   EXPECT_EQ(view->got.back().clickCount, 2);
}

// A loop busy elsewhere reads input late. Each press keeps the time the server stamped on it:
// two presses 150 ms apart on the server's clock stay 150 ms apart, and make a double click,
// though the second is read two seconds after the first.
TEST_F(X11DisplayTest, InputKeepsTheServersTimesWhenTheLoopReadsItLate)
{
   PaintedView* view = show("Late");
   ASSERT_TRUE(pumpUntil([&] { return screenShowsTheStore(100, 780); }));
   const uint32_t window = xWindow("Late");
   ASSERT_NE(window, 0u);
   const uint32_t t = server_->serverTime();
   ASSERT_NE(t, 0u);
   const auto presses = [&] {
      std::vector<PaintedView::Got> found;
      for (const PaintedView::Got& g : view->got)
         if (g.type == NSEventTypeLeftMouseDown)
            found.push_back(g);
      return found;
   };
   ZbTest::FakeClock clock;
   view->got.clear();
   ASSERT_TRUE(server_->sendClick(window, 50, 50, t, t));
   ASSERT_TRUE(pumpUntil([&] { return presses().size() == 1; }));
   clock.advance(std::chrono::seconds(2));
   ASSERT_TRUE(server_->sendClick(window, 50, 50, t + 150, t + 150));
   ASSERT_TRUE(pumpUntil([&] { return presses().size() == 2; }));
   const std::vector<PaintedView::Got> both = presses();
   EXPECT_NEAR(both[1].timestamp - both[0].timestamp, 0.150, 0.0015) << "the server's interval";
   EXPECT_LE(both[1].timestamp, NSEvent::systemUptime()) << "never later than it was read";
   EXPECT_EQ(both[1].clickCount, 2);
   EXPECT_EQ(both[1].location.x, 50);
   EXPECT_EQ(both[1].location.y, 150);
}

TEST_F(X11DisplayTest, TheWindowManagersResizeAndCloseGoThroughTheWindow)
{
   show("Managed");
   ASSERT_TRUE(pumpUntil([&] { return screenShowsTheStore(100, 780); }));
   const uint32_t id = xWindow("Managed");
   ASSERT_NE(id, 0u);

   int resized = 0;
   NSNotificationCenter::defaultCenter()->addObserver(
      this, [&](const NSNotification&) { ++resized; }, NSWindowDidResizeNotification, window_.get());
   server_->run("xdotool windowsize " + std::to_string(id) + " 400 250");
   EXPECT_TRUE(pumpUntil([&] { return window_->contentView()->frame().size.width == 400; }));
   EXPECT_EQ(window_->contentView()->frame().size.height, 250);
   EXPECT_GT(resized, 0) << "the resize notification";
   NSNotificationCenter::defaultCenter()->removeObserver(this);

   struct Delegate : NSWindowDelegate
   {
      bool windowShouldClose(NSWindow*) override
      {
         ++asked;
         return true;
      }
      int asked = 0;
   } delegate;
   window_->setDelegate(&delegate);
   window_->setReleasedWhenClosed(false);
   ASSERT_TRUE(server_->closeWindow(id));
   EXPECT_TRUE(pumpUntil([&] { return delegate.asked == 1; })) << "the delegate is asked";
   EXPECT_FALSE(window_->isVisible());
   EXPECT_TRUE(pumpUntil([&] { return xWindow("Managed") == 0; })) << "the X window is gone";
   window_->setDelegate(nullptr);
}

// Without a window manager to take it, Alt+F4 reaches the program, which closes the window
// as the manager would: its delegate decides. Other F4 chords stay keys.
TEST_F(X11DisplayTest, AltF4AsksTheWindowToClose)
{
   PaintedView* view = show("AltF4");
   ASSERT_TRUE(pumpUntil([&] { return screenShowsTheStore(100, 780); }));

   struct Delegate : NSWindowDelegate
   {
      bool windowShouldClose(NSWindow*) override
      {
         ++asked;
         return false;
      }
      int asked = 0;
   } delegate;
   window_->setDelegate(&delegate);

   server_->run("xdotool mousemove 150 830 key ctrl+F4 key alt+F4 key a");
   ASSERT_TRUE(pumpUntil([&] {
      return !view->got.empty() && view->got.back().characters == u"a";
   }));
   EXPECT_EQ(delegate.asked, 1) << "Alt+F4 asks once";
   const std::u16string f4(1, char16_t(NSF1FunctionKey + 3));
   EXPECT_EQ(std::count_if(view->got.begin(), view->got.end(),
                           [&](const PaintedView::Got& g) { return g.characters == f4; }),
             1)
      << "Control+F4 is a key; Alt+F4 is not";
   EXPECT_TRUE(window_->isVisible()) << "the delegate refused";
   window_->setDelegate(nullptr);
}

} // namespace

TEST_F(X11DisplayTest, KeysFollowAKeyboardMapChangedWhileTheProgramRuns)
{
   PaintedView* view = show("Layout");
   ASSERT_TRUE(pumpUntil([&] { return screenShowsTheStore(100, 780); }));
   server_->run("xdotool mousemove 150 830");
   // What the view was typed, once `count` keys have arrived.
   const auto typed = [&](size_t count) {
      std::u16string text;
      pumpUntil([&] { return view->got.size() >= count; });
      for (const PaintedView::Got& got : view->got)
         text += got.characters;
      view->got.clear();
      return text;
   };

   // Another layout chosen: the key that gave "y" now gives "z", and xdotool presses it for "z".
   int status = -1;
   server_->run("setxkbmap -layout de", &status);
   ASSERT_EQ(status, 0) << "setxkbmap";
   server_->run("xdotool key z");
   EXPECT_EQ(typed(1), u"z") << "the new layout's letter";
   server_->run("xdotool key y");
   EXPECT_EQ(typed(1), u"y");

   server_->run("setxkbmap -layout us", &status);
   server_->run("xdotool key z");
   EXPECT_EQ(typed(1), u"z") << "and back";
}
