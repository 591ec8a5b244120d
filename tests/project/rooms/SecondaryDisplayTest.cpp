// The full-screen preview on simulated screens: the monitor it goes to, opening and closing
// it, what its video window shows (read back from the window's picture), and the overlays'
// fade. Output pictures come from a thread of the test's own, as the output chain sends them.

#include "OS/iHostImage.h"
#include "OS/iImageManager.h"
#include "OS/iOperatingSystem.h"
#include "OS/iWindowManager.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/BinUtils.h"
#include "outside/editorpanels/Bins.h"
#include "outside/editorpanels/TilesView.h"
#include "outside/media/OutputMonitorUtils.h"
#include "outside/media/PlayStateServer.h"
#include "outside/media/TransitStatus.h"
#include "outside/media/UifPlayManager.h"
#include "outside/toolkit/EventTimeServer.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/Glob.h"
#include "outside/toolkit/RootWindowEventHandler.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/CommandMap.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/GlobalConfig.h"
#include "outside/utility/Journal.h"
#include "platform/AppKit/NSWindow.h"
#include "platform/AppKit/WindowServer.h"
#include "outside/editing/Vob.h"
#include "project/rooms/FullscreenPreviewWindow.h"
#include "project/rooms/PreviewOverlays.h"
#include "project/rooms/SecondaryDisplay.h"

#include "support/Files.h"
#include "support/FreshProcess.h"
#include "support/GlobalSetting.h"
#include "support/OnExit.h"
#include "support/RootWindow.h"
#include "support/Text.h"
#include "../lobby/LobbyFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

using namespace std::chrono_literals;
using ZbTest::ScopedGlobalSetting;

// Drives the one shared SecondaryDisplay with commands, mouse events and output pictures on
// simulated screens, then checks its state and the pixels read back from its video window. The
// fixture sets up two screens, clears the preview's two preferences and closes the preview before
// a test, then closes it again afterwards, so that one test's state does not reach the next. A
// typical test opens the preview with toggleVisibility, sends a picture of one colour from a
// joined thread and compares single pixels. Glib::runPendingCalls or Glib::runTurn stands before
// checks that depend on queued work.
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;

SecondaryDisplay* display()
{
   return SecondaryDisplay::instance();
}

// A picture in memory of one colour (0xAARRGGBB), 32-bit BGRA as the output chain sends it.
Zb::Image::Surface solid(int width, int height, uint32_t argb)
{
   Zb::Image::Surface surface;
   // The stride is width * 4 bytes, so rows follow each other without padding. The fill below
   // relies on that when it treats the buffer as one run of width * height values: 320 x 180 gives
   // a stride of 1280 bytes and 57600 pixels.
   EXPECT_TRUE(surface.init(uint32_t(width), uint32_t(height), Zb::Image::kFormatBGRA, true, 8, 32, uint32_t(width) * 4));
   auto* pixels = static_cast<uint32_t*>(surface.getDataRep()->getBuffer());
   for (int i = 0; i < width * height; ++i)
      pixels[i] = argb; // little-endian: B, G, R, A in memory
   return surface;
}

// Sends the picture as the output monitor does, from a thread of its own.
void sendFromAnotherThread(const Zb::Image::Surface& surface)
{
   // The thread holds a Surface object of its own and is joined before the function returns, so a
   // caller may read pixels straight afterwards. No pending calls are run here: tests that check a
   // pixel right after sending count on the picture having reached the window by then.
   std::thread sender([surface] {
      OutputMonitorUtils::notifyImageChanged(Zb::Ptr<iOutputImage>(new OutputImage(surface, Zb::Image::ePolarityUnknown)));
   });
   sender.join();
}

// Two screens: the main one, and a 1280 x 1024 one to its right.
class SecondaryDisplayTest : public ZbTest::LobbyFixture
{
protected:
   void SetUp() override
   {
      ZbTest::LobbyFixture::SetUp();
      WindowServer::reset();
      setScreens({NSMakeRect(0, 0, 1920, 1080), NSMakeRect(1920, 0, 1280, 1024)});
      // The program's own window, as it stands beside the preview; closing windows never ends
      // the test program.
      WindowServer::setTerminationHook([] {});
      root_ = ZbTest::openRootWindow(800, 600, false);
      ASSERT_TRUE(root_);
      prefs().removePreference("Fullscreen preview monitor");
      prefs().removePreference("Fullscreen preview scale");
      close();
      display()->isEnabled(NotifyMsg()); // no window: the stored picture goes
      // The geometry is worked out last because it depends on the screens and on the monitor
      // preference, both put in place above. Two screens and no preference give monitor 1, at x
      // 1920.
      display()->initGeometry();
   }

   // The preview closes while its root window still exists, and the root canvas lets go of that
   // window before the fixture drops its own reference. The termination hook is removed only after
   // that, so closing these windows cannot end the program. The transport state returns to 0 for
   // tests that changed it.
   void TearDown() override
   {
      close();
      TransitStatus::manager()->setState(0);
      glib_rootcanvas()->setWindow(nullptr);
      root_ = Zb::Ptr<iRootWindow>();
      WindowServer::setTerminationHook(nullptr);
      ZbTest::LobbyFixture::TearDown();
   }

   // Replaces the whole list of screens, the first being the main one. Tests follow it with
   // initGeometry, or open the preview, before they read the geometry.
   static void setScreens(const std::vector<NSRect>& frames)
   {
      std::vector<WindowServer::Screen> screens;
      for (const NSRect& frame : frames)
         screens.push_back(WindowServer::screenWithFrame(frame));
      WindowServer::setScreens(screens);
   }

   // Toggles only while the preview is visible, as the toggle would otherwise open it; a second
   // call therefore does no harm. Pending calls run even when nothing was open, so that work
   // queued earlier is done before the caller goes on.
   static void close()
   {
      if (display()->isVisible())
         display()->toggleVisibility();
      Glib::runPendingCalls();
   }

   // Runs the command by name with the given call type; no key event is involved. The call type
   // stands for the phase of the press, and only the one for the release, eEndCall, is expected to
   // toggle the preview.
   static void pressF11(Cmd::eCallType call)
   {
      SecondaryDisplay::registerCommands();
      CommandMap::instance()->callCommand("ToggleFullScreen", Cmd::Context(call));
   }

   // The local reference ends with the function, so the plain pointer is good only as long as the
   // display itself holds the window. Callers open the preview first and do not use the pointer
   // after closing it.
   static FullscreenPreviewWindow* window()
   {
      const Zb::Ptr<FullscreenPreviewWindow> held = display()->getWindow();
      return held.get();
   }

   // The video window's ID is the NSWindow pointer itself, hence the cast. The preview must be
   // open, as window() is dereferenced unchecked.
   static NSWindow* nsWindow() { return reinterpret_cast<NSWindow*>(window()->getVideoWindow()->getID()); }

   // What the video window shows now, 0xAARRGGBB, top-down; 0 outside it.
   static uint32_t pixel(int x, int y)
   {
      // The whole picture is read back on each call, so the value is current, but a loop over many
      // pixels should read it once and index it itself. In a window 1280 wide, (640, 512) is
      // element 512 * 1280 + 640 = 656000.
      int width = 0, height = 0;
      const std::vector<uint32_t> picture = WindowServer::openGLPicture(nsWindow(), width, height);
      // The 0 returned for a point outside has no alpha and so differs from kBlack: a check for
      // black fails there instead of passing by accident.
      if (x < 0 || y < 0 || x >= width || y >= height)
         return 0;
      return picture[size_t(y) * size_t(width) + size_t(x)];
   }

   // The picture of the video window written as a PNG into the test's home (to look at; the
   // folder named by ZB_PREVIEW_PICTURES keeps a copy).
   static void savePicture(const std::string& name)
   {
      int width = 0, height = 0;
      const std::vector<uint32_t> picture = WindowServer::openGLPicture(nsWindow(), width, height);
      // A failed ASSERT returns from this helper only; the calling test goes on.
      ASSERT_GT(width, 0);
      Zb::Ptr<iHostImage> image = OS()->mediaServices()->createHostSurface(XY<int>(width, height));
      Zb::Ptr<iPixelGuard> pixels = image->lock();
      // Rows are copied one at a time because the host surface has a stride of its own, which need
      // not equal width * 4.
      for (int y = 0; y < height; ++y)
         std::memcpy(static_cast<uint8_t*>(pixels->getPixels()) + size_t(y) * size_t(pixels->getStride()),
                     picture.data() + size_t(y) * size_t(width), size_t(width) * 4);
      // Dropping the guard ends the lock before the image manager reads the surface to save it.
      pixels = Zb::Ptr<iPixelGuard>();
      const char* keep = std::getenv("ZB_PREVIEW_PICTURES");
      const std::string path = keep ? std::string(keep) + "/" + name : ZbTest::homeFile(name);
      EXPECT_TRUE(OS()->imageManager()->saveImage(image, ZbTest::wide(path), 100));
   }

   Zb::Ptr<iRootWindow> root_;
   // As a member it is constructed before SetUp and destroyed after TearDown, so the test icons
   // are in force for as long as the fixture has windows open.
   ScopedGlobalSetting icons_{"icon_folder", ZbTest::narrow(ZB_TEST_RESOURCES_W)};
};

// Monitors and geometry -------------------------------------------------------------------------------

TEST_F(SecondaryDisplayTest, ThePreferredMonitorIsUsedWhenItExistsElseTheFirstThatIsNotTheMain)
{
   struct Case
   {
      int screens;
      int preference; // -1: unset
      unsigned short index;
   };
   // A preference that names an existing monitor is taken as it is, so 0 with two monitors picks
   // the main one. 2 with two monitors and 7 with three are out of range and fall back to index 1,
   // the first that is not the main one. With a single monitor there is no such screen, and the
   // index is 0.
   const Case cases[] = {
      {1, -1, 0}, {1, 1, 0},          // one monitor: always the main one
      {2, -1, 1}, {2, 0, 0}, {2, 1, 1}, // unset is the number of monitors: out of range
      {2, 2, 1}, {2, 0x10001, 1},       // only the low 16 bits count
      {3, 7, 1},
   };
   for (const Case& c : cases) {
      std::vector<NSRect> frames;
      // The monitors stand side by side, 1920 apart, so the left edge of the geometry also tells
      // which was chosen: index 1 gives x0 1920.
      for (int i = 0; i < c.screens; ++i)
         frames.push_back(NSMakeRect(1920 * i, 0, 1920, 1080));
      setScreens(frames);
      if (c.preference < 0)
         prefs().removePreference("Fullscreen preview monitor");
      else
         prefs().setPreference("Fullscreen preview monitor", c.preference);
      display()->initGeometry();
      EXPECT_EQ(display()->getMonitorIndex(), c.index) << c.screens << " screens, preference " << c.preference;
      EXPECT_EQ(display()->getGeometry().x0, 1920 * c.index);
   }
}

TEST_F(SecondaryDisplayTest, FswAndFshSizeTheWindowFromTheMonitorsCorner)
{
   setScreens({NSMakeRect(0, 0, 1920, 1080), NSMakeRect(1920, 0, 1920, 1080)});
   {
      // Both settings last only for this block, and the preview opened under them is closed before
      // it ends, so the initGeometry call below sees the monitor alone. While they hold, the right
      // edge is 1920 + 1280 = 3200.
      ScopedGlobalSetting width("fsw", "1280");
      ScopedGlobalSetting height("fsh", "720");
      pressF11(Cmd::eEndCall);
      ASSERT_TRUE(display()->isVisible());
      EXPECT_EQ(display()->getGeometry(), Zb::Rectangle<int>(1920, 0, 3200, 720));
      EXPECT_EQ(window()->getVideoWindow()->getSize(), XY<int>(1280, 720));
      EXPECT_EQ(nsWindow()->frame().origin.x, 1920);
      EXPECT_EQ(nsWindow()->frame().size.height, 720);
      close();
   }
   display()->initGeometry();
   EXPECT_EQ(display()->getSize(), XY<int>(1920, 1080)) << "without them, the monitor's size";
}

TEST_F(SecondaryDisplayTest, OnOneScreenThePreviewCoversTheUserInterface)
{
   setScreens({NSMakeRect(0, 0, 1920, 1080)});
   display()->toggleVisibility();
   ASSERT_TRUE(display()->isVisible());
   EXPECT_EQ(display()->getMonitorIndex(), 0);
   EXPECT_EQ(display()->getGeometry(), Zb::Rectangle<int>(0, 0, 1920, 1080));
   EXPECT_TRUE(display()->obscuresUserInterface());
   // No mouse event has been sent: on the only screen, the preview counts the pointer as inside
   // from the moment it opens, which is why its overlays start at full opacity.
   EXPECT_TRUE(display()->containsMouse());
   EXPECT_EQ(window()->getOpacity(), 1.0f) << "its overlays show from the start";
   close();
   EXPECT_FALSE(display()->obscuresUserInterface());
   EXPECT_FALSE(display()->containsMouse());
}

// Opening and closing --------------------------------------------------------------------------------------

TEST_F(SecondaryDisplayTest, F11OnReleaseOpensThePreviewOnTheSecondScreenShowingTheLogo)
{
   // The presses act on one preview in turn, so the first two must leave it closed for eEndCall to
   // open it and not close it.
   const struct
   {
      Cmd::eCallType call;
      bool visibleAfter;
   } presses[] = {{Cmd::eStartCall, false}, {Cmd::eSingleCall, false}, {Cmd::eEndCall, true}};
   for (const auto& press : presses) {
      pressF11(press.call);
      EXPECT_EQ(display()->isVisible(), press.visibleAfter) << "call type " << press.call;
   }
   ASSERT_TRUE(display()->isVisible());
   EXPECT_EQ(nsWindow()->frame().origin.x, 1920) << "on screen 2";
   EXPECT_EQ(nsWindow()->frame().size.width, 1280);
   // Opening stores 2 and closing stores 0, the value that startup later reads. The default of -1
   // would show that nothing had been written.
   EXPECT_EQ(UserConfig().getValue("Configuration", "monitorDisplayMode", -1), 2);

   // The first paint shows the splash picture: black with the logo centred.
   display()->onPaint();
   const Zb::Ptr<iHostImage> logo = OS()->imageManager()->loadImage(ZB_TEST_RESOURCES_W L"logo.png");
   ASSERT_TRUE(logo);
   const XY<int> size = logo->getSize();
   // Equal margins on both sides, in whole pixels: a logo 200 wide would start at (1280 - 200) / 2
   // = 540.
   const int left = (1280 - size.x) / 2, top = (1024 - size.y) / 2;
   int width = 0, height = 0;
   const std::vector<uint32_t> picture = WindowServer::openGLPicture(nsWindow(), width, height);
   ASSERT_EQ(XY<int>(width, height), XY<int>(1280, 1024));
   // Every second pixel in both directions is sampled, a quarter of the picture. The count is
   // needed because a window that is black all over would pass the position check without a single
   // comparison.
   int shown = 0;
   for (int y = 0; y < height; y += 2)
      for (int x = 0; x < width; x += 2)
         if (picture[size_t(y) * size_t(width) + size_t(x)] != kBlack) {
            ++shown;
            EXPECT_TRUE(x >= left && x < left + size.x && y >= top && y < top + size.y)
               << "only the logo shows, at (" << left << ", " << top << "); found (" << x << ", " << y << ")";
         }
   EXPECT_GT(shown, 0) << "the logo shows";
   savePicture("preview-splash.png");

   pressF11(Cmd::eEndCall);
   EXPECT_FALSE(display()->isVisible());
   EXPECT_EQ(UserConfig().getValue("Configuration", "monitorDisplayMode", -1), 0);
}

TEST_F(SecondaryDisplayTest, OutputPicturesFromAnotherThreadShowWithLetterboxBars)
{
   display()->toggleVisibility();
   ASSERT_TRUE(display()->isVisible());
   struct Case
   {
      const char* name;
      XY<int> size;
      uint32_t colour;
      XY<int> inside; // a point of the picture
      XY<int> bar;    // a point of a bar
   };
   // The window is 1280 x 1024: a 16:9 picture leaves bars above and below, a square one
   // at the sides.
   const Case cases[] = {
      {"wide", {320, 180}, kRed, {640, 512}, {640, 100}},
      {"wide, bottom bar", {320, 180}, kRed, {10, 512}, {640, 1000}},
      {"square", {240, 240}, kGreen, {640, 512}, {50, 512}},
      {"square, right bar", {240, 240}, kGreen, {640, 10}, {1250, 512}},
   };
   // The 320 x 180 picture scales by 4 to 1280 x 720 and leaves (1024 - 720) / 2 = 152 rows above
   // and below, so rows 100 and 1000 are in the bars. The 240 x 240 one scales to 1024 x 1024 and
   // leaves (1280 - 1024) / 2 = 128 columns at each side, so x 50 and x 1250 are in the bars.
   for (const Case& c : cases) {
      // A picture of the window's shape first, so the bars must be drawn to be black.
      sendFromAnotherThread(solid(1280, 1024, kWhite));
      ASSERT_EQ(pixel(c.bar.x, c.bar.y), kWhite) << c.name;
      sendFromAnotherThread(solid(c.size.x, c.size.y, c.colour));
      EXPECT_EQ(pixel(c.inside.x, c.inside.y), c.colour) << c.name;
      EXPECT_EQ(pixel(c.bar.x, c.bar.y), kBlack) << c.name;
   }
   EXPECT_EQ(display()->getLastImage().getWidth(), 240u) << "the last picture is kept";
   savePicture("preview-letterbox.png");

   // Scaled pixel for pixel instead, the square sits in the middle at its own size.
   display()->toggleScaleToFit();
   EXPECT_FALSE(display()->isScaledToFit());
   EXPECT_EQ(pixel(640, 512), kGreen);
   // At its own size the square covers rows (1024 - 240) / 2 = 392 up to 632, so row 300, part of
   // the picture while scaled to fit, is now black. No new picture is sent in between: the toggle
   // redraws the kept one.
   EXPECT_EQ(pixel(640, 300), kBlack);
   // The display is shared with the tests that follow, so the scaling is put back.
   display()->toggleScaleToFit();
}

TEST_F(SecondaryDisplayTest, APictureThatArrivesWhileHiddenIsNotKept)
{
   sendFromAnotherThread(solid(64, 36, kRed));
   EXPECT_FALSE(display()->getLastImage().valid());
   display()->toggleVisibility();
   sendFromAnotherThread(solid(640, 360, kRed));
   EXPECT_TRUE(display()->getLastImage().valid());
   // A transient picture does not replace a kept one.
   std::thread sender([] {
      // The last argument, true, marks the picture as transient. sendFromAnotherThread has no way
      // to pass it, hence the separate thread here.
      OutputMonitorUtils::notifyImageChanged(
         Zb::Ptr<iOutputImage>(new OutputImage(solid(640, 360, kGreen), Zb::Image::ePolarityUnknown, true)));
   });
   sender.join();
   EXPECT_EQ(pixel(640, 512), kRed);
}

// The window's input as the OS layer hands it over, at given times (milliseconds).
void click(const Zb::Ptr<iEventHandler>& handler, uint32_t time, const XY<int>& at)
{
   // Press and release carry the same time and place, so the interval between two clicks is the
   // difference of their time arguments, whichever of the two events the handler measures from.
   for (const int32_t type : {int32_t(MouseEvent::eLeftDown), int32_t(MouseEvent::eLeftUp)}) {
      MouseEvent event;
      event.type_ = type;
      event.time_ = time;
      event.position_ = at;
      handler->handleEvent(event);
   }
}

TEST_F(SecondaryDisplayTest, OpeningStopsARunningTransportOnlyOutsideATransit)
{
   // State 1 is a running transport and a second state of 1 is a transit, which opening must leave
   // alone. With state 0 nothing runs, so no stop is expected either.
   const struct
   {
      int state;
      int secondState;
      bool stopped;
   } cases[] = {{1, 0, true}, {1, 1, false}, {0, 0, false}};
   for (const auto& c : cases) {
      close();
      TransitStatus::manager()->setState(c.state);
      TransitStatus::manager()->setSecondState(c.secondState);
      // Cleared after the close and the state changes, so that the count covers the opening alone.
      Journal::clear();
      display()->toggleVisibility();
      EXPECT_EQ(Journal::count("TransitStatus::stop"), c.stopped ? 1u : 0u) << c.state << "/" << c.secondState;
   }
   // TearDown resets only the first state, so the second has to be put back here.
   TransitStatus::manager()->setSecondState(0);
}

TEST_F(SecondaryDisplayTest, OpeningShowsAStillOfThePlayMachinesFrameAndToggleFullScreenScaleScales)
{
   Zb::ProjectSummary summary{Cookie()};
   summary.name_ = L"Still";
   ASSERT_TRUE(EditManager::createProject(summary, {}));
   EditManager::setCurrentProject(summary.cookie_, 0);
   const EditPtr clip = EditManager::makeNewClip(1, 2, 10.0, Zb::eFrameRate25, Cookie()).getEdit();
   ASSERT_TRUE(clip);
   const Zb::Ptr<Vob> view(new Vob(clip));
   set_console_focus(view.get());
   // Declared after the Vob, so it is destroyed first and takes the focus away while the Vob still
   // exists. It also does so when an ASSERT leaves the test early.
   const ZbTest::OnExit unfocus([] { set_console_focus(nullptr); });
   display()->toggleVisibility();
   // No output picture is sent in this test, and the splash does not count as a last image, so a
   // valid one here must be the still.
   ASSERT_TRUE(display()->getLastImage().valid()) << "a still of the current frame, not the splash";

   SecondaryDisplay::registerCommands();
   // The setting is compared with its value before the command, so the test holds for either
   // default, and the second call restores it.
   const bool scaled = display()->isScaledToFit();
   EXPECT_TRUE(CommandMap::instance()->callCommand("ToggleFullScreenScale", Cmd::Context()));
   EXPECT_EQ(display()->isScaledToFit(), !scaled);
   CommandMap::instance()->callCommand("ToggleFullScreenScale", Cmd::Context());
   EXPECT_EQ(display()->isScaledToFit(), scaled);
}

TEST_F(SecondaryDisplayTest, AFocusOnAnAudioOnlyRecordingShowsBlack)
{
   display()->toggleVisibility();
   sendFromAnotherThread(solid(1280, 1024, kWhite));
   ASSERT_EQ(pixel(10, 10), kWhite);
   const EditPtr audio = EditManager::makeNewClip(0, 2, 10.0, Zb::eFrameRate25, Cookie()).getEdit();
   ASSERT_TRUE(audio);
   ASSERT_TRUE(audio->isAudioOnlyRecording());
   const Zb::Ptr<Vob> view(new Vob(audio));
   set_console_focus(view.get());
   const ZbTest::OnExit unfocus([] { set_console_focus(nullptr); });
   // Lets the preview take in the change of focus before its kept picture is read.
   Glib::runPendingCalls();
   // A width of 2 cannot be that of the white picture sent before, which was 1280 wide. The black
   // seen below is thus a new picture scaled up to the window.
   EXPECT_EQ(display()->getLastImage().getWidth(), 2u) << "a small black picture";
   display()->onPaint();
   EXPECT_EQ(pixel(10, 10), kBlack);
}

// Once per process: the first close of the preview shows the pointer again.
TEST_F(SecondaryDisplayTest, TheFirstCloseShowsTheMousePointerAgain)
{
   ZbTest::inFreshProcess([] {
      // The pointer is hidden by hand before each pair of toggles, one to open and one to close,
      // so its state afterwards is down to that pair alone.
      OS()->windowMgr()->showMouseCursor(false);
      display()->toggleVisibility();
      display()->toggleVisibility();
      EXPECT_FALSE(WindowServer::isCursorHidden()) << "the first close";
      OS()->windowMgr()->showMouseCursor(false);
      display()->toggleVisibility();
      display()->toggleVisibility();
      EXPECT_TRUE(WindowServer::isCursorHidden()) << "a later close leaves the pointer alone";
      OS()->windowMgr()->showMouseCursor(true);
   });
}

TEST_F(SecondaryDisplayTest, ADoubleClickWithin400MillisecondsAndTheWidgetGapCloses)
{
   const int gap = UifStd::getWidgetGap();
   struct Case
   {
      const char* name;
      uint32_t apart; // ms
      int dx;
      int dy;
      bool closes;
   };
   // The time limit is inclusive, so 400 ms closes and 401 does not; the distance must be less
   // than the gap, so gap - 1 closes and gap does not. Diagonally, with a gap of 10, the offset
   // (7, 7) is 9.9 long, truncated to 9 and so within it.
   const Case cases[] = {
      {"400 ms apart", 400, 0, 0, true},
      {"401 ms apart", 401, 0, 0, false},
      {"a widget gap apart", 10, gap, 0, false},
      {"just within the gap", 10, gap - 1, 0, true},
      {"diagonally, truncated within the gap", 10, gap * 7 / 10, gap * 7 / 10, true},
   };
   uint32_t now = 100000;
   for (const Case& c : cases) {
      if (!display()->isVisible())
         display()->toggleVisibility();
      // Fetched anew for each case, because a case that closed the preview makes the next one open
      // it again.
      const Zb::Ptr<iEventHandler> handler = window()->getEventHandler();
      now += 10000; // no earlier press pairs with this one
      click(handler, now, XY<int>(100, 100));
      EXPECT_TRUE(display()->isVisible()) << c.name << ": one click leaves it open";
      click(handler, now + c.apart, XY<int>(100 + c.dx, 100 + c.dy));
      Glib::runPendingCalls();
      EXPECT_EQ(display()->isVisible(), !c.closes) << c.name;
   }
}

TEST_F(SecondaryDisplayTest, MonitorDisplayModeReopensThePreviewAtTheNextStart)
{
   struct Case
   {
      int screens;
      int mode;
      bool opens;
   };
   const Case cases[] = {{2, 2, true}, {2, 0, false}, {1, 2, false}};
   for (const Case& c : cases) {
      close();
      setScreens(c.screens == 2 ? std::vector<NSRect>{NSMakeRect(0, 0, 1920, 1080), NSMakeRect(1920, 0, 1280, 1024)}
                                : std::vector<NSRect>{NSMakeRect(0, 0, 1920, 1080)});
      // Written after close(), because closing a visible preview stores 0 itself and would
      // overwrite the mode under test.
      UserConfig().setValue("Configuration", "monitorDisplayMode", c.mode);
      SecondaryDisplay::startup();
      EXPECT_EQ(display()->isVisible(), c.opens) << c.screens << " screens, mode " << c.mode;
      // The play manager must know the display even when the preview stays closed. The cast
      // compares it as the interface type that the manager hands out.
      EXPECT_EQ(UifPlayManager::instance()->getFullscreenPreview(), static_cast<iFullscreenPreview*>(display()));
   }
}

TEST_F(SecondaryDisplayTest, LeavingAProjectShowsTheSplashAgainLeavingTheLobbyDoesNot)
{
   Zb::ProjectSummary summary{Cookie()};
   summary.name_ = L"Preview";
   ASSERT_TRUE(EditManager::createProject(summary, {}));
   display()->toggleVisibility();
   struct Case
   {
      const char* name;
      Cookie next;
      uint32_t shown; // at (10, 10) afterwards
   };
   // The order matters: the second case leaves the project that the first one entered.
   const Case cases[] = {
      {"from the lobby into the project", summary.cookie_, kWhite},
      {"from the project to the lobby", EditManager::lobbyCookie(), kBlack},
   };
   for (const Case& c : cases) {
      sendFromAnotherThread(solid(1280, 1024, kWhite));
      ASSERT_EQ(pixel(10, 10), kWhite);
      EditManager::setCurrentProject(c.next, 0);
      Glib::runPendingCalls();
      // The point (10, 10) lies clear of the centred logo, so it is black under the splash. The
      // splash goes with dropping the kept picture, which is why a valid last image and a white
      // corner are expected together.
      EXPECT_EQ(pixel(10, 10), c.shown) << c.name;
      EXPECT_EQ(display()->getLastImage().valid(), c.shown == kWhite) << c.name;
   }
}

// Overlays -------------------------------------------------------------------------------------------------

// The fade as the pointer comes into the window, by time events: with fading each tick moves
// the overlays' opacity 0.2 towards its target.
TEST_F(SecondaryDisplayTest, OverlaysFadeInOverFiveTimeEventsOnlyWithFading)
{
   struct Case
   {
      const char* name;
      bool fading;
      std::vector<float> ticks; // opacity after entering, then after each time event
   };
   // Captures nothing and takes its case as an argument, so that the same steps serve both the
   // fresh process and this one.
   const auto run = [](const Case& c) {
      display()->toggleVisibility();
      FullscreenPreviewWindow* preview = display()->getWindow().get();
      ASSERT_NE(preview, nullptr);
      // Checks that this process really runs with the configuration the case was written for,
      // before opacities are compared.
      ASSERT_EQ(FullscreenPreviewWindow::kOverlayFade, c.fading) << c.name;
      NSWindow* w = reinterpret_cast<NSWindow*>(preview->getVideoWindow()->getID());
      WindowServer::mouse(NSEventTypeMouseMoved, w, NSPoint{300, 300});
      EXPECT_TRUE(preview->containsMouse());
      EXPECT_TRUE(display()->containsMouse());
      EXPECT_FALSE(getAllowRevealLogsInBinView()) << "bins reveal no logs while the pointer is over the preview";
      EXPECT_EQ(preview->getTargetOpacity(), 1.0f);
      // Entry 0 is checked before any time event, and each later entry after one more tick. With
      // fading, 0.2 a tick reaches 1.0 at tick 5, and tick 6 shows that it stops there. The
      // tolerance absorbs the rounding of repeated float additions.
      for (size_t i = 0; i < c.ticks.size(); ++i) {
         if (i > 0)
            EventTimeServer::instance().tick();
         EXPECT_NEAR(preview->getOpacity(), c.ticks[i], 1e-5) << c.name << ", tick " << i;
      }
      // A play state of 0 hides them at once, fading or not.
      PlayStateServer::thePlayStateServer()->issueState(0);
      EXPECT_EQ(preview->getOpacity(), 0.0f) << c.name;
      EXPECT_EQ(preview->getTargetOpacity(), 0.0f) << c.name;
      // The wheel over the preview is taken, whoever else is there.
      Event wheel(eMouseWheel);
      wheel.root_ = preview->getCanvas();
      wheel.mouse_.root = XY<int>(300, 300);
      wheel.mouse_.wheel = 1;
      EXPECT_EQ(Glob::dispatch(wheel), 1) << c.name;
      display()->toggleVisibility();
      // Closing alone must let bins reveal logs again, as no event has moved the pointer out of
      // the preview.
      EXPECT_TRUE(getAllowRevealLogsInBinView());
   };
   const Case withoutFading{"without fading", false, {1.0f, 1.0f}};
   const Case withFading{"with fading", true, {0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.0f}};
   {
      // The configuration is read once per process, with the first window: a fresh run.
      ScopedGlobalSetting fade("fullscreen_preview_overlays_fade", "1");
      ZbTest::inFreshProcess([&] { run(withFading); });
   }
   run(withoutFading);
}

// The pixels of the video window that differ from white in the close button's corner (the
// top-right one, top-down).
int markedInCloseCorner()
{
   int width = 0, height = 0;
   const std::vector<uint32_t> picture = WindowServer::openGLPicture(
      reinterpret_cast<NSWindow*>(SecondaryDisplay::instance()->getWindow()->getVideoWindow()->getID()), width, height);
   // The corner is a square of twice the row height plus 40, cut off at the window's edges. With a
   // row height of 20 it is 80 x 80: in a window 1280 wide, columns 1200 to 1279 and rows 0 to 79.
   const int r = UifStd::getRowHeight();
   int marked = 0;
   for (int y = 0; y < std::min(height, 2 * r + 40); ++y)
      for (int x = std::max(0, width - 2 * r - 40); x < width; ++x)
         marked += picture[size_t(y) * size_t(width) + size_t(x)] != kWhite;
   return marked;
}

// What is composited over the picture: the overlays while the pointer is over the preview,
// none once a play state of 0 hides them, and again at play state 1 with the pointer inside.
TEST_F(SecondaryDisplayTest, OverlaysAreDrawnOverThePictureOnlyWhileShown)
{
   display()->toggleVisibility();
   FullscreenPreviewWindow* preview = window();
   ASSERT_NE(preview, nullptr);
   sendFromAnotherThread(solid(1280, 1024, kWhite));
   EXPECT_EQ(markedInCloseCorner(), 0) << "the pointer is elsewhere: the picture alone";

   WindowServer::mouse(NSEventTypeMouseMoved, nsWindow(), NSPoint{300, 300});
   ASSERT_TRUE(preview->containsMouse());
   Glib::runTurn(); // the overlays are drawn off screen
   // The white picture is sent again after each change of the overlays, so that the corner read
   // back is composited from their present state and not from an earlier one.
   sendFromAnotherThread(solid(1280, 1024, kWhite));
   EXPECT_GT(markedInCloseCorner(), 20) << "the close button over the picture";
   savePicture("preview-overlays.png");

   PlayStateServer::thePlayStateServer()->issueState(0);
   Glib::runTurn();
   sendFromAnotherThread(solid(1280, 1024, kWhite));
   EXPECT_EQ(markedInCloseCorner(), 0) << "play state 0 hides the overlays";

   // No mouse event comes before this: the preview still knows that the pointer is inside, and
   // that is what lets play state 1 bring the overlays back.
   PlayStateServer::thePlayStateServer()->issueState(1);
   EXPECT_EQ(preview->getOpacity(), 1.0f);
   Glib::runTurn();
   sendFromAnotherThread(solid(1280, 1024, kWhite));
   EXPECT_GT(markedInCloseCorner(), 20) << "play state 1 with the pointer inside shows them again";
}

// The time strip of the control panel has window colours of its own, lighter than the panel's.
TEST_F(SecondaryDisplayTest, TheTimeStripShowsInItsOwnWindowShade)
{
   Zb::ProjectSummary summary{Cookie()};
   summary.name_ = L"Strip shade";
   ASSERT_TRUE(EditManager::createProject(summary, {}));
   EditManager::setCurrentProject(summary.cookie_, 0);
   const EditPtr clip = EditManager::makeNewClip(1, 2, 10.0, Zb::eFrameRateNone, Cookie()).getEdit();
   ASSERT_TRUE(clip);
   const Zb::Ptr<Vob> view(new Vob(clip));
   set_console_focus(view.get());
   const ZbTest::OnExit unfocus([] { set_console_focus(nullptr); });
   display()->toggleVisibility();
   FullscreenPreviewWindow* preview = window();
   ASSERT_NE(preview, nullptr);
   auto* controls = dynamic_cast<BaseControls*>(preview->getControls());
   ASSERT_NE(controls, nullptr);
   TimeStrip* strip = controls->getTimeStrip();
   ASSERT_NE(strip, nullptr);
   // The control panel is composited only while the pointer is inside, so this move must come
   // before the picture whose pixel is read.
   WindowServer::mouse(NSEventTypeMouseMoved, nsWindow(), NSPoint{300, 300});
   Glib::runTurn();
   sendFromAnotherThread(solid(1280, 1024, kWhite));
   savePicture("preview-time-strip.png");

   // Between two ticks, low in the strip: its background alone.
   const int x = strip->getX() + int(strip->width() * 0.525);
   // The strip's position counts up from the bottom, pixel() down from the top. With the strip's
   // lower edge at 20, three rows up is 23, and the row to read is 1024 - 1 - 23 = 1000.
   const int y = 1024 - 1 - (strip->getY() + 3);
   const uint32_t shown = pixel(x, y);
   // The scheme gives channels as fractions of 1, turned into bytes with rounding below: 0.5
   // becomes int(127.5 + 0.5) = 128. Each channel may differ by 2 levels.
   const NormalisedRGB expected = UifStd::getColourScheme().window(4);
   const auto channel = [](uint32_t argb, int shift) { return int((argb >> shift) & 0xFF); };
   EXPECT_NEAR(channel(shown, 16), int(expected.r * 255.0f + 0.5f), 2) << std::hex << shown;
   EXPECT_NEAR(channel(shown, 8), int(expected.g * 255.0f + 0.5f), 2) << std::hex << shown;
   EXPECT_NEAR(channel(shown, 0), int(expected.b * 255.0f + 0.5f), 2) << std::hex << shown;
}

// The pointer moved to a point of the preview, y up, as the video window reports it.
void moveTo(const Zb::Ptr<iEventHandler>& handler, const XY<int>& at, int windowHeight)
{
   MouseEvent event;
   event.type_ = MouseEvent::eMove;
   // Turns the caller's y, counted up, into one counted down: in a window 1024 high the top edge,
   // 1023, becomes 1.
   event.position_ = XY<int>(at.x, windowHeight - at.y);
   handler->handleEvent(event);
   Glib::runTurn();
}

TEST_F(SecondaryDisplayTest, TheThumbnailStripOpensAtTheTopEdgeAndClosesBelowItself)
{
   Zb::ProjectSummary summary{Cookie()};
   summary.name_ = L"Strip";
   ASSERT_TRUE(EditManager::createProject(summary, {}));
   EditManager::setCurrentProject(summary.cookie_, 0);
   display()->toggleVisibility();
   FullscreenPreviewWindow* preview = window();
   const Zb::Ptr<iEventHandler> handler = preview->getEventHandler();
   const int W = 1280, H = 1024, r = UifStd::getRowHeight();
   moveTo(handler, XY<int>(600, H - 1), H);
   EXPECT_EQ(preview->getThumbStrip(), nullptr) << "no bin viewer open: no strip";

   // Gives the strip something to show; the same move to the top edge opened nothing just before.
   makeNewBinView(BinUtils::getDefaultBin(), XY<int>(-1234, -1234), XY<int>(400, 300));
   moveTo(handler, XY<int>(600, 300), H);
   struct Step
   {
      const char* name;
      XY<int> at;
      bool strip;
   };
   // Keeps the height from the last step that had a strip, for the check after the loop. It stays
   // 0 if none ever opened, and the check then fails.
   int h = 0;
   // Each step starts from the state the last one left. With a row height of 20 the first x is
   // 1280 - 120 + 1 = 1161, in the stretch at the right where the edge opens nothing. The third
   // point is below the edge but inside the strip, so the strip stays.
   const Step steps[] = {
      {"the right-most 6 rows of the top edge", {W - 6 * r + 1, H - 1}, false},
      {"the top edge", {600, H - 1}, true},
      {"within the strip", {600, H - r}, true},
      {"below the strip", {600, 10}, false},
      {"the top edge again", {600, H - 1}, true},
   };
   for (const Step& s : steps) {
      moveTo(handler, s.at, H);
      EXPECT_EQ(preview->getThumbStrip() != nullptr, s.strip) << s.name;
      if (Glob* strip = preview->getThumbStrip()) {
         h = strip->height();
         EXPECT_EQ(strip->width(), W) << s.name;
         EXPECT_EQ(strip->getY(), H - h) << s.name << ": along the top edge";
         auto* tiles = dynamic_cast<TilesView*>(strip);
         ASSERT_NE(tiles, nullptr) << s.name;
         EXPECT_EQ(tiles->getSetting(), 24) << s.name << ": the tiles view's setting";
      }
   }
   ASSERT_GT(h, r) << "a row of tiles";
   // Leaving the window (the pointer over the program's own window) closes it.
   const Zb::Ptr<RootWindowEventHandler> main(new RootWindowEventHandler);
   MouseEvent away;
   away.type_ = MouseEvent::eMove;
   away.position_ = XY<int>(10, 10);
   // The move goes to the root window's handler, and the preview's own handler gets no event, so
   // the preview has to learn from there that the pointer has left.
   main->handleEvent(away);
   Glib::runTurn();
   EXPECT_EQ(preview->getThumbStrip(), nullptr);
   EXPECT_FALSE(preview->containsMouse());
   EXPECT_EQ(preview->getOverlays().size(), 2u) << "the control panel and the close button stay";
}

} // namespace
