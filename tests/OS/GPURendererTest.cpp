/*
 * Draws rectangles, ellipses, lines, images and text through GPURenderer and checks the pixels
 * that arrive. The usual path is to make a black target image, draw inside a scope so that the
 * renderer ends and restores the OpenGL state, then copy the image to the host and look at single
 * pixels. Records are given in the renderer's orientation, but pixels are read with row 0 at the
 * bottom, so a top-down record row r appears at height - 1 - r. Tests that use the text effect
 * install its file first, because the renderer loads it from the application's resources folder.
 */
#include "OS/Mac/CocoaImage.h"
#include "OS/Mac/GPUFont.h"
#include "OS/Mac/GPUImage.h"
#include "OS/Mac/GPURenderer.h"
#include "OS/Mac/OpenGLContextProtector.h"
#include "OS/Mac/OpenGLFontBase.h"
#include "OS/Mac/OpenGLShaderEffect.h"
#include "OS/Mac/OpenGLTextureCache.h"
#include "OS/Mac/OpenGLUtils.h"
#include "OS/Mac/Region.h"
#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "OS/iUtils.h"

#include "OpenGLTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <unistd.h>
#include <vector>

namespace {

using ZbGLTest::pixelAt;
using ZbGLTest::setPixel;
using Orientation = OpenGLGraphicPrimitivesRendererBase::eOrientation;

// Expected pixels as pixelAt returns them: alpha in the top byte, then red, green and blue.
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBlue = 0xFF0000FFu;

const NormalisedRGB red(1, 0, 0, 1);
const NormalisedRGB green(0, 1, 0, 1);
const NormalisedRGB blue(0, 0, 1, 1);

// Channels within 2 of each other: the software rasteriser may round.
bool near(uint32_t a, uint32_t b)
{
   // Compares byte by byte, so a difference in one channel cannot carry into the next. The casts
   // to int make 0x7F - 0x80 equal -1 instead of wrapping to a huge unsigned number.
   for (int shift = 0; shift < 32; shift += 8) {
      if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 2)
         return false;
   }
   return true;
}

class GPURendererTest : public testing::Test
{
protected:
   void SetUp() override
   {
      OpenGLUtils::instance();
      // Keeps textures released by earlier tests from being handed to this one.
      OpenGLTextureCache::instance().clear();
   }

   // A black GPU image of the size.
   static Zb::Ptr<GPUImage> target(const XY<int>& size)
   {
      Zb::Ptr<GPUImage> image(new GPUImage(size, iGPUImage::eRGBA8));
      // The new image may get a used texture from the cache with old pixels in it, so it has to be
      // painted before a test can expect black.
      ZbGLTest::paint(image, 0, 0, 0);
      return image;
   }

   // The image's pixels; pixel (x, y) is OpenGL's (x, y): row 0 is the bottom row.
   static Zb::Ptr<iPixelGuard> pixels(const Zb::Ptr<GPUImage>& image)
   {
      // The host image is a temporary, so the returned guard is what the callers depend on to keep
      // the pixels readable.
      return OpenGLUtils::copyToHost(image)->lock();
   }

   // x1 and y1 are exclusive: a rectangle from 10 to 110 covers the columns 10 to 109.
   static RectDescription rect(int x0, int y0, int x1, int y1, const NormalisedRGB& c)
   {
      return RectDescription(Zb::Rectangle<int>(x0, y0, x1, y1), c);
   }
};

// Rectangles ----------------------------------------------------------------------------------

TEST_F(GPURendererTest, RectanglesFollowTheOrientation)
{
   // The record covers rows 20 to 70 of 600. Bottom-up they stay as they are; top-down they become
   // 600 - 70 = 530 to 600 - 20 = 580.
   const struct
   {
      Orientation orientation;
      int bottom, top; // OpenGL rows the rectangle covers: bottom to top - 1
   } cases[] = {{OpenGLGraphicPrimitivesRendererBase::eBottomUp, 20, 70},
                {OpenGLGraphicPrimitivesRendererBase::eTopDown, 530, 580}};
   for (const auto& c : cases) {
      Zb::Ptr<GPUImage> image = target(XY<int>(120, 600));
      {
         GPURenderer renderer(image.get(), c.orientation);
         EXPECT_EQ(renderer.getSize(), XY<int>(120, 600));
         const RectDescription r = rect(10, 20, 110, 70, red);
         renderer.renderMulti(&r, 1);
      }
      Zb::Ptr<iPixelGuard> p = pixels(image);
      EXPECT_EQ(pixelAt(p, 60, c.bottom), kRed) << "orientation " << c.orientation;
      EXPECT_EQ(pixelAt(p, 60, c.top - 1), kRed) << "orientation " << c.orientation;
      // These four pixels lie just outside the rectangle, one at each side, so an edge that is off
      // by one shows.
      EXPECT_EQ(pixelAt(p, 60, c.bottom - 1), kBlack) << "orientation " << c.orientation;
      EXPECT_EQ(pixelAt(p, 60, c.top), kBlack) << "orientation " << c.orientation;
      EXPECT_EQ(pixelAt(p, 9, c.bottom), kBlack) << "orientation " << c.orientation;
      EXPECT_EQ(pixelAt(p, 110, c.bottom), kBlack) << "orientation " << c.orientation;
   }
}

TEST_F(GPURendererTest, ARendererIntoTheCurrentContextDrawsTopDown)
{
   Zb::Ptr<GPUImage> image = target(XY<int>(40, 100));
   {
      OpenGLContextProtector protector;
      // This renderer is not given an image, so the target has to be in place before it is made.
      // It is popped again after the renderer has ended, while the protector still holds the
      // context.
      OpenGLUtils::instance()->pushRenderTarget(image);
      {
         // The cast selects the constructor that takes a context; null stands for the one already
         // current.
         GPURenderer renderer(static_cast<NSOpenGLContext*>(nullptr), XY<int>(40, 100));
         EXPECT_EQ(renderer.getOrientation(), OpenGLGraphicPrimitivesRendererBase::eTopDown);
         const RectDescription r = rect(0, 0, 40, 10, green);
         renderer.renderMulti(&r, 1);
      }
      OpenGLUtils::instance()->popRenderTarget();
   }
   Zb::Ptr<iPixelGuard> p = pixels(image);
   EXPECT_EQ(pixelAt(p, 20, 95), kGreen) << "record y 0 is the top";
   EXPECT_EQ(pixelAt(p, 20, 5), kBlack);
}

TEST_F(GPURendererTest, AClipRegionCutsRectanglesIntoPieces)
{
   Zb::Ptr<GPUImage> image = target(XY<int>(100, 40));
   {
      GPURenderer renderer(image.get(), OpenGLGraphicPrimitivesRendererBase::eBottomUp);
      // Two upright bands with a gap between them, so one rectangle has to come out as two
      // separate pieces.
      iRegion::RectVector rects;
      rects.push_back(Zb::Rectangle<int>(10, 0, 30, 40));
      rects.push_back(Zb::Rectangle<int>(60, 0, 80, 40));
      renderer.setClipRegion(Zb::Ptr<iRegion>(new Region(rects)));
      const RectDescription r = rect(0, 10, 100, 20, red);
      renderer.renderMulti(&r, 1);
      // Done on the same renderer, to show that the clip can be lifted between two calls.
      renderer.setClipRegion(Zb::Ptr<iRegion>());
      const RectDescription after = rect(0, 30, 5, 35, blue);
      renderer.renderMulti(&after, 1);
   }
   Zb::Ptr<iPixelGuard> p = pixels(image);
   for (const int x : {10, 29, 60, 79})
      EXPECT_EQ(pixelAt(p, x, 15), kRed) << "inside a clip rectangle at x " << x;
   for (const int x : {5, 30, 45, 59, 80, 95})
      EXPECT_EQ(pixelAt(p, x, 15), kBlack) << "outside the clip at x " << x;
   EXPECT_EQ(pixelAt(p, 2, 32), kBlue) << "a null region removes the clip";
}

// clip() cuts the bounds in place and returns whether anything is left. In the first case x
// becomes max(0, 10) = 10 to min(100, 30) = 30, and y 0 to min(20, 40) = 20. After a false result
// the bounds are all zero or have no width, so callers must go by the return value.
TEST_F(GPURendererTest, ClippingARectangleKeepsWhatOverlaps)
{
   const struct
   {
      Zb::Rectangle<int> bounds, clip, expected;
      bool left;
   } cases[] = {
      {{0, 0, 100, 20}, {10, 0, 30, 40}, {10, 0, 30, 20}, true},
      {{10, 10, 20, 20}, {0, 0, 100, 100}, {10, 10, 20, 20}, true},
      {{0, 0, 10, 10}, {50, 50, 60, 60}, {0, 0, 0, 0}, false},
      {{0, 0, 10, 10}, {10, 0, 20, 10}, {10, 0, 10, 10}, false}, // touching edges: nothing left
   };
   for (const auto& c : cases) {
      RectDescription r(c.bounds, red);
      EXPECT_EQ(OpenGLGraphicPrimitivesRendererBase::clip(r, c.clip), c.left);
      EXPECT_TRUE(r.bounds == c.expected) << r.bounds.x0 << "," << r.bounds.y0 << "," << r.bounds.x1 << "," << r.bounds.y1;
   }
}

// Ellipses, lines, alpha rectangles, curves -----------------------------------------------------

// The pixel at angle degrees and distance from the centre.
uint32_t polar(const Zb::Ptr<iPixelGuard>& p, float cx, float cy, float degrees, float distance)
{
   // Angles run anticlockwise from the right, because y grows upwards in these images. With centre
   // (100, 100), 0 degrees at distance 30 is pixel (130, 100).
   const float a = degrees * 3.14159265f / 180.0f;
   return pixelAt(p, int(cx + std::cos(a) * distance), int(cy + std::sin(a) * distance));
}

TEST_F(GPURendererTest, EllipsesAreCirclesOfTheBoxWidthInWholeStepsOf25Degrees)
{
   // The outline advances by 25 degrees and stops at the last whole step within the span. A span
   // of 90 ends at 75, so 80 degrees stays black, and a full turn ends at 350, which leaves a gap
   // before 360.
   const struct
   {
      int16_t start, end;
      std::vector<float> filled, empty; // angles at distance 30 from the centre
   } cases[] = {
      {0, 90, {10, 45, 70}, {80, 135, 270}},      // 4 points: 0 to 75 degrees
      {0, 180, {10, 100, 170}, {178, 270, 350}},  // 8 points: 0 to 175 degrees
      {0, 360, {10, 100, 200, 300, 345}, {355}}, // 15 points: 0 to 350 degrees
   };
   for (const auto& c : cases) {
      Zb::Ptr<GPUImage> image = target(XY<int>(200, 200));
      {
         GPURenderer renderer(image.get(), OpenGLGraphicPrimitivesRendererBase::eBottomUp);
         EllipseDescription e;
         // The box is centred on (100, 100), the centre the angles are measured from.
         e.bounds = Zb::Rectangle<int>(50, 75, 150, 125); // 100 wide, 50 high
         e.style = 0;
         e.fillColour = red;
         e.startAngle = c.start;
         e.endAngle = c.end;
         renderer.renderMulti(&e, 1);
      }
      Zb::Ptr<iPixelGuard> p = pixels(image);
      for (const float a : c.filled)
         EXPECT_EQ(polar(p, 100, 100, a, 30), kRed) << c.start << ".." << c.end << " at " << a;
      for (const float a : c.empty)
         EXPECT_EQ(polar(p, 100, 100, a, 30), kBlack) << c.start << ".." << c.end << " at " << a;
   }

   // Radius 49.5 whatever the box height: the circle reaches beyond the 50-high box.
   Zb::Ptr<GPUImage> image = target(XY<int>(200, 200));
   {
      GPURenderer renderer(image.get(), OpenGLGraphicPrimitivesRendererBase::eBottomUp);
      EllipseDescription e;
      e.bounds = Zb::Rectangle<int>(50, 75, 150, 125);
      e.fillColour = red;
      e.startAngle = 0;
      e.endAngle = 360;
      renderer.renderMulti(&e, 1);
   }
   Zb::Ptr<iPixelGuard> p = pixels(image);
   // 45 above the centre is within the radius of 49.5, while the box ends at y 125.
   EXPECT_EQ(pixelAt(p, 100, 145), kRed) << "inside the circle, outside the box";
   EXPECT_EQ(pixelAt(p, 100, 152), kBlack) << "beyond radius 49.5";
}

TEST_F(GPURendererTest, EllipseOutlinesAreDrawnOnTheCircleInTheLineColour)
{
   // A 100-wide box: a circle of radius 49.5 about (100, 100), points every 25 degrees.
   const struct
   {
      int32_t style;
      bool filled, outlined;
   } cases[] = {{0, true, false}, {1, false, true}, {2, true, true}};
   for (const auto& c : cases) {
      Zb::Ptr<GPUImage> image = target(XY<int>(200, 200));
      {
         GPURenderer renderer(image.get(), OpenGLGraphicPrimitivesRendererBase::eBottomUp);
         EllipseDescription e;
         e.bounds = Zb::Rectangle<int>(50, 75, 150, 125);
         e.style = c.style;
         e.fillColour = red;
         e.lineColour = green;
         e.startAngle = 0;
         e.endAngle = 180;
         renderer.renderMulti(&e, 1);
      }
      Zb::Ptr<iPixelGuard> p = pixels(image);
      EXPECT_EQ(pixelAt(p, 100, 110), c.filled ? kRed : kBlack) << "inside, style " << c.style;
      // The points at 50 and 75 degrees, and half-way along the line between them.
      for (const float degrees : {50.0f, 75.0f}) {
         const uint32_t rim = polar(p, 100, 100, degrees, 49.5f);
         // Takes the green channel. The red fill has none, so green above half can come from the
         // outline alone, even if the line is smoothed.
         EXPECT_EQ((rim >> 8 & 0xFF) > 0x80, c.outlined) << "style " << c.style << " at " << degrees << ": " << std::hex << rim;
      }
      // The outline runs straight between its points, so the middle of a side lies a little inside
      // the circle. Averaging the points at 50 and 75 degrees gives pixel (122, 142), about 48.3
      // from the centre.
      const float b = 50.0f * 3.14159265f / 180.0f, d = 75.0f * 3.14159265f / 180.0f;
      const int midX = int(100 + (std::cos(b) + std::cos(d)) * 49.5f / 2);
      const int midY = int(100 + (std::sin(b) + std::sin(d)) * 49.5f / 2);
      EXPECT_EQ((pixelAt(p, midX, midY) >> 8 & 0xFF) > 0x80, c.outlined) << "style " << c.style << " between the points";
      // The span ends at 180 degrees, so neither the fill nor the closing of the outline may reach
      // below the centre.
      EXPECT_EQ(polar(p, 100, 100, 270, 30), kBlack) << "style " << c.style << ": the lower half is not drawn";
   }
}

TEST_F(GPURendererTest, EllipsesLinesAndAlphaRectanglesIgnoreTheClipRegion)
{
   Zb::Ptr<GPUImage> image = target(XY<int>(64, 64));
   {
      GPURenderer renderer(image.get(), OpenGLGraphicPrimitivesRendererBase::eBottomUp);
      iRegion::RectVector inside;
      // A tiny corner that none of the shapes below touches, so whatever appears has passed the
      // clip region by.
      inside.push_back(Zb::Rectangle<int>(0, 0, 4, 4));
      renderer.setClipRegion(Zb::Ptr<iRegion>(new Region(inside)));
      // Everything below lies outside the clip rectangle.
      const RectDescription clipped = rect(10, 10, 20, 20, blue);
      renderer.renderMulti(&clipped, 1);
      AlphaRectDescription a;
      a.bounds = Zb::Rectangle<int>(30, 10, 40, 20);
      a.colour = red;
      // Full alpha makes the blended result plain red, which allows an exact comparison.
      a.alpha = 1.0f;
      renderer.renderMulti(&a, 1);
      EllipseDescription e;
      e.bounds = Zb::Rectangle<int>(10, 30, 30, 50);
      e.fillColour = green;
      renderer.renderMulti(&e, 1);
      const LineDescription line(XY<int>(50, 30), XY<int>(50, 60), blue);
      renderer.renderMulti(&line, 1);
   }
   Zb::Ptr<iPixelGuard> p = pixels(image);
   EXPECT_EQ(pixelAt(p, 15, 15), kBlack) << "a plain rectangle is clipped";
   EXPECT_EQ(pixelAt(p, 35, 15), kRed) << "an alpha rectangle is not";
   EXPECT_EQ(pixelAt(p, 20, 40), kGreen) << "nor is an ellipse";
   EXPECT_EQ(pixelAt(p, 50, 45), kBlue) << "nor a line";
}

TEST_F(GPURendererTest, EllipsesOfAnySpanStayWithinTheirPointBuffer)
{
   // Spans beyond a full circle need more points than one turn; all of them must fit.
   Zb::Ptr<GPUImage> image = target(XY<int>(64, 64));
   GPURenderer renderer(image.get(), OpenGLGraphicPrimitivesRendererBase::eBottomUp);
   EllipseDescription e;
   e.bounds = Zb::Rectangle<int>(0, 0, 64, 64);
   e.style = 2;
   // A full turn has 15 points. The second span is 65535 degrees, more than an int16_t holds, and
   // at 25 degrees a step comes to 2622 points. The third ends before it starts. No pixels are
   // checked: the test passes when the calls return.
   for (const auto& [from, to] : std::vector<std::pair<int16_t, int16_t>>{{0, 360}, {-32768, 32767}, {720, 0}}) {
      e.startAngle = from;
      e.endAngle = to;
      renderer.renderMulti(&e, 1);
   }
}

TEST_F(GPURendererTest, LinesAreSmoothedWhenDiagonalAndStippledWhenDashed)
{
   // Lines along an axis need no smoothing. The cases share one renderer, so their order matters:
   // the fourth line must also switch off the smoothing that the third switched on.
   const struct
   {
      XY<int> from, to;
      int32_t style;
      bool smooth, stipple;
   } cases[] = {
      {{0, 10}, {50, 10}, 0, false, false},
      {{10, 0}, {10, 50}, 0, false, false},
      {{0, 0}, {50, 50}, 0, true, false},
      {{0, 10}, {50, 10}, 1, false, true},
   };
   Zb::Ptr<GPUImage> image = target(XY<int>(64, 64));
   GPURenderer renderer(image.get(), OpenGLGraphicPrimitivesRendererBase::eBottomUp);
   for (const auto& c : cases) {
      LineDescription line(c.from, c.to, red);
      line.lineStyle = c.style;
      EXPECT_EQ(OpenGLGraphicPrimitivesRendererBase::requiresSmoothing(line), c.smooth);
      renderer.renderMulti(&line, 1);
      // The state a call sets lasts until the renderer ends.
      EXPECT_EQ(glIsEnabled(GL_LINE_SMOOTH) == GL_TRUE, c.smooth);
      EXPECT_EQ(glIsEnabled(GL_LINE_STIPPLE) == GL_TRUE, c.stipple);
      if (c.stipple) {
         GLint pattern = 0;
         glGetIntegerv(GL_LINE_STIPPLE_PATTERN, &pattern);
         // Alternate bits are set, so every other pixel of the line is drawn.
         EXPECT_EQ(pattern, 0xAAAA);
      }
      // Blending is off and texturing on after each line, the diagonal one included, so a
      // following call finds the state it started from.
      EXPECT_FALSE(glIsEnabled(GL_BLEND));
      EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
   }
}

TEST_F(GPURendererTest, LinesAlphaRectanglesAndCurvesReachThePixels)
{
   Zb::Ptr<GPUImage> image = target(XY<int>(64, 64));
   {
      GPURenderer renderer(image.get(), OpenGLGraphicPrimitivesRendererBase::eTopDown);
      // In an image 64 high, record rows 60 to 40 are OpenGL rows 4 to 24, so the pixel checked at
      // row 10 lies on the line.
      const LineDescription line(XY<int>(5, 60), XY<int>(5, 40), green); // vertical, top-down
      renderer.renderMulti(&line, 1);
      AlphaRectDescription a;
      a.bounds = Zb::Rectangle<int>(20, 0, 40, 20);
      a.colour = red;
      // Over opaque black this gives red 1 x 0.5 = 0.5, or 0x80, and alpha 0.75, or 0xBF. The
      // comparison uses near() because 127.5 may be rounded either way.
      a.alpha = 0.5f;
      renderer.renderMulti(&a, 1);
      BezierCurveDescription curve;
      curve.start = XY<int>(0, 0);
      curve.end = XY<int>(63, 63);
      curve.colour = blue;
      renderer.renderMulti(&curve, 1);
   }
   Zb::Ptr<iPixelGuard> p = pixels(image);
   EXPECT_EQ(pixelAt(p, 5, 10), kGreen) << "the line, mirrored";
   // Source alpha blending applies to the alpha channel too: 0.5 × 0.5 + 1 × 0.5.
   EXPECT_TRUE(near(pixelAt(p, 30, 54), 0xBF800000u)) << std::hex << pixelAt(p, 30, 54);
   EXPECT_EQ(pixelAt(p, 32, 32), kBlack) << "curves draw nothing";
}

TEST_F(GPURendererTest, EndingARendererRestoresTheState)
{
   Zb::Ptr<GPUImage> image = target(XY<int>(16, 16));
   // Holds a context beyond the renderer's life, so that the state can still be queried after the
   // renderer has gone.
   OpenGLContextProtector protector;
   glDisable(GL_BLEND);
   glDisable(GL_LINE_STIPPLE);
   {
      GPURenderer renderer(image.get(), OpenGLGraphicPrimitivesRendererBase::eBottomUp);
      // Diagonal and dashed at once, so that a single line switches on both smoothing and
      // stippling.
      LineDescription line(XY<int>(0, 0), XY<int>(8, 8), red);
      line.lineStyle = 1;
      renderer.renderMulti(&line, 1);
      // Drawn for its blending; where it lands does not matter here, so its fields keep their
      // defaults.
      AlphaRectDescription a;
      renderer.renderMulti(&a, 1);
   }
   EXPECT_FALSE(glIsEnabled(GL_LINE_STIPPLE));
   EXPECT_FALSE(glIsEnabled(GL_LINE_SMOOTH));
   EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

TEST_F(GPURendererTest, GPUImagesHandOutARenderer)
{
   Zb::Ptr<GPUImage> image = target(XY<int>(8, 8));
   {
      // The renderer is held by a reference-counted pointer. Leaving the scope drops it, which
      // ends the drawing before the pixels are read.
      Zb::Ptr<iGraphicPrimitivesRenderer> renderer = image->getPrimitivesRenderer(true);
      ASSERT_TRUE(renderer);
      EXPECT_EQ(renderer->getCaps(), 1u);
      const RectDescription r = rect(0, 0, 4, 4, red);
      renderer->renderMulti(&r, 1);
   }
   Zb::Ptr<iPixelGuard> p = pixels(image);
   EXPECT_EQ(pixelAt(p, 1, 1), kRed) << "image renderers are bottom-up";
   EXPECT_EQ(pixelAt(p, 6, 6), kBlack);
}

// Images -----------------------------------------------------------------------------------------

// A host image whose left half is red and right half green, the first row (texture t = 0)
// blue from x 0 to half.
Zb::Ptr<iHostImage> halves(const XY<int>& size)
{
   Zb::Ptr<iHostImage> image(new CocoaImage(size, 1));
   Zb::Ptr<iPixelGuard> lock = image->lock();
   for (int y = 0; y < size.y; ++y) {
      // All rows are alike: columns below size.x / 2 are red and the others green. With an odd
      // width the extra column is green.
      for (int x = 0; x < size.x; ++x)
         setPixel(lock, x, y, x < size.x / 2 ? kRed : kGreen);
   }
   return image;
}

TEST_F(GPURendererTest, ImagesDrawTheirSourceRectangle)
{
   const Zb::Ptr<iHostImage> host = halves(XY<int>(200, 100));
   const Zb::Ptr<iImageBase> gpu(new GPUImage(host, iGPUImage::eRGBA8));
   // Runs the same record with a GPU image and with a host image, whose pixels the renderer has to
   // bring to the GPU itself.
   for (const Zb::Ptr<iImageBase>& source : {gpu, Zb::Ptr<iImageBase>(host)}) {
      Zb::Ptr<GPUImage> image = target(XY<int>(100, 100));
      {
         GPURenderer renderer(image.get(), OpenGLGraphicPrimitivesRendererBase::eBottomUp);
         ImageDescription d;
         d.image = source;
         // Red begins right beside this part, so the checks at x 1 and 98 also catch a source
         // rectangle that is shifted or ignored.
         d.source = Zb::Rectangle<int>(100, 0, 200, 100); // the right half
         d.destination = Zb::Rectangle<int>(0, 0, 100, 100);
         d.useAlpha = false;
         renderer.renderMulti(&d, 1);
      }
      Zb::Ptr<iPixelGuard> p = pixels(image);
      for (const int x : {1, 50, 98})
         EXPECT_EQ(pixelAt(p, x, 50), kGreen) << "x " << x << (source == gpu ? " GPU" : " host");
   }
}

TEST_F(GPURendererTest, AClippedImageShowsTheMatchingPart)
{
   const Zb::Ptr<iImageBase> gpu(new GPUImage(halves(XY<int>(100, 40)), iGPUImage::eRGBA8));
   Zb::Ptr<GPUImage> image = target(XY<int>(120, 40));
   {
      GPURenderer renderer(image.get(), OpenGLGraphicPrimitivesRendererBase::eBottomUp);
      // The destination runs from 10 to 110 and is cut to 60 to 110, so its source must become 50
      // to 100, the green half. If the source stayed whole, red would appear at x 62.
      iRegion::RectVector rects(1, Zb::Rectangle<int>(60, 0, 120, 40)); // the right half of the drawn image
      renderer.setClipRegion(Zb::Ptr<iRegion>(new Region(rects)));
      ImageDescription d(gpu, XY<int>(10, 0), false);
      d.source = Zb::Rectangle<int>(0, 0, 100, 40);
      d.destination = Zb::Rectangle<int>(10, 0, 110, 40);
      renderer.renderMulti(&d, 1);
   }
   Zb::Ptr<iPixelGuard> p = pixels(image);
   EXPECT_EQ(pixelAt(p, 30, 20), kBlack) << "clipped away";
   EXPECT_EQ(pixelAt(p, 62, 20), kGreen) << "the image's right half, unshifted";
   EXPECT_EQ(pixelAt(p, 108, 20), kGreen);
   // Inside the clip but beyond the image's right edge at 110.
   EXPECT_EQ(pixelAt(p, 115, 20), kBlack);
}

TEST_F(GPURendererTest, ClippingAnImageMovesItsSourceWithTheDestination)
{
   // Each source edge moves by as much as its destination edge. In the third case the left edges
   // move by 10, the bottom ones by 20, the right ones back by 70 and the top ones back by 10.
   // When nothing is left, the destination is zeroed and the source stays as it was.
   const struct
   {
      FloatRect destination, source;
      Zb::Rectangle<int> clip;
      FloatRect expectedDestination, expectedSource;
      bool left;
   } cases[] = {
      // Scaled by 2: the source moves by destination units all the same.
      {{0, 0, 100, 50}, {0, 0, 200, 100}, {50, 0, 200, 200}, {50, 0, 100, 50}, {50, 0, 200, 100}, true},
      {{0, 0, 100, 50}, {0, 0, 100, 50}, {-10, -10, 200, 200}, {0, 0, 100, 50}, {0, 0, 100, 50}, true},
      {{0, 0, 100, 50}, {0, 0, 100, 50}, {10, 20, 30, 40}, {10, 20, 30, 40}, {10, 20, 30, 40}, true},
      {{0, 0, 100, 50}, {5, 5, 105, 55}, {300, 300, 400, 400}, {0, 0, 0, 0}, {5, 5, 105, 55}, false},
   };
   for (const auto& c : cases) {
      ImageDescriptionEx d;
      d.destination = c.destination;
      d.source = c.source;
      EXPECT_EQ(OpenGLGraphicPrimitivesRendererBase::clip(d, c.clip), c.left);
      const FloatRect& a = d.destination;
      const FloatRect& s = d.source;
      const FloatRect& ed = c.expectedDestination;
      const FloatRect& es = c.expectedSource;
      // Exact comparison of floats works here because the values are small whole numbers.
      EXPECT_TRUE(a.x0 == ed.x0 && a.y0 == ed.y0 && a.x1 == ed.x1 && a.y1 == ed.y1)
         << a.x0 << "," << a.y0 << "," << a.x1 << "," << a.y1;
      EXPECT_TRUE(s.x0 == es.x0 && s.y0 == es.y0 && s.x1 == es.x1 && s.y1 == es.y1)
         << s.x0 << "," << s.y0 << "," << s.x1 << "," << s.y1;
   }
}

// The text effect file the test program finds in its resources folder, as the application
// does. Test processes may run at once: the file appears whole, by renaming.
void installTextEffect()
{
   namespace fs = std::filesystem;
   const std::string app = OS()->utils()->toUTF8(OS()->fileMgr()->getAppPath()).c_str();
   const fs::path dir = fs::path(app) / "../Resources/Shaders";
   // A copy that is already there is kept as it is and not compared with the source file.
   if (fs::exists(dir / "TextEffects.fx"))
      return;
   fs::create_directories(dir);
   // The process id gives each test process a partial file of its own, so two of them cannot write
   // into the same one. It lies in the target folder because a rename is atomic just within one
   // file system.
   const fs::path partial = dir / ("TextEffects.fx." + std::to_string(::getpid()));
   // Overwriting deals with a partial file left behind by an earlier process that had the same id.
   fs::copy_file(std::string(ZB_TEST_RESOURCES) + "/Shaders/TextEffects.fx", partial,
                 fs::copy_options::overwrite_existing);
   fs::rename(partial, dir / "TextEffects.fx");
}

// A mask whose rows from 0 to half are white (texture t from 0 to 0.5) and the rest black.
Zb::Ptr<iImageBase> lowerHalfMask(const XY<int>& size)
{
   Zb::Ptr<iHostImage> host(new CocoaImage(size, 1));
   Zb::Ptr<iPixelGuard> lock = host->lock();
   for (int y = 0; y < size.y; ++y) {
      // For a height of 32, rows 0 to 15 are white and rows 16 to 31 black.
      for (int x = 0; x < size.x; ++x)
         setPixel(lock, x, y, y < size.y / 2 ? 0xFFFFFFFFu : kBlack);
   }
   return Zb::Ptr<iImageBase>(new GPUImage(host, iGPUImage::eRGBA8));
}

TEST_F(GPURendererTest, TheUtilitiesLoadTheTextEffectOnceAndKeepIt)
{
   // The file must be in place before the effect is asked for, since asking loads it.
   installTextEffect();
   const Zb::Ptr<iShaderEffect> first = OpenGLUtils::instance()->getTextEffectsShader();
   ASSERT_TRUE(first) << "the resources folder holds the effect file";
   // The same pointer means that the effect is shared: a colour set by one user stays until
   // another is set.
   EXPECT_EQ(OpenGLUtils::instance()->getTextEffectsShader().get(), first.get());
}

TEST_F(GPURendererTest, ImagesThroughAnEffectUseTheWholeTextureAndAreMirroredTopDown)
{
   installTextEffect();
   const XY<int> size(32, 32);
   const Zb::Ptr<iImageBase> mask = lowerHalfMask(size);
   // Record row r shows mask row r whatever the orientation and clipping: rows 0 to 15 lit.
   const struct
   {
      Orientation orientation;
      bool clipped;
      std::vector<int> lit, dark; // OpenGL rows
   } cases[] = {
      {OpenGLGraphicPrimitivesRendererBase::eBottomUp, false, {4, 12}, {20, 28}},
      {OpenGLGraphicPrimitivesRendererBase::eTopDown, false, {20, 28}, {4, 12}},
      {OpenGLGraphicPrimitivesRendererBase::eBottomUp, true, {4, 12}, {20, 28}},
      {OpenGLGraphicPrimitivesRendererBase::eTopDown, true, {20, 28}, {4, 12}},
   };
   for (const auto& c : cases) {
      Zb::Ptr<GPUImage> image = target(size);
      {
         GPURenderer renderer(image.get(), c.orientation);
         // The effect comes from the renderer and gets its face colour before the draw. The white
         // parts of the mask then appear in that colour.
         const Zb::Ptr<iShaderEffect> effect = renderer.getTextEffectsShader();
         ASSERT_TRUE(effect);
         effect->setColour("FaceColour1", red);
         if (c.clipped) {
            // Rows 0 to 24 in record coordinates; the destination is cut, the texture follows.
            iRegion::RectVector rects(1, Zb::Rectangle<int>(0, 0, 32, 24));
            renderer.setClipRegion(Zb::Ptr<iRegion>(new Region(rects)));
         }
         ImageDescriptionEx d;
         d.image = mask;
         d.technique = ShaderTechnique(effect, "ClearTypeBlend");
         // Mask rows 0 to 8 are all white. If this rectangle were used, the rows expected to be
         // dark would come out red.
         d.source = FloatRect{16, 0, 32, 8}; // not read without a clip region
         if (c.clipped)
            d.source = FloatRect{0, 0, 32, 32};
         d.destination = FloatRect{0, 0, 32, 32};
         renderer.renderMulti(&d, 1);
      }
      Zb::Ptr<iPixelGuard> p = pixels(image);
      for (const int row : c.lit) {
         // Columns 2 and 29 lie near the two sides, so the whole width must have been drawn.
         EXPECT_EQ(pixelAt(p, 2, row), kRed) << "row " << row << " orientation " << c.orientation << " clipped " << c.clipped;
         EXPECT_EQ(pixelAt(p, 29, row), kRed) << "row " << row << " orientation " << c.orientation << " clipped " << c.clipped;
      }
      for (const int row : c.dark)
         EXPECT_EQ(pixelAt(p, 2, row), kBlack) << "row " << row << " orientation " << c.orientation << " clipped " << c.clipped;
   }
}

// Text -------------------------------------------------------------------------------------------

class GPURendererTextTest : public GPURendererTest
{
protected:
   void SetUp() override
   {
      // The base call brings up OpenGL and clears the texture cache; the effect file is what
      // drawing text needs on top of that.
      GPURendererTest::SetUp();
      installTextEffect();
   }

   // Draws the text top-down into a black 400 × 60 image.
   Zb::Ptr<GPUImage> draw(TextDescription text)
   {
      Zb::Ptr<GPUImage> image = target(XY<int>(400, 60));
      // Declared after the image, so it is destroyed first, and drawing has ended by the time a
      // caller reads the result. litBox loops over the same 400 x 60 pixels, so the two sizes must
      // change together.
      GPURenderer renderer(image.get(), OpenGLGraphicPrimitivesRendererBase::eTopDown);
      renderer.renderMulti(&text, 1);
      return image;
   }

   TextDescription text(const wchar_t* s, const NormalisedRGB& colour, int x = 10)
   {
      // The text starts at x 10 unless told otherwise, and the selection test adds that 10 to its
      // expected columns.
      TextDescription t(LightweightString<wchar_t>(s), XY<int>(x, 10), colour, TextAlignment(),
                        Zb::Ptr<iFont>(font_));
      return t;
   }

   struct Box
   {
      // The start values lie outside the image on the wrong side, so the first lit pixel replaces
      // all four.
      int x0 = 1000, y0 = 1000, x1 = -1, y1 = -1; // inclusive OpenGL pixels; x1 -1 when nothing
   };
   // The pixels where any channel of mask is not 0.
   static Box litBox(const Zb::Ptr<GPUImage>& image, uint32_t mask = 0x00FFFFFFu)
   {
      Zb::Ptr<iPixelGuard> p = pixels(image);
      Box b;
      for (int y = 0; y < 60; ++y) {
         for (int x = 0; x < 400; ++x) {
            // The default mask leaves out alpha, which is 0xFF in the black background too. A mask
            // of one channel finds one colour: 0x000000FF sees a blue highlight but not red text.
            if (pixelAt(p, x, y) & mask) {
               b.x0 = std::min(b.x0, x);
               b.x1 = std::max(b.x1, x);
               b.y0 = std::min(b.y0, y);
               b.y1 = std::max(b.y1, y);
            }
         }
      }
      return b;
   }
   static std::pair<int, int> litColumns(const Zb::Ptr<GPUImage>& image, uint32_t mask = 0x00FFFFFFu)
   {
      const Box b = litBox(image, mask);
      return {b.x0, b.x1};
   }

   // The test framework makes a new fixture object for each test, so each has its own font and
   // starts without cached text for it.
   Zb::Ptr<GPUFont> font_{new GPUFont(LightweightString<wchar_t>(L"DejaVu Sans"), 16, 0, 0)};
};

TEST_F(GPURendererTextTest, AlignmentPlacesTheTextImage)
{
   const LightweightString<wchar_t> s(L"Wide WWW");
   const XY<int> measured = font_->measure(s, -1);
   const int w = measured.x + 2, h = measured.y + 2; // the text image's size
   const int ascent = iFont::Metrics::unpack(font_->getMetrics()).ascent;
   ASSERT_GT(ascent, 0);
   // With a text image 82 wide, the left edge is 200 - 82 = 118 when right-aligned and 200 - 41 =
   // 159 when centred. Vertical 1 makes the position the baseline, so the image starts one ascent
   // higher.
   const struct
   {
      int32_t horizontal, vertical;
      int left, top; // expected image position, top-down
   } cases[] = {
      {0, 0, 200, 30},
      {1, 0, 200 - w, 30},     // right-aligned: ends at the position
      {2, 0, 200 - w / 2, 30}, // centred
      {0, 1, 200, 30 - ascent},
   };
   for (const auto& c : cases) {
      TextDescription t = text(s.c_str(), red, 200);
      t.position.y = 30;
      t.alignment.horizontal = c.horizontal;
      t.alignment.vertical = c.vertical;
      const Box b = litBox(draw(t));
      const std::string which = std::to_string(c.horizontal) + "/" + std::to_string(c.vertical);
      // One pixel of slack is allowed at either side, for rounding.
      EXPECT_GE(b.x0, c.left - 1) << which;
      EXPECT_LE(b.x1, c.left + w) << which;
      // This is what rules out an empty picture: with nothing lit, the two checks above pass on
      // the start values 1000 and -1.
      EXPECT_GT(b.x1 - b.x0, w / 2) << which << ": the text was drawn";
      // Top-down rows top .. top + h are OpenGL rows 60 - top - h .. 60 - top.
      EXPECT_GE(b.y0, 60 - c.top - h) << which;
      EXPECT_LE(b.y1, 60 - c.top) << which;
      EXPECT_GT(b.y1 - b.y0, h / 3) << which;
   }
}

TEST_F(GPURendererTextTest, TwoColoursShareOneCachedTextImage)
{
   // This fixture clears the texture cache but not the text images, so the test compares with the
   // count it found.
   const size_t before = OpenGLFontBase::cachedImageCount();
   // Each colour is looked for in its own channel, so the second draw cannot pass by still being
   // red.
   const auto [redLo, redHi] = litColumns(draw(text(L"Shared", red)), 0x00FF0000u);
   const auto [greenLo, greenHi] = litColumns(draw(text(L"Shared", green)), 0x0000FF00u);
   EXPECT_EQ(OpenGLFontBase::cachedImageCount(), before + 1);
   EXPECT_LE(redLo, redHi) << "red text was drawn";
   EXPECT_EQ(redLo, greenLo) << "the colour is set before each draw";
   EXPECT_EQ(redHi, greenHi);
}

TEST_F(GPURendererTextTest, SelectionsCoverTheSelectedCharactersInEitherOrder)
{
   const LightweightString<wchar_t> s(L"Select");
   std::vector<int> edges;
   // edges[i] is the right edge of character i, measured from the start of the text, which gives
   // six entries for six letters.
   font_->measure(s, edges);
   ASSERT_EQ(edges.size(), 6u);
   // A selection covers the characters from the smaller index up to, but not including, the
   // larger. 2 to 4 takes characters 2 and 3, from edges[1], where character 1 ends, to edges[3].
   // An end of 99 stops at edges[5], the last edge.
   const struct
   {
      int32_t start, end;
      int left, right; // offsets from the text's left edge
   } cases[] = {
      {0, 3, 0, edges[2]},       {3, 0, 0, edges[2]},  // reversed, ending at 0
      {2, 4, edges[1], edges[3]}, {4, 2, edges[1], edges[3]},
      {0, 99, 0, edges[5]},      // beyond the text: up to its end
   };
   for (const auto& c : cases) {
      TextDescription t = text(s.c_str(), red);
      t.highlightColour = blue;
      t.selectionStart = c.start;
      t.selectionEnd = c.end;
      const auto [lo, hi] = litColumns(draw(t), 0x000000FFu);
      EXPECT_EQ(lo, 10 + c.left) << c.start << ".." << c.end;
      // litColumns returns the last lit column itself, whereas an edge is the column after it,
      // hence the - 1.
      EXPECT_EQ(hi, 10 + c.right - 1) << c.start << ".." << c.end;
   }
}

TEST_F(GPURendererTextTest, TextWithoutAnOpenGLFontDrawsNothing)
{
   TextDescription t = text(L"Nothing", red);
   // Without a font there is nothing to typeset with. The call must still return normally and
   // leave the image black, so hi keeps its start value of -1.
   t.font = Zb::Ptr<iFont>();
   const auto [lo, hi] = litColumns(draw(t));
   EXPECT_EQ(hi, -1);
}

} // namespace
