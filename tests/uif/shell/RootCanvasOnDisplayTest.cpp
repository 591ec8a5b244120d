// An open project's title strip and root canvas panels on a private X server, as a person
// sees them: the project label at the top left, the logo 30 pixels in from the corner, the
// window furniture at the top right and the screen console near the bottom; and a project
// opened by the launcher in the floating arrangement, with its logo on the wallpaper.

#include "LobbyAutomationSupport.h"

#include "OS/iOperatingSystem.h"
#include "OS/iRootWindow.h"
#include "OS/iWindowManager.h"
#include "fakes/PrivateXServer.h"
#include "outside/toolkit/Event.h"
#include "outside/utility/KeybindingManager.h"
#include "uif/shell/MainEventHandler.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/RootWindowEventHandler.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/SystemUtils.h"
#include "platform/AppKit/WindowServer.h"
#include "outside/editorpanels/Tools.h"
#include "outside/toolkit/Splitter.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/tutorials/TutorialsManager.h"
#include "outside/utility/StringConversion.h"
#include "outside/toolkit/SymbolButton.h"
#include "outside/toolkit/TreeView.h"
#include "project/guide/TutorialViewerPanel.h"
#include "project/layouts/FixedEffectPanes.h"
#include "project/layouts/FixedSmallPanes.h"
#include "project/lobby/ProjectSelection.h"
#include "project/rooms/ProjectLabel.h"
#include "project/rooms/RoomLabel.h"
#include "project/rooms/ScreenConsole.h"
#include "project/rooms/WindowFurniture.h"
#include "project/rooms/ZbLogo.h"

#include "support/GlobalSetting.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <cstring>
#include <string>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 800;
// Room to spare under the desktop's menu bar.
constexpr int kRootHeight = kHeight - 100;

// Within a few steps per channel of the colour 0xRRGGBB.
bool near(uint32_t shown, uint32_t expected)
{
   for (int shift = 0; shift < 24; shift += 8)
      if (std::abs(int((shown >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > 3)
         return false;
   return true;
}

uint32_t rgb(const NormalisedRGB& c)
{
   const auto byte = [](float v) { return uint32_t(v * 255.0f + 0.5f); };
   return byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

// The top-left corner of the window titled "Root canvas" on the screen; (-1, -1) before it
// shows.
XY<int> contentOrigin(const PrivateXServer& server)
{
   std::istringstream lines(server.run("xdotool search --name '^Root canvas$' getwindowgeometry --shell"));
   XY<int> at(-1, -1);
   for (std::string line; std::getline(lines, line);) {
      if (line.rfind("X=", 0) == 0)
         at.x = std::atoi(line.c_str() + 2);
      else if (line.rfind("Y=", 0) == 0)
         at.y = std::atoi(line.c_str() + 2);
   }
   return at;
}

// Runs a function on the user-interface thread.
class Call : public iExecutableAction
{
public:
   explicit Call(std::function<void()> work) : work_(std::move(work)) {}
   void execute() override { work_(); }

private:
   std::function<void()> work_;
};

// The loop's handler: dispatches the events; every few turns looks at the screen, and ends
// the loop once `shown` holds or after a minute.
struct Watch
{
   PrivateXServer* server = nullptr;
   // The root window's content on the screen (the desktop keeps it under its menu bar).
   XY<int> origin{-1, -1};
   std::function<bool(const PrivateXServer::Picture&)> shown;
   PrivateXServer::Picture shot;
   bool matched = false;
   // Events take the program's own way (interception stacks, widgets, key bindings).
   bool programPath = false;
   unsigned turns = 0;
   double deadline = 0;
};
Watch* watch = nullptr;

int watchingHandler()
{
   int handled = 0;
   while (Event* event = event_receive()) {
      if (watch->programPath)
         processEvent(event);
      else
         Glob::dispatch(event);
      event_free(event);
      handled = 1;
   }
   if (++watch->turns % 5 == 0) {
      if (watch->origin.x < 0)
         watch->origin = contentOrigin(*watch->server);
      watch->shot = watch->server->screenshot();
      watch->matched = watch->origin.x >= 0 && watch->shot.width >= kWidth && watch->shot.height >= kHeight &&
                       watch->shown(watch->shot);
      if (watch->matched || msecsNow() > watch->deadline)
         Glib::sendShutdownRequestMessage();
   }
   return handled;
}

class RootCanvasOnDisplay : public ShellTest::LobbyAutomationFixture
{
protected:
   void SetUp() override
   {
      LobbyAutomationFixture::SetUp();
      std::string why;
      server_ = PrivateXServer::start(kWidth, kHeight, why);
      if (!server_)
         GTEST_SKIP() << why;
      ASSERT_TRUE(WindowServer::useDisplay(server_->display().c_str()));
   }
   void TearDown() override
   {
      setGlibEventQueueHandler(nullptr);
      ZbTest::deleteAllWidgets();
      if (server_)
         WindowServer::useDisplay(nullptr);
      server_.reset();
      prefs().removePreference("Play controls");
      LobbyAutomationFixture::TearDown();
   }

   // Runs the toolkit's loop over a root window covering the screen, without the desktop's
   // title bar, until the screen shows what `shown` looks for (bounded); true when it did.
   bool runUntilShown(const std::function<bool(const PrivateXServer::Picture&)>& shown, bool programPath = false)
   {
      Watch w;
      w.programPath = programPath;
      w.server = server_.get();
      w.shown = shown;
      w.deadline = msecsNow() + 60000;
      watch = &w;
      setGlibEventQueueHandler(watchingHandler);
      iRootWindow::InitArgs args;
      args.size = XY<int>(kWidth, kRootHeight);
      args.position = XY<int>(0, 0);
      args.maximised = false;
      args.titleBar = false;
      args.title = L"Root canvas";
      const int result = glib_init(args, {});
      watch = nullptr;
      shot_ = w.shot;
      origin_ = w.origin;
      return result == 0 && w.matched;
   }

   // With ZB_ROOT_CANVAS_SHOT set to a file name, the last screenshot is written there as a PPM.
   void keepShot() const
   {
      const char* keep = std::getenv("ZB_ROOT_CANVAS_SHOT");
      if (!keep || shot_.width == 0)
         return;
      std::ofstream out(keep, std::ios::binary);
      out << "P6\n" << shot_.width << " " << shot_.height << "\n255\n";
      for (const uint32_t pixel : shot_.pixels) {
         const char rgb[3] = {char(pixel >> 16), char(pixel >> 8), char(pixel)};
         out.write(rgb, 3);
      }
   }

   std::unique_ptr<PrivateXServer> server_;
   // What the screen shows at a point of the root window's content (top-down).
   uint32_t at(int x, int y) const { return shot_.at(origin_.x + x, origin_.y + y); }
   // Whether anything but the canvas shows in the rectangle [x0, x1) x [y0, y1).
   bool anyDrawn(int x0, int y0, int x1, int y1, uint32_t canvas) const
   {
      for (int y = y0; y < y1; ++y)
         for (int x = x0; x < x1; ++x)
            if (!near(at(x, y), canvas))
               return true;
      return false;
   }

   PrivateXServer::Picture shot_;
   XY<int> origin_;
};

} // namespace

TEST_F(RootCanvasOnDisplay, TheTitleStripLogoFurnitureAndConsoleShowWhereTheyBelong)
{
   const ZbTest::ScopedGlobalSetting icons("icon_folder", ZbTest::narrow(ZB_TEST_RESOURCES_W));
   Zb::ProjectSummary summary{Cookie()};
   summary.name_ = L"Harbour film";
   ASSERT_TRUE(EditManager::createProject(summary, {}));
   EditManager::setCurrentProject(summary.cookie_, 0);
   prefs().setPreference("Play controls", 2);

   // Made on the loop's first turn, once the root window has its size.
   Glob* label = nullptr;
   Glob* furniture = nullptr;
   Glob* console = nullptr;
   executeInMainThread(Zb::Ptr<iExecutableAction>(new Call([&] {
      const XY<int> labelSize = ProjectLabel::calcSize();
      StandardPanel::InitArgs labelArgs(labelSize.x, labelSize.y);
      labelArgs.placement = Glob::BottomLeft(0, glib_getRootWindowHeight() - labelSize.y);
      label = GlobManager::create<ProjectLabel>(labelArgs);
      ZbLogo::create(nullptr);
      furniture = WindowFurniture::create(nullptr);
      console = ScreenConsole::create(nullptr);
   })));
   const uint32_t canvas = rgb(glib_rootColour());
   // The logo's emblem: its orange ring left of the centre, its blue ground at the top left.
   const bool shown = runUntilShown([](const PrivateXServer::Picture& shot) {
      const auto seen = [&](int x, int y) { return shot.at(watch->origin.x + x, watch->origin.y + y); };
      return near(seen(30 + 16, 30 + 27), 0xF59628) && near(seen(30 + 12, 30 + 4), 0x184493);
   });
   keepShot();
   ASSERT_TRUE(shown) << "the logo 30 pixels in from the top left corner of the window at (" << origin_.x << ", " << origin_.y << ")";
   ASSERT_TRUE(label && furniture && console);
   EXPECT_TRUE(near(at(30 + 16, 30 + 70), canvas)) << "the canvas below it";
   EXPECT_TRUE(near(at(10, 30 + 27), canvas)) << "and left of it";

   // The label along the top from the left edge: faces of buttons, not the canvas.
   for (const int x : {4, label->width() / 2, label->width() - 4})
      EXPECT_FALSE(near(at(x, label->height() / 2), canvas)) << "label at x " << x;
   // The furniture in the top right corner, the console near the bottom, centred.
   const int gap = UifStd::getWidgetGap();
   const int furnitureLeft = kWidth - gap - furniture->width();
   EXPECT_TRUE(anyDrawn(furnitureLeft, 0, kWidth - gap, furniture->height(), canvas)) << "the furniture's buttons";
   EXPECT_FALSE(anyDrawn(kWidth - gap, 0, kWidth, furniture->height(), canvas)) << "a gap to the right";
   const int consoleTop = kRootHeight - 10 - console->height();
   EXPECT_FALSE(near(at(kWidth / 2, consoleTop + console->height() / 2), canvas)) << "the console";
   EXPECT_TRUE(near(at(kWidth / 2, kRootHeight - 5), canvas)) << "10 pixels above the bottom";
}

TEST_F(RootCanvasOnDisplay, AProjectOpenInTheFloatingArrangementShowsItsLogoOnTheWallpaper)
{
   const ZbTest::ScopedGlobalSetting icons("icon_folder", ZbTest::narrow(ZB_TEST_RESOURCES_W));
   Zb::ProjectSummary summary{Cookie()};
   summary.name_ = L"Quay film";
   ASSERT_TRUE(EditManager::createProject(summary, {}));
   // Opened by the launcher on the loop's first turn, as a pick in the lobby opens it.
   executeInMainThread(Zb::Ptr<iExecutableAction>(new Call([&] {
      UILauncher::instance().start();
      UILauncher::instance().switchToProject(Zb::Ptr<ProjectSelection>(new ProjectSelection(summary, L"")));
   })));
   const bool shown = runUntilShown([](const PrivateXServer::Picture& shot) {
      const auto seen = [&](int x, int y) { return shot.at(watch->origin.x + x, watch->origin.y + y); };
      return near(seen(30 + 16, 30 + 27), 0xF59628) && near(seen(30 + 12, 30 + 4), 0x184493);
   });
   keepShot();
   ASSERT_TRUE(shown) << "the logo 30 pixels in from the top left corner of the window at (" << origin_.x << ", "
                      << origin_.y << ")";
   ASSERT_FALSE(EditManager::inLobby());

   // The wallpaper behind the windows, darker towards the bottom; the logo's clear corner
   // shows it as the desktop beside the logo does.
   const uint32_t beside = at(20, 30);
   EXPECT_FALSE(near(beside, 0x000000)) << "a wallpaper, not a black root";
   EXPECT_TRUE(near(at(30, 30), beside)) << "through the logo's clear corner";
   EXPECT_TRUE(near(at(kWidth / 2, 30), beside)) << "one colour along a row";
   EXPECT_FALSE(near(at(kWidth / 2, kRootHeight - 5), beside)) << "another near the bottom";
   // The room label at the top left, the furniture at the top right (no title bar).
   const Glob* label = RoomLabel::instance_;
   const Glob* furniture = WindowFurniture::theOne_;
   ASSERT_TRUE(label && furniture);
   EXPECT_FALSE(near(at(label->width() / 2, label->height() / 2), at(label->width() / 2, label->height() + 40)))
      << "the label's face";
   const int gap = UifStd::getWidgetGap();
   EXPECT_TRUE(anyDrawn(kWidth - gap - furniture->width(), 0, kWidth - gap, furniture->height(), at(kWidth - 1, 4)))
      << "the furniture's buttons";
}

TEST_F(RootCanvasOnDisplay, TheDockedLayoutsPanesShowAsBuilt)
{
   const ZbTest::ScopedGlobalSetting icons("icon_folder", ZbTest::narrow(ZB_TEST_RESOURCES_W));
   Zb::ProjectSummary summary{Cookie()};
   summary.name_ = L"Dock film";
   ASSERT_TRUE(EditManager::createProject(summary, {}));
   EditManager::setCurrentProject(summary.cookie_, 0);
   prefs().setPreference("Show video tools", true);

   // Made on the loop's first turn: the close pane at the top right, the audio viewer and a
   // video effect pane with its tools; root coordinates count up from the bottom.
   ClosePanel* close = nullptr;
   FixedAudioViewer* viewer = nullptr;
   FixedEffectSettingsPanel* effects = nullptr;
   const int row = UifStd::getRowHeight();
   executeInMainThread(Zb::Ptr<iExecutableAction>(new Call([&] {
      StandardPanel::InitArgs closeArgs(2 * row + 3 * UifStd::getWidgetGap(), row + 6);
      closeArgs.placement = Glob::BottomLeft(kWidth - 200, kRootHeight - 40);
      close = GlobManager::create<ClosePanel>(closeArgs);
      FixedViewer::InitArgs viewerArgs(Zb::Ptr<Vob>(), 0x825C);
      viewerArgs.width = 800;
      viewerArgs.height = 300;
      viewerArgs.placement = Glob::BottomLeft(20, 100);
      viewer = GlobManager::create<FixedAudioViewer>(viewerArgs);
      FixedEffectSettingsPanel::InitArgs effectArgs(Zb::Ptr<Vob>(), IdStamp(), 1);
      effectArgs.width = 300;
      effectArgs.height = 400;
      effectArgs.placement = Glob::BottomLeft(kWidth - 320, 100);
      effects = GlobManager::create<FixedEffectSettingsPanel>(effectArgs);
   })));
   const uint32_t canvas = rgb(glib_rootColour());
   const uint32_t strip = rgb(UifStd::getColourScheme().window(5));
   // The close pane's strip along its bottom edge, left of its close button.
   const bool shown = runUntilShown([&](const PrivateXServer::Picture& shot) {
      return near(shot.at(watch->origin.x + kWidth - 200 + 1, watch->origin.y + 40 - 1), strip);
   });
   keepShot();
   prefs().removePreference("Show video tools");
   ASSERT_TRUE(shown) << "the close pane's strip at the top right of the window at (" << origin_.x << ", " << origin_.y
                      << ")";
   ASSERT_TRUE(close && viewer && effects);
   ASSERT_NE(strip, canvas);
   EXPECT_TRUE(near(at(kWidth - 200 + 1, 40 - close->height() + 1), canvas)) << "above the strip, nothing painted";

   // Top-down rows of a widget's rectangle on the screen.
   const auto rows = [](const Glob* glob) {
      const int top = kRootHeight - (glob->getY() + glob->height());
      return std::pair<int, int>(top, top + glob->height());
   };
   const FixedAudioMixer* mixer = viewer->getMixer();
   const auto [mixerTop, mixerBottom] = rows(mixer);
   EXPECT_TRUE(anyDrawn(mixer->getX(), mixerTop, mixer->getX() + mixer->width(), mixerBottom, canvas)) << "the mixer";
   EXPECT_EQ(mixer->getX() + mixer->width(), viewer->getX() + viewer->getUserArea().x1) << "at the viewer's right";
   const Splitter* bar = viewer->getSplitter();
   const auto [barTop, barBottom] = rows(bar);
   EXPECT_FALSE(near(at(bar->getX() + bar->width() / 2, (barTop + barBottom) / 2), canvas)) << "the bar";
   ASSERT_NE(effects->getVideoTools(), nullptr);
   const auto [toolsTop, toolsBottom] = rows(effects->getVideoTools());
   EXPECT_EQ(toolsBottom, kRootHeight - 100) << "the tools along the pane's bottom";
   EXPECT_FALSE(near(at(effects->getX() + 150, toolsTop + 5), canvas)) << "the tools' title strip";
}

TEST_F(RootCanvasOnDisplay, TheTutorialViewerShowsItsTreeSandboxControlsAndMessage)
{
   TutorialsManager& store = TutorialsManager::instance();
   std::filesystem::remove_all(toUTF8(TutorialsManager::getLocation()).c_str());
   store.reload();
   const Zb::Ptr<Tutorial> tutorial = store.createTutorial(L"Cutting a scene", L"Basics");
   ASSERT_TRUE(tutorial);
   Zb::Ptr<Tutorial::Phase> first(new Tutorial::Phase);
   first->message.text = L"Press play to watch the cut";
   tutorial->addPhase(first);
   tutorial->addPhase(Zb::Ptr<Tutorial::Phase>(new Tutorial::Phase));
   tutorial->components_.push_back({"Look here", XY<double>(0.1, 0.8), XY<double>(0.1, 0.8), XY<double>(0.3, 0.1)});
   ASSERT_TRUE(store.save(tutorial));

   TutorialViewerPanel* viewer = nullptr;
   executeInMainThread(Zb::Ptr<iExecutableAction>(new Call([&] {
      GlobCreationInfo info;
      info.config.set("TutorialID", toUTF8(tutorial->getID()));
      viewer = dynamic_cast<TutorialViewerPanel*>(TutorialViewerPanel::create(&info));
   })));
   const Palette palette = UifStd::getColourScheme();
   const uint32_t tip = rgb(palette.tipBackground());
   const int gap = UifStd::getWidgetGap();
   // A widget's point (own coordinates, y up) on the root window's content, top-down.
   const auto screen = [](const Glob* glob, int x, int y) {
      return XY<int>(glob->getX() + x, kRootHeight - (glob->getY() + y) - 1);
   };
   const bool shown = runUntilShown([&](const PrivateXServer::Picture& shot) {
      if (!viewer || !viewer->getMessageWidget())
         return false;
      const XY<int> inside = screen(viewer->getMessageWidget(), 2 * gap, 2 * gap);
      return near(shot.at(watch->origin.x + inside.x, watch->origin.y + inside.y), tip);
   });
   keepShot();
   ASSERT_TRUE(shown) << "the message box in the tip colours";

   // Regions as a person sees them: the panel's face around, the tree's rows at the left with
   // text, the label in the sandbox, the transport buttons and the message box over the sandbox.
   const auto drawnIn = [&](const Glob* glob) {
      const XY<int> topLeft = screen(glob, 0, glob->height() - 1);
      const XY<int> bottomRight = screen(glob, glob->width() - 1, 0);
      const uint32_t first = at(topLeft.x + 1, topLeft.y + 1);
      return anyDrawn(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y, first);
   };
   const XY<int> panelFace = screen(viewer, 3, viewer->height() / 2);
   EXPECT_FALSE(near(at(panelFace.x, panelFace.y), rgb(glib_rootColour()))) << "the panel's frame, not the canvas";
   EXPECT_TRUE(drawnIn(viewer->getTree())) << "the tree shows its rows";
   ASSERT_EQ(viewer->getComponentWidgets().size(), 1u);
   EXPECT_TRUE(drawnIn(viewer->getComponentWidgets()[0].second)) << "the sandbox label shows its text";
   EXPECT_TRUE(drawnIn(viewer->getPlayButton())) << "the play button shows its glyph";
   EXPECT_TRUE(drawnIn(viewer->getMessageWidget())) << "the message shows its text";
   const Glob* window = viewer->getComponentsWindow();
   const XY<int> message = screen(viewer->getMessageWidget(), 0, 0);
   const XY<int> windowTopLeft = screen(window, 0, window->height() - 1);
   const XY<int> windowBottomRight = screen(window, window->width() - 1, 0);
   EXPECT_TRUE(message.x > windowTopLeft.x && message.x < windowBottomRight.x && message.y > windowTopLeft.y &&
               message.y < windowBottomRight.y)
      << "the message lies inside the sandbox";
   executeInMainThread(Zb::Ptr<iExecutableAction>(new Call([] {})));
   std::filesystem::remove_all(toUTF8(TutorialsManager::getLocation()).c_str());
   store.reload();
}

TEST_F(RootCanvasOnDisplay, KeysTypedOnTheDisplayPlayAndJumpBackTheTutorial)
{
   TutorialsManager& store = TutorialsManager::instance();
   std::filesystem::remove_all(toUTF8(TutorialsManager::getLocation()).c_str());
   store.reload();
   const Zb::Ptr<Tutorial> tutorial = store.createTutorial(L"Typed keys", L"Basics");
   ASSERT_TRUE(tutorial);
   for (int i = 0; i < 2; ++i) {
      Zb::Ptr<Tutorial::Phase> phase(new Tutorial::Phase);
      phase->duration = 30;
      tutorial->addPhase(phase);
   }
   ASSERT_TRUE(store.save(tutorial));
   KeybindingManager::instance()->bindKey(ComplexKeyboardEvent(0, 'p'), "TogglePlay");
   KeybindingManager::instance()->bindKey(ComplexKeyboardEvent(0, 'b'), "Jump back");

   TutorialViewerPanel* viewer = nullptr;
   executeInMainThread(Zb::Ptr<iExecutableAction>(new Call([&] {
      GlobCreationInfo info;
      info.config.set("TutorialID", toUTF8(tutorial->getID()));
      viewer = dynamic_cast<TutorialViewerPanel*>(TutorialViewerPanel::create(&info));
   })));
   // Typed on the X server once the viewer shows: "p" starts playback, "b" jumps back to the
   // start and stops it.
   enum { eShowing, ePlaying, eBack, eDone } stage = eShowing;
   bool played = false;
   const bool done = runUntilShown(
      [&](const PrivateXServer::Picture&) {
         if (!viewer)
            return false;
         switch (stage) {
         case eShowing:
            if (server_->key('p'))
               stage = ePlaying;
            return false;
         case ePlaying:
            if (viewer->isPlaying() && server_->key('b')) {
               played = true;
               stage = eBack;
            }
            return false;
         case eBack:
            if (!viewer->isPlaying())
               stage = eDone;
            return stage == eDone;
         case eDone:
            return true;
         }
         return false;
      },
      true);
   KeybindingManager::instance()->resetToDefault();
   EXPECT_TRUE(played) << "p typed on the display started playback";
   ASSERT_TRUE(done) << "b typed on the display stopped it";
   EXPECT_EQ(viewer->getElapsed(), 0.0f) << "back at the start";
   std::filesystem::remove_all(toUTF8(TutorialsManager::getLocation()).c_str());
   store.reload();
}
