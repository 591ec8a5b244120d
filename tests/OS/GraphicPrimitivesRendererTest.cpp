/*
 * Draws single records into small in-memory bitmaps through the renderer and compares the
 * resulting pixels with expected values. Most tests build a Surface, fill in a description record,
 * pass it to renderMulti directly or through Surface::draw, and read the result back with
 * Surface::at. Two tests near the end draw through a renderer obtained from an image and read the
 * image's own pixels under a lock. Blend mode, dash pattern, clip and antialiasing belong to the
 * renderer or its context and outlive a call, so several tests draw twice on one surface to see
 * what the first draw leaves behind.
 */
#include "OS/Mac/CocoaImage.h"
#include "OS/Mac/Font.h"
#include "OS/Mac/GraphicPrimitivesRenderer.h"
#include "OS/Mac/Region.h"
#include "platform/CoreGraphics/CGContext.h"
#include "support/Files.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Rect = Zb::Rectangle<int>;

// Components run from 0 to 1, in the order red, green, blue, alpha. Each colour has a matching
// packed pixel value below, so exact comparison works where a pixel is fully covered.
const NormalisedRGB kRed(1, 0, 0, 1);
const NormalisedRGB kBlue(0, 0, 1, 1);
const NormalisedRGB kWhite(1, 1, 1, 1);
const NormalisedRGB kBlack(0, 0, 0, 1);

// Premultiplied ARGB, as the bitmap stores it.
constexpr uint32_t kOpaqueRed = 0xFFFF0000;
constexpr uint32_t kOpaqueBlue = 0xFF0000FF;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;
constexpr uint32_t kOpaqueBlack = 0xFF000000;

// Shifts a packed pixel down to a channel from 0 to 255; for 0x80000080 alpha is 128, red 0 and
// blue 128. Colour channels are already multiplied by alpha.
uint32_t alphaOf(uint32_t p) { return p >> 24; }
uint32_t redOf(uint32_t p) { return (p >> 16) & 0xFF; }
uint32_t blueOf(uint32_t p) { return p & 0xFF; }

// A bitmap context over a pixel buffer of width x height logical pixels at the given scale,
// with a renderer drawing into it; the renderer goes before the context and the buffer.
class Surface
{
public:
   // Width and height are logical, while the buffer and context use device pixels: Surface(40, 40,
   // 2) allocates 80 x 80 values. The initialisers of pixels_ read width_ and height_, so those
   // two members must stay declared before it.
   Surface(int width, int height, uint8_t scale = 1, uint32_t fill = 0)
      : width_(width * scale), height_(height * scale), pixels_(size_t(width_) * height_, fill)
   {
      // The context writes straight into the vector's storage, so pixels_ must not be resized
      // while the context lives. Rows are width_ * 4 bytes with no padding, which is what lets
      // at() index by y * width_ + x.
      context_ = CGBitmapContextCreate(pixels_.data(), width_, height_, 8, width_ * 4, nullptr, 8194);
      // The renderer is given the logical size plus the scale, unlike the context, and converts
      // coordinates itself.
      renderer_ = Zb::Ptr<GraphicPrimitivesRenderer>(
         new GraphicPrimitivesRenderer(context_, XY<int>(width, height), scale, nullptr));
   }
   ~Surface()
   {
      // Members are destroyed only after this body has run, so without the explicit reset the
      // renderer would still exist when its context is released. The pixel vector, being a member,
      // outlasts both.
      renderer_.reset();
      CGContextRelease(context_);
   }

   GraphicPrimitivesRenderer& renderer() { return *renderer_; }
   // Device pixel, counted from the top-left.
   uint32_t at(int x, int y)
   {
      // Drawing may still be pending in the context, so it is flushed before the buffer is read
      // directly.
      CGContextFlush(context_);
      // There is no bounds check: x and y must lie inside the device size, which is the logical
      // size times the scale.
      return pixels_[size_t(y) * width_ + x];
   }
   // Writes the buffer behind the context's back, so pixels change but renderer state such as the
   // antialiasing switch stays. The callers have already read through at(), which flushed earlier
   // drawing.
   void fill(uint32_t value) { std::fill(pixels_.begin(), pixels_.end(), value); }

   // Passes one record as an array of length one; the record's type selects the renderMulti
   // overload.
   template <class Record>
   void draw(const Record& record)
   {
      renderer_->renderMulti(&record, 1);
   }

private:
   // Size in device pixels, also the row length used for indexing.
   int width_;
   int height_;
   std::vector<uint32_t> pixels_;
   CGContext* context_ = nullptr;
   Zb::Ptr<GraphicPrimitivesRenderer> renderer_;
};

// The default blend mode of 1 composites over what is there; the tests pass 0 to get a plain copy.
RectDescription rect(const Rect& bounds, const NormalisedRGB& colour, int blendMode = 1)
{
   return RectDescription(bounds, colour, blendMode);
}

} // namespace

TEST(GraphicPrimitivesRenderer, CapsAreOne)
{
   Surface s(4, 4);
   EXPECT_EQ(s.renderer().getCaps(), 1u);
}

TEST(GraphicPrimitivesRenderer, MakeBottomUpFlipsAndScales)
{
   Surface s(100, 50, 2);
   // The rectangle's lower edge, y 20, becomes the origin: (50 - 20) * 2 = 60. A point flips its
   // own y instead, so y 10 below gives (50 - 10) * 2 = 80.
   const CGRect r = s.renderer().makeBottomUp(Rect(10, 5, 30, 20));
   EXPECT_EQ(r.origin.x, 20);
   EXPECT_EQ(r.origin.y, 60) << "(H - y1) * s";
   EXPECT_EQ(r.size.width, 40);
   EXPECT_EQ(r.size.height, 30);
   const CGPoint p = s.renderer().makeBottomUp(XY<int>(7, 10));
   EXPECT_EQ(p.x, 14);
   EXPECT_EQ(p.y, 80);
}

TEST(GraphicPrimitivesRenderer, RectanglesFillTopDownPixelsScaledToTheDevice)
{
   for (uint8_t scale : {uint8_t(1), uint8_t(2)}) {
      // At scale 2 the rectangle covers device columns 20 to 59 and rows 40 to 49, so column 60
      // and row 50 are the first ones that must stay empty.
      Surface s(40, 40, scale);
      s.draw(rect(Rect(10, 20, 30, 25), kRed));
      EXPECT_EQ(s.at(10 * scale, 20 * scale), kOpaqueRed) << "top-left pixel, scale " << int(scale);
      EXPECT_EQ(s.at(30 * scale - 1, 25 * scale - 1), kOpaqueRed) << "bottom-right pixel";
      EXPECT_EQ(s.at(30 * scale, 25 * scale - 1), 0u) << "right edge is exclusive";
      EXPECT_EQ(s.at(10 * scale, 25 * scale), 0u) << "bottom edge is exclusive";
      EXPECT_EQ(s.at(10 * scale, 20 * scale - 1), 0u);
   }
}

TEST(GraphicPrimitivesRenderer, RectangleBlendModeOneCompositesAndOthersCopy)
{
   Surface s(20, 10, 1, kOpaqueRed);
   const NormalisedRGB halfBlue(0, 0, 1, 0.5f);
   // The same colour is drawn both ways in one call, so the second record also shows that the
   // blend mode is chosen per rectangle. Composited, the red left over is 255 * (1 - 0.5), about
   // 128; copied, none is left.
   RectDescription records[] = {rect(Rect(0, 0, 10, 10), halfBlue, 1), rect(Rect(10, 0, 20, 10), halfBlue, 0)};
   s.renderer().renderMulti(records, 2);
   const uint32_t over = s.at(5, 5);
   EXPECT_EQ(alphaOf(over), 255u) << "source-over onto opaque stays opaque";
   EXPECT_NEAR(redOf(over), 128, 2);
   EXPECT_NEAR(blueOf(over), 128, 2);
   const uint32_t copy = s.at(15, 5);
   EXPECT_NEAR(alphaOf(copy), 128, 1) << "copy replaces alpha too";
   EXPECT_EQ(redOf(copy), 0u);
}

TEST(GraphicPrimitivesRenderer, GradientRowsRunFromBottomColourUpToTopColourOpaque)
{
   Surface s(10, 300);
   // The alphas 0.2 and 0.3 are there to be ignored: a gradient that used them would not give the
   // opaque pixels checked below.
   RectDescription g = rect(Rect(0, 0, 10, 300), NormalisedRGB(1, 1, 1, 0.2f), 0);
   g.gradientColour = NormalisedRGB(0, 0, 0, 0.3f);
   g.isGradient = true;
   s.draw(g);
   EXPECT_EQ(s.at(5, 299), kOpaqueBlack) << "bottom row is exactly the gradient colour, alpha forced to 1";
   EXPECT_EQ(alphaOf(s.at(5, 0)), 255u);
   // If the bottom row is exactly the gradient colour, the top row is 299/300 of the way to white,
   // about 254 and not 255, hence the lower bound.
   EXPECT_GE(redOf(s.at(5, 0)), 253u) << "top row approaches the top colour";
   EXPECT_NEAR(redOf(s.at(5, 150)), 128, 2) << "half way up";
   EXPECT_LT(redOf(s.at(5, 200)), redOf(s.at(5, 100))) << "brighter upwards";
}

TEST(GraphicPrimitivesRenderer, GradientOfZeroHeightDrawsNothing)
{
   Surface s(10, 10);
   // Top and bottom are both 5, so there are no rows to colour, even though the width is 10.
   RectDescription g = rect(Rect(0, 5, 10, 5), kWhite, 0);
   g.isGradient = true;
   s.draw(g);
   for (int y = 0; y < 10; ++y)
      EXPECT_EQ(s.at(5, y), 0u);
}

// The visible rows are the top of a 70,000-row gradient: a 16-bit row count would reach
// only its lowest 4,464 rows and leave the surface untouched.
TEST(GraphicPrimitivesRenderer, GradientTallerThanSixteenBitsDrawsEveryRow)
{
   Surface s(4, 100);
   RectDescription g = rect(Rect(0, 0, 4, 70000), kWhite, 0);
   g.gradientColour = kBlack;
   g.isGradient = true;
   s.draw(g);
   EXPECT_EQ(alphaOf(s.at(1, 0)), 255u);
   EXPECT_GE(redOf(s.at(1, 0)), 254u) << "the top rows are drawn near the top colour";
   // Row 99 is only 99/70000 of the way down, a change of less than one level in 255, so it must
   // still be almost white.
   EXPECT_GE(redOf(s.at(1, 99)), 253u);
}

TEST(GraphicPrimitivesRenderer, HalfArcFillsNothingAndStrokesHalfACircleOfHalfTheBoxWidth)
{
   Surface s(60, 100);
   EllipseDescription arc;
   arc.bounds = Rect(10, 10, 50, 90); // radius 20 around (30, 50), whatever the height
   arc.startAngle = 0;
   arc.endAngle = 180;
   arc.fillColour = kRed;
   arc.lineColour = kBlue;
   arc.lineWidth = 3;
   arc.style = 0;
   s.draw(arc);
   // Steps of 5 land on the centre (30, 50) and on (30, 70), which lies on the arc, so either a
   // fill or a stroke would be noticed.
   for (int y = 0; y < 100; y += 5)
      for (int x = 0; x < 60; x += 5)
         ASSERT_EQ(s.at(x, y), 0u) << "an arc is never filled (" << x << "," << y << ")";

   arc.style = 1;
   s.draw(arc);
   EXPECT_EQ(s.at(30, 70), kOpaqueBlue) << "the lower half is stroked at the radius";
   EXPECT_EQ(s.at(30, 30), 0u) << "the upper half is not";
   EXPECT_EQ(s.at(30, 50), 0u) << "the centre is not filled";
   EXPECT_EQ(s.at(30, 88), 0u) << "the box height plays no part";
}

TEST(GraphicPrimitivesRenderer, WholeEllipseIsFilledAndStrokedInsideABoxInsetByHalfTheLine)
{
   Surface s(40, 40);
   EllipseDescription e;
   e.bounds = Rect(0, 0, 40, 40);
   // Style 2 gives both fill and outline here, and the untouched angles leave the ellipse whole,
   // in contrast to the arc above.
   e.style = 2;
   e.fillColour = kRed;
   e.lineColour = kBlue;
   // Inset by half of 4, the outline is centred 2 pixels inside the box and covers 0 to 4. Row 1
   // is therefore blue and row 6 is already fill.
   e.lineWidth = 4;
   s.draw(e);
   EXPECT_EQ(s.at(20, 20), kOpaqueRed) << "filled";
   EXPECT_EQ(s.at(20, 1), kOpaqueBlue) << "the outline reaches the box edge";
   EXPECT_EQ(s.at(20, 38), kOpaqueBlue);
   EXPECT_EQ(s.at(1, 20), kOpaqueBlue);
   EXPECT_EQ(s.at(20, 6), kOpaqueRed) << "inside the outline";
   EXPECT_EQ(s.at(1, 1), 0u) << "corners outside the ellipse";
}

TEST(GraphicPrimitivesRenderer, AxialLinesAreNotAntialiasedButDiagonalOnesAre)
{
   Surface s(40, 40);
   s.renderer().setAntialiasingEnabled(true);
   // A line one pixel wide centred on x 10 covers half of columns 9 and 10, so smoothing would
   // leave two partial pixels instead of one full one.
   const LineDescription lines[] = {
      LineDescription(XY<int>(10, 0), XY<int>(10, 40), kWhite, 1),
      LineDescription(XY<int>(0, 30), XY<int>(40, 30), kWhite, 1),
   };
   s.renderer().renderMulti(lines, 2);
   int covered = 0;
   // Row 20 is away from the horizontal line at 30, so only the vertical one can be counted.
   for (int x = 0; x < 20; ++x) {
      const uint32_t p = s.at(x, 20);
      EXPECT_TRUE(p == 0 || p == kOpaqueWhite) << "no partial pixel at x " << x;
      covered += p == kOpaqueWhite;
   }
   EXPECT_EQ(covered, 1) << "one device pixel wide";
   // Without smoothing the line falls on one of the two rows beside y 30; either is accepted.
   EXPECT_EQ(s.at(25, 30) == kOpaqueWhite || s.at(25, 29) == kOpaqueWhite, true);

   s.fill(0);
   s.draw(LineDescription(XY<int>(0, 0), XY<int>(40, 17), kWhite, 1));
   int partial = 0;
   // Counts pixels whose alpha is strictly between 0 and 255; only smoothed edges produce these,
   // since the line colour is opaque.
   for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x)
         partial += alphaOf(s.at(x, y)) > 0 && alphaOf(s.at(x, y)) < 255;
   EXPECT_GT(partial, 0) << "a diagonal line is smoothed";

   s.fill(0);
   // The same diagonal is drawn again with only the switch changed, so any difference comes from
   // antialiasing.
   s.renderer().setAntialiasingEnabled(false);
   s.draw(LineDescription(XY<int>(0, 0), XY<int>(40, 17), kWhite, 1));
   for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x)
         ASSERT_TRUE(s.at(x, y) == 0 || s.at(x, y) == kOpaqueWhite) << "not smoothed when switched off";
}

TEST(GraphicPrimitivesRenderer, DashedLinesAlternateByTheLineWidthAndLaterLinesAreSolid)
{
   Surface s(40, 20);
   LineDescription dashed(XY<int>(0, 5), XY<int>(40, 5), kWhite, 4);
   // With a width of 4, the 40 pixels hold five dashes of 4, or 20 lit pixels; the tolerance
   // allows for where the pattern starts.
   dashed.lineStyle = 1;
   s.draw(dashed);
   int on = 0;
   for (int x = 0; x < 40; ++x)
      on += s.at(x, 5) == kOpaqueWhite;
   EXPECT_NEAR(on, 20, 2) << "4 on, 4 off";
   // Uses the default line style on the same renderer: a dash pattern left in the context would
   // show up as gaps in this line.
   s.draw(LineDescription(XY<int>(0, 15), XY<int>(40, 15), kWhite, 4));
   for (int x = 0; x < 40; ++x)
      EXPECT_EQ(s.at(x, 15), kOpaqueWhite) << "solid again at x " << x;
}

TEST(GraphicPrimitivesRenderer, AlphaRectanglesReplaceWithTheirAlphaThenLeaveSourceOver)
{
   Surface s(20, 10, 1, kOpaqueRed);
   AlphaRectDescription a;
   a.bounds = Rect(0, 0, 10, 10);
   a.colour = NormalisedRGB(0, 0, 1, 1);
   // The record's own alpha decides the result, although the colour carries alpha 1.
   a.alpha = 0.5f;
   a.alphaMode = 0;
   s.draw(a);
   EXPECT_NEAR(alphaOf(s.at(5, 5)), 128, 1) << "replaced, alpha included";
   EXPECT_EQ(redOf(s.at(5, 5)), 0u);
   // Ellipses keep the blend mode in force, which is now source-over.
   EllipseDescription e;
   e.bounds = Rect(10, 0, 20, 10);
   e.fillColour = NormalisedRGB(0, 0, 1, 0.5f);
   s.draw(e);
   // Had the copy mode stayed in force, the half-transparent ellipse would have left alpha near
   // 128 here.
   EXPECT_EQ(alphaOf(s.at(15, 5)), 255u);
   EXPECT_NEAR(redOf(s.at(15, 5)), 128, 2);
}

TEST(GraphicPrimitivesRenderer, BezierCurvesAreStroked)
{
   Surface s(40, 40);
   BezierCurveDescription b;
   // All four points share y 20, so the curve is a straight band 4 pixels high, easy to check at
   // its middle and well away from it.
   b.start = XY<int>(0, 20);
   b.control1 = XY<int>(10, 20);
   b.control2 = XY<int>(30, 20);
   b.end = XY<int>(40, 20);
   b.colour = kWhite;
   b.lineWidth = 4;
   s.draw(b);
   EXPECT_EQ(s.at(20, 20), kOpaqueWhite);
   EXPECT_EQ(s.at(20, 10), 0u);
}

TEST(GraphicPrimitivesRenderer, ClipRegionsRestrictDrawingAndANullRegionRemovesTheClip)
{
   Surface s(40, 40);
   s.renderer().setClipRegion(Zb::Ptr<iRegion>(new Region(Rect(10, 10, 20, 20))));
   s.draw(rect(Rect(0, 0, 40, 40), kRed));
   EXPECT_EQ(s.at(15, 15), kOpaqueRed);
   EXPECT_EQ(s.at(5, 5), 0u);
   EXPECT_EQ(s.at(25, 15), 0u);

   iRegion::RectVector two;
   two.push_back(Rect(0, 0, 5, 5));
   two.push_back(Rect(30, 30, 40, 40));
   // Core Graphics clipping can only narrow the current clip, so the new region must replace the
   // old one, not be added to it. Intersected with the first, these two rectangles would let
   // nothing through.
   s.renderer().setClipRegion(Zb::Ptr<iRegion>(new Region(two)));
   s.draw(rect(Rect(0, 0, 40, 40), kBlue));
   EXPECT_EQ(s.at(2, 2), kOpaqueBlue);
   EXPECT_EQ(s.at(35, 35), kOpaqueBlue);
   EXPECT_EQ(s.at(15, 15), kOpaqueRed) << "the earlier clip no longer applies, the new one excludes it";

   s.renderer().setClipRegion(Zb::Ptr<iRegion>());
   s.draw(rect(Rect(0, 0, 40, 40), kWhite));
   EXPECT_EQ(s.at(15, 15), kOpaqueWhite) << "unclipped";
}

TEST(GraphicPrimitivesRenderer, ShaderImagesChangeNothing)
{
   Surface s(10, 10, 1, kOpaqueRed);
   ImageDescriptionEx ex;
   ex.destination = FloatRect{0, 0, 10, 10};
   s.renderer().renderMulti(&ex, 1);
   // The blend mode is still the constructor's copy.
   s.draw(rect(Rect(0, 0, 10, 10), NormalisedRGB(0, 0, 1, 0.5f), 0));
   // Source-over onto the opaque red would have kept alpha at 255.
   EXPECT_NEAR(alphaOf(s.at(5, 5)), 128, 1);
}

namespace {

Zb::Ptr<iFont> testFont()
{
   return Zb::Ptr<iFont>(new Font(LightweightString<wchar_t>(L"DejaVu Sans"), 20, 0, 0));
}

TextDescription textAt(const wchar_t* text, XY<int> position, const Zb::Ptr<iFont>& font)
{
   return TextDescription(LightweightString<wchar_t>(text), position, kWhite, TextAlignment(), font);
}

// Positions in the text tests are computed from measured widths, so they follow the metrics of
// whichever font is actually used.
int widthOf(const Zb::Ptr<iFont>& font, const wchar_t* text)
{
   return font->measure(LightweightString<wchar_t>(text), -1).x;
}

} // namespace

TEST(GraphicPrimitivesRenderer, TextSelectionHighlightsItsRangeInEitherOrder)
{
   Surface s(200, 60);
   auto font = testFont();
   TextDescription t = textAt(L"ABCDEFGH", XY<int>(10, 30), font);
   t.highlightColour = kBlue;
   // Start and end are given in reverse. The range covers indices 2, 3 and 4, which is C, D and E:
   // from the end of "AB" to the end of "ABCDE".
   t.selectionStart = 5;
   t.selectionEnd = 2;
   s.draw(t);
   const int from = 10 + widthOf(font, L"AB");
   const int to = 10 + widthOf(font, L"ABCDE");
   // The probes sit a few pixels off each boundary to absorb rounding; this check makes sure the
   // range is wide enough for them.
   ASSERT_LT(from + 2, to - 2);
   // Just under the baseline: capital letters leave the highlight visible there.
   EXPECT_EQ(s.at(from + 1, 31), kOpaqueBlue) << "characters 2 to 4 are highlighted";
   EXPECT_EQ(s.at(to - 2, 31), kOpaqueBlue);
   EXPECT_EQ(s.at(from - 3, 31), 0u) << "character 1 is not";
   EXPECT_EQ(s.at(to + 3, 31), 0u) << "character 5 is not";
}

TEST(GraphicPrimitivesRenderer, TextIsDrawnFromItsPositionWhateverTheAlignment)
{
   Surface s(200, 60);
   auto font = testFont();
   TextDescription t = textAt(L"HHHH", XY<int>(60, 40), font);
   // A value other than the default, to show that the renderer treats the position as the left end
   // of the baseline regardless.
   t.alignment.horizontal = 2;
   s.draw(t);
   const int w = widthOf(font, L"HHHH");
   int inside = 0;
   int before = 0;
   for (int y = 10; y < 40; ++y)
      for (int x = 0; x < 200; ++x) {
         if (alphaOf(s.at(x, y)) == 0)
            continue;
         (x >= 58 && x <= 60 + w + 2 ? inside : before) += 1;
      }
   EXPECT_GT(inside, 0) << "glyphs to the right of the position, above the baseline";
   EXPECT_EQ(before, 0) << "nothing is centred around the position";
   EXPECT_EQ(alphaOf(s.at(60 + w / 2, 45)), 0u) << "nothing below the baseline";
}

TEST(GraphicPrimitivesRenderer, UnderlineSkipsLeadingSpacesAndEndsWithTheText)
{
   Surface s(200, 60);
   auto font = testFont();
   TextDescription t = textAt(L"  AB", XY<int>(10, 30), font);
   // Style 3 draws the underline. Neither A nor B reaches below the baseline, so white pixels in
   // the rows probed below can only come from the line.
   t.style = 3;
   s.draw(t);
   const int lead = 2 * widthOf(font, L" ");
   const int end = 10 + widthOf(font, L"  AB");
   // A one-pixel line on a pixel boundary lands whole on one of the two rows beside it.
   auto underlined = [&s](int x) { return s.at(x, 31) == kOpaqueWhite || s.at(x, 32) == kOpaqueWhite; };
   EXPECT_FALSE(underlined(10 + lead / 2)) << "not under the leading spaces";
   EXPECT_TRUE(underlined(10 + lead + 2));
   EXPECT_TRUE(underlined(end - 2));
   EXPECT_FALSE(underlined(end + 2));
}

TEST(GraphicPrimitivesRenderer, TextWithoutACoreTextFontOrWithEmptyTextIsSkipped)
{
   Surface s(100, 40);
   TextDescription records[] = {textAt(L"Hello", XY<int>(5, 30), Zb::Ptr<iFont>()),
                                textAt(L"", XY<int>(5, 30), testFont())};
   // A selection on empty text must not paint a stray highlight either, so the second record asks
   // for one.
   records[1].selectionEnd = 3;
   records[1].highlightColour = kBlue;
   s.renderer().renderMulti(records, 2);
   for (int y = 0; y < 40; y += 2)
      for (int x = 0; x < 100; x += 2)
         ASSERT_EQ(s.at(x, y), 0u);
}

namespace {

// A host image filled with one premultiplied value.
Zb::Ptr<CocoaImage> imageOf(int width, int height, uint32_t value)
{
   Zb::Ptr<CocoaImage> image(new CocoaImage(XY<int>(width, height), 1));
   // The guard keeps the image locked while p is in use and lets go on return. The fill treats the
   // rows as packed, width values each.
   auto guard = image->lock();
   auto* p = static_cast<uint32_t*>(guard->getPixels());
   std::fill(p, p + size_t(width) * height, value);
   image->setAlphaIsPreMultiplied(true);
   return image;
}

} // namespace

TEST(GraphicPrimitivesRenderer, OpaqueImagesWithoutAlphaReplaceAndTranslucentOnesComposite)
{
   Surface s(20, 10, 1, kOpaqueRed);
   auto halfBlue = imageOf(10, 10, 0x80000080);
   ImageDescription records[] = {ImageDescription(halfBlue, XY<int>(0, 0), false),
                                 ImageDescription(halfBlue, XY<int>(10, 0), false)};
   // Opacity scales the image's own alpha: 0.5 * 0.5 = 0.25. Red keeps 255 * 0.75, about 191, and
   // blue gets 128 * 0.5 = 64.
   records[1].opacity = 0.5f;
   s.renderer().renderMulti(records, 2);
   EXPECT_NEAR(alphaOf(s.at(5, 5)), 128, 1) << "opacity 1 without alpha replaces the pixels";
   EXPECT_EQ(redOf(s.at(5, 5)), 0u);
   EXPECT_EQ(alphaOf(s.at(15, 5)), 255u) << "half opacity composites over the red";
   EXPECT_NEAR(redOf(s.at(15, 5)), 191, 3);
   EXPECT_NEAR(blueOf(s.at(15, 5)), 64, 3);
}

TEST(GraphicPrimitivesRenderer, ImagePartsAreCutFromTheSourceAndScaledToTheDestination)
{
   auto image = imageOf(4, 4, kOpaqueBlue);
   {
      auto guard = image->lock();
      // Rows run top-down in the image, so index 15 is column 3 of row 3. The braces release the
      // lock before the image is drawn.
      static_cast<uint32_t*>(guard->getPixels())[3 * 4 + 3] = kOpaqueWhite; // bottom-right pixel
   }
   Surface s(20, 20);
   ImageDescription d(image, XY<int>(0, 0), true);
   d.source = Rect(3, 3, 4, 4);
   d.destination = Rect(5, 5, 15, 15);
   s.draw(d);
   EXPECT_EQ(s.at(10, 10), kOpaqueWhite) << "only the cut pixel, blown up";
   // The corners of the destination would turn bluish if scaling mixed in the pixels next to the
   // cut one.
   EXPECT_EQ(s.at(5, 5), kOpaqueWhite);
   EXPECT_EQ(s.at(14, 14), kOpaqueWhite);
   EXPECT_EQ(s.at(4, 4), 0u);
   EXPECT_EQ(s.at(15, 15), 0u);
}

TEST(GraphicPrimitivesRenderer, NullAndEmptyImagesAreSkipped)
{
   Surface s(10, 10, 1, kOpaqueRed);
   // The first record is left default-constructed. The second has a real image of size 0 x 0 but a
   // non-empty destination, so the image size alone has to rule it out.
   ImageDescription records[2];
   records[1].image = Zb::Ptr<iImageBase>(new CocoaImage(XY<int>(0, 0), 1));
   records[1].destination = Rect(0, 0, 10, 10);
   s.renderer().renderMulti(records, 2);
   EXPECT_EQ(s.at(5, 5), kOpaqueRed);
}

TEST(GraphicPrimitivesRenderer, HostImageRenderersDrawIntoTheImagePixels)
{
   Zb::Ptr<CocoaImage> image(new CocoaImage(XY<int>(16, 8), 1));
   {
      auto renderer = image->getPrimitivesRenderer(true);
      ASSERT_TRUE(renderer);
      const RectDescription r = rect(Rect(0, 0, 8, 8), kRed, 0);
      renderer->renderMulti(&r, 1);
   }
   auto guard = image->lock();
   const auto* p = static_cast<const uint32_t*>(guard->getPixels());
   // Index 3 * 16 + 2 is column 2 of row 3, inside the 8-pixel-wide rectangle; column 12 below
   // lies outside it.
   EXPECT_EQ(p[3 * 16 + 2], kOpaqueRed);
   EXPECT_EQ(p[3 * 16 + 12], 0u);
}

// An image loaded from a file holds only a platform image until its pixels are needed: a
// renderer asked for it converts it rather than failing.
TEST(GraphicPrimitivesRenderer, ImagesHoldingOnlyAPlatformImageAreConvertedForARenderer)
{
   const std::string path = ZbTest::homeFile("green.png");
   // Writes a 6 x 4 opaque green picture so that the image below really comes from a file.
   cairo_surface_t* png = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 6, 4);
   cairo_t* cr = cairo_create(png);
   cairo_set_source_rgba(cr, 0, 1, 0, 1);
   cairo_paint(cr);
   cairo_destroy(cr);
   ASSERT_EQ(cairo_surface_write_to_png(png, path.c_str()), CAIRO_STATUS_SUCCESS);
   cairo_surface_destroy(png);

   Zb::Ptr<CocoaImage> image(new CocoaImage(LightweightString<wchar_t>(std::wstring(path.begin(), path.end()).c_str())));
   // Confirms the starting state; without it the test could pass without any conversion taking
   // place.
   ASSERT_TRUE(image->hasPlatformImage());
   auto renderer = image->getPrimitivesRenderer(true);
   ASSERT_TRUE(renderer) << "converted, not refused";
   const RectDescription r = rect(Rect(0, 0, 3, 4), kRed, 0);
   renderer->renderMulti(&r, 1);
   // Ends the renderer before locking, as the scope does in the previous test.
   renderer.reset();
   auto guard = image->lock();
   ASSERT_TRUE(guard);
   const auto* p = static_cast<const uint32_t*>(guard->getPixels());
   EXPECT_EQ(p[1 * 6 + 1], kOpaqueRed) << "drawn over the file's pixels";
   EXPECT_EQ(p[1 * 6 + 4], 0xFF00FF00u) << "the file's pixels are kept";
}

TEST(GraphicPrimitivesRenderer, LinesUnderTheCopyModeThatRectanglesLeaveReplaceThePixels)
{
   Surface s(20, 20, 1, kOpaqueRed);
   // The rectangle is empty, so it changes no pixels, and it asks for compositing itself. Only the
   // mode left behind afterwards can affect the line.
   s.draw(rect(Rect(0, 0, 0, 0), kRed, 1)); // leaves copy
   // The line is 4 wide around y 10, covering rows 8 to 11. Composited, it would have kept alpha
   // at 255 and about half the red.
   s.draw(LineDescription(XY<int>(0, 10), XY<int>(20, 10), NormalisedRGB(0, 0, 1, 0.5f), 4));
   EXPECT_NEAR(alphaOf(s.at(10, 10)), 128, 1) << "alpha replaced";
   EXPECT_EQ(redOf(s.at(10, 10)), 0u);
   EXPECT_EQ(s.at(10, 2), kOpaqueRed) << "only under the line";
}
