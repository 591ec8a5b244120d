/*
 * Checks how textures of released GPUImages are kept for reuse, found by exact key, trimmed and
 * deleted. Textures get into the cache by dropping the last reference to an image, and leave it
 * through extract(), a new image of the same key, trimming or clear(). The tests look at the
 * results from outside, through the printed usage report and by asking OpenGL whether a texture
 * name still exists. The cache is one shared object, so each test starts by emptying it.
 */
#include "OS/Mac/GPUImage.h"
#include "OS/Mac/OpenGLContextProtector.h"
#include "OS/Mac/OpenGLTextureCache.h"
#include "OS/Mac/OpenGLUtils.h"
#include "OS/iHeap.h"
#include "OS/iOperatingSystem.h"
#include "platform/OpenGL/gl.h"

#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

class TextureCache : public testing::Test
{
protected:
   void SetUp() override
   {
      OpenGLUtils::instance();
      cache().clear();
   }

   static OpenGLTextureCache& cache() { return OpenGLTextureCache::instance(); }

   static TextureDetails key(int width, int height, iGPUImage::eFormat format = iGPUImage::eRGBA8)
   {
      return GPUImage::getStorageDetails(XY<int>(width, height), format);
   }

   // Makes images of the sizes, all alive at once (so none takes another's texture), then
   // releases them in order into the cache; answers their textures.
   static std::vector<uint32_t> cacheImages(const std::vector<XY<int>>& sizes)
   {
      std::vector<Zb::Ptr<GPUImage>> images;
      std::vector<uint32_t> textures;
      for (const XY<int>& size : sizes) {
         images.emplace_back(new GPUImage(size, iGPUImage::eRGBA8));
         textures.push_back(images.back()->getTextureID());
      }
      // Released one by one because the order of insertion matters to the tests, and a vector does
      // not promise the order in which it destroys its elements.
      for (Zb::Ptr<GPUImage>& image : images)
         image = nullptr;
      return textures;
   }

   static bool isTexture(uint32_t texture)
   {
      // glIsTexture needs a current context. The answer means "deleted" only while no texture has
      // been made since, as OpenGL may hand out a freed name again.
      OpenGLContextProtector protector;
      return glIsTexture(texture) == GL_TRUE;
   }

   static std::string report()
   {
      testing::internal::CaptureStdout();
      cache().reportUsage();
      return testing::internal::GetCapturedStdout();
   }
};

TEST_F(TextureCache, ExtractFindsOnlyTheExactKey)
{
   const std::vector<uint32_t> textures = cacheImages({XY<int>(8, 4)});
   EXPECT_EQ(cache().extract(key(8, 5)).texture, 0u) << "an entry differing in height is not found";
   EXPECT_EQ(cache().extract(key(8, 4, iGPUImage::eRGBA32F)).texture, 0u) << "nor one of another pixel type";
   EXPECT_EQ(cache().extract(key(8, 4)).texture, textures[0]);
   EXPECT_EQ(cache().extract(key(8, 4)).texture, 0u) << "extracted entries leave the cache";
   OpenGLContextProtector protector;
   // An extracted texture belongs to the caller: clear() no longer reaches it, so it is deleted
   // here.
   glDeleteTextures(1, &textures[0]);
}

TEST_F(TextureCache, TwelfthInsertRemovesTheFirstEntryOfTheSmallestKey)
{
   // Two entries share the smallest key; the one inserted first goes.
   std::vector<XY<int>> sizes = {XY<int>(1, 1), XY<int>(1, 1)};
   // Widths 3 to 11 give nine entries, which with the two of 1x1 make 11, the most the cache
   // keeps.
   for (int width = 3; width <= 11; ++width)
      sizes.emplace_back(width, 1);
   const std::vector<uint32_t> textures = cacheImages(sizes);
   ASSERT_NE(report().find("   11 textures cached\n"), std::string::npos);

   // The insert brings the count to 12 and one entry goes, leaving 11. The new entry has the
   // largest key and stays.
   const std::vector<uint32_t> twelfth = cacheImages({XY<int>(20, 1)});
   EXPECT_NE(report().find("   11 textures cached\n"), std::string::npos) << "the cache stays at 11";
   EXPECT_FALSE(isTexture(textures[0])) << "the removed entry's texture is deleted";
   EXPECT_EQ(cache().extract(key(1, 1)).texture, textures[1]);
   EXPECT_EQ(cache().extract(key(20, 1)).texture, twelfth[0]);
   cache().clear();
}

TEST_F(TextureCache, ComputeBufferTravelsWithItsTexture)
{
   class Buffer : public iGPUBuffer
   {
   };
   // The class adds nothing, as only the object's identity is compared.
   Zb::Ptr<iGPUBuffer> buffer(new Buffer());
   // Declared outside the block, whose end destroys the image and so puts the texture and its
   // buffer into the cache for next to pick up.
   uint32_t texture;
   {
      GPUImage image(XY<int>(16, 8), iGPUImage::eRGBA8);
      image.setBuffer(buffer);
      texture = image.getTextureID();
   }
   GPUImage next(XY<int>(16, 8), iGPUImage::eRGBA8);
   EXPECT_EQ(next.getTextureID(), texture);
   EXPECT_EQ(next.getBuffer().get(), buffer.get()) << "made once per texture, kept through the cache";
}

TEST_F(TextureCache, ClearDeletesEveryCachedTexture)
{
   // Two entries share a key, so a clear that deleted one texture per key would be noticed.
   const std::vector<uint32_t> textures = cacheImages({XY<int>(4, 4), XY<int>(4, 4), XY<int>(2, 8)});
   cache().clear();
   for (const uint32_t texture : textures)
      EXPECT_FALSE(isTexture(texture));
   EXPECT_EQ(cache().extract(key(4, 4)).texture, 0u);
   EXPECT_NE(report().find("   0 textures cached\n"), std::string::npos);
}

TEST_F(TextureCache, ClearingAnEmptyCacheMakesNoOpenGLCall)
{
   // Another thread holds the GL lock: a clear that made any OpenGL call would wait for it.
   std::atomic<bool> holding{false}, release{false}, cleared{false};
   std::thread holder([&] {
      OpenGLUtils::instance()->getLock()->lock();
      holding = true;
      // The time limit lets the holder give up the lock by itself, so a clear that does block
      // makes the test fail and not hang.
      ZbTest::waitFor([&] { return release.load(); }, std::chrono::seconds(60));
      OpenGLUtils::instance()->getLock()->unlock();
   });
   ASSERT_TRUE(ZbTest::waitFor([&] { return holding.load(); }));
   std::thread clearer([&] {
      cache().clear();
      cleared = true;
   });
   EXPECT_TRUE(ZbTest::waitFor([&] { return cleared.load(); }));
   // Set whether or not the check passed; both joins depend on the lock being let go.
   release = true;
   holder.join();
   clearer.join();
}

TEST_F(TextureCache, HeapPurgeEmptiesItAndTheHeapsLimitTrimsIt)
{
   std::vector<XY<int>> sizes;
   for (int width = 1; width <= 11; ++width)
      sizes.emplace_back(width, 2);
   const std::vector<uint32_t> textures = cacheImages(sizes);
   // One call takes away one entry here, 1x2, leaving 10; reclaim() then empties the cache.
   OS()->heap()->limitUsage();
   EXPECT_NE(report().find("   10 textures cached\n"), std::string::npos);
   EXPECT_FALSE(isTexture(textures[0])) << "the smallest key went";
   OS()->heap()->reclaim();
   EXPECT_NE(report().find("   0 textures cached\n"), std::string::npos);
   EXPECT_FALSE(isTexture(textures[10]));
}

TEST_F(TextureCache, ReportListsEachTextureSizeInKeyOrder)
{
   // The 16x2 image is released first but listed last, and both have 32 pixels, so neither
   // insertion order nor area explains the order: the width decides.
   cacheImages({XY<int>(16, 2), XY<int>(8, 4)});
   EXPECT_EQ(report(), "OpenGLTextureCache\n\n   2 textures cached\n      8x4\n      16x2\n");
}

} // namespace
