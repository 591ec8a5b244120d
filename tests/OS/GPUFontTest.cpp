/*
 * Checks that a GPU font measures like the host layout font, that its text images hold the right
 * pixels, and that the text-image cache behind OpenGLFontBase shares, evicts and drops images by
 * its rules. Text goes through renderText, which on a cache miss typesets with renderHostText and
 * uploads the result, while a later call with the same font and text gets the cached image back.
 * The fonts share one cache, so the fixture empties it around each test and the tests can expect
 * absolute counts. Lookups go by the host font object and the text.
 */
#include "OS/Mac/Font.h"
#include "OS/Mac/GPUFont.h"
#include "OS/Mac/GPUImage.h"
#include "OS/Mac/OpenGLContextProtector.h"
#include "OS/Mac/OpenGLUtils.h"
#include "OS/iHostImage.h"
#include "OS/iOperatingSystem.h"
#include "OS/iUtils.h"

#include "OpenGLTestHelpers.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using ZbGLTest::pixelAt;

const wchar_t* const kFamily = L"DejaVu Sans";

// A GPU font that counts how often it typesets.
class CountingFont : public GPUFont
{
public:
   CountingFont(unsigned size = 16) : GPUFont(WString(kFamily), size, 0, 0) {}

   // renderText reaches this override when the cache has no image for the text, so the count
   // equals the number of cache misses.
   Zb::Ptr<iHostImage> renderHostText(const TextDescription& key) const override
   {
      ++typeset;
      return GPUFont::renderHostText(key);
   }

   // Mutable because renderHostText is const and still has to count.
   mutable std::atomic<int> typeset{0};
};

TextDescription describe(const wchar_t* text, const Zb::Ptr<iFont>& font, XY<int> position = XY<int>(5, 20),
                         NormalisedRGB colour = NormalisedRGB(1.0f, 0.0f, 0.0f, 1.0f))
{
   return TextDescription(WString(text), position, colour, TextAlignment(), font);
}

// The host image's pixels as read back from a GPU image.
Zb::Ptr<iHostImage> readBack(const Zb::Ptr<iGPUImage>& image)
{
   // copyToHost wants the concrete GPUImage, while renderText hands out the interface.
   return OpenGLUtils::copyToHost(Zb::dynamicCast<GPUImage>(image));
}

class GPUFontTest : public testing::Test
{
protected:
   void SetUp() override
   {
      // The OpenGL utilities are brought up before the text cache is emptied. Without the
      // emptying, images left by earlier tests would upset counts such as the 1u and 6u expected
      // below.
      OpenGLUtils::instance();
      OpenGLFontBase::shutdown();
   }
   // The test's own fonts are already gone here, because they are locals of the test body.
   void TearDown() override { OpenGLFontBase::shutdown(); }
};

TEST_F(GPUFontTest, MeasuresExactlyAsTheTextLayoutFontOfTheSameArguments)
{
   struct Case
   {
      unsigned size;
      unsigned style;
   };
   const Case cases[] = {{16, 0}, {24, 1}, {11, 3}};
   const wchar_t* const texts[] = {L"", L"Hello", L"ab  cd", L"Wide WWW text, 42"};
   for (const Case& c : cases) {
      const GPUFont gpu(WString(kFamily), c.size, c.style, 0);
      const Font host(WString(kFamily), c.size, c.style, 0);
      EXPECT_EQ(gpu.getMetrics(), host.getMetrics()) << "size " << c.size;
      EXPECT_EQ(gpu.getStyle(), c.style);
      for (const wchar_t* t : texts) {
         const WString text(t);
         // -1 is what the other tests pass to measure a whole string, 0 takes no characters, and 3
         // runs past the end of the empty text.
         for (const short n : {short(-1), short(0), short(3)})
            EXPECT_EQ(gpu.measure(text, n), host.measure(text, n)) << "n " << n;
         std::vector<int> gpuEdges{7}, hostEdges{7}; // appended to, not replaced
         gpu.measure(text, gpuEdges);
         host.measure(text, hostEdges);
         EXPECT_EQ(gpuEdges, hostEdges);
         for (int how = 0; how <= 5; ++how) {
            EXPECT_EQ(gpu.locateCharacter(text, iFont::eCharSeekMethod(how), 2),
                      host.locateCharacter(text, iFont::eCharSeekMethod(how), 2))
               << "how " << how;
         }
         // 5000 lies far to the right of these short texts, and for the empty text even 0 is past
         // the end, so both fonts must agree outside the text as well.
         for (const unsigned x : {0u, 9u, 30u, 5000u})
            EXPECT_EQ(gpu.getCharacterUnderPixel(text, x), host.getCharacterUnderPixel(text, x)) << "x " << x;
      }
   }
}

TEST_F(GPUFontTest, TextImageIsTheTypesetMaskOfWhiteGlyphsOnOpaqueBlack)
{
   const Zb::Ptr<GPUFont> font(new GPUFont(WString(kFamily), 20, 0, 0));
   const WString text(L"Mask");
   const XY<int> measured = font->measure(text, -1);

   const Zb::Ptr<iGPUImage> image = font->renderText(describe(L"Mask", font));
   ASSERT_TRUE(image);
   EXPECT_EQ(image->getFormat(), iGPUImage::eRGBA8);
   // The image is two pixels larger than the text each way: a text measuring 40 x 24 gives a 42 x
   // 26 image.
   EXPECT_EQ(image->getSize(), XY<int>(measured.x + 2, measured.y + 2));

   // The texture holds exactly what the host font typeset, row for row.
   const int ascent = iFont::Metrics::unpack(font->getMetrics()).ascent;
   // Repeats the description renderText typesets with: the host font, white, and the baseline one
   // ascent below the top row. If renderText changes its colour or origin, this key has to follow.
   const TextDescription key =
      describe(L"Mask", font->getHostFont(), XY<int>(0, ascent), NormalisedRGB(1.0f, 1.0f, 1.0f, 1.0f));
   const Zb::Ptr<iHostImage> typeset = font->renderHostText(key);
   ASSERT_TRUE(typeset);
   const Zb::Ptr<iHostImage> back = readBack(image);
   ASSERT_TRUE(back);
   const Zb::Ptr<iPixelGuard> expected = typeset->lock(), actual = back->lock();
   int lit = 0, black = 0;
   for (int y = 0; y < image->getSize().y; ++y) {
      for (int x = 0; x < image->getSize().x; ++x) {
         const uint32_t p = pixelAt(actual, x, y);
         ASSERT_EQ(p, pixelAt(expected, x, y)) << "at " << x << "," << y;
         ASSERT_EQ(p >> 24, 0xFFu) << "the mask is opaque everywhere";
         const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
         ASSERT_TRUE(r == g && g == b) << "grey levels only, at " << x << "," << y;
         // Adds 1 for a true comparison. Smoothed edge pixels with levels from 1 to 200 count
         // neither as lit nor as black.
         lit += r > 200;
         black += r == 0;
      }
   }
   EXPECT_GT(lit, 20) << "the glyphs are drawn in white";
   EXPECT_GT(black, lit) << "the background is black";
}

// Nothing is measured for the empty text, so just the margin of two pixels remains: 0 + 2 each
// way. A valid image comes back, not null.
TEST_F(GPUFontTest, EmptyTextGivesATwoByTwoBlackImage)
{
   const Zb::Ptr<GPUFont> font(new GPUFont(WString(kFamily), 16, 0, 0));
   const Zb::Ptr<iGPUImage> image = font->renderText(describe(L"", font));
   ASSERT_TRUE(image);
   ASSERT_EQ(image->getSize(), XY<int>(2, 2));
   // The host image is a temporary that this statement releases, so the reads below rely on the
   // guard to keep the pixels alive.
   const Zb::Ptr<iPixelGuard> pixels = readBack(image)->lock();
   for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 2; ++x)
         EXPECT_EQ(pixelAt(pixels, x, y), 0xFF000000u) << x << "," << y;
   }
}

TEST_F(GPUFontTest, SameTextInOtherColoursAndPositionsIsTypesetAndUploadedOnce)
{
   const Zb::Ptr<CountingFont> font(new CountingFont());
   TextDescription first = describe(L"Label", font);
   TextDescription second = describe(L"Label", font, XY<int>(300, 90), NormalisedRGB(0.0f, 0.5f, 1.0f, 0.5f));
   // Selection and alignment differ too. If any of these fields became part of the cache key, the
   // second call would typeset again and the count would be 2.
   second.selectionStart = 1;
   second.selectionEnd = 3;
   second.alignment.horizontal = 2;

   const Zb::Ptr<iGPUImage> a = font->renderText(first);
   const Zb::Ptr<iGPUImage> b = font->renderText(second);
   ASSERT_TRUE(a);
   EXPECT_EQ(a.get(), b.get()) << "only font and text decide the cached image";
   EXPECT_EQ(font->typeset.load(), 1);
   EXPECT_EQ(OpenGLFontBase::cachedImageCount(), 1u);

   // A new text must miss, which shows that the counter still moves and the cache does not answer
   // for the wrong text.
   font->renderText(describe(L"Other", font));
   EXPECT_EQ(font->typeset.load(), 2);
}

// Both fonts have equal family, size and style, so what keeps their entries apart is the identity
// of the font object.
TEST_F(GPUFontTest, TwoFontsOfTheSameNameAndSizeCacheApart)
{
   const Zb::Ptr<CountingFont> one(new CountingFont()), two(new CountingFont());
   const Zb::Ptr<iGPUImage> a = one->renderText(describe(L"Same", one));
   const Zb::Ptr<iGPUImage> b = two->renderText(describe(L"Same", two));
   EXPECT_NE(a.get(), b.get());
   EXPECT_EQ(one->typeset.load() + two->typeset.load(), 2);
   EXPECT_EQ(OpenGLFontBase::cachedImageCount(), 2u);
}

TEST_F(GPUFontTest, CopyToGPUKeepsAnEntryThatIsAlreadyCached)
{
   const Zb::Ptr<GPUFont> font(new GPUFont(WString(kFamily), 16, 0, 0));
   const Zb::Ptr<iGPUImage> cached = font->renderText(describe(L"Kept", font));
   // The cache files images under the host font, so the key must name that one for copyToGPU to
   // meet the entry renderText made.
   TextDescription key = describe(L"Kept", font->getHostFont());
   const Zb::Ptr<iGPUImage> fresh = OpenGLFontBase::copyToGPU(key, font->renderHostText(key));
   ASSERT_TRUE(fresh);
   EXPECT_NE(fresh.get(), cached.get()) << "the new image is returned";
   EXPECT_EQ(font->renderText(describe(L"Kept", font)).get(), cached.get()) << "the cached one stays";
   EXPECT_EQ(OpenGLFontBase::cachedImageCount(), 1u);
}

TEST_F(GPUFontTest, OldestMadeImageIsEvictedEvenWhenUsedLast)
{
   const Zb::Ptr<CountingFont> font(new CountingFont());
   // The first text is the last in key order, so only its age can make it go first.
   ASSERT_TRUE(font->renderText(describe(L"zzz", font)));
   // Two calls of timeNow() may return the same value. Waiting until the clock has moved makes
   // "zzz" strictly older than the texts that follow, so no tie in age can decide the eviction.
   const double made = OS()->utils()->timeNow();
   ASSERT_TRUE(ZbTest::waitFor([made] { return OS()->utils()->timeNow() > made; }));

   std::vector<std::wstring> texts;
   // Before round i the cache holds "zzz" and i newer texts. In the last round it is full, and the
   // new text has to push one out.
   for (int i = 0; i < int(OpenGLFontBase::kMaxCachedImages); ++i) {
      // A hit just before each new text: its age does not change.
      ASSERT_TRUE(OpenGLFontBase::isCached(font->getHostFont().get(), WString(L"zzz")));
      font->renderText(describe(L"zzz", font));
      texts.push_back(L"text " + std::to_wstring(100 + i));
      font->renderText(describe(texts.back().c_str(), font));
   }
   // One typesetting for "zzz" and one for each new text. The literal 26 goes with a
   // kMaxCachedImages of 25 and must change with it.
   EXPECT_EQ(font->typeset.load(), 26);
   EXPECT_EQ(OpenGLFontBase::cachedImageCount(), OpenGLFontBase::kMaxCachedImages);
   EXPECT_FALSE(OpenGLFontBase::isCached(font->getHostFont().get(), WString(L"zzz")));
   for (const std::wstring& t : texts)
      EXPECT_TRUE(OpenGLFontBase::isCached(font->getHostFont().get(), WString(t.c_str()))) << "lost a newer image";
}

// The two fonts have the same arguments and draw the same texts, so removal by name or by text
// would take the wrong images as well.
TEST_F(GPUFontTest, DestroyingAFontRemovesExactlyItsImages)
{
   Zb::Ptr<GPUFont> doomed(new GPUFont(WString(kFamily), 16, 0, 0));
   const Zb::Ptr<GPUFont> kept(new GPUFont(WString(kFamily), 16, 0, 0));
   for (const wchar_t* t : {L"one", L"two", L"three"}) {
      doomed->renderText(describe(t, doomed));
      kept->renderText(describe(t, kept));
   }
   ASSERT_EQ(OpenGLFontBase::cachedImageCount(), 6u);
   // Fetched while the font still exists. Afterwards the test uses the pointer as a lookup key and
   // does not read through it.
   const iFont* doomedHost = doomed->getHostFont().get();
   // Drops the last reference the test holds, since the descriptions made in the loop were
   // temporaries.
   doomed = nullptr;
   EXPECT_EQ(OpenGLFontBase::cachedImageCount(), 3u);
   for (const wchar_t* t : {L"one", L"two", L"three"}) {
      EXPECT_TRUE(OpenGLFontBase::isCached(kept->getHostFont().get(), WString(t)));
      EXPECT_FALSE(OpenGLFontBase::isCached(doomedHost, WString(t)));
   }

}

TEST_F(GPUFontTest, FontsReleasedOnOtherThreadsWhileTextIsDrawnKeepTheCacheWhole)
{
   const Zb::Ptr<GPUFont> shared(new GPUFont(WString(kFamily), 16, 0, 0));
   std::atomic<bool> stop{false};
   std::atomic<int> sharedDraws{0};

   // One thread draws with a long-lived font, as a renderer does: under a protector.
   std::thread drawer([&] {
      int i = 0;
      while (!stop.load()) {
         OpenGLContextProtector protector;
         // Cycles through 40 texts, more than the cache holds, so evictions go on while the other
         // threads release their fonts.
         const std::wstring text = L"shared " + std::to_wstring(i++ % 40);
         if (shared->renderText(describe(text.c_str(), shared)))
            ++sharedDraws;
      }
   });

   // Starts the churn after the first successful draw, so that releases overlap with drawing.
   ASSERT_TRUE(ZbTest::waitFor([&] { return sharedDraws.load() > 0; }));

   // Others make fonts, draw with them and drop them outside any protector.
   std::vector<std::thread> churners;
   for (int t = 0; t < 3; ++t) {
      churners.emplace_back([t] {
         for (int round = 0; round < 15; ++round) {
            Zb::Ptr<GPUFont> font(new GPUFont(WString(kFamily), 12 + unsigned(t), 0, 0));
            {
               OpenGLContextProtector protector;
               for (int k = 0; k < 4; ++k) {
                  const std::wstring text = L"churn " + std::to_wstring(k);
                  font->renderText(describe(text.c_str(), font));
               }
            }
            // The protector's scope has closed, so the font has to remove its images without one
            // held by its caller.
            font = nullptr;
         }
      });
   }
   // The drawer is stopped after the churners are done, which keeps it drawing during their
   // releases. With all threads joined, the cache cannot change between the counts below.
   for (std::thread& c : churners)
      c.join();
   stop = true;
   drawer.join();

   // Only the surviving font's images may be left, and no more than the cache holds.
   const size_t left = OpenGLFontBase::cachedImageCount();
   EXPECT_LE(left, OpenGLFontBase::kMaxCachedImages);
   size_t sharedLeft = 0;
   // Looks up each text the drawer can have used. If the hits add up to the whole cache count, no
   // entry belongs to a released font.
   for (int i = 0; i < 40; ++i) {
      const std::wstring text = L"shared " + std::to_wstring(i);
      sharedLeft += OpenGLFontBase::isCached(shared->getHostFont().get(), WString(text.c_str()));
   }
   EXPECT_EQ(sharedLeft, left) << "released fonts left images behind";
}

TEST_F(GPUFontTest, OpenGLShutDownEmptiesTheTextImageCache)
{
   const Zb::Ptr<GPUFont> font(new GPUFont(WString(kFamily), 16, 0, 0));
   font->renderText(describe(L"gone", font));
   ASSERT_EQ(OpenGLFontBase::cachedImageCount(), 1u);
   // The font outlives the shutdown and must stay usable: its next draw fills the emptied cache
   // again.
   OpenGLFontBase::shutdown();
   EXPECT_EQ(OpenGLFontBase::cachedImageCount(), 0u);
   EXPECT_TRUE(font->renderText(describe(L"gone", font))) << "drawing again typesets anew";
}

} // namespace
