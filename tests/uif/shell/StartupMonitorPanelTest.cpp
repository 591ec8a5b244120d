/*
 * Checks the start-up progress panel, its gauge and the start-up wallpaper, by reading widget
 * state and by painting onto off-screen surfaces and sampling pixels. Log notices reach the panel
 * through a queue of user-interface calls, so the panel tests write to a task log and then run the
 * pending calls by hand before they look at the gauge. The image tests depend on one global
 * setting, the icon folder, which is set before a gauge or wallpaper is made and put back
 * afterwards.
 */
#include "OS/iHostImage.h"
#include "OS/iMediaServices.h"
#include "OS/iOperatingSystem.h"
#include "OS/iUtils.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/IconCache.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/GlobalConfig.h"
#include "outside/utility/TaskLog.h"
#include "uif/shell/StartupMonitorPanel.h"
#include "uif/shell/StartupWallpaper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

// Icons come from `folder` (ending with the separator) through the global configuration;
// an empty one goes back to the resources folder beside the program.
void useIconFolder(const LightweightString<wchar_t>& folder)
{
   if (folder.empty())
      GlobalConfig().removeValue("", "icon_folder");
   else
      GlobalConfig().setValue("", "icon_folder", OS()->utils()->toUTF8(folder));
}

// Icons come from `folder` for as long as the guard lives; then from the resources folder
// again, however the test ends.
class IconFolder
{
public:
   explicit IconFolder(const LightweightString<wchar_t>& folder) { useIconFolder(folder); }
   ~IconFolder() { useIconFolder(L""); }
   // A copy would reset the folder when it died, while the first guard was still meant to hold it.
   IconFolder(const IconFolder&) = delete;
   IconFolder& operator=(const IconFolder&) = delete;
};

// The images of the application's resources.
class StartupImages : public testing::Test
{
protected:
   // Set ahead of the test body, since the gauge and the wallpaper made there find their images
   // through this folder.
   void SetUp() override { useIconFolder(ZB_TEST_RESOURCES_W); }
   void TearDown() override { useIconFolder(L""); }
};

struct Pixel
{
   // The order is that of the bytes in memory, so a braced Pixel starts with blue: {0x8f, 0x9d,
   // 0x2a, 255} is red 0x2a, green 0x9d, blue 0x8f.
   uint8_t b, g, r, a;
};

// Copies one pixel out while the guard keeps the image locked. The point must lie inside the
// image, as nothing here checks it.
Pixel pixelAt(const Zb::Ptr<iHostImage>& image, int x, int y)
{
   const Zb::Ptr<iPixelGuard> pixels = image->lock();
   // Rows are a stride apart, which can be more than four bytes times the width. Within the row, x
   // = 10 takes bytes 40 to 43.
   const auto* row = static_cast<const uint8_t*>(pixels->getPixels()) + size_t(y) * size_t(pixels->getStride());
   return Pixel{row[x * 4], row[x * 4 + 1], row[x * 4 + 2], row[x * 4 + 3]};
}

// Whether the pixel shows the colour, give or take rounding.
::testing::AssertionResult shows(const Pixel& pixel, const NormalisedRGB& colour)
{
   // The expected component is scaled to 0..255 and rounded, then two steps either way are
   // accepted: 0.8 becomes 204, so 202 to 206 pass. Alpha is not compared.
   auto near = [](uint8_t value, float expected) { return std::abs(int(value) - int(std::lround(expected * 255))) <= 2; };
   if (near(pixel.r, colour.r) && near(pixel.g, colour.g) && near(pixel.b, colour.b))
      return ::testing::AssertionSuccess();
   return ::testing::AssertionFailure() << "pixel (" << int(pixel.r) << ", " << int(pixel.g) << ", " << int(pixel.b)
                                        << ") is not (" << colour.r * 255 << ", " << colour.g * 255 << ", "
                                        << colour.b * 255 << ")";
}

const NormalisedRGB markerTeal(0x2a / 255.0f, 0x9d / 255.0f, 0x8f / 255.0f);

} // namespace

TEST(StartupMonitorPanel, IsASmallFixedPanelWithOneGaugeFillingIt)
{
   const Zb::Ptr<iTaskLog> log(new TaskLog);
   StartupMonitorPanel::InitArgs args(log);
   EXPECT_EQ(args.width, 20 * UifStd::getRowHeight());
   EXPECT_EQ(args.height, UifStd::getRowHeight() + 2 * UifStd::getWidgetGap());

   const GlobHandle<StartupMonitorPanel> panel(GlobManager::create<StartupMonitorPanel>(args), true);
   EXPECT_FALSE(panel->isMovable());
   EXPECT_FALSE(panel->isResizable());
   EXPECT_EQ(panel->getBorder().size_, UifStd::getIndentWidth());
   EXPECT_EQ(panel->getBorder().top_, 15);

   StartupGauge* gauge = panel->getGauge();
   ASSERT_NE(gauge, nullptr);
   EXPECT_EQ(gauge->parent(), panel.get());
   // Measured against the user area and not the whole panel, because the border takes its share
   // first.
   EXPECT_EQ(gauge->width(), panel->getUserArea().width());
   EXPECT_EQ(gauge->height(), panel->getUserArea().height());
   const Palette palette = UifStd::getColourScheme();
   EXPECT_EQ(gauge->getCol1(), palette.selectionColour(0));
   EXPECT_EQ(gauge->getCol2(), palette.childWindow(1));
   EXPECT_EQ(gauge->getTextColour(), palette.text(0));
}

TEST(StartupMonitorPanel, ShowsTheLatestLineAndProgressOnTheUserInterfaceThread)
{
   const Zb::Ptr<iTaskLog> log(new TaskLog);
   StartupMonitorPanel::InitArgs args(log);
   const GlobHandle<StartupMonitorPanel> panel(GlobManager::create<StartupMonitorPanel>(args), true);
   StartupGauge* gauge = panel->getGauge();

   log->write(L"Loading plugin modules..", 0);
   EXPECT_TRUE(gauge->getText().empty()) << "notices wait for the user-interface thread";
   Glib::runPendingCalls();
   EXPECT_EQ(gauge->getText(), LightweightString<wchar_t>(L"Loading plugin modules.."));

   log->updateProgress(0.25, L"A quarter");
   Glib::runPendingCalls();
   EXPECT_DOUBLE_EQ(gauge->getMeasure(), 0.25);
   EXPECT_EQ(gauge->getText(), LightweightString<wchar_t>(L"A quarter"));

   // Counted from here, so that the comparison below is about this one write and not the notices
   // before it.
   const unsigned redraws = gauge->redrawCount();
   log->write(L"Reading projects..", 0);
   Glib::runPendingCalls();
   EXPECT_EQ(gauge->getText(), LightweightString<wchar_t>(L"Reading projects.."));
   EXPECT_DOUBLE_EQ(gauge->getMeasure(), 0.25) << "a line keeps the measure";
   EXPECT_GT(gauge->redrawCount(), redraws);
}

TEST(StartupMonitorPanel, NoticesAfterThePanelHasGoneAreDropped)
{
   Glib::runPendingCalls(); // nothing of earlier tests left waiting
   const Zb::Ptr<iTaskLog> log(new TaskLog);
   StartupMonitorPanel::InitArgs args(log);
   StartupMonitorPanel* panel = GlobManager::create<StartupMonitorPanel>(args);
   // Taken while the panel lives: after the deletion only the stamp can still be asked about.
   const IdStamp stamp = panel->idStamp();

   log->write(L"queued before", 0); // its call waits while the panel goes
   delete panel;
   EXPECT_FALSE(EventHandlerExistenceCheck(stamp).exists()) << "the waiting call finds the panel gone";
   log->write(L"written after", 0);
   // The single call is the one queued before the deletion, and it has to run without its panel.
   // Two would mean that the panel went on listening to the log.
   EXPECT_EQ(Glib::runPendingCalls(), 1u) << "the notice written after the panel had gone is not even queued";
}

TEST(StartupGauge, MarkerTravelsFromJustLeftToJustRight)
{
   // The left edge covers the width plus the marker, starting at minus the marker: 0.5 * (200 +
   // 12) - 12 = 94. The last case shows that fractions are cut off, not rounded: 0.999 * 110 - 10
   // = 99.89 gives 99.
   const struct
   {
      int width;
      int marker;
      double measure;
      int x;
   } cases[] = {{200, 12, 0.0, -12}, {200, 12, 1.0, 200}, {200, 12, 0.5, 94}, {100, 10, 0.999, 99}};
   for (const auto& c : cases)
      EXPECT_EQ(StartupGauge::markerX(c.width, c.marker, c.measure), c.x) << "measure " << c.measure;
}

TEST_F(StartupImages, GaugeFillsUpToTheMarkerInTheMarkersColour)
{
   Gauge::InitArgs args(200, 16);
   const GlobHandle<StartupGauge> gauge(GlobManager::create<StartupGauge>(args), true);
   ASSERT_TRUE(gauge->getMarker()) << "the marker image loads";
   EXPECT_TRUE(shows(Pixel{0x8f, 0x9d, 0x2a, 255}, gauge->getFillColour())) << "colour of the first pixel";
   // Red and blue both differ from the marker's teal, so teal on the left can only have come from
   // the marker image and not from the first colour.
   gauge->setCols(NormalisedRGB(1, 0, 0), NormalisedRGB(0, 0, 1));
   gauge->setMeasure(0.5);

   const Zb::Ptr<iHostImage> surface = OS()->mediaServices()->createHostSurface(XY<int>(200, 16));
   gauge->paint(surface->getPrimitivesRenderer(false), 16);

   EXPECT_TRUE(shows(pixelAt(surface, 10, 8), markerTeal)) << "filled left of the marker";
   EXPECT_TRUE(shows(pixelAt(surface, 150, 8), NormalisedRGB(0, 0, 1))) << "second colour right of it";
}

TEST(StartupGaugeWithoutImage, DrawsAsAPlainGauge)
{
   // The guard has to come before the gauge, which is expected to have no marker as soon as it is
   // made.
   const IconFolder icons(L"/nonexistent/");
   Gauge::InitArgs args(100, 10);
   const GlobHandle<StartupGauge> gauge(GlobManager::create<StartupGauge>(args), true);
   EXPECT_FALSE(gauge->getMarker());
   gauge->setCols(NormalisedRGB(1, 0, 0), NormalisedRGB(0, 0, 1));
   // At full measure the middle is filled, and without a marker the fill is the first colour, red,
   // which a gauge with a marker does not use.
   gauge->setMeasure(1.0);

   const Zb::Ptr<iHostImage> surface = OS()->mediaServices()->createHostSurface(XY<int>(100, 10));
   gauge->paint(surface->getPrimitivesRenderer(false), 10);
   EXPECT_TRUE(shows(pixelAt(surface, 50, 5), NormalisedRGB(1, 0, 0))) << "the plain gauge's fill";
}

TEST_F(StartupImages, WallpaperPaintsFourBandsAndTheLogo)
{
   const Zb::Ptr<iWallpaperProvider> wallpaper(new StartupWallpaper);
   const Zb::Ptr<iHostImage> image = wallpaper->load(XY<int>(400, 300));
   ASSERT_TRUE(image);
   EXPECT_EQ(image->getSize(), XY<int>(400, 300));

   const Palette palette = UifStd::getColourScheme();
   const int R = UifStd::getRowHeight();
   const int I = UifStd::getIndentWidth();
   const int B = 2 * R + 2 * UifStd::getWidgetGap() + 40; // the logo is 40 high
   const struct
   {
      int y;
      NormalisedRGB colour;
   } rows[] = {{0, Palette::scaled(palette.window(3), 0.8)},
               {B + I / 2, palette.window(5)},
               {B + I + I / 2, palette.window(1)},
               {299, palette.window(3)}};
   // The last column shows that the bands reach the right edge, well away from the logo.
   for (const auto& row : rows)
      EXPECT_TRUE(shows(pixelAt(image, 399, row.y), row.colour)) << "row " << row.y;
   EXPECT_TRUE(shows(pixelAt(image, 2 * R + 5, R + 5), NormalisedRGB(0x26 / 255.0f, 0x46 / 255.0f, 0x53 / 255.0f)))
      << "the logo at (2R, R)";
}

TEST_F(StartupImages, AShortWindowGetsOnlyTheTopBand)
{
   const Zb::Ptr<iWallpaperProvider> wallpaper(new StartupWallpaper);
   // The top band alone is at least 40 high, so in 12 rows the first and the last must both show
   // its colour.
   const Zb::Ptr<iHostImage> image = wallpaper->load(XY<int>(300, 12));
   ASSERT_TRUE(image);
   const NormalisedRGB top = Palette::scaled(UifStd::getColourScheme().window(3), 0.8);
   for (int y : {0, 11})
      EXPECT_TRUE(shows(pixelAt(image, 299, y), top)) << "row " << y;
}

TEST(StartupWallpaperWithoutLogo, GivesNoImage)
{
   const IconFolder icons(L"/nonexistent/");
   const Zb::Ptr<iWallpaperProvider> wallpaper(new StartupWallpaper);
   // A missing logo gives a null image, not a wallpaper of bands alone.
   EXPECT_FALSE(wallpaper->load(XY<int>(100, 100)));
}
