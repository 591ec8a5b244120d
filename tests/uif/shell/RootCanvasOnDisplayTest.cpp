// An open project's title strip and root canvas panels on a private X server, as a person
// sees them: the project label at the top left, the logo 30 pixels in from the corner, the
// window furniture at the top right and the screen console near the bottom; and a project
// opened by the launcher in the floating arrangement, with its logo on the wallpaper; and one
// opened in the docked arrangement, its four pages chosen by clicks on their tabs; and the
// batch import panel with rows of files; and the tutorial builder opened by its command, its
// phase rows in their kinds' tints; and the Sarn folder archive panel of the loaded module,
// signed in to the fake server, as its destination is chosen.

#include "LobbyAutomationSupport.h"
#include "SarnAutomationSupport.h"

#include "OS/iFont.h"
#include "OS/iOperatingSystem.h"
#include "OS/iRootWindow.h"
#include "OS/iWindowManager.h"
#include "fakes/PrivateXServer.h"
#include "outside/toolkit/Event.h"
#include "outside/utility/CommandMap.h"
#include "outside/utility/KeybindingManager.h"
#include "project/views/ProjectLabel.h"
#include "project/views/ProjectSelection.h"
#include "uif/shell/MainEventHandler.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/RootWindowEventHandler.h"
#include "outside/toolkit/UifStd.h"
#include "outside/toolkit/WizardPanel.h"
#include "outside/utility/SystemUtils.h"
#include "platform/AppKit/WindowServer.h"
#include "outside/editing/Vob.h"
#include "outside/editorpanels/MediaSpacesTreeView.h"
#include "outside/editorpanels/Tools.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/toolkit/Splitter.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/toolkit/SpaceDivider.h"
#include "outside/toolkit/ImageButton.h"
#include "outside/toolkit/Menu.h"
#include "outside/toolkit/TabbedDialogue.h"
#include "outside/toolkit/VerticalScrollingBase.h"
#include "outside/toolkit/TableWidget.h"
#include "panels/BatchImportPanel.h"
#include "outside/tutorials/TutorialsManager.h"
#include "outside/utility/StringConversion.h"
#include "outside/toolkit/SymbolButton.h"
#include "outside/toolkit/TreeView.h"
#include "project/guide/PhaseWidgets.h"
#include "project/guide/TutorialBuilderPanel.h"
#include "project/guide/TutorialViewerPanel.h"
#include "project/layouts/FixedEffectPanes.h"
#include "project/layouts/FixedLayoutProjectView.h"
#include "project/layouts/FixedSmallPanes.h"
#include "project/rooms/RoomLabel.h"
#include "project/rooms/ScreenConsole.h"
#include "project/rooms/WindowFurniture.h"
#include "project/rooms/ZbLogo.h"
#include "project/guide/StartupWizard.h"

#include "support/Files.h"
#include "support/FreshProcess.h"
#include "support/GlobalSetting.h"
#include "support/SoundFile.h"
#include "support/Widgets.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <cstring>
#include <string>
#include <vector>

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
      if (!PrivateXServer::installed())
         GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";
      std::string why;
      server_ = PrivateXServer::start(kWidth, kHeight, why);
      ASSERT_TRUE(server_) << why;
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
   void keepShot(const std::string& suffix = "") const
   {
      const char* keep = std::getenv("ZB_ROOT_CANVAS_SHOT");
      if (!keep || shot_.width == 0)
         return;
      std::ofstream out(keep + suffix, std::ios::binary);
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

namespace {

// A widget's rectangle as the screen shows it: top-down rows of the root window's content.
struct OnScreen
{
   std::string name;
   int left = 0, top = 0, right = 0, bottom = 0;
};

OnScreen onScreen(const Glob* glob)
{
   const int top = kRootHeight - (glob->getY() + glob->height());
   return {glob->idstring().c_str(), glob->getX(), top, glob->getX() + glob->width(), top + glob->height()};
}

// One page as it showed: the picture, the chosen tab, the components and the splitter bars.
struct PageSeen
{
   FixedLayoutProjectView::eViewType page;
   PrivateXServer::Picture shot;
   OnScreen tab;
   std::vector<OnScreen> components;
   std::vector<OnScreen> bars;
   OnScreen strip;
};

// The splitter bars of a page's dividers, nested ones included.
void collectBars(const Glob* glob, std::vector<OnScreen>& bars)
{
   for (const Glob* child : glob->children()) {
      if (dynamic_cast<const Splitter*>(child) && child->isVisible())
         bars.push_back(onScreen(child));
      if (dynamic_cast<const SpaceDivider*>(child))
         collectBars(child, bars);
   }
}

} // namespace

TEST_F(RootCanvasOnDisplay, TheDockedLayoutShowsItsFourPagesChosenByTheirTabs)
{
   using Page = FixedLayoutProjectView::eViewType;
   const ZbTest::ScopedGlobalSetting icons("icon_folder", ZbTest::narrow(ZB_TEST_RESOURCES_W));
   prefs().setPreference("UI : Window Arrangement", 1);
   Zb::ProjectSummary summary{Cookie()};
   summary.name_ = L"Pier film";
   ASSERT_TRUE(EditManager::createProject(summary, {}));
   executeInMainThread(Zb::Ptr<iExecutableAction>(new Call([&] {
      UILauncher::instance().start();
      UILauncher::instance().switchToProject(Zb::Ptr<ProjectSelection>(new ProjectSelection(summary, L"")));
   })));

   // The Edit page opens first; then a click on each other tab, in the order below, once the
   // page before has shown with its tab marked as the current one.
   const Page order[] = {Page::eEdit, Page::eLog, Page::eVFX, Page::eAudio};
   std::vector<PageSeen> seen;
   const uint32_t mark = rgb(UifStd::getColourScheme().tabMark());
   const bool shown = runUntilShown([&](const PrivateXServer::Picture& shot) {
      const FixedLayoutProjectView* view = FixedLayoutProjectView::instance_;
      const size_t step = seen.size();
      if (!view || view->getCurrentView() != order[step] || !view->getTabs())
         return false;
      const std::vector<Tab*> tabs = view->getTabs()->getTabs();
      if (tabs.size() != 4)
         return false;
      const OnScreen tab = onScreen(tabs[size_t(order[step])]);
      const auto seenAt = [&](int x, int y) { return shot.at(watch->origin.x + x, watch->origin.y + y); };
      // The current tab's mark along its top edge.
      if (!near(seenAt((tab.left + tab.right) / 2, tab.top + 1), mark))
         return false;
      PageSeen page{order[step], shot, tab, {}, {}, onScreen(view->getTabs())};
      for (const Glob* component : view->getComponents())
         page.components.push_back(onScreen(component));
      collectBars(view, page.bars);
      seen.push_back(page);
      if (seen.size() == std::size(order))
         return true;
      // As a person would: a click in the middle of the next page's tab.
      const OnScreen next = onScreen(tabs[size_t(order[seen.size()])]);
      watch->server->run("xdotool mousemove " + std::to_string(watch->origin.x + (next.left + next.right) / 2) + " " +
                         std::to_string(watch->origin.y + (next.top + next.bottom) / 2) + " click 1");
      return false;
   });
   keepShot();
   prefs().setPreference("UI : Window Arrangement", 0);
   Vob::setRecordMachine(Zb::Ptr<Vob>());
   Vob::setSourceMachine(Zb::Ptr<Vob>());
   ASSERT_TRUE(shown) << seen.size() << " of the four pages shown, in the window at (" << origin_.x << ", " << origin_.y << ")";

   const uint32_t canvas = rgb(glib_rootColour());
   for (const PageSeen& page : seen) {
      SCOPED_TRACE("page " + std::to_string(int(page.page)));
      shot_ = page.shot;
      keepShot("-page" + std::to_string(int(page.page)));
      // The strip across the top: the current tab's label on its face.
      EXPECT_EQ(page.strip.top, 0);
      EXPECT_EQ(page.strip.right - page.strip.left, kWidth);
      const uint32_t face = at(page.tab.left + 3, page.tab.top + 5);
      EXPECT_TRUE(anyDrawn(page.tab.left + 4, page.tab.top + 4, page.tab.right - 4, page.tab.bottom - 1, face)) << "the tab's name";
      // The components fill the page below the strip: each drawn, side by side or stacked
      // without overlapping, the lowest reaching the bottom of the window.
      ASSERT_FALSE(page.components.empty());
      int lowest = 0;
      for (size_t i = 0; i < page.components.size(); ++i) {
         const OnScreen& c = page.components[i];
         EXPECT_GE(c.top, page.strip.bottom) << c.name << " below the strip";
         EXPECT_GT(c.right - c.left, 50) << c.name;
         EXPECT_GT(c.bottom - c.top, 50) << c.name;
         EXPECT_TRUE(anyDrawn(c.left, c.top, c.right, c.bottom, at(c.left + (c.right - c.left) / 2, c.top + (c.bottom - c.top) / 2)))
            << c.name << " shows more than one colour";
         lowest = std::max(lowest, c.bottom);
         for (size_t j = 0; j < i; ++j) {
            const OnScreen& d = page.components[j];
            EXPECT_TRUE(c.left >= d.right || d.left >= c.right || c.top >= d.bottom || d.top >= c.bottom)
               << c.name << " overlaps " << d.name;
         }
      }
      EXPECT_GE(lowest, kRootHeight - 2 * UifStd::getWidgetGap() - 1) << "the page reaches the bottom";
      // Every pane boundary shows a splitter bar, drawn, not the canvas.
      for (const OnScreen& bar : page.bars)
         EXPECT_FALSE(near(at((bar.left + bar.right) / 2, (bar.top + bar.bottom) / 2), canvas)) << "a splitter bar";
   }
   // The trees as a person sees them: Edit has its bin and viewers above the timeline with two
   // bars; Log one content viewer; VFX the effect settings left of the viewer above its
   // timeline; Audio the settings and audio viewer above the timeline.
   ASSERT_EQ(seen.size(), 4u);
   const auto names = [](const PageSeen& page) {
      std::string all;
      for (const OnScreen& c : page.components)
         all += c.name + " ";
      return all;
   };
   EXPECT_EQ(names(seen[0]), "FixedContentManager SourceRecordViewerPanel FixedEditTimeLine ");
   EXPECT_EQ(names(seen[1]), "FixedContentViewer ");
   EXPECT_EQ(names(seen[2]), "FixedEffectSettingsPanel FixedViewer FixedVFXTimeLine ");
   EXPECT_EQ(names(seen[3]), "FixedEffectSettingsPanel FixedAudioViewer FixedAudioTimeLine ");
   const auto& edit = seen[0].components;
   EXPECT_LE(edit[0].right, edit[1].left) << "the bin left of the viewers";
   EXPECT_LE(edit[1].bottom, edit[2].top) << "the viewers above the timeline";
   const auto& vfx = seen[2].components;
   EXPECT_LE(vfx[0].right, vfx[1].left) << "the settings left of the viewer";
   EXPECT_LE(vfx[1].bottom, vfx[2].top) << "the viewer above its timeline";
   const auto& audio = seen[3].components;
   EXPECT_LE(audio[0].right, audio[1].left) << "the settings left of the audio viewer";
   EXPECT_LE(audio[1].bottom, audio[2].top) << "the audio viewer above the timeline";
   for (size_t i : {size_t(0), size_t(2), size_t(3)}) {
      EXPECT_GE(seen[i].bars.size(), 2u) << "two pane boundaries on page " << int(seen[i].page);
      // The viewer's dark picture in the middle of its pane (the record viewer of the pair on
      // the Edit page).
      shot_ = seen[i].shot;
      const OnScreen& viewer = seen[i].components[1];
      const uint32_t picture = at((viewer.left + viewer.right) / 2, (viewer.top + viewer.bottom) / 2);
      EXPECT_TRUE(near(picture & 0xE0E0E0, 0)) << "a dark picture on page " << int(seen[i].page) << ": " << std::hex << picture;
   }
}

TEST_F(RootCanvasOnDisplay, TheBatchImportPanelShowsARowPerFile)
{
   const ZbTest::ScopedGlobalSetting icons("icon_folder", ZbTest::narrow(ZB_TEST_RESOURCES_W));
   Zb::ProjectSummary summary{Cookie()};
   summary.name_ = L"Import film";
   ASSERT_TRUE(EditManager::createProject(summary, {}));
   EditManager::setCurrentProject(summary.cookie_, 0);
   BatchImportPanel::Paths paths;
   for (const char* name : {"harbour.wav", "quay.wav", "pier.wav"})
      paths.push_back(ZbTest::wide(ZbTest::writeFile(ZbTest::homeFile(std::string("batch-shot/") + name), ZbTest::wavBytes())));

   // Made on the loop's first turn with the three files as rows; root coordinates count up
   // from the bottom.
   BatchImportPanel* panel = nullptr;
   executeInMainThread(Zb::Ptr<iExecutableAction>(new Call([&] {
      BatchImportPanel::InitArgs args(UIString(11539), 3);
      args.placement = Glob::BottomLeft(40, 40);
      panel = GlobManager::create<BatchImportPanel>(args);
      panel->setupImportFileListFrom(paths);
   })));
   // The name cells of the three rows and of the first row past them, as the screen shows them.
   std::vector<OnScreen> names;
   const auto nameCells = [&] {
      const TableWidget* table = panel->getTable();
      const OnScreen whole = onScreen(table);
      const int headingBottom = whole.top + TableWidget::kHeadingHeight;
      std::vector<OnScreen> cells;
      for (int row = 0; row < 4; ++row) {
         const Zb::Rectangle<int> area = table->getCellArea(XY<int>(0, row), true);
         cells.push_back({"row " + std::to_string(row), whole.left + area.x0, headingBottom - area.y1, whole.left + area.x1,
                          headingBottom - area.y0});
      }
      return cells;
   };
   const bool shown = runUntilShown([&](const PrivateXServer::Picture& shot) {
      if (!panel || !panel->getTable())
         return false;
      names = nameCells();
      // Some text in the first row's name cell.
      const OnScreen& first = names[0];
      const auto seen = [&](int x, int y) { return shot.at(watch->origin.x + x, watch->origin.y + y); };
      const uint32_t ground = seen(first.left + 1, first.top + 1);
      for (int y = first.top + 1; y < first.bottom - 1; ++y)
         for (int x = first.left + 2; x < first.right - 2; ++x)
            if (!near(seen(x, y), ground))
               return true;
      return false;
   });
   keepShot();
   ASSERT_TRUE(shown) << "the first row's name in the window at (" << origin_.x << ", " << origin_.y << ")";
   ASSERT_EQ(panel->getItems().size(), 3u);

   const uint32_t canvas = rgb(glib_rootColour());
   const OnScreen box = onScreen(panel);
   EXPECT_FALSE(near(at(box.left + 4, box.top + 4), canvas)) << "the panel's frame";
   EXPECT_TRUE(near(at(box.left - 4, box.top + 4), canvas)) << "the canvas beside it";
   // Each file's row shows its name; the row after them is empty.
   for (size_t row = 0; row < names.size(); ++row) {
      const OnScreen& cell = names[row];
      const bool written = anyDrawn(cell.left + 2, cell.top + 1, cell.right - 2, cell.bottom - 1, at(cell.left + 1, cell.top + 1));
      EXPECT_EQ(written, row < 3) << cell.name;
   }
   // The rows' names differ as the files' names do: not one picture three times.
   const auto rowPixels = [&](const OnScreen& cell) {
      std::vector<uint32_t> pixels;
      for (int y = cell.top + 1; y < cell.bottom - 1; ++y)
         for (int x = cell.left + 2; x < cell.right - 2; ++x)
            pixels.push_back(at(x, y));
      return pixels;
   };
   EXPECT_NE(rowPixels(names[0]), rowPixels(names[1]));
   EXPECT_NE(rowPixels(names[1]), rowPixels(names[2]));
   // The import button at the panel's bottom, drawn.
   ASSERT_NE(panel->getDoItButton(), nullptr);
   const OnScreen doIt = onScreen(panel->getDoItButton());
   EXPECT_GT(doIt.top, names[2].bottom) << "below the rows";
   EXPECT_TRUE(anyDrawn(doIt.left, doIt.top, doIt.right, doIt.bottom, at(doIt.left + 1, doIt.top + 1))) << "its label";
   const Zb::Ptr<iFont> font = Glib::getDefaultFont(0);
   EXPECT_GE(doIt.right - doIt.left, font->measure(panel->getDoItButton()->getLabel().getString(), -1).x)
      << "wide enough for its whole label";
   EXPECT_EQ(doIt.right, box.right - std::max(UifStd::getWidgetGap(), panel->getUserArea().x0)) << "at the right";
}

TEST_F(RootCanvasOnDisplay, TheFirstRunWizardShowsCentredWithItsPictureTilesAndButtons)
{
   const ZbTest::ScopedGlobalSetting icons("icon_folder", ZbTest::narrow(ZB_TEST_RESOURCES_W));
   prefs().setPreference("UI : Window Arrangement", 0);
   StartupWizard::registerUITypes();
   // Opened on the loop's first turn as its command opens it, then on to the layout stage.
   WizardPanel* wizard = nullptr;
   executeInMainThread(Zb::Ptr<iExecutableAction>(new Call([&] {
      createStartupWizard();
      for (Glob* glob : ZbTest::topLevelWidgets())
         if (auto* made = dynamic_cast<WizardPanel*>(glob))
            wizard = made;
      if (wizard)
         for (int i = 0; i < 3; ++i)
            wizard->goForward();
   })));
   // Top-down on the root window: the wizard centred, its user area inside the border and
   // under the title strip, the fixed tile's picture under the tile's name row.
   const int row = UifStd::getRowHeight();
   const int left = (kWidth - 25 * row) / 2;
   const int top = (kRootHeight - 17 * row) / 2;
   const int areaLeft = left + UifStd::getIndentWidth();
   const int areaTop = top + UifStd::getIndentWidth() + row;
   // Fixed.png: its lower pane, green, at (100, 80) of the picture.
   const bool shown = runUntilShown([&](const PrivateXServer::Picture& shot) {
      return near(shot.at(watch->origin.x + areaLeft + 100, watch->origin.y + areaTop + row + 80), 0x5A8C5A);
   });
   keepShot();
   ASSERT_TRUE(shown) << "the fixed tile's picture at the top left of the page";
   ASSERT_NE(wizard, nullptr);
   const uint32_t canvas = rgb(glib_rootColour());
   EXPECT_TRUE(near(at(left - 10, top + 100), canvas)) << "the canvas left of the wizard";
   EXPECT_FALSE(near(at(left + 10, top + 100), canvas)) << "the wizard's face";
   EXPECT_TRUE(near(at(left + 25 * row + 10, top + 100), canvas)) << "and right of it";
   // Fixed.png's upper left pane, blue; Flexible.png's front window, blue, in the tile below.
   EXPECT_TRUE(near(at(areaLeft + 50, areaTop + row + 30), 0x466EA0)) << "the fixed picture";
   const int secondTop = areaTop + 6 * row + UifStd::getWidgetGap();
   EXPECT_TRUE(near(at(areaLeft + 50, secondTop + row + 40), 0x466EA0)) << "the floating picture";
   // The picture covers the tile below its name row: the frame shows around the name.
   EXPECT_TRUE(near(at(areaLeft + 1, secondTop + row / 2), rgb(UifStd::getColourScheme().selectionColour(0))))
      << "the floating tile framed as selected";
   EXPECT_FALSE(near(at(areaLeft + 1, areaTop + row / 2), rgb(UifStd::getColourScheme().selectionColour(0))))
      << "the fixed one not";
   // Both buttons at the bottom right: faces, not the panel's background.
   const int buttonsTop = top + 17 * row - UifStd::getIndentWidth() - row;
   const uint32_t background = at(areaLeft + 11 * row, areaTop + 2 * row);
   EXPECT_FALSE(near(at(left + 25 * row - UifStd::getIndentWidth() - 2 * row, buttonsTop + row / 2), background))
      << "Finish's neighbour, Next";
   EXPECT_FALSE(near(at(left + 25 * row - UifStd::getIndentWidth() - 7 * row, buttonsTop + row / 2), background))
      << "Back";
}

TEST_F(RootCanvasOnDisplay, TheTutorialViewerShowsItsTreeSandboxControlsAndMessage)
{
   const ZbTest::ScopedGlobalSetting icons("icon_folder", ZbTest::narrow(ZB_TEST_RESOURCES_W));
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
   // The sandbox pointer shows its arrow: the white of the arrow among the sandbox's grey.
   const Glob* pointer = viewer->getPointer();
   const XY<int> pointerTopLeft = screen(pointer, 0, pointer->height() - 1);
   bool white = false;
   for (int y = pointerTopLeft.y; y < pointerTopLeft.y + pointer->height(); ++y)
      for (int x = pointerTopLeft.x; x < pointerTopLeft.x + pointer->width(); ++x)
         white = white || near(at(x, y), 0xFAFAFA);
   EXPECT_TRUE(white) << "the pointer's arrow, not its image's name";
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

TEST_F(RootCanvasOnDisplay, TheTutorialBuilderShowsItsTabsTintedPhaseRowsAndButtons)
{
   const ZbTest::ScopedGlobalSetting icons("icon_folder", ZbTest::narrow(ZB_TEST_RESOURCES_W));
   TutorialsManager& store = TutorialsManager::instance();
   std::filesystem::remove_all(toUTF8(TutorialsManager::getLocation()).c_str());
   store.reload();
   const Zb::Ptr<Tutorial> tutorial = store.createTutorial(L"Building a cut", L"Basics");
   ASSERT_TRUE(tutorial);
   // One phase of each kind, in the order the tints are checked.
   const auto phase = [&](auto fill) {
      Zb::Ptr<Tutorial::Phase> p(new Tutorial::Phase);
      fill(*p);
      tutorial->addPhase(p);
   };
   phase([](Tutorial::Phase& p) {
      p.message.text = L"Look at the label";
      p.message.target = L"Look here";
   });
   phase([](Tutorial::Phase& p) { p.duration = 2.0f; });
   phase([](Tutorial::Phase& p) { p.action.name = "LeftClick"; });
   phase([](Tutorial::Phase& p) { p.pointer.target = L"Look here"; });
   tutorial->components_.push_back({"Look here", XY<double>(0.1, 0.8), XY<double>(0.1, 0.8), XY<double>(0.3, 0.1)});
   ASSERT_TRUE(store.save(tutorial));

   // As an author opens it: the builder command shows the viewer (its type registered as the
   // program's start-up does); a right click on the viewer's face, just right of its end button,
   // opens its menu, whose edit item, clicked, opens the builder.
   GlobManager::registerUiComponentType("TutorialViewerPanel", &TutorialViewerPanel::create, true);
   executeInMainThread(Zb::Ptr<iExecutableAction>(new Call([] {
      CommandMap::instance()->callCommand("TutorialBuilder", Cmd::Context(Cmd::eSingleCall));
   })));
   TutorialBuilderPanel* builder = nullptr;
   const auto screen = [](const Glob* glob, int x, int y) {
      return XY<int>(glob->getX() + x, kRootHeight - (glob->getY() + y) - 1);
   };
   enum { eViewer, eMenu, eBuilder } stage = eViewer;
   const bool shown = runUntilShown(
      [&](const PrivateXServer::Picture& shot) {
         const auto* viewer = dynamic_cast<TutorialViewerPanel*>(ZbTest::findWidget("TutorialViewerPanel"));
         switch (stage) {
         case eViewer:
            if (viewer) {
               const Glob* end = viewer->getEndButton();
               const XY<int> pressed = screen(end, end->width() + 4, end->height() / 2);
               if (server_->movePointer(watch->origin.x + pressed.x, watch->origin.y + pressed.y) && server_->click(3))
                  stage = eMenu;
            }
            return false;
         case eMenu:
            // Its second entry edits.
            if (const Glob* menu = ZbTest::findWidget("TutorialMenu")) {
               const XY<int> edit = screen(menu, menu->width() / 2, menu->height() - Menu::kEntryHeight * 3 / 2);
               if (server_->movePointer(watch->origin.x + edit.x, watch->origin.y + edit.y) && server_->click(1))
                  stage = eBuilder;
            }
            return false;
         case eBuilder:
            break;
         }
         builder = dynamic_cast<TutorialBuilderPanel*>(ZbTest::findWidget("TutorialBuilderPanel"));
         // The menu goes once its item is chosen.
         if (!builder || builder->getPhaseList()->getManagedWidgets().size() != 4 || ZbTest::findWidget("TutorialMenu"))
            return false;
         const Glob* add = builder->getAddButton();
         const XY<int> inside = screen(add, add->width() / 2, 2);
         return !near(shot.at(watch->origin.x + inside.x, watch->origin.y + inside.y), rgb(glib_rootColour()));
      },
      true);
   keepShot();
   ASSERT_TRUE(shown) << "the builder's add button on the screen";

   // Wholly on the root window: a person sees all of it.
   EXPECT_GE(builder->getX(), 0);
   EXPECT_LE(builder->getX() + builder->width(), kWidth);
   EXPECT_GE(builder->getY(), 0);
   EXPECT_LE(builder->getY() + builder->height(), kRootHeight);
   const auto drawnIn = [&](const Glob* glob) {
      const XY<int> topLeft = screen(glob, 0, glob->height() - 1);
      const XY<int> bottomRight = screen(glob, glob->width() - 1, 0);
      return anyDrawn(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y, at(topLeft.x + 1, topLeft.y + 1));
   };
   EXPECT_TRUE(drawnIn(builder->getTabs())) << "the tab strip shows its tabs";
   EXPECT_TRUE(drawnIn(builder->getAddButton())) << "the add button shows its label";
   // Each row's face, just inside its frame at the top left, in its kind's tint.
   const std::vector<Glob*> rows = builder->getPhaseList()->getManagedWidgets();
   const PhaseWidgetBase::eKind kinds[] = {PhaseWidgetBase::kMessage, PhaseWidgetBase::kPause,
                                           PhaseWidgetBase::kAction, PhaseWidgetBase::kPointerMove};
   for (size_t i = 0; i < rows.size(); ++i) {
      const XY<int> face = screen(rows[i], 2, rows[i]->height() - 2);
      EXPECT_TRUE(near(at(face.x, face.y), rgb(PhaseWidgetBase::faceColour(kinds[i])))) << "row " << i;
   }
   EXPECT_FALSE(near(rgb(PhaseWidgetBase::faceColour(kinds[0])), rgb(PhaseWidgetBase::faceColour(kinds[1]))));
   // The pointer move's grab button shows the eyedropper: the blue of its glass among the
   // button's face.
   auto* move = dynamic_cast<PointerMoveWidget*>(rows.back());
   ASSERT_TRUE(move);
   const Glob* grab = move->getGrabButton();
   const XY<int> grabTopLeft = screen(grab, 0, grab->height() - 1);
   bool blue = false;
   for (int y = grabTopLeft.y; y < grabTopLeft.y + grab->height() && !blue; ++y)
      for (int x = grabTopLeft.x; x < grabTopLeft.x + grab->width() && !blue; ++x) {
         const uint32_t c = at(x, y);
         blue = (c & 0xFF) > 170 && ((c >> 16) & 0xFF) < 110;
      }
   EXPECT_TRUE(blue) << "the eyedropper icon, not a glyph";
   executeInMainThread(Zb::Ptr<iExecutableAction>(new Call([] {})));
   std::filesystem::remove_all(toUTF8(TutorialsManager::getLocation()).c_str());
   store.reload();
}

TEST_F(RootCanvasOnDisplay, TheSarnFolderArchivePanelShowsItsDestinationTreeAndButtonAsAPersonChooses)
{
   // The module stays loaded to the end of the process.
   ZbTest::inFreshProcess([this] {
      // The fresh run's X server goes with it, however the check ends (its process would
      // otherwise keep the run's output open).
      struct StopServer
      {
         std::unique_ptr<PrivateXServer>& server;
         ~StopServer()
         {
            WindowServer::useDisplay(nullptr);
            server.reset();
         }
      } const stopServer{server_};
      ShellTest::SarnSignIn sarn;
      sarn.setUp();
      prefs().removePreference("Sarn : last folder archive destination");
      iRemoteProjectSpace* space = sarn.signIn();
      ASSERT_TRUE(space) << "the module's remote project space";
      const iRemoteProjectSpace::Actions actions =
         space->getMediaSpaceActions({MediaSpaceFolder(ZbTest::wide(ShellTest::SarnSignIn::kOnline), L"", L"Day1")});
      ASSERT_FALSE(actions.empty());
      // Opened on the loop's first turn, as the folder's archive action opens it: modal, centred.
      executeInMainThread(Zb::Ptr<iExecutableAction>(new Call([&] { actions.front()->execute(); })));

      // The brightest grey in a region of a picture: text in the ink of active widgets
      // reaches past 0xC0 at its strokes, greyed text stays near 0x8C.
      const auto brightest = [this](const PrivateXServer::Picture& shot, const OnScreen& where) {
         const XY<int> origin = watch ? watch->origin : origin_;
         int most = 0;
         for (int y = where.top; y < where.bottom; ++y)
            for (int x = where.left; x < where.right; ++x) {
               const uint32_t pixel = shot.at(origin.x + x, origin.y + y);
               most = std::max({most, int(pixel >> 16 & 0xFF), int(pixel >> 8 & 0xFF), int(pixel & 0xFF)});
            }
         return most;
      };
      constexpr int kInk = 0xC0;

      // A person waits for the panel, clicks the destination drop-down, waits for the tree's
      // rows and clicks the nearline space in it, then waits for the tree to go.
      enum { eOpening, eDropping, eChoosing, eChosen } stage = eOpening;
      StandardPanel* panel = nullptr;
      DropDownMediaSpacesButton* drop = nullptr;
      PrivateXServer::Picture opened, dropped;
      OnScreen box, dropBox, doItBox, treeBox;
      std::vector<OnScreen> rows;
      int vaultRow = -1;
      const auto clickAt = [&](const OnScreen& where) {
         return server_->movePointer(watch->origin.x + (where.left + where.right) / 2, watch->origin.y + (where.top + where.bottom) / 2) &&
                server_->click();
      };
      const bool chosen = runUntilShown(
         [&](const PrivateXServer::Picture& shot) {
            switch (stage) {
            case eOpening:
               panel = dynamic_cast<StandardPanel*>(ZbTest::findWidget("SarnFolderArchivePanel"));
               drop = dynamic_cast<DropDownMediaSpacesButton*>(ZbTest::findWidget("DropDownMediaSpacesButton"));
               if (!panel || !drop || !panel->getDoItButton())
                  return false;
               box = onScreen(panel);
               dropBox = onScreen(drop);
               doItBox = onScreen(panel->getDoItButton());
               // Shown once the button's label is drawn.
               if (brightest(shot, doItBox) < 0x70)
                  return false;
               opened = shot;
               if (clickAt(dropBox))
                  stage = eDropping;
               return false;
            case eDropping: {
               const MediaSpacesTreeView* tree = drop->getDropDown();
               if (!tree || tree->getItems().empty())
                  return false;
               treeBox = onScreen(tree);
               rows.clear();
               for (size_t item = 0; item < tree->getItems().size(); ++item) {
                  const Zb::Rectangle<int> bounds = tree->getItemBounds(int(item), 1);
                  rows.push_back({ZbTest::narrow(tree->getItems()[item].text.getString()), treeBox.left + bounds.x0,
                                  treeBox.bottom - bounds.y1, treeBox.left + bounds.x1, treeBox.bottom - bounds.y0});
                  if (tree->getItems()[item].text.getString() == LightweightString<wchar_t>(L"Vault"))
                     vaultRow = int(item);
               }
               if (vaultRow < 0 || brightest(shot, rows[size_t(vaultRow)]) < kInk)
                  return false;
               dropped = shot;
               if (clickAt(rows[size_t(vaultRow)]))
                  stage = eChoosing;
               return false;
            }
            case eChoosing:
               if (!panel->getDoItButton()->isActive() || drop->getDropDown())
                  return false;
               stage = eChosen;
               return false; // drawn by the next look
            case eChosen:
               return true;
            }
            return false;
         },
         true);
      keepShot();
      std::swap(shot_, opened);
      keepShot(".opened");
      std::swap(shot_, opened);
      std::swap(shot_, dropped);
      keepShot(".dropped");
      std::swap(shot_, dropped);
      ASSERT_TRUE(chosen) << "stage " << int(stage) << " of opening, dropping the tree and choosing the vault";
      ASSERT_NE(vaultRow, -1);

      const Palette palette = UifStd::getColourScheme();
      const auto seen = [this](const PrivateXServer::Picture& shot, int x, int y) { return shot.at(origin_.x + x, origin_.y + y); };
      const uint32_t canvas = rgb(glib_rootColour());

      // The panel centred on the canvas: its frame, its face, the canvas around it.
      EXPECT_NEAR((box.left + box.right) / 2, kWidth / 2, 2) << "centred across";
      EXPECT_TRUE(near(seen(opened, box.left, box.top + 40), rgb(palette.panelBorder()))) << "the frame";
      EXPECT_TRUE(near(seen(opened, box.left - 3, box.top + 40), canvas)) << "the canvas beside it";
      EXPECT_TRUE(near(seen(opened, box.left + 3, dropBox.bottom + 2), rgb(palette.panelBackground()))) << "the face";
      // The title strip across the top, with the title written in it at the left.
      const int strip = dropBox.top - box.top;
      ASSERT_GT(strip, 10) << "the destination lies below the title strip";
      EXPECT_TRUE(near(seen(opened, box.right - 4, box.top + 3), rgb(palette.panelTitleStrip()))) << "the strip";
      EXPECT_GE(brightest(opened, {"title", box.left + UifStd::getIndentWidth(), box.top + 1, (box.left + box.right) / 2,
                                   box.top + strip - 2}),
                kInk)
         << "the title's words";
      // The destination drop-down inside the panel with its arrow and nothing named; the run
      // button greyed at the bottom right while nothing is chosen.
      const int dropHeight = dropBox.bottom - dropBox.top;
      const OnScreen arrow{"arrow", dropBox.right - dropHeight, dropBox.top + 2, dropBox.right - 2, dropBox.bottom - 2};
      const OnScreen named{"name", dropBox.left + 2, dropBox.top + 2, dropBox.right - dropHeight, dropBox.bottom - 2};
      EXPECT_TRUE(dropBox.left >= box.left && dropBox.right <= box.right && dropBox.bottom <= doItBox.top) << "inside, above the button";
      EXPECT_GE(brightest(opened, arrow), kInk) << "the drop-down's arrow";
      EXPECT_LT(brightest(opened, named), 0x70) << "nothing named before the choice";
      EXPECT_GT(doItBox.left, (box.left + box.right) / 2) << "at the right";
      EXPECT_GT(brightest(opened, doItBox), 0x70) << "the run button's label";
      EXPECT_LT(brightest(opened, doItBox), 0xA0) << "greyed";

      // The dropped tree below the drop-down: a row of text for each space the filter allows,
      // the vault among them, and no online space.
      EXPECT_GE(treeBox.top, dropBox.bottom - 1) << "dropped below the button";
      for (const OnScreen& row : rows)
         EXPECT_GE(brightest(dropped, {row.name, row.left + 2, row.top + 1, row.right - 2, row.bottom - 1}), kInk) << row.name;
      EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const OnScreen& row) { return row.name == "Online"; }), 0);

      // Chosen: the tree gone from the screen, the drop-down names the vault, the run button
      // drawn active.
      EXPECT_EQ(drop->getSelectedPath().getUUID(), ZbTest::wide(ShellTest::SarnSignIn::kNearline));
      const OnScreen below{"below the panel", treeBox.left, std::max(treeBox.top, box.bottom + 1), treeBox.right, treeBox.bottom};
      EXPECT_LT(brightest(shot_, below), 0x08) << "the canvas again where the tree was";
      EXPECT_TRUE(near(seen(shot_, (below.left + below.right) / 2, (below.top + below.bottom) / 2), canvas));
      EXPECT_GE(brightest(shot_, named), kInk) << "the vault's name after it";
      EXPECT_GE(brightest(shot_, doItBox), kInk) << "the run button's label drawn active";
      sarn.signOff();
   });
}
