/*
 * Drives a realised root window through the fixture's window server and compares what the window
 * reports with what the platform objects hold. A typical test opens a window, acts on it or on its
 * NSWindow, then reads the event list of the recording handler, which openRoot has emptied so that
 * creation events don't count. Posted messages, timers and paints arrive when the test pumps the
 * server with processEvents, runApplicationFor or displayAll, so counts belong after the pump. Two
 * coordinate systems meet here: frames of NSWindow and NSView run bottom-up, positions and areas
 * of the root window run top-down.
 */
#include "OS/Mac/CocoaImage.h"
#include "OS/iFont.h"
#include "OS/iRegion.h"
#include "OS/iTimer.h"
#include "RootWindowFixture.h"
#include "platform/AppKit/NSApplication.h"
#include "platform/AppKit/NSDockTile.h"
#include "platform/AppKit/NSImage.h"
#include "platform/AppKit/NSMenu.h"
#include "platform/AppKit/NSScreen.h"
#include "platform/AppKit/NSTrackingArea.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

namespace {

using namespace std::chrono_literals;
using ZbTest::RecordedEvent;
using ZbTest::RecordingEventHandler;

using RootWindowTest = ZbTest::RootWindowFixture;

// Compares without a tolerance, which works because the rectangles expected in these tests are
// whole numbers of points that a double holds exactly.
bool sameRect(NSRect a, NSRect b)
{
   return a.origin.x == b.origin.x && a.origin.y == b.origin.y && a.size.width == b.size.width &&
          a.size.height == b.size.height;
}

// Text for failure messages: EXPECT_TRUE on sameRect alone would print only that the result was
// false, not which frame was found.
std::string describe(NSRect r)
{
   return "(" + std::to_string(r.origin.x) + ", " + std::to_string(r.origin.y) + ", " + std::to_string(r.size.width) +
          ", " + std::to_string(r.size.height) + ")";
}

// Creation from the record ---------------------------------------------------------------------------

constexpr NSWindowStyleMask kTitled = 15;

// One row of the placement table: the first fields go into the InitArgs, while frame, style and
// topDown are the expected results. The requested position is top-down but the expected frame is
// bottom-up, so a row that changes one has to change the other.
struct PlacementCase
{
   const char* name;
   XY<int> size;
   XY<int> position;
   bool maximised;
   bool titleBar;
   bool twoScreens;
   NSRect frame;
   NSWindowStyleMask style;
   XY<int> topDown;
};

// On the 1080-high screen the visible frame ends 25 points below the top. A requested top of 50
// gives y = 1080 - 50 - 600 = 430, while a top of 10 is pushed to 25 and gives 1080 - 25 - 600 =
// 455. On the second screen the window is placed against 1080 (1080 - 100 - 480 = 500) but read
// back against 1024 (1024 - 500 - 480 = 44), so the position doesn't survive the round trip there.
const PlacementCase kPlacementCases[] = {
   {"TitledAtItsPlace", {800, 600}, {100, 50}, false, true, false, {{100, 430}, {800, 600}}, kTitled, {100, 50}},
   {"MaximisedTakesTheVisibleFrameAndIgnoresTheSize", {800, 600}, {100, 50}, true, true, false,
    {{0, 0}, {1920, 1055}}, kTitled, {0, 25}},
   {"BorderlessKeepsItsSize", {800, 600}, {100, 50}, false, false, false, {{100, 430}, {800, 600}}, 0, {100, 50}},
   {"MaximisedWithoutTitleBarIsFullScreen", {800, 600}, {100, 50}, true, false, false, {{0, 0}, {1920, 1080}},
    kTitled | NSWindowStyleMaskFullScreen, {0, 0}},
   {"OffEveryScreenTakesTheFirstScreensVisibleFrame", {800, 600}, {5000, 5000}, false, true, false,
    {{0, 0}, {1920, 1055}}, kTitled, {0, 25}},
   {"ATopUnderTheMenuBarIsMovedDown", {800, 600}, {100, 10}, false, true, false, {{100, 455}, {800, 600}}, kTitled,
    {100, 25}},
   // Read back against the main screen, which is now the key window's: 1024 high.
   {"OnTheSecondScreen", {640, 480}, {2000, 100}, false, true, true, {{2000, 500}, {640, 480}}, kTitled,
    {2000, 44}},
   {"MaximisedOnTheSecondScreen", {640, 480}, {2000, 100}, true, true, true, {{1920, 0}, {1280, 999}}, kTitled,
    {1920, 25}},
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to show the parameter;
// without it the row would be printed as raw bytes. It has to stay in the namespace of
// PlacementCase to be found.
void PrintTo(const PlacementCase& c, std::ostream* out)
{
   *out << c.name;
}

// The fixture already derives from ::testing::Test, so just the parameter interface is added; the
// inherited SetUp and TearDown run around each row.
class RootWindowPlacement : public ZbTest::RootWindowFixture, public ::testing::WithParamInterface<PlacementCase>
{
};

TEST_P(RootWindowPlacement, RealizePlacesTheWindowFromItsRecord)
{
   const PlacementCase& c = GetParam();
   // The screens have to be set before openRoot, because realize chooses the frame from them.
   // SetUp resets the window server before each row, so the second screen doesn't carry over.
   if (c.twoScreens)
      WindowServer::setScreens({WindowServer::screenWithFrame(NSMakeRect(0, 0, 1920, 1080)),
                                WindowServer::screenWithFrame(NSMakeRect(1920, 0, 1280, 1024))});
   iRootWindow::InitArgs args = defaultArgs();
   args.size = c.size;
   args.position = c.position;
   args.maximised = c.maximised;
   args.titleBar = c.titleBar;
   Zb::Ptr<RootWindow> root = openRoot(args);
   NSWindow* window = windowOf(root);

   EXPECT_TRUE(sameRect(window->frame(), c.frame)) << describe(window->frame());
   EXPECT_EQ(window->styleMask(), c.style);
   EXPECT_EQ(root->getPosition(), c.topDown);
   EXPECT_EQ(root->getSize(), XY<int>(int(c.frame.size.width), int(c.frame.size.height)));
   // Only the plain titled style counts as having a title bar. The borderless row and the
   // full-screen row both expect false, although the full-screen mask still contains the bits of
   // kTitled.
   EXPECT_EQ(root->isTitleBarEnabled(), c.style == kTitled);
   EXPECT_TRUE(window->isKeyWindow());
   EXPECT_TRUE(root->hasFocus());
}

// The row's name becomes the suffix of the test name, so names in the table must be unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, RootWindowPlacement, ::testing::ValuesIn(kPlacementCases),
                         [](const ::testing::TestParamInfo<PlacementCase>& info) { return info.param.name; });

TEST_F(RootWindowTest, RealizeReportsResizedThenRealised)
{
   // Created directly and not through openRoot, which would clear the very events checked here.
   Zb::Ptr<iRootWindow> root = manager.createRootWindow();
   ASSERT_TRUE(root->realize(defaultArgs()));
   const std::vector<int> types = handler->windowTypes();
   // Stops the test before types[0] and types[1] are read from a list that is too short. More
   // events may follow the first two, but the count below rules out a second eRealised.
   ASSERT_GE(types.size(), 2u);
   EXPECT_EQ(types[0], WindowEvent::eResized);
   EXPECT_EQ(types[1], WindowEvent::eRealised);
   EXPECT_EQ(std::count(types.begin(), types.end(), int(WindowEvent::eRealised)), 1);
}

TEST_F(RootWindowTest, RealizeAppliesTitleLimitsAndIcon)
{
   iRootWindow::InitArgs args = defaultArgs();
   args.title = L"\u00C9diteur \u2713";
   args.minSize = XY<int>(300, 200);
   args.maxSize = XY<int>(0, 900); // x = 0: no maximum
   args.icon = Zb::Ptr<iImage>(new CocoaImage(XY<int>(16, 24), 1));
   Zb::Ptr<RootWindow> root = openRoot(args);
   NSWindow* window = windowOf(root);

   // The expected title is UTF-8: C3 89 for the accented capital, E2 9C 93 for the check mark. The
   // literal is split because d is a hex digit and would otherwise be taken into the escape before
   // it.
   EXPECT_EQ(window->title(), "\xC3\x89" "diteur \xE2\x9C\x93");
   EXPECT_EQ(window->minSize().width, 300);
   EXPECT_EQ(window->minSize().height, 200);
   EXPECT_EQ(window->maxSize().width, 0) << "no maximum set";
   EXPECT_TRUE(window->hasShadow());
   EXPECT_EQ(window->collectionBehavior(), NSWindowCollectionBehaviorFullScreenPrimary);
   ASSERT_TRUE(NSApp->applicationIconImage() != nullptr);
   EXPECT_EQ(NSApp->applicationIconImage()->size().width, 16);
   EXPECT_EQ(NSApp->applicationIconImage()->size().height, 24);

   root->setTitle(L"Other");
   EXPECT_EQ(window->title(), "Other");
}

TEST_F(RootWindowTest, TheContentViewFillsTheWindowAndTracksThePointer)
{
   Zb::Ptr<RootWindow> root = openRoot();
   RootWindowView* view = root->getContentView();
   // The title bar takes 22 of the frame's 600 points, which leaves 578; the user area starts at
   // its own origin, not at the window's place on the screen.
   EXPECT_EQ(root->getUserArea(), Zb::Rectangle<int>(0, 0, 800, 578)) << "the frame less the title bar";
   EXPECT_EQ(view->autoresizingMask(), NSAutoresizingMaskOptions(18));
   ASSERT_EQ(view->trackingAreas().size(), 1u);
   EXPECT_EQ(view->trackingAreas()[0]->options(), NSTrackingAreaOptions(0x243));
   EXPECT_EQ(view->registeredDraggedTypes(), (std::vector<std::string>{NSFilenamesPboardType}));
}

TEST_F(RootWindowTest, MovesAndResizesAreReported)
{
   Zb::Ptr<RootWindow> root = openRoot();
   NSWindow* window = windowOf(root);
   window->setFrameOrigin(NSPoint{200, 300});
   // Comparing the whole list proves that the move gave exactly one event and no resize along with
   // it. The list is cleared before the resize so that the same holds the other way round.
   EXPECT_EQ(handler->windowTypes(), (std::vector<int>{WindowEvent::eMoved}));
   handler->events.clear();
   window->setContentSize(NSSize{640, 480});
   EXPECT_EQ(handler->windowTypes(), (std::vector<int>{WindowEvent::eResized}));
}

TEST_F(RootWindowTest, FocusAndMinimiseFollowThePlatform)
{
   Zb::Ptr<RootWindow> root = openRoot();
   auto* other = new NSWindow(NSMakeRect(10, 10, 100, 100), NSWindowStyleMaskTitled, NSBackingStoreBuffered, false);
   // Making another window key is what takes the focus away; the root window isn't told directly
   // and has to learn of it from the platform.
   other->makeKeyAndOrderFront(nullptr);
   other->makeMainWindow();
   EXPECT_FALSE(root->hasFocus());
   EXPECT_EQ(handler->windowTypes(), (std::vector<int>{WindowEvent::eDeactivated}));

   root->claimFocus();
   EXPECT_TRUE(root->hasFocus());
   EXPECT_TRUE(windowOf(root)->isKeyWindow());

   root->minimise();
   EXPECT_TRUE(root->isMinimised());
   other->close();
}

TEST_F(RootWindowTest, FixedAnswers)
{
   Zb::Ptr<RootWindow> root = openRoot();
   EXPECT_EQ(root->getLocation(), 0);
   EXPECT_EQ(root->getBitsPerPixel(), 32);
   EXPECT_TRUE(root->isEnabled());
   EXPECT_EQ(root->getID(), nullptr);
   EXPECT_FALSE(root->lock());
   EXPECT_FALSE(root->getPrimitivesRenderer(true)) << "no renderer outside a paint";
   // Disabling has no effect: the window still answers that it is enabled.
   root->setEnabled(false);
   EXPECT_TRUE(root->isEnabled());
}

TEST_F(RootWindowTest, TheTitleBarComesAndGoes)
{
   Zb::Ptr<RootWindow> root = openRoot();
   ASSERT_TRUE(root->isTitleBarEnabled());
   root->enableTitleBar(false);
   EXPECT_FALSE(root->isTitleBarEnabled());
   root->enableTitleBar(true);
   EXPECT_TRUE(root->isTitleBarEnabled());
}

TEST_F(RootWindowTest, ScaleAndCompatibleImagesFollowTheScreen)
{
   // The scale has to be set before the window opens on the screen. With scale 2 an image asked
   // for as 100 × 50 points keeps that size but holds 200 × 100 pixels.
   WindowServer::setScreens({WindowServer::screenWithFrame(NSMakeRect(0, 0, 1920, 1080), 2)});
   Zb::Ptr<RootWindow> root = openRoot();
   EXPECT_EQ(root->getScale(), 2);
   Zb::Ptr<iImageBase> image = root->createCompatibleImage(XY<int>(100, 50));
   auto* cocoa = dynamic_cast<CocoaImage*>(image.get());
   ASSERT_TRUE(cocoa != nullptr);
   EXPECT_EQ(cocoa->getSize(), XY<int>(100, 50));
   EXPECT_EQ(cocoa->getPixelSize(), XY<int>(200, 100));
}

TEST_F(RootWindowTest, AWindowOffEveryScreenStillMakesImagesWithPixels)
{
   Zb::Ptr<RootWindow> root = openRoot();
   windowOf(root)->setFrameOrigin(NSPoint{10000, 10000});
   // A scale of 0 can't be used as a factor for the image, since 10 × 0 would leave no pixels. The
   // image is made as if the scale were 1, hence 10 × 10 below.
   ASSERT_EQ(root->getScale(), 0) << "no screen, no scale";
   Zb::Ptr<iImageBase> image = root->createCompatibleImage(XY<int>(10, 10));
   auto* cocoa = dynamic_cast<CocoaImage*>(image.get());
   ASSERT_TRUE(cocoa != nullptr);
   EXPECT_EQ(cocoa->getPixelSize(), XY<int>(10, 10));
}

TEST_F(RootWindowTest, ContainsMouseOnlyOverTheContent)
{
   Zb::Ptr<RootWindow> root = openRoot(); // frame (100, 430, 800, 600), content 578 high
   struct Case
   {
      NSPoint global;
      bool inside;
   };
   // The content covers x from 100 up to 900 and y from 430 up to 1008 (430 + 578). The lower left
   // corner (100, 430) is inside, the right edge x = 900 is already outside, and y = 1020 lies in
   // the title bar: within the frame but not the content.
   const Case cases[] = {
      {{500, 700}, true}, {{100, 430}, true}, {{50, 50}, false}, {{500, 1020}, false}, {{900, 700}, false}};
   for (const Case& c : cases) {
      WindowServer::setMouseLocation(c.global);
      EXPECT_EQ(root->containsMouse(), c.inside) << c.global.x << ", " << c.global.y;
   }
}

// Closing and quitting -------------------------------------------------------------------------------

TEST_F(RootWindowTest, TheApplicationMenuQuitsThroughACloseRequest)
{
   // The menu exists once a root window has been realised, and its item takes the name from the
   // window title, here "Editor".
   Zb::Ptr<RootWindow> root = openRoot();
   NSMenu* mainMenu = NSApp->mainMenu();
   ASSERT_TRUE(mainMenu != nullptr);
   ASSERT_EQ(mainMenu->numberOfItems(), 1);
   NSMenu* appMenu = mainMenu->itemAtIndex(0)->submenu();
   ASSERT_TRUE(appMenu != nullptr);
   ASSERT_EQ(appMenu->numberOfItems(), 1);
   NSMenuItem* quit = appMenu->itemAtIndex(0);
   EXPECT_EQ(quit->title(), "Quit Editor");
   EXPECT_EQ(quit->keyEquivalent(), "q");
   EXPECT_TRUE(sel_isEqual(quit->action(), "terminate:"));

   // Runs terminate: as a click on the item would. The request reaches the handler as
   // eCloseRequest and goes no further: the termination hook isn't called and the window stays
   // open, so quitting is left to the handler.
   appMenu->performActionForItemAtIndex(0);
   EXPECT_EQ(handler->windowTypes(), (std::vector<int>{WindowEvent::eCloseRequest}));
   EXPECT_EQ(terminations, 0) << "the root window's delegate refuses";
   EXPECT_TRUE(windowOf(root)->isVisible());
}

TEST_F(RootWindowTest, TheCloseBoxOnlyAsks)
{
   Zb::Ptr<RootWindow> root = openRoot();
   // Acts like a click on the close box. The window must still be visible and listed by the
   // application afterwards, because closing is the handler's decision.
   windowOf(root)->performClose(nullptr);
   EXPECT_EQ(handler->windowTypes(), (std::vector<int>{WindowEvent::eCloseRequest}));
   EXPECT_TRUE(windowOf(root)->isVisible());
   EXPECT_EQ(NSApp->windows().size(), 1u);
}

// User messages ---------------------------------------------------------------------------------------

TEST_F(RootWindowTest, UserMessagesFromAnotherThreadArriveOneEachAndOneStopsTheLoop)
{
   Zb::Ptr<RootWindow> root = openRoot();
   int answered = 0;
   // Answers 1 to the first message and 0 to later ones, so the loop is stopped exactly once.
   handler->onUser = [&] { return ++answered == 1 ? 1 : 0; };
   // The thread holds its own reference to the root window. Joining it before the loop runs means
   // that both messages are already posted, which makes the counts below certain: one event before
   // the stop, and the second one with the next pump.
   std::thread worker([root] {
      root->postUserMessage();
      root->postUserMessage();
   });
   worker.join();

   EXPECT_TRUE(WindowServer::runApplicationFor(10)) << "an answer of 1 stops the loop";
   EXPECT_EQ(handler->count(RecordedEvent::eUser), 1u) << "the loop returns after that event";
   WindowServer::processEvents();
   EXPECT_EQ(handler->count(RecordedEvent::eUser), 2u);
}

TEST_F(RootWindowTest, ManyUserMessagesGiveAsManyEvents)
{
   Zb::Ptr<RootWindow> root = openRoot();
   constexpr int kPerThread = 200;
   std::vector<std::thread> workers;
   for (int t = 0; t < 4; ++t)
      workers.emplace_back([root] {
         for (int i = 0; i < kPerThread; ++i)
            root->postUserMessage();
      });
   for (std::thread& w : workers)
      w.join();
   WindowServer::processEvents();
   // 4 threads of 200 posts must give 800 events; merging posts that are still waiting would make
   // the count smaller.
   EXPECT_EQ(handler->count(RecordedEvent::eUser), 4u * kPerThread);
}

// Timers -------------------------------------------------------------------------------------------------

TEST_F(RootWindowTest, TimersTickTheHandlerTheyWereMadeWithEveryPeriod)
{
   ZbTest::FakeClock clock;
   Zb::Ptr<RootWindow> root = openRoot();
   Zb::Ptr<iTimer> timer = root->createTimer(5);
   Zb::Ptr<RecordingEventHandler> later(new RecordingEventHandler);
   // Replaced after the timer was made, to show that the timer keeps the handler that was set when
   // createTimer ran.
   root->setEventHandler(later);
   clock.advance(4ms);
   WindowServer::processEvents();
   EXPECT_EQ(handler->count(RecordedEvent::eTimer), 0u) << "not before the first period";
   // The clock reaches 9, 14 and 19 ms, so each round passes one multiple of the 5 ms period (5,
   // 10, 15) and must add a single tick.
   for (size_t period = 1; period <= 3; ++period) {
      clock.advance(5ms);
      WindowServer::processEvents();
      EXPECT_EQ(handler->count(RecordedEvent::eTimer), period);
   }
   EXPECT_EQ(later->count(RecordedEvent::eTimer), 0u) << "the handler at creation keeps the ticks";
   timer->wait(100);
}

TEST_F(RootWindowTest, ReleasingTheLastTimerReferenceStopsItsTicks)
{
   ZbTest::FakeClock clock;
   Zb::Ptr<RootWindow> root = openRoot();
   // A timer let go at once, and one let go from inside its own first tick.
   Zb::Ptr<RecordingEventHandler> dropped(new RecordingEventHandler);
   Zb::Ptr<RecordingEventHandler> selfReleased(new RecordingEventHandler);
   root->setEventHandler(dropped);
   // The returned reference is dropped in this statement, so the timer is gone before its first
   // period ends and its handler must see no tick.
   root->createTimer(1);
   root->setEventHandler(selfReleased);
   Zb::Ptr<iTimer> released = root->createTimer(1);
   // Lets go of the last reference while the timer is still inside its callback. The tick in
   // progress has to finish properly, and the two later periods must bring no further one.
   selfReleased->onTimer = [&] { released = nullptr; };

   for (int period = 0; period < 3; ++period) {
      clock.advance(1ms);
      WindowServer::processEvents();
   }
   EXPECT_EQ(dropped->count(RecordedEvent::eTimer), 0u);
   EXPECT_EQ(selfReleased->count(RecordedEvent::eTimer), 1u);
}

// Dock progress -----------------------------------------------------------------------------------------

TEST_F(RootWindowTest, DockProgressShowsABarOnlyStrictlyBetweenZeroAndOne)
{
   Zb::Ptr<RootWindow> root = openRoot();
   NSDockTile* tile = NSApp->dockTile();
   struct Case
   {
      float f;
      bool shown;
   };
   // Shown and hidden values alternate at first, so that a bar that was hidden has to come back.
   // NaN compares false with both bounds and therefore counts as hidden.
   const Case cases[] = {{0.5f, true},  {1.0f, false}, {0.25f, true},
                         {0.0f, false}, {-1.0f, false}, {std::numeric_limits<float>::quiet_NaN(), false}};
   for (const Case& c : cases) {
      const int displays = tile->displayCount();
      root->showProgress(c.f);
      // Each call redraws the tile once, also when the bar is hidden; otherwise an old bar would
      // stay in the Dock.
      EXPECT_EQ(tile->displayCount(), displays + 1) << c.f;
      ASSERT_EQ(tile->contentView()->subviews().size(), 1u) << "one bar for the process";
      auto* bar = dynamic_cast<DockIconProgressBar*>(tile->contentView()->subviews()[0]);
      ASSERT_TRUE(bar != nullptr);
      EXPECT_EQ(!bar->isHidden(), c.shown) << c.f;
      EXPECT_EQ(bar->frame().size.width, 128);
      EXPECT_EQ(bar->frame().size.height, 10);
      EXPECT_FALSE(bar->isIndeterminate());
      EXPECT_EQ(bar->maxValue(), 1);
   }
}

TEST_F(RootWindowTest, DockProgressDrawsBlueUpToTheValueAndWhiteAfter)
{
   Zb::Ptr<RootWindow> root = openRoot();
   root->showProgress(0.5f);
   // At 0.5 the filled part ends at 64 of the 128 points, so x = 20 lies in it and x = 100 beyond
   // it; row 123 is inside the bar and row 100 above it.
   NSDockTile* tile = NSApp->dockTile();
   // The bar lies along the bottom of the 128-point tile: rows 118 to 127 from the top.
   const uint32_t blue = tile->pixel(20, 123);
   // Pixels are read as alpha, red, green, blue from the top byte down. The colour channels are
   // allowed to differ by 1 for rounding.
   EXPECT_EQ(blue >> 24, 0xFFu);
   EXPECT_NEAR(int((blue >> 16) & 0xFF), 0, 1);
   EXPECT_NEAR(int((blue >> 8) & 0xFF), 102, 1);
   EXPECT_NEAR(int(blue & 0xFF), 153, 1);
   EXPECT_EQ(tile->pixel(100, 123), 0xFFFFFFFFu);
   EXPECT_NE(tile->pixel(20, 100), blue) << "above the bar";
}

// Painting and repaint requests -----------------------------------------------------------------------

TEST_F(RootWindowTest, APaintHandsTheRendererAndTheTopDownArea)
{
   Zb::Ptr<RootWindow> root = openRoot();
   // Gets the window's first full paint out of the way, so that the paint recorded later covers
   // only the requested region.
   WindowServer::displayAll();
   handler->events.clear();

   Zb::Ptr<iGraphicPrimitivesRenderer> duringPaint;
   handler->onPaint = [&](const PaintEvent& e) {
      duringPaint = root->getPrimitivesRenderer(false);
      // Fills the whole content on purpose, far beyond the requested area; that pixel (5, 5) stays
      // unpainted then proves the clipping.
      RectDescription fill(Zb::Rectangle<int>(0, 0, 800, 578), NormalisedRGB(1, 0, 0, 1));
      e.renderer_->renderMulti(&fill, 1);
   };
   root->requestRepaint(manager.createRegion({Zb::Rectangle<int>(10, 20, 50, 60)}));
   WindowServer::displayAll();

   const auto paints = handler->of(RecordedEvent::ePaint);
   ASSERT_EQ(paints.size(), 1u);
   EXPECT_EQ(paints[0].paintArea, Zb::Rectangle<int>(10, 20, 50, 60));
   EXPECT_TRUE(paints[0].paintHadRenderer);
   EXPECT_TRUE(duringPaint) << "the window hands out the paint's renderer";
   EXPECT_FALSE(root->getPrimitivesRenderer(false)) << "and none after it";
   NSWindow* window = windowOf(root);
   EXPECT_EQ(WindowServer::pixel(window, 30, 40), 0xFFFF0000u) << "drawn inside the area";
   EXPECT_NE(WindowServer::pixel(window, 5, 5), 0xFFFF0000u) << "clipped to the area";
}

TEST_F(RootWindowTest, RepaintRequestsMarkEachRectangleBottomUp)
{
   Zb::Ptr<RootWindow> root = openRoot();
   RootWindowView* view = root->getContentView();
   WindowServer::displayAll();

   root->requestRepaint(Zb::Ptr<iRegion>());
   EXPECT_TRUE(WindowServer::dirtyRects(view).empty()) << "an empty pointer is ignored";

   // The rectangles are given by their edges, top-down, and flipped in the 578-high view: a bottom
   // edge of 10 gives y = 578 - 10 = 568, and one of 50 gives 528. Both stay separate entries and
   // aren't joined into one bounding box.
   root->requestRepaint(manager.createRegion({Zb::Rectangle<int>(0, 0, 10, 10), Zb::Rectangle<int>(20, 30, 60, 50)}));
   const std::vector<NSRect> dirty = WindowServer::dirtyRects(view);
   ASSERT_EQ(dirty.size(), 2u);
   EXPECT_TRUE(sameRect(dirty[0], NSMakeRect(0, 568, 10, 10))) << describe(dirty[0]);
   EXPECT_TRUE(sameRect(dirty[1], NSMakeRect(20, 528, 40, 20))) << describe(dirty[1]);
}

TEST_F(RootWindowTest, FontsComeFromTheTextLayout)
{
   Zb::Ptr<RootWindow> root = openRoot();
   Zb::Ptr<iFont> font = root->createFont(L"Courier", 15, 1, 15);
   ASSERT_TRUE(font);
   EXPECT_EQ(font->getStyle(), 1u);
   EXPECT_GT(font->measure(L"abc", -1).x, 0);
}

} // namespace
