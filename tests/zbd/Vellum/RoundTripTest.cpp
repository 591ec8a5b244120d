// Synthetic pictures through the loaded module's encoder and decoder and back.

#include "VellumTestSupport.h"

#include "outside/plugins/FindPluginResource.h"
#include "outside/plugins/ZbDeviceDriverManager.h"
#include "outside/utility/StringConversion.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace VellumTest;

namespace {

// Loads the module as a plug-in for each test and looks up its encoder and decoder. Both are plain
// pointers that the fixture never deletes, to be used only until the manager closes down.
class RoundTrip : public testing::Test
{
protected:
   void SetUp() override
   {
      folder_ = std::filesystem::temp_directory_path() /
                ("vellum-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
      std::filesystem::remove_all(folder_);
      std::filesystem::create_directories(folder_);
      std::filesystem::copy_file(VELLUM_MODULE, folder_ / "Vellum.zbd");
      ZbDeviceDriverManager::initialiseDeviceDriverManager(ZbTest::wide(folder_.string()),
                                                           Zb::Ptr<iTaskLog>());
      encoder_ = findPluginResource<ZbEncoder>(ZbEncoder::kResourceType, 0);
      decoder_ = findPluginResource<ZbDecoder>(ZbDecoder::kResourceType, 0);
      // A fatal failure here skips the test body, but TearDown still runs and cleans up.
      ASSERT_TRUE(encoder_);
      ASSERT_TRUE(decoder_);
   }

   void TearDown() override
   {
      ZbDeviceDriverManager::theDeviceDriverManager()->closedown();
      std::filesystem::remove_all(folder_);
   }

   std::filesystem::path folder_;
   ZbEncoder* encoder_ = nullptr;
   ZbDecoder* decoder_ = nullptr;
};

} // namespace

// Each format, with the loss its codec may show on smooth ramps.
TEST_F(RoundTrip, EveryFormatComesBackWithinItsCodecsLoss)
{
   // format is what the encoder is asked for, streamFormat what the decoder is told; they differ
   // only in the family row. There quality picks the member as a decimal number: code("apcs") is
   // 0x73637061, so the text is "1935896673".
   struct Case
   {
      const char* name;
      uint32_t format;
      std::string quality; // for the family
      uint32_t streamFormat;
      double meanLoss;
      int largestLoss;
   };
   const Case cases[] = {
      {"4444 XQ", code("ap4x"), "", code("ap4x"), 0.8, 4}, // decoded as 4:2:2: the chroma is averaged
      {"4444", code("ap4h"), "", code("ap4h"), 0.3, 4},
      {"HQ", code("apch"), "", code("apch"), 0.3, 4},
      {"SD", code("apcn"), "", code("apcn"), 0.4, 4},
      {"LT", code("apcs"), "", code("apcs"), 0.5, 4},
      {"Proxy", code("apco"), "", code("apco"), 1.0, 32}, // blurs the ramps' wrap-around edge
      {"family as LT", code("apxx"), std::to_string(code("apcs")), code("apcs"), 0.5, 4},
   };
   constexpr uint32_t kWidth = 320;
   constexpr uint32_t kHeight = 180;
   for (const Case& c : cases) {
      // Without a quality the option stays unset, rather than being set to an empty text.
      const VideoCompressionInfo info =
         compressionInfo(c.format, kWidth, kHeight, c.quality.empty() ? nullptr : c.quality.c_str());
      ASSERT_TRUE(encoder_->isSupportedFormat(info)) << c.name;
      std::vector<Zb::Image::Surface> pictures;
      // Shifts of 0, 40 and 80 make the frames differ, so frames returned in the wrong order would
      // show up as loss. The luma ramp repeats every 320 + 180 = 500 steps: unshifted, x + y
      // reaches only 498, while the shifted pictures drop from 234 back to 16 inside the frame.
      for (uint32_t shift = 0; shift < 3; ++shift)
         pictures.push_back(pictureFor(*encoder_, info, shift * 40));

      const std::vector<Zb::Ptr<iMemHolder>> frames = encode(*encoder_, info, pictures);
      ASSERT_EQ(frames.size(), pictures.size()) << c.name;
      for (size_t i = 0; i < frames.size(); ++i) {
         // A failed frame still takes its place in the list as null, so the size check alone
         // doesn't prove success.
         ASSERT_TRUE(frames[i]) << c.name << " frame " << i;
         Zb::Ptr<FrameBufferRep> frame = decode(*decoder_, c.streamFormat, kWidth, kHeight, kWidth, frames[i]);
         // The wait also ends for a frame that failed, so the status is checked before the surface
         // is used.
         ASSERT_EQ(frame->getDecompressStatus(), FrameBufferRep::eDecompressDone) << c.name << " frame " << i;
         const Zb::Image::Surface decoded = frame->getSurface(0);
         ASSERT_EQ(decoded.getWidth(), kWidth) << c.name;
         ASSERT_EQ(decoded.getHeight(), kHeight) << c.name;
         // A 10-bit picture comes back as 8-bit BGRA, so its luma is first scaled from 64..940 to
         // 0..255: 502 becomes 128. Other pictures are compared directly, at two bytes per pixel.
         const Difference difference = pictures[i].getFormat() == Zb::Image::kFormatYUV444_10
                                          ? compareGrey(pictures[i], decoded)
                                          : compareBytes(pictures[i], decoded, 2);
         // The mean bounds the loss over the whole picture; the largest catches a few bad pixels
         // that the mean would hide.
         EXPECT_LE(difference.mean, c.meanLoss) << c.name << " frame " << i;
         EXPECT_LE(difference.largest, c.largestLoss) << c.name << " frame " << i;
      }
   }
}

TEST_F(RoundTrip, FramesMayBeDecodedAfterTheEncoderIsGone)
{
   const VideoCompressionInfo info = compressionInfo(code("apch"), 64, 32);
   const Zb::Image::Surface picture = pictureFor(*encoder_, info);
   // The codec instance is local to encode, so the frame's memory has to stay valid without it.
   std::vector<Zb::Ptr<iMemHolder>> frames = encode(*encoder_, info, {picture});
   ASSERT_EQ(frames.size(), 1u);
   ASSERT_TRUE(frames[0]);

   Zb::Ptr<FrameBufferRep> frame = decode(*decoder_, code("apch"), 64, 32, 64, frames[0]);
   // Decoding has finished by now, so the test drops its own hold on the compressed data before
   // reading the picture.
   frames.clear();
   ASSERT_EQ(frame->getDecompressStatus(), FrameBufferRep::eDecompressDone);
   EXPECT_LE(compareBytes(picture, frame->getSurface(0), 2).mean, 1.0);
}
