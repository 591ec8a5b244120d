// The panels on the root canvas: the window furniture and the logo.
#include "RootCanvasFixture.h"
#include "outside/media/UIHWDeviceManager.h"
#include "outside/toolkit/GlibNotifier.h"
#include "outside/toolkit/TitleButtons.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/UtilityVersion.h"
#include "platform/AppKit/NSWorkspace.h"
#include "project/rooms/WindowFurniture.h"
#include "project/rooms/ZbLogo.h"

#include "support/GlobalSetting.h"
#include "support/RecordingRenderer.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace ZbTest;

namespace {

// Adds to the root canvas fixture the state these panels share with the whole process: the
// workspace's list of requests, the output devices and the preference that chooses one.
class RootCanvasPanelsTest : public RootCanvasFixture
{
protected:
   void SetUp() override
   {
      RootCanvasFixture::SetUp();
      // The shared workspace keeps its requests between tests, and openedPages would count those
      // of an earlier one.
      NSWorkspace::sharedWorkspace()->clearRequests();
   }
   void TearDown() override
   {
      UIHWDeviceManager::instance()->setDevices({});
      prefs().removePreference("HardwareIODevice");
      RootCanvasFixture::TearDown();
   }

   // Gathers the targets of the URL requests alone, in order; a request with two targets gives two
   // entries. Comparing its size with the number of all requests shows whether anything other than
   // a page was opened.
   static std::vector<std::string> openedPages()
   {
      std::vector<std::string> pages;
      for (const NSWorkspace::Request& r : NSWorkspace::sharedWorkspace()->requests())
         if (r.kind == NSWorkspace::eOpenURL)
            pages.insert(pages.end(), r.targets.begin(), r.targets.end());
      return pages;
   }

   // Hands one mouse event straight to the glob's handler, with no position and no routing through
   // the root window. The result is the handler's own: 1 means the event was taken.
   static int click(Glob* glob, uint32_t type)
   {
      Event event(static_cast<eEventType>(type));
      event.canvas_ = glob->canvas();
      return glob->handleEvent(event);
   }

   // The application's images, where the OS layer's icon folder is not beside this program.
   ScopedGlobalSetting icons_{"icon_folder", narrow(ZB_TEST_RESOURCES_W)};
};

} // namespace

TEST_F(RootCanvasPanelsTest, TheFurnitureShowsInTheTopRightCornerOnlyWithoutATitleBar)
{
   for (const bool titleBar : {false, true}) {
      openRoot(1200, 800, titleBar);
      std::unique_ptr<Glob> furniture(WindowFurniture::create(nullptr));
      ASSERT_NE(furniture, nullptr);
      EXPECT_EQ(WindowFurniture::create(nullptr), nullptr) << "one at a time";
      EXPECT_EQ(furniture->isVisible(), !titleBar) << "the desktop's title bar has its own buttons";
      // Visibility and position are both set wrong on purpose, so the checks below pass only if
      // the notification puts them right; with a title bar it has to hide the panel again.
      furniture->setVisible(true);
      furniture->setPos(0, 0);
      Glib::issueNotification(Glib::kRootWindowMovedNotification);
      EXPECT_EQ(furniture->isVisible(), !titleBar) << "again when the root window changes";
      if (!titleBar) {
         EXPECT_EQ(furniture->width(), 2 * UifStd::getRowHeight());
         EXPECT_EQ(furniture->getX() + furniture->width(), glib_getRootWindowWidth() - UifStd::getWidgetGap());
         EXPECT_EQ(furniture->getY() + furniture->height(), glib_getRootWindowHeight()) << "against the top edge";
      }
      // The furniture goes first, while the root window is still set. Its end must clear theOne_,
      // or create would return null on the loop's second turn.
      furniture.reset();
      EXPECT_EQ(WindowFurniture::theOne_, nullptr);
      glib_rootcanvas()->setWindow(nullptr);
   }
}

TEST_F(RootCanvasPanelsTest, AChangeOfTheRootTextureRedrawsThePanel)
{
   openRoot(1000, 700, false);
   std::unique_ptr<Glob> furniture(WindowFurniture::create(nullptr));
   ASSERT_NE(furniture, nullptr);
   // Redraws left over from creating the panel are run first, so that the count taken next rises
   // only through the texture notification.
   Glib::runPendingCalls();
   const unsigned before = furniture->redrawCount();
   Glib::issueNotification(Glib::kRootTextureChangedNotification);
   Glib::runPendingCalls();
   EXPECT_GT(furniture->redrawCount(), before) << "drawn again over the new texture";
}

TEST_F(RootCanvasPanelsTest, TheFurnitureMinimisesAndShutsDownWithoutAsking)
{
   openRoot(1000, 700, false);
   std::unique_ptr<WindowFurniture> furniture(static_cast<WindowFurniture*>(WindowFurniture::create(nullptr)));
   furniture->getSizeButton()->activate();
   EXPECT_TRUE(root_->isMinimised());
   // State 0 is the button up: it acts as a push button, not one that stays down while the window
   // is minimised.
   EXPECT_EQ(furniture->getSizeButton()->getState(), 0) << "released again";
   EXPECT_FALSE(Glib::shutdownRequested());
   furniture->getCloseButton()->activate();
   EXPECT_TRUE(Glib::shutdownRequested());
   EXPECT_NE(WindowFurniture::theOne_, nullptr) << "the close button asks; it does not delete the furniture";
}

TEST_F(RootCanvasPanelsTest, TheLogoSitsThirtyPixelsInFromTheTopLeftCorner)
{
   openRoot(1400, 1000);
   std::unique_ptr<ZbLogo> logo(static_cast<ZbLogo*>(ZbLogo::create(nullptr)));
   ASSERT_TRUE(logo->getLogo()) << "the program's own zblogo64.png";
   EXPECT_EQ(logo->height(), 64);
   EXPECT_EQ(logo->xpos(), 30);
   // Measured upwards from the bottom: 1000 for the window less 30 for the margin less 64 for the
   // image gives 906.
   EXPECT_EQ(logo->ypos(), 906);

   Zb::Ptr<RecordingRenderer> renderer(new RecordingRenderer);
   // The second argument is the window's height, used to turn upward positions into rows from the
   // top: 1000 - (906 + 64) = 30, the y0 expected below.
   logo->paint(renderer, 1000);
   ASSERT_EQ(renderer->images.size(), 1u);
   EXPECT_EQ(renderer->images[0].destination.x0, 30);
   EXPECT_EQ(renderer->images[0].destination.y0, 30) << "top-down: 30 from the top";
   ASSERT_EQ(renderer->texts.size(), 5u) << "the label outlined: four dark copies and the light one";
   EXPECT_EQ(narrow(renderer->texts.back().text), narrow(Zb::getVersionLabel()));
}

TEST_F(RootCanvasPanelsTest, WithoutItsImageTheLogoIsEmpty)
{
   openRoot(800, 600);
   // Overrides the fixture's icon folder until the end of this test; it must be in force before
   // the logo is created.
   const ScopedGlobalSetting nowhere("icon_folder", homeFile("no-icons") + "/");
   std::unique_ptr<ZbLogo> logo(static_cast<ZbLogo*>(ZbLogo::create(nullptr)));
   EXPECT_FALSE(logo->getLogo());
   EXPECT_EQ(logo->width(), 0);
   Zb::Ptr<RecordingRenderer> renderer(new RecordingRenderer);
   logo->paint(renderer, 600);
   EXPECT_TRUE(renderer->texts.empty());
}

TEST_F(RootCanvasPanelsTest, TheLabelNamesTheChosenOutputDeviceAndRedrawsWhenItChanges)
{
   openRoot(800, 600);
   std::unique_ptr<ZbLogo> logo(static_cast<ZbLogo*>(ZbLogo::create(nullptr)));
   const std::string version = narrow(Zb::getVersionLabel());
   EXPECT_EQ(narrow(ZbLogo::getLabel()), version) << "no device";
   UIHWDeviceManager::instance()->setDevices({"Deck A", "Monitor B"});
   // No device has been chosen yet, so the label names the first of the list.
   EXPECT_EQ(narrow(ZbLogo::getLabel()), version + " : Deck A");
   const unsigned before = logo->redrawCount();
   UIHWDeviceManager::instance()->setCurrentHW("Monitor B", ShotVideoMetadata());
   Glib::runPendingCalls();
   EXPECT_GT(logo->redrawCount(), before);
   EXPECT_EQ(narrow(ZbLogo::getLabel()), version + " : Monitor B");
   // Monitor B is still the manager's current device here, so this shows that the preference
   // outranks it.
   prefs().setPreference("HardwareIODevice", L"None");
   EXPECT_EQ(narrow(ZbLogo::getLabel()), version) << "the preference says no device is chosen";
}

TEST_F(RootCanvasPanelsTest, ALeftClickOpensOnlyAConfiguredHttpsPage)
{
   openRoot(800, 600);
   std::unique_ptr<ZbLogo> logo(static_cast<ZbLogo*>(ZbLogo::create(nullptr)));
   // The click counts as taken even though there is nothing to open.
   EXPECT_EQ(click(logo.get(), eMouseLeftRelease), 1);
   EXPECT_TRUE(openedPages().empty()) << "no address configured";

   const struct
   {
      const char* address;
      // The cases cover a scheme in capitals, which is accepted, and other schemes, a bare scheme
      // with no host and a plain path, which are refused.
      bool opened;
   } cases[] = {{"https://maker.example/home", true},   {"HTTPS://maker.example/", true}, {"http://maker.example/", false},
                {"file:///etc/passwd", false},           {"https://", false},              {"/usr/bin/xterm", false}};
   for (const auto& c : cases) {
      NSWorkspace::sharedWorkspace()->clearRequests();
      // Scoped to one turn of the loop, so each address is withdrawn before the next is set.
      const ScopedGlobalSetting page("HomePageAddress", c.address);
      EXPECT_EQ(click(logo.get(), eMouseLeftRelease), 1);
      EXPECT_EQ(openedPages().size(), c.opened ? 1u : 0u) << c.address;
      EXPECT_TRUE(NSWorkspace::sharedWorkspace()->requests().size() == openedPages().size()) << "no file is opened";
   }

   NSWorkspace::sharedWorkspace()->clearRequests();
   // A page that would open is configured here, so the silence below is due to the kind of event:
   // a right release and a left press open nothing, while a left release would.
   const ScopedGlobalSetting page("HomePageAddress", "https://maker.example/home");
   EXPECT_EQ(click(logo.get(), eMouseRightRelease), 1) << "taken, but nothing opens";
   EXPECT_EQ(click(logo.get(), eMouseLeftPress), 1);
   EXPECT_TRUE(openedPages().empty());
}
