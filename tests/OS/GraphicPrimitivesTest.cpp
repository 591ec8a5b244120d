/*
 * Checks the geometry and the constructor defaults of the records that describe what to draw:
 * rectangles, lines, images and text. Two small fakes supply the measurements, a font with fixed
 * metrics and an image that knows little but its size, so each expected box can be worked out by
 * hand. A test builds a record and reads its fields or asks it for getBounds(); no drawing takes
 * place. The one renderer here has empty methods and serves to show a default of its interface.
 */
#include "OS/GraphicPrimitives.h"
#include "OS/iFont.h"
#include "OS/iGraphicPrimitivesRenderer.h"
#include "OS/iImageBase.h"
#include "OS/iRegion.h"
#include "OS/iShaderEffect.h"

#include <gtest/gtest.h>

namespace {

using Rect = Zb::Rectangle<int>;

// Fixed metrics: cap height 10, descent 3, line height 14, each character 7 pixels wide.
class FixedFont : public iFont
{
public:
   uint64_t getMetrics() const override { return Metrics{10, 3, 14, 11}.pack(); }
   uint32_t getStyle() const override { return 0; }
   XY<int> measure(const LightweightString<wchar_t>& text, short n) const override
   {
      // A length that is zero, negative or not below the text's size means the whole text. Testing
      // n > 0 first keeps a negative length from turning into a huge unsigned one. For "Hello", n
      // = 3 gives a width of 21, while 0, -1 and 9 all give 35.
      const int count = n > 0 && unsigned(n) < text.size() ? n : int(text.size());
      return XY<int>(7 * count, 14);
   }
   void measure(const LightweightString<wchar_t>&, std::vector<int>&) const override {}
   uint64_t locateCharacter(const LightweightString<wchar_t>&, eCharSeekMethod, unsigned) const override { return 0; }
   uint64_t getCharacterUnderPixel(const LightweightString<wchar_t>&, unsigned) const override { return 0; }
};

class SizedImage : public iImageBase
{
public:
   // The size is kept as given, sign included, which the test with a width of -8 relies on.
   explicit SizedImage(XY<int> size) : size_(size) {}
   int getLocation() const override { return eHostMemory; }
   XY<int> getSize() const override { return size_; }
   int getBitsPerPixel() const override { return 32; }
   Zb::Ptr<iGraphicPrimitivesRenderer> getPrimitivesRenderer(bool) override { return {}; }
   Zb::Ptr<iImageBase> createCompatibleImage(const XY<int>&) override { return {}; }

private:
   XY<int> size_;
};

} // namespace

TEST(Rectangle, IntersectionOfTouchingRectanglesIsZeroWideAndOfDisjointOnesAllZero)
{
   // Touching: the left edge is max(0, 10) = 10 and the right edge min(10, 20) = 10, so the result
   // has no width but keeps its place. With a gap of one, the left edge 11 would pass the right
   // edge 10, and the answer is all zeros instead of an inverted rectangle.
   struct Case
   {
      Rect a, b, expected;
   } cases[] = {
      {Rect(0, 0, 10, 10), Rect(10, 0, 20, 10), Rect(10, 0, 10, 10)},
      {Rect(0, 0, 10, 10), Rect(11, 0, 20, 10), Rect(0, 0, 0, 0)},
      {Rect(0, 0, 10, 10), Rect(5, -5, 8, 20), Rect(5, 0, 8, 10)},
      {Rect(20, 20, 30, 30), Rect(0, 0, 10, 10), Rect(0, 0, 0, 0)},
   };
   for (const Case& c : cases) {
      EXPECT_EQ(c.a.intersection(c.b), c.expected) << c.b.x0 << "," << c.b.y0;
      EXPECT_EQ(c.b.intersection(c.a), c.expected) << "intersection is symmetric";
   }
}

TEST(Rectangle, WidthAndHeightIgnoreCornerOrder)
{
   EXPECT_EQ(Rect(10, 30, 4, 20).width(), 6);
   EXPECT_EQ(Rect(10, 30, 4, 20).height(), 10);
}

TEST(GraphicPrimitives, LineBoundsAreTheBoxOfItsEnds)
{
   const LineDescription line(XY<int>(10, 40), XY<int>(30, 20), NormalisedRGB(1, 1, 1, 1));
   EXPECT_EQ(line.getBounds(), Rect(10, 20, 30, 40));
}

TEST(GraphicPrimitives, ImageDescriptionExBoundsRoundOutwards)
{
   ImageDescriptionEx record;
   // 0.5 goes down to 0 and 10.2 up to 11, so a pixel that is only partly covered still lies
   // inside the bounds.
   record.destination = FloatRect{0.5f, 0.5f, 10.2f, 10.2f};
   EXPECT_EQ(record.getBounds(), Rect(0, 0, 11, 11));
   EXPECT_TRUE(record.useAlpha);
   EXPECT_EQ(record.reserved[0], 0u);
   EXPECT_EQ(record.reserved[1], 0u);
}

// An effect that takes every value and technique.
class AnyEffect : public iShaderEffectBase
{
public:
   bool setValue(const LightweightString<char>&, float) override { return true; }
   bool setValue(const LightweightString<char>&, const NormalisedRGB&) override { return true; }
   bool setValue(const LightweightString<char>&, int) override { return true; }
   bool setTechnique(const LightweightString<char>&) override { return true; }
   bool setTechnique(unsigned) override { return true; }
};

TEST(GraphicPrimitives, ImageDescriptionExCopiesShareTheImageAndEffect)
{
   auto image = Zb::Ptr<iImageBase>(new SizedImage(XY<int>(4, 4)));
   auto effect = Zb::Ptr<iShaderEffectBase>(new AnyEffect);
   ImageDescriptionEx record;
   record.image = image;
   record.technique = ShaderTechnique(effect, LightweightString<char>("Blur"));
   record.technique.parameterValues.push_back(Zb::Ptr<iShaderParamValue>(new ShaderParamValue<float>(LightweightString<char>("Radius"), 2.0f)));
   {
      // The copy holds its own references to the same objects. That makes three for the image: the
      // local pointer, the record and the copy. The vector of parameters is copied as pointers
      // too, so its first element is the same object in both records.
      const ImageDescriptionEx copy = record;
      EXPECT_EQ(copy.image.get(), image.get());
      EXPECT_EQ(copy.technique.effect.get(), effect.get());
      EXPECT_EQ(copy.technique.parameterValues[0].get(), record.technique.parameterValues[0].get());
      EXPECT_EQ(image->refCount(), 3) << "the image is shared, not copied";
   }
   // The copy went with its scope, which leaves the local pointer and the record.
   EXPECT_EQ(image->refCount(), 2);
   EXPECT_EQ(effect->refCount(), 2);
}

TEST(GraphicPrimitives, TextWithoutFontHasEmptyBounds)
{
   const TextDescription text(LightweightString<wchar_t>(L"Hello"), XY<int>(5, 50), NormalisedRGB(1, 1, 1, 1),
                              TextAlignment(), Zb::Ptr<iFont>());
   EXPECT_EQ(text.getBounds(), Rect(0, 0, 0, 0));
}

TEST(GraphicPrimitives, TextBoundsRunFromCapHeightBelowToDescentAboveTheBaseline)
{
   const TextDescription text(LightweightString<wchar_t>(L"Hello"), XY<int>(5, 50), NormalisedRGB(1, 0, 0, 1),
                              TextAlignment{2, 1}, Zb::Ptr<iFont>(new FixedFont));
   // From x = 5, five characters of 7 pixels reach 40. The first y is 50 + 10 = 60 and the second
   // 50 - 3 = 47, so y0 is greater than y1 here and code that uses these bounds cannot count on
   // ordered corners.
   EXPECT_EQ(text.getBounds(), Rect(5, 60, 40, 47));
   EXPECT_EQ(text.highlightColour, NormalisedRGB(0, 0, 0, 1)) << "constructor default";
   EXPECT_EQ(text.colour3, NormalisedRGB(0, 0, 0, 1));
   EXPECT_EQ(text.style, 0);
   EXPECT_EQ(text.selectionStart, text.selectionEnd) << "no selection";
   EXPECT_EQ(text.alignment.horizontal, 2);
}

TEST(GraphicPrimitives, ImageDescriptionCoversTheWholeImageAtThePosition)
{
   // The destination ends at 3 + 8 = 11 and 4 + 6 = 10, while the source rectangle keeps the width
   // of -8 with its sign.
   const ImageDescription record(Zb::Ptr<iImageBase>(new SizedImage(XY<int>(-8, 6))), XY<int>(3, 4), false);
   EXPECT_EQ(record.destination, Rect(3, 4, 11, 10)) << "the size counts by its magnitude";
   EXPECT_EQ(record.source, Rect(0, 0, -8, 6));
   EXPECT_EQ(record.getBounds(), record.destination);
   EXPECT_FALSE(record.useAlpha);
   EXPECT_EQ(record.opacity, 1.0f);
}

TEST(GraphicPrimitives, ImageDescriptionWithNullImageHasZeroRectangles)
{
   const ImageDescription record(Zb::Ptr<iImageBase>(), XY<int>(3, 4), true);
   EXPECT_EQ(record.destination, Rect(0, 0, 0, 0));
   EXPECT_EQ(record.source, Rect(0, 0, 0, 0));
   EXPECT_EQ(record.opacity, 1.0f);
}

TEST(GraphicPrimitivesRenderer, InterfaceDefaultCapsAreZero)
{
   // Overrides what it needs to be created and leaves getCaps() alone, so the call below gets the
   // interface's own answer.
   struct Minimal : iGraphicPrimitivesRenderer
   {
      void setClipRegion(Zb::Ptr<iRegion>) override {}
      void setAntialiasingEnabled(bool) override {}
      void renderMulti(const RectDescription*, unsigned) override {}
      void renderMulti(const EllipseDescription*, unsigned) override {}
      void renderMulti(const LineDescription*, unsigned) override {}
      void renderMulti(const TextDescription*, unsigned) override {}
      void renderMulti(const AlphaRectDescription*, unsigned) override {}
      void renderMulti(const BezierCurveDescription*, unsigned) override {}
      void renderMulti(const ImageDescription*, unsigned) override {}
      void renderMulti(const ImageDescriptionEx*, unsigned) override {}
   } minimal;
   EXPECT_EQ(minimal.getCaps(), 0u);
}
