/*
 * Checks the Font class from construction to drawing: family lookup and fallback, style, metrics,
 * text widths, character edges, cursor movement, the line cache and kerning. Expected widths come
 * from FreeType or HarfBuzz reading the same font file directly, so the layout isn't checked
 * against itself. Drawing tests render lines into memory bitmaps and compare the alpha of the
 * pixels. The expectations rest on DejaVu Sans being installed, and on the particular ligatures,
 * kerning pairs and gaps in its character set.
 */
#include "OS/Mac/Font.h"
#include "OS/LightweightString.h"
#include "platform/AppKit/NSFontManager.h"
#include "platform/CoreFoundation/CFNumber.h"
#include "platform/CoreGraphics/CGContext.h"
#include "platform/CoreText/CTLine.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include <hb.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace {

// The size is in pixels, not points; 16 gives a 12-point platform font. The returned pointer owns
// the new Font.
Zb::Ptr<Font> makeFont(const wchar_t* family, unsigned size = 16, unsigned style = 0)
{
   return Zb::Ptr<Font>(new Font(WString(family), size, style, 0));
}

// Results that pair a character index with a pixel position carry the index in the low 32 bits and
// the position in the high 32.
uint32_t indexOf(uint64_t pair)
{
   return iFont::lowHalf(pair);
}

uint32_t xOf(uint64_t pair)
{
   return iFont::highHalf(pair);
}

// The text's advance width as FreeType gives it for the font's file, independently of the layout.
double freeTypeWidth(CTFontRef font, const std::wstring& text)
{
   // Adds up unscaled advances in font units and scales once at the end, so no rounding builds up:
   // with 2048 units per em, an advance of 1024 at size 12 gives 6. Kerning and ligatures are
   // ignored, so this suits only texts that have neither. The checks are EXPECT because ASSERT
   // needs a function returning void.
   FT_Library lib = nullptr;
   FT_Face face = nullptr;
   EXPECT_EQ(FT_Init_FreeType(&lib), 0);
   EXPECT_EQ(FT_New_Face(lib, CTFontGetFilePath(font), CTFontGetFaceIndex(font), &face), 0);
   double units = 0;
   for (wchar_t c : text) {
      FT_Fixed a = 0;
      FT_Get_Advance(face, FT_Get_Char_Index(face, FT_ULong(c)), FT_LOAD_NO_SCALE, &a);
      units += double(a);
   }
   const double width = units * CTFontGetSize(font) / face->units_per_EM;
   FT_Done_Face(face);
   FT_Done_FreeType(lib);
   return width;
}

// The text's width as HarfBuzz shapes it from the font's file, with the face's own
// features, independently of the layout.
double shapedWidth(CTFontRef font, const std::wstring& text)
{
   hb_blob_t* blob = hb_blob_create_from_file(CTFontGetFilePath(font));
   hb_face_t* face = hb_face_create(blob, unsigned(CTFontGetFaceIndex(font)));
   hb_font_t* shaper = hb_font_create(face);
   const unsigned units = hb_face_get_upem(face);
   // With the scale set to the units per em, positions come back in font units, and the size is
   // applied once to the sum.
   hb_font_set_scale(shaper, int(units), int(units));
   hb_buffer_t* buffer = hb_buffer_create();
   std::vector<uint32_t> codes(text.begin(), text.end());
   hb_buffer_add_utf32(buffer, codes.data(), int(codes.size()), 0, int(codes.size()));
   hb_buffer_guess_segment_properties(buffer);
   hb_shape(shaper, buffer, nullptr, 0);
   unsigned count = 0;
   const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
   double sum = 0;
   for (unsigned i = 0; i < count; ++i)
      sum += positions[i].x_advance;
   hb_buffer_destroy(buffer);
   hb_font_destroy(shaper);
   hb_face_destroy(face);
   hb_blob_destroy(blob);
   return sum * CTFontGetSize(font) / units;
}

// A bitmap context of w x h pixels over `pixels`, which it fills with transparent black.
struct Bitmap
{
   // The context draws straight into the vector's storage, so the vector must keep its size while
   // the context lives. Each pixel is a 32-bit word with alpha in the top byte, and a row is w * 4
   // bytes with no padding.
   Bitmap(size_t width, size_t height) : w(width), h(height), pixels(width * height, 0)
   {
      space = CGColorSpaceCreateDeviceRGB();
      context = CGBitmapContextCreate(pixels.data(), w, h, 8, w * 4, space,
                                      kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
      CGContextSetRGBFillColor(context, 0, 0, 0, 1);
   }
   ~Bitmap()
   {
      // Released in the destructor's body, before the pixels the context points to are destroyed
      // as a member.
      CGContextRelease(context);
      CGColorSpaceRelease(space);
   }
   // Draws the line with its pen at (x, 10), bottom-up.
   void draw(CTLineRef line, double x)
   {
      CGContextSetTextPosition(context, x, 10);
      CTLineDraw(line, context);
   }
   // Pixels whose coverage differs by more than `tolerance` steps from the other's.
   size_t differing(const Bitmap& other, int tolerance) const
   {
      // Compares alpha alone, which is enough because the fill colour is black throughout. The
      // other bitmap must have at least as many pixels as this one.
      size_t count = 0;
      for (size_t i = 0; i < pixels.size(); ++i)
         if (std::abs(int(pixels[i] >> 24) - int(other.pixels[i] >> 24)) > tolerance)
            ++count;
      return count;
   }
   size_t inked() const
   {
      return size_t(std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) { return p >> 24 != 0; }));
   }

   size_t w, h;
   std::vector<uint32_t> pixels;
   CGColorSpaceRef space = nullptr;
   CGContextRef context = nullptr;
};

// A line of the text in exactly this font (no fallback chosen by a Font).
CTLineHolder lineIn(CTFontRef font, const std::wstring& text)
{
   CFMutableDictionaryRef attributes = CFDictionaryCreateMutable(kCFAllocatorDefault, 1, &kCFTypeDictionaryKeyCallBacks,
                                                                 &kCFTypeDictionaryValueCallBacks);
   CFDictionarySetValue(attributes, kCTFontAttributeName, font);
   // Makes the line take the context's fill colour when drawn, here the black set by Bitmap.
   CFDictionarySetValue(attributes, kCTForegroundColorFromContextAttributeName, kCFBooleanTrue);
   // The length is in bytes, four per character, so this relies on wchar_t being 32 bits wide and
   // little-endian.
   const CFStringRef string =
      CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(text.c_str()),
                              CFIndex(text.size()) * 4, kCFStringEncodingUTF32LE, false);
   const CFAttributedStringRef attributed = CFAttributedStringCreate(kCFAllocatorDefault, string, attributes);
   // The holder takes over the reference that the Create call returned, so the line isn't released
   // below. The string and attributes are, and the line has to stay usable without the caller's
   // references to them.
   CTLineHolder line = CTLineHolder::adopt(CTLineCreateWithAttributedString(attributed));
   CFRelease(attributed);
   CFRelease(string);
   CFRelease(attributes);
   return line;
}

// GoogleTest builds a new fixture for each test, so each one starts with its own font and an empty
// line cache.
class FontTest : public ::testing::Test
{
protected:
   Zb::Ptr<Font> font_ = makeFont(L"DejaVu Sans");
};

} // namespace

TEST(NSFontManagerTest, ListsTheInstalledFamilies)
{
   const auto families = NSFontManager::sharedFontManager()->availableFontFamilies();
   EXPECT_NE(std::find(families.begin(), families.end(), "DejaVu Sans"), families.end());
   EXPECT_TRUE(std::is_sorted(families.begin(), families.end()));
   // adjacent_find sees only neighbours, so it finds each duplicate only because the list is
   // sorted, as checked just before.
   EXPECT_EQ(std::adjacent_find(families.begin(), families.end()), families.end()) << "each family once";
}

TEST_F(FontTest, SixteenPixelsMakeATwelvePointFont)
{
   ASSERT_NE(font_->ctFont(), nullptr);
   // A pixel is three quarters of a point here: 16 * 0.75 = 12.
   EXPECT_DOUBLE_EQ(CTFontGetSize(font_->ctFont()), 12.0);
}

TEST_F(FontTest, MetricsAreCeilingsOfThePlatformValuesPackedCapHeightFirst)
{
   const CTFontRef f = font_->ctFont();
   const double ascent = CTFontGetAscent(f);
   const double descent = CTFontGetDescent(f);
   const uint64_t packed = font_->getMetrics();
   EXPECT_EQ(int16_t(packed & 0xFFFF), int16_t(std::ceil(CTFontGetCapHeight(f))));
   EXPECT_EQ(int16_t((packed >> 16) & 0xFFFF), int16_t(std::ceil(descent)));
   // With an ascent of 11.3 and a descent of 2.4 the line height is the ceiling of 13.7, which is
   // 14, while the separate ceilings give 12 + 3 = 15. That is why lineHeight may be smaller than
   // ascent + descent below.
   EXPECT_EQ(int16_t((packed >> 32) & 0xFFFF), int16_t(std::ceil(ascent + descent))) << "summed before the ceiling";
   EXPECT_EQ(int16_t(packed >> 48), int16_t(std::ceil(ascent)));

   const iFont::Metrics m = iFont::Metrics::unpack(packed);
   EXPECT_GT(m.capHeight, 0);
   EXPECT_GT(m.descent, 0);
   EXPECT_LT(m.capHeight, m.ascent);
   EXPECT_LE(m.lineHeight, m.ascent + m.descent);
   EXPECT_EQ(m.pack(), packed);
}

TEST_F(FontTest, WidthsAreTheShapedAdvancesAndGrowWithTheText)
{
   const std::wstring text = L"Typeset widths, 0123!";
   int previous = 0;
   for (size_t n = 1; n <= text.size(); ++n) {
      const std::wstring prefix = text.substr(0, n);
      const XY<int> size = font_->measure(WString(prefix.c_str()), -1);
      // The cast drops the fraction, so measure must truncate the total width and not round it:
      // 20.9 measures 20.
      EXPECT_EQ(size.x, int(shapedWidth(font_->ctFont(), prefix))) << "prefix of " << n;
      EXPECT_GT(size.x, previous) << "prefix of " << n;
      EXPECT_EQ(size.y, iFont::Metrics::unpack(font_->getMetrics()).lineHeight);
      previous = size.x;
   }
}

TEST_F(FontTest, CountOfCharactersLimitsTheMeasureOnlyWhenInsideTheText)
{
   const WString text(L"Hello");
   const int whole = font_->measure(text, -1).x;
   const int three = font_->measure(WString(L"Hel"), -1).x;
   // Only a count from 1 to one less than the length cuts the text. Zero, negative and larger
   // counts all mean the whole text.
   struct Case
   {
      short n;
      int width;
   } cases[] = {{0, whole}, {-1, whole}, {3, three}, {5, whole}, {7, whole}};
   for (const Case& c : cases)
      EXPECT_EQ(font_->measure(text, c.n).x, c.width) << "n = " << c.n;
}

TEST_F(FontTest, WidthsBeyondSixteenBitsAreKept)
{
   const WString text(std::wstring(10000, L'W').c_str());
   const int width = font_->measure(text, -1).x;
   EXPECT_GT(width, 65535) << "a long text is wider than 16 bits hold";
   // Summing plain advances is a fair reference here only because the face doesn't kern W against
   // W.
   EXPECT_EQ(width, int(freeTypeWidth(font_->ctFont(), std::wstring(10000, L'W'))));
}

TEST_F(FontTest, TextsThatCannotBeTypesetMeasureNothing)
{
   const wchar_t lone[] = {L'a', wchar_t(0xD800), L'b', 0};
   for (const WString& text : {WString(), WString(lone)}) {
      EXPECT_EQ(font_->measure(text, -1), XY<int>(0, 0));
      // The 7 is a marker: it shows that a failed measure neither appends to the caller's vector
      // nor clears it.
      std::vector<int> edges{7};
      font_->measure(text, edges);
      EXPECT_EQ(edges, std::vector<int>{7}) << "nothing appended";
   }
   EXPECT_FALSE(font_->getLine(WString(lone))) << "a lone surrogate is no platform string";
}

TEST_F(FontTest, EdgesAreAppendedRunningSumsOfAdvances)
{
   const WString text(L"Wi ll");
   std::vector<int> edges{-5};
   font_->measure(text, edges);
   ASSERT_EQ(edges.size(), 6u) << "appended, not cleared";
   EXPECT_EQ(edges[0], -5);
   // Starts at 1 because a count of 0 would measure the whole text. Fractions carry over from one
   // edge to the next: advances of 4.6 give 4, 9 and 13, not 4, 8 and 12. The text must be free of
   // visible kerning, since a prefix measured alone lacks the pull of the letter after it.
   for (unsigned i = 1; i <= 5; ++i)
      EXPECT_EQ(edges[i], font_->measure(text, short(i)).x) << "right edge of character " << i - 1;
}

TEST_F(FontTest, CharactersJoinedInOneGlyphShareItsRightEdgeAndEachHasOne)
{
   // The face joins "fi" and "ffi" into one glyph each, and e with a combining acute into é.
   struct Case
   {
      const wchar_t* text;
      std::vector<size_t> sharing; // characters whose edge is the next one's
   } cases[] = {{L"Profi", {3}}, {L"office", {1, 2}}, {L"fin", {0}}, {L"café", {3}}, {L"Wall", {}}};
   // In office the ffi covers characters 1 to 3, so edge 1 equals edge 2 and edge 2 equals edge 3,
   // hence {1, 2}. The accented word must stay spelled with a separate combining accent, five
   // characters in all; with a composed letter the loop would stop before index 3 and the case
   // would check nothing.
   for (const Case& c : cases) {
      const WString text(c.text);
      std::vector<int> edges;
      font_->measure(text, edges);
      ASSERT_EQ(edges.size(), text.size()) << "one edge per character of " << (&c - cases);
      EXPECT_EQ(edges.back(), font_->measure(text, -1).x);
      for (size_t i = 0; i + 1 < edges.size(); ++i) {
         const bool shares = std::find(c.sharing.begin(), c.sharing.end(), i) != c.sharing.end();
         EXPECT_EQ(edges[i] == edges[i + 1], shares) << "case " << (&c - cases) << ", character " << i;
      }
   }
}

TEST_F(FontTest, LocateCharacterMovesByCharacterWordAndEnd)
{
   const WString text(L"ab  cd");
   // Words start at 0 and 4, and the text ends at 6. From 5, the previous word is the start of the
   // one the position is in, 4; from 4 it is 0. The next word after the last is the end. The
   // method is kept as an int so that 9, which is no known method, can be tried: it leaves the
   // index where it was, after clamping.
   struct Case
   {
      int how;
      unsigned index;
      unsigned expected;
   } cases[] = {
      {iFont::eNextWord, 0, 4},    {iFont::ePreviousWord, 6, 4}, {iFont::ePreviousWord, 4, 0},
      {iFont::ePreviousWord, 5, 4}, {iFont::eNextWord, 4, 6},    {iFont::eNextChar, 6, 6},
      {iFont::eNextChar, 2, 3},    {iFont::ePreviousChar, 0, 0}, {iFont::ePreviousChar, 3, 2},
      {iFont::eStart, 5, 0},       {iFont::eEnd, 1, 6},          {9, 3, 3},
      // Past the end: clamped to the end first.
      {iFont::eNextChar, 100, 6},  {iFont::ePreviousChar, 100, 5}, {9, 100, 6}, {iFont::ePreviousWord, 100, 4},
   };
   for (const Case& c : cases) {
      const uint64_t r = font_->locateCharacter(text, iFont::eCharSeekMethod(c.how), c.index);
      EXPECT_EQ(indexOf(r), c.expected) << "how " << c.how << " from " << c.index;
      // The position returned is the width of the text before the index, that is, where a cursor
      // would stand.
      const uint32_t x = c.expected == 0 ? 0 : uint32_t(font_->measure(text.substr(0, c.expected), -1).x);
      EXPECT_EQ(xOf(r), x) << "how " << c.how << " from " << c.index;
   }
   EXPECT_EQ(font_->locateCharacter(WString(), iFont::eEnd, 3), 0u);
}

TEST_F(FontTest, CharacterUnderPixelSplitsEachCharacterAtItsMiddle)
{
   const WString text(L"WWW");
   std::vector<int> edges;
   font_->measure(text, edges);
   ASSERT_EQ(edges.size(), 3u);
   // The first character's left half ends where at least half its width lies to the right.
   const unsigned split = unsigned(edges[0]) - unsigned(edges[0]) / 2;
   // For a width of 11 the split is 11 - 5 = 6: pixel 6 leaves 5 to its right and still gives
   // character 0, while pixel 7 leaves 4 and gives 1. The right half of the last character, and
   // anything beyond it, gives 3, the text's length.
   struct Case
   {
      unsigned x;
      uint32_t index;
   } cases[] = {{0, 0}, {split, 0}, {split + 1, 1}, {unsigned(edges[0]) + 1, 1},
                {unsigned(edges[2]) - 1, 3}, {unsigned(edges[2]), 3}, {100000, 3}};
   for (const Case& c : cases) {
      const uint64_t r = font_->getCharacterUnderPixel(text, c.x);
      EXPECT_EQ(indexOf(r), c.index) << "x = " << c.x;
      // The pixel comes back as it was passed in, neither clamped nor moved to an edge, even for
      // 100000.
      EXPECT_EQ(xOf(r), c.x);
   }
   EXPECT_EQ(indexOf(font_->getCharacterUnderPixel(WString(), 5)), 0u);
}

TEST(FontFallback, UnknownFamilyLogsOnceAndFallsBackToHelveticaOfTheSameSize)
{
   testing::internal::CaptureStdout();
   const Zb::Ptr<Font> font = makeFont(L"NoSuchFamilyQx", 16);
   const std::string out = testing::internal::GetCapturedStdout();
   const std::string line = "Font::Font() unable to find 'NoSuchFamilyQx'\n";
   ASSERT_NE(out.find(line), std::string::npos) << out;
   // The first and the last occurrence are at the same place only if there is just one.
   EXPECT_EQ(out.find(line), out.rfind(line)) << "logged once";
   ASSERT_NE(font->ctFont(), nullptr);
   EXPECT_DOUBLE_EQ(CTFontGetSize(font->ctFont()), 12.0);
   const Zb::Ptr<Font> helvetica = makeFont(L"helvetica", 16);
   EXPECT_STREQ(CTFontGetFilePath(font->ctFont()), CTFontGetFilePath(helvetica->ctFont()));
   EXPECT_EQ(font->measure(WString(L"Sample"), -1), helvetica->measure(WString(L"Sample"), -1));
}

TEST(FontFallback, PlatformFamiliesMapToInstalledFacesWithoutComplaint)
{
   struct Case
   {
      const wchar_t* family;
      bool fixedWidth;
   } cases[] = {{L"Tahoma", false}, {L"helvetica", false}, {L"Menlo", true}, {L"Courier", true},
                {L"dejavu sans mono", true}};
   for (const Case& c : cases) {
      testing::internal::CaptureStdout();
      const Zb::Ptr<Font> font = makeFont(c.family, 20);
      // The capture must be collected in each round, because GoogleTest allows only one capture of
      // stdout at a time.
      EXPECT_EQ(testing::internal::GetCapturedStdout().find("unable to find"), std::string::npos);
      ASSERT_NE(font->ctFont(), nullptr);
      const int narrow = font->measure(WString(L"iiii"), -1).x;
      const int wide = font->measure(WString(L"WWWW"), -1).x;
      // Four narrow and four wide letters measure the same only in a fixed-width face, which shows
      // what kind of face was picked without naming it.
      EXPECT_EQ(narrow == wide, c.fixedWidth) << "family index " << (&c - cases);
   }
}

TEST(FontStyle, StyleBitsPickTheFaceAndAreAllReturned)
{
   // 0xF0 has neither the bold bit, 1, nor the italic bit, 2, so the face is plain, yet getStyle
   // gives the whole value back.
   const Zb::Ptr<Font> plain = makeFont(L"DejaVu Sans", 16, 0xF0);
   const Zb::Ptr<Font> bold = makeFont(L"DejaVu Sans", 16, 1);
   const Zb::Ptr<Font> italic = makeFont(L"DejaVu Sans", 16, 2);
   EXPECT_EQ(plain->getStyle(), 0xF0u);
   EXPECT_FALSE(CTFontIsBold(plain->ctFont()));
   EXPECT_FALSE(CTFontIsItalic(plain->ctFont()));
   EXPECT_TRUE(CTFontIsBold(bold->ctFont()));
   EXPECT_TRUE(CTFontIsItalic(italic->ctFont()));
   EXPECT_GT(bold->measure(WString(L"Bold text"), -1).x, plain->measure(WString(L"Bold text"), -1).x);
}

TEST_F(FontTest, CacheIsEmptiedWhenAMissFindsItFull)
{
   // Texts 0 to 50 are 51 different misses and all stay cached. "7" is among them, so measuring it
   // again is a hit. The next new text finds the cache full, empties it and adds itself, which
   // leaves 1.
   for (int i = 0; i < 51; ++i)
      font_->measure(WString(std::to_wstring(i).c_str()), -1);
   EXPECT_EQ(font_->cachedLineCount(), 51u);
   font_->measure(WString(L"7"), -1);
   EXPECT_EQ(font_->cachedLineCount(), 51u) << "a hit changes nothing";
   font_->measure(WString(L"the 52nd"), -1);
   EXPECT_EQ(font_->cachedLineCount(), 1u) << "emptied before the new line is added";
   font_->clearLineCache();
   EXPECT_EQ(font_->cachedLineCount(), 0u);
}

TEST_F(FontTest, HeldLineStaysValidWhileOtherThreadsEmptyTheCache)
{
   const WString text(L"held across clears");
   const CTLineHolder held = font_->getLine(text);
   ASSERT_TRUE(held);
   const double width = CTLineGetTypographicBounds(held.get(), nullptr, nullptr, nullptr);
   const int expected = font_->measure(WString(L"shared sample"), -1).x;

   std::atomic<bool> wrong{false};
   std::vector<std::thread> threads;
   // The thread number in each text makes 1200 different misses in all, far more than the cache
   // holds, so it is emptied again and again while the shared sample is looked up. t is captured
   // by value because the loop changes it while the threads run. The threads only set a flag,
   // which is checked after the join.
   for (int t = 0; t < 4; ++t)
      threads.emplace_back([&, t] {
         for (int i = 0; i < 300; ++i) {
            font_->measure(WString((std::to_wstring(t) + L"-" + std::to_wstring(i)).c_str()), -1);
            if (font_->measure(WString(L"shared sample"), -1).x != expected)
               wrong = true;
         }
      });
   // Meanwhile this thread reads its line, which other threads' misses drop from the cache.
   for (int i = 0; i < 300; ++i) {
      ASSERT_DOUBLE_EQ(CTLineGetTypographicBounds(held.get(), nullptr, nullptr, nullptr), width);
      const auto run = static_cast<CTRunRef>(CFArrayGetValueAtIndex(CTLineGetGlyphRuns(held.get()), 0));
      // One glyph per character in the first run holds because this text forms no ligatures and
      // needs no fallback face.
      ASSERT_EQ(CTRunGetGlyphCount(run), CFIndex(text.size()));
   }
   for (auto& t : threads)
      t.join();
   EXPECT_FALSE(wrong) << "measures agree across threads";
   // The one extra is the line added after the check for a full cache.
   EXPECT_LE(font_->cachedLineCount(), Font::kMaxCachedLines + 1);
}

TEST_F(FontTest, DrawnLineMarksPixelsInTheContextColourAndAdvancesThePosition)
{
   constexpr size_t w = 200, h = 40;
   std::vector<uint32_t> pixels(w * h, 0);
   CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
   CGContextRef context = CGBitmapContextCreate(pixels.data(), w, h, 8, w * 4, space,
                                                kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
   ASSERT_NE(context, nullptr);
   CGContextSetRGBFillColor(context, 1, 0, 0, 1);
   CGContextSetTextPosition(context, 10, 10);
   const CTLineHolder line = font_->getLine(WString(L"Hg"));
   CTLineDraw(line.get(), context);
   const double width = CTLineGetTypographicBounds(line.get(), nullptr, nullptr, nullptr);
   EXPECT_DOUBLE_EQ(CGContextGetTextPosition(context).x, 10 + width);

   // Rows run top-down in memory: the baseline at y 10 is row h - 10.
   size_t above = 0, below = 0, green = 0;
   // Row 29 is the last one above the baseline. Green sits in bits 8 to 15, and pure red ink
   // leaves it at zero even in half-covered edge pixels.
   for (size_t row = 0; row < h; ++row)
      for (size_t x = 0; x < w; ++x) {
         const uint32_t p = pixels[row * w + x];
         if (p >> 24 == 0)
            continue;
         (row < h - 10 ? above : below)++;
         green += (p >> 8) & 0xFF;
         // One pixel of slack on each side leaves room for smoothed edges.
         EXPECT_GE(x, 9u);
         EXPECT_LE(double(x), 11 + width);
      }
   EXPECT_GT(above, below) << "glyphs stand upright on the baseline; only the g descends";
   EXPECT_GT(below, 0u) << "the descender of g";
   EXPECT_EQ(green, 0u) << "drawn in the fill colour";
   CGContextRelease(context);
   CGColorSpaceRelease(space);
}

TEST_F(FontTest, KerningPairsMeasureNarrowerThanTheirLettersAndDrawWhereTheyMeasure)
{
   for (const std::wstring pair : {L"AV", L"To", L"Ye", L"LT"}) {
      const int a = font_->measure(WString(pair.substr(0, 1).c_str()), -1).x;
      const int b = font_->measure(WString(pair.substr(1).c_str()), -1).x;
      const int both = font_->measure(WString(pair.c_str()), -1).x;
      EXPECT_LT(both, a + b) << "kerned: " << std::string(pair.begin(), pair.end());
      EXPECT_EQ(both, int(shapedWidth(font_->ctFont(), pair)));
      std::vector<int> edges;
      font_->measure(WString(pair.c_str()), edges);
      ASSERT_EQ(edges.size(), 2u);
      // Kerning shortens the first letter's advance, so the first edge itself moves left, not just
      // the total.
      EXPECT_LT(edges[0], a) << "the pair's first letter takes less room";
      EXPECT_EQ(edges[1], both);
   }

   // "AV" drawn as one line is "A" drawn with "V" where the line measures it, not where the
   // letters' own advances would put it.
   const CTLineHolder av = font_->getLine(WString(L"AV"));
   const CTLineHolder a = font_->getLine(WString(L"A"));
   const CTLineHolder v = font_->getLine(WString(L"V"));
   const auto width = [](const CTLineHolder& line) { return CTLineGetTypographicBounds(line.get(), nullptr, nullptr, nullptr); };
   // At least half a pixel of kerning is needed, or the two bitmaps below would look too much
   // alike to tell apart.
   ASSERT_LT(width(av) + 0.5, width(a) + width(v));
   Bitmap line(80, 30), kerned(80, 30), unkerned(80, 30);
   line.draw(av.get(), 10);
   kerned.draw(a.get(), 10);
   // The V keeps its full advance at the end of the pair, so its pen position is the pair's width
   // less its own. With widths of 8 and 8, and 15 for the pair, V goes to 10 + 7 = 17 instead of
   // 18.
   kerned.draw(v.get(), 10 + width(av) - width(v));
   unkerned.draw(a.get(), 10);
   unkerned.draw(v.get(), 10 + width(a));
   // Guards against blank bitmaps, which would match each other perfectly.
   ASSERT_GT(line.inked(), 50u);
   EXPECT_LE(line.differing(kerned, 40), 4u) << "V where the line measures it";
   EXPECT_GT(line.differing(unkerned, 40), 20u) << "not where its own advance would put it";
}

TEST_F(FontTest, ACharacterTheFaceLacksIsMeasuredAndDrawnFromAFallbackFace)
{
   // MATHEMATICAL BOLD CAPITAL A: DejaVu Serif has it, DejaVu Sans does not.
   constexpr wchar_t kBoldA = 0x1D400;
   const CTFontRef sans = font_->ctFont();
   CGGlyph own = 1;
   const uint32_t code = kBoldA;
   ASSERT_FALSE(CTFontGetGlyphsForCharacters(sans, &code, &own, 1)) << "the face lacks it";
   const CTFontRef fallback = CTFontGetFallbackForCharacter(sans, kBoldA);
   ASSERT_NE(fallback, nullptr) << "fontconfig has a face with it (fonts-dejavu-core's DejaVu Serif)";
   EXPECT_STRNE(CTFontGetFilePath(fallback), CTFontGetFilePath(sans));
   EXPECT_DOUBLE_EQ(CTFontGetSize(fallback), CTFontGetSize(sans));
   EXPECT_EQ(CTFontGetFallbackForCharacter(sans, kBoldA), fallback) << "found once, kept";
   EXPECT_EQ(CTFontGetFallbackForCharacter(sans, L'\n'), nullptr) << "control characters have none";

   // Three runs: the font's, the fallback's with a real glyph, the font's again.
   const std::wstring text = {L'A', kBoldA, L'B'};
   const CTLineHolder line = font_->getLine(WString(text.c_str()));
   ASSERT_TRUE(line);
   const CFArrayRef runs = CTLineGetGlyphRuns(line.get());
   // A run has a single font, so one borrowed character splits the line into three runs.
   ASSERT_EQ(CFArrayGetCount(runs), 3);
   const auto middle = static_cast<CTRunRef>(CFArrayGetValueAtIndex(runs, 1));
   EXPECT_EQ(CTRunGetFont(middle), fallback);
   ASSERT_EQ(CTRunGetGlyphCount(middle), 1);
   EXPECT_NE(CTRunGetGlyphsPtr(middle)[0], 0) << "not the missing-glyph box";
   // The index counts wchar_t characters, so the bold A is at 1 and B at 2, although UTF-16 would
   // need two units for the bold A.
   EXPECT_EQ(CTRunGetStringIndicesPtr(middle)[0], 1);

   // Measured with the fallback's advance, one edge per character.
   const double a = shapedWidth(sans, L"A"), boldA = shapedWidth(fallback, std::wstring(1, kBoldA));
   const double b = shapedWidth(sans, L"B");
   // Widths are added across the runs before truncating: 8.2 + 9.5 + 8.4 is 26.1 and measures 26,
   // while truncating each part would give 25.
   EXPECT_EQ(font_->measure(WString(text.c_str()), -1).x, int(a + boldA + b));
   std::vector<int> edges;
   font_->measure(WString(text.c_str()), edges);
   EXPECT_EQ(edges, (std::vector<int>{int(a), int(a + boldA), int(a + boldA + b)}));

   // Drawn as the fallback face draws it, where it was measured.
   Bitmap drawn(80, 30), parts(80, 30);
   drawn.draw(line.get(), 10);
   // The reference is put together from lines with an explicitly chosen font, each placed at the
   // sum of the widths before it, so it doesn't depend on how Font splits the text.
   parts.draw(lineIn(sans, L"A").get(), 10);
   parts.draw(lineIn(fallback, std::wstring(1, kBoldA)).get(), 10 + a);
   parts.draw(lineIn(sans, L"B").get(), 10 + a + boldA);
   ASSERT_GT(drawn.inked(), 50u);
   EXPECT_LE(drawn.differing(parts, 40), 4u);
}
