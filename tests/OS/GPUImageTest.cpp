/*
 * Checks GPU images: pixel transfer to and from host images in each format, refusal of impossible
 * or short sources, reuse of released textures, and 3D textures built from colour volumes. The
 * transfer tests fill or paint an image, copy it back with OpenGLUtils::copyToHost and compare
 * pixels in 0xAARRGGBB form. A destroyed image leaves its texture in OpenGLTextureCache for the
 * next image of the same size and format, so the fixture clears that cache before each test.
 */
#include "OS/Mac/CocoaImage.h"
#include "OS/Mac/GPUImage.h"
#include "OS/Mac/OpenGLContextProtector.h"
#include "OS/Mac/OpenGLImage3D.h"
#include "OS/Mac/OpenGLTextureCache.h"
#include "OS/Mac/OpenGLUtils.h"
#include "OS/iGraphicPrimitivesRenderer.h"
#include "OS/iImage3D.h"

#include "OpenGLTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using ZbGLTest::paint;
using ZbGLTest::pixelAt;
using ZbGLTest::setPixel;

class GPUImageTest : public testing::Test
{
protected:
   void SetUp() override
   {
      OpenGLUtils::instance();
      // Without this, an image could start with a texture left by an earlier test, and the
      // expectations about texture ids would depend on test order.
      OpenGLTextureCache::instance().clear();
   }
};

// A host image whose pixels are a pattern that tells rows, columns and channels apart.
Zb::Ptr<iHostImage> patternImage(const XY<int>& size)
{
   Zb::Ptr<iHostImage> image(new CocoaImage(size, 1));
   Zb::Ptr<iPixelGuard> lock = image->lock();
   // Red follows the column, green the row and blue both: pixel (1, 0) is 0xFF25000B and pixel (0,
   // 1) is 0xFF003B0B. Swapped axes or channels therefore change the result.
   for (int y = 0; y < size.y; ++y) {
      for (int x = 0; x < size.x; ++x)
         setPixel(lock, x, y,
                  0xFF000000u | uint32_t(x * 37 % 256) << 16 | uint32_t(y * 59 % 256) << 8 | uint32_t((x + y) * 11 % 256));
   }
   return image;
}

TEST_F(GPUImageTest, HostPixelsGoUpAndComeBackInEveryFormat)
{
   // Host images hold 8-bit channels: wider formats take them in and give them back without
   // reading or writing past the host image's pixels. The packed 2101010 format keeps 8-bit
   // colour whole in its 10 bits, and an opaque alpha in its 2.
   const XY<int> size(7, 5); // an odd width catches row-alignment mistakes
   Zb::Ptr<iHostImage> source = patternImage(size);
   for (const iGPUImage::eFormat format :
        {iGPUImage::eRGBA8, iGPUImage::eRGBA16, iGPUImage::eRGBA16F, iGPUImage::eRGBA32F, iGPUImage::eRGB10A2}) {
      Zb::Ptr<GPUImage> image(new GPUImage(source, format));
      ASSERT_NE(image->getTextureID(), 0u) << "format " << format;
      EXPECT_EQ(image->getSize(), size);
      Zb::Ptr<iHostImage> back = OpenGLUtils::copyToHost(image);
      ASSERT_TRUE(back);
      EXPECT_EQ(back->getSize(), size);
      Zb::Ptr<iPixelGuard> expected = source->lock(), actual = back->lock();
      // Counted rather than expected one by one, so a broken format reports one failure instead of
      // up to 35.
      int differing = 0;
      for (int y = 0; y < size.y; ++y) {
         for (int x = 0; x < size.x; ++x)
            differing += pixelAt(expected, x, y) != pixelAt(actual, x, y);
      }
      EXPECT_EQ(differing, 0) << "format " << format;
   }
}

TEST_F(GPUImageTest, BitsPerPixelFollowTheFormat)
{
   // The bits are the channel widths added up: 4 x 8 = 32, 4 x 16 = 64, 4 x 32 = 128, and 10 + 10
   // + 10 + 2 = 32. The value 7 is no supported format and falls back to 32.
   const struct
   {
      uint32_t format;
      int bits;
   } cases[] = {{0, 32}, {1, 64}, {2, 64}, {3, 128}, {2101010, 32}, {7, 32}};
   for (const auto& c : cases) {
      GPUImage image(XY<int>(2, 2), iGPUImage::eFormat(c.format));
      EXPECT_EQ(image.getBitsPerPixel(), c.bits) << "format " << c.format;
      EXPECT_EQ(image.getLocation(), iImageBase::eGPU);
      EXPECT_FALSE(image.lock()) << "a GPU image's pixels cannot be locked";
   }
}

TEST_F(GPUImageTest, SupportedFormats)
{
   // Written as plain numbers, so the test also fails if the numeric values of the supported
   // formats change.
   for (const uint32_t format : {0u, 1u, 2101010u, 2u, 3u})
      EXPECT_TRUE(OpenGLUtils::isSupported(iGPUImage::eFormat(format))) << "format " << format;
   EXPECT_FALSE(OpenGLUtils::isSupported(iGPUImage::eFormat(7)));
}

TEST_F(GPUImageTest, DrawnPixelsReadBackBottomRowFirst)
{
   Zb::Ptr<GPUImage> image(new GPUImage(XY<int>(5, 4), iGPUImage::eRGBA8));
   // As the expectations show, the 1 gives one row of the second colour: row 0 becomes green and
   // rows 1 to 3 stay red.
   paint(image, 1.0f, 0.0f, 0.0f, 1, 0.0f, 1.0f, 0.0f);
   Zb::Ptr<iPixelGuard> pixels = OpenGLUtils::copyToHost(image)->lock();
   EXPECT_EQ(pixelAt(pixels, 0, 0), 0xFF00FF00u) << "OpenGL's row y = 0 is the host image's first row";
   EXPECT_EQ(pixelAt(pixels, 4, 0), 0xFF00FF00u);
   EXPECT_EQ(pixelAt(pixels, 0, 1), 0xFFFF0000u);
   EXPECT_EQ(pixelAt(pixels, 4, 3), 0xFFFF0000u);
}

TEST_F(GPUImageTest, ImpossibleSizeGivesAnImageWithoutTexture)
{
   // One texel wider than the largest texture the utilities report, so it is too big whatever the
   // machine's limit.
   const XY<int> tooWide(OpenGLUtils::getMaxTextureSize().x + 1, 4);
   {
      // The constructor cannot return a failure, so a texture id of 0 is the sign to check for.
      // The scope ends before the cache is asked, because an image gives up its texture when it is
      // destroyed.
      GPUImage image(tooWide, iGPUImage::eRGBA8);
      EXPECT_EQ(image.getTextureID(), 0u);
      EXPECT_EQ(image.getSize(), tooWide) << "the size is kept";
   }
   const TextureDetails key = GPUImage::getStorageDetails(tooWide, iGPUImage::eRGBA8);
   EXPECT_EQ(OpenGLTextureCache::instance().extract(key).texture, 0u) << "an image without texture is never cached";
   // create() reports the same failure as a null pointer, and refuses a side of 0 as well.
   EXPECT_FALSE(GPUImage::create(tooWide, iGPUImage::eRGBA8));
   EXPECT_FALSE(GPUImage::create(XY<int>(0, 4), iGPUImage::eRGBA8));
   Zb::Ptr<GPUImage> made = GPUImage::create(XY<int>(4, 4), iGPUImage::eRGBA16F);
   ASSERT_TRUE(made);
   EXPECT_NE(made->getTextureID(), 0u);
}

// A host image whose lock holds fewer pixels than the image claims.
class ShortHostImage : public iHostImage
{
public:
   // Refers to the image's own vector, so the image must outlive the guard.
   class Lock : public iPixelGuard
   {
   public:
      explicit Lock(std::vector<uint32_t>& pixels) : pixels_(pixels) {}
      const void* getPixels() const override { return pixels_.data(); }
      void* getPixels() override { return pixels_.data(); }
      // Two pixels of four bytes each: 8 bytes a row.
      int getStride() const override { return 2 * 4; }
      XY<int> getSize() const override { return XY<int>(2, 2); }

   private:
      std::vector<uint32_t>& pixels_;
   };

   int getLocation() const override { return eHostMemory; }
   // Claims 64 x 64 while the lock gives 2 x 2. An upload going by this size would read 16384
   // bytes from a buffer of 16.
   XY<int> getSize() const override { return XY<int>(64, 64); }
   int getBitsPerPixel() const override { return 32; }
   Zb::Ptr<iGraphicPrimitivesRenderer> getPrimitivesRenderer(bool) override { return {}; }
   Zb::Ptr<iImageBase> createCompatibleImage(const XY<int>&) override { return {}; }
   Zb::Ptr<iPixelGuard> lock() override { return Zb::Ptr<iPixelGuard>(new Lock(pixels_)); }
   int getStride() const override { return 2 * 4; }
   bool isAlphaPreMultiplied() const override { return false; }
   void setAlphaIsPreMultiplied(bool) override {}

private:
   std::vector<uint32_t> pixels_ = std::vector<uint32_t>(4, 0xFFFFFFFF);
};

TEST_F(GPUImageTest, HostImagesThatCannotBeReadWholeGiveNoTexture)
{
   GPUImage fromNull(Zb::Ptr<iHostImage>(), iGPUImage::eRGBA8);
   EXPECT_EQ(fromNull.getTextureID(), 0u);
   GPUImage fromShort(Zb::Ptr<iHostImage>(new ShortHostImage()), iGPUImage::eRGBA8);
   EXPECT_EQ(fromShort.getTextureID(), 0u) << "the lock holds 2 x 2 pixels of a 64 x 64 image";
   // The size is dropped to 0 x 0 here, unlike an image that is merely too large, which keeps the
   // size it was asked for.
   EXPECT_EQ(fromShort.getSize(), XY<int>(0, 0));
}

TEST_F(GPUImageTest, CopyToHostWritesOnlyATextureOfTheHostImagesSize)
{
   EXPECT_FALSE(OpenGLUtils::copyToHost(Zb::Ptr<GPUImage>()));
   Zb::Ptr<GPUImage> image(new GPUImage(XY<int>(8, 8), iGPUImage::eRGBA8));
   paint(image, 1.0f, 1.0f, 1.0f);
   // The whole 8 x 8 texture takes 256 bytes and a 2 x 2 host image has 16, so the sizes must be
   // compared before anything is written.
   Zb::Ptr<iHostImage> small = OpenGLUtils::copyToHost(image->getTextureID(), XY<int>(2, 2), GL_UNSIGNED_BYTE);
   ASSERT_TRUE(small);
   EXPECT_EQ(pixelAt(small->lock(), 1, 1), 0u) << "an 8 x 8 texture does not fit: the image stays cleared";
   // As floats a pixel would take 16 bytes, four times what the host image has room for.
   Zb::Ptr<iHostImage> wide = OpenGLUtils::copyToHost(image->getTextureID(), XY<int>(8, 8), GL_FLOAT);
   EXPECT_EQ(pixelAt(wide->lock(), 7, 7), 0xFFFFFFFFu) << "a wide pixel type arrives as 8-bit channels";
}

TEST_F(GPUImageTest, CompatibleImageHasTheFormatAndTheNewSize)
{
   GPUImage image(XY<int>(4, 4), iGPUImage::eRGBA32F);
   Zb::Ptr<iImageBase> other = image.createCompatibleImage(XY<int>(9, 3));
   auto* gpu = dynamic_cast<GPUImage*>(other.get());
   ASSERT_NE(gpu, nullptr);
   EXPECT_EQ(gpu->getSize(), XY<int>(9, 3));
   EXPECT_EQ(gpu->getFormat(), iGPUImage::eRGBA32F);
}

TEST_F(GPUImageTest, ReleasedTextureIsReusedByTheNextImageOfItsKind)
{
   const XY<int> hd(1920, 1080);
   // Kept after its image is gone, merely to compare ids.
   uint32_t texture;
   {
      GPUImage first(hd, iGPUImage::eRGBA8);
      texture = first.getTextureID();
      ASSERT_NE(texture, 0u);
   }
   {
      // The first image's texture is waiting in the cache at this point. Size alone must not match
      // it, since its storage has another pixel type.
      GPUImage otherFormat(hd, iGPUImage::eRGBA16F);
      EXPECT_NE(otherFormat.getTextureID(), texture) << "another pixel type does not take it";
   }
   {
      GPUImage second(hd, iGPUImage::eRGBA8);
      EXPECT_EQ(second.getTextureID(), texture);
   }
   // Reused with pixels, the texture is filled again.
   Zb::Ptr<iHostImage> source = patternImage(hd);
   Zb::Ptr<GPUImage> third(new GPUImage(source, iGPUImage::eRGBA8));
   EXPECT_EQ(third->getTextureID(), texture);
   Zb::Ptr<iPixelGuard> back = OpenGLUtils::copyToHost(third)->lock();
   // The last pixel of the last row must come from the new source, not from whatever the texture
   // held before.
   EXPECT_EQ(pixelAt(back, 1919, 1079), pixelAt(source->lock(), 1919, 1079));
}

// A colour volume whose cells take their colour from a function.
class FunctionVolume : public iHostImage3D
{
public:
   using Colour = NormalisedRGB (*)(const XYZ<unsigned char>&);
   // Colour is a plain function pointer, so a lambda passed here must not capture anything.
   FunctionVolume(const XYZ<unsigned char>& size, Colour colour) : size_(size), colour_(colour) {}
   XYZ<unsigned char> getLogicalSize() const override { return size_; }
   NormalisedRGB getPixel(const XYZ<unsigned char>& cell) const override { return colour_(cell); }

private:
   XYZ<unsigned char> size_;
   Colour colour_;
};

TEST(OpenGLImage3D, VolumeBecomesAnOpaqueTextureWithRoundedChannels)
{
   // This test has no fixture, so it brings up the OpenGL utilities itself.
   OpenGLUtils::instance();
   EXPECT_FALSE(OpenGLImage3D::create(Zb::Ptr<iHostImage3D>()));
   const XYZ<unsigned char> size(17, 17, 17);
   // Each returned colour has alpha 0, so the 0xFF expected below must come from the conversion.
   Zb::Ptr<iHostImage3D> volume(new FunctionVolume(size, [](const XYZ<unsigned char>& cell) {
      if (cell == XYZ<unsigned char>(0, 0, 0))
         return NormalisedRGB(0.5f, -0.1f, 1.5f, 0.0f);
      if (cell == XYZ<unsigned char>(1, 0, 0))
         return NormalisedRGB(std::nanf(""), 1.0f, 0.25f, 0.0f);
      return NormalisedRGB(0.0f, 0.0f, 0.0f, 0.0f);
   }));
   Zb::Ptr<OpenGLImage3D> image = OpenGLImage3D::create(volume);
   ASSERT_TRUE(image);
   EXPECT_EQ(image->getPhysicalSize(), size);
   EXPECT_EQ(image->getLogicalSize(), size);
   // glGetTexImage writes the whole volume, so there must be room for all 4913 texels. A row of 17
   // x 4 = 68 bytes is a multiple of OpenGL's default pack alignment of 4 and gets no padding.
   std::vector<uint32_t> texels(17 * 17 * 17);
   {
      OpenGLContextProtector protector;
      glBindTexture(GL_TEXTURE_3D, image->getTextureID());
      glGetTexImage(GL_TEXTURE_3D, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
      glBindTexture(GL_TEXTURE_3D, 0);
   }
   // 0.5 x 255 = 127.5 is rounded up to 0x80, where truncation would give 0x7F. Values outside 0
   // to 1 are clamped.
   EXPECT_EQ(texels[0], 0xFF8000FFu) << "0.5 gives 128, -0.1 gives 0, 1.5 gives 255, alpha 255";
   // Cell (i, j, k) is pixel (i * y + j) * z + k: x outermost, z innermost.
   EXPECT_EQ(texels[17 * 17], 0xFF00FF40u) << "cell (1, 0, 0); not a number gives 0";
   // Cell (0, 0, 1): black, yet opaque.
   EXPECT_EQ(texels[1], 0xFF000000u);
}

} // namespace
