/*
 * Checks how Apple::Decoder turns compressed frames into surfaces, partly end to end and partly by
 * calling its output callback directly. The end-to-end tests make their data with Apple::Encoder,
 * so they need a working encoder for the same format, while the direct ones pass hand-made pixel
 * buffers to decompressionOutputCallback, which completes the frame before it returns. One
 * ownership rule runs through both paths: the callback receives a heap-allocated Zb::Ptr to the
 * frame and disposes of it, which several tests check by the frame's use count. With a real
 * session the completion comes on another thread, so a frame must be waited for before its status
 * or surface is read.
 */
#include "VellumTestSupport.h"

#include "outside/utility/ByteBufferImpl.h"
#include "support/WaitFor.h"
#include "outside/utility/TimedTaskManager.h"
#include "zbd/Vellum/Decoder.h"
#include "zbd/Vellum/DecoderInstance.h"
#include "zbd/Vellum/Encoder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

using namespace VellumTest;

namespace {

// A frame that notes the thread that completes it.
class WatchedFrame : public FrameBufferRep
{
public:
   using FrameBufferRep::FrameBufferRep;

   bool setDecompressComplete(int status) override
   {
      // The thread is noted before the base class marks the frame complete, because that call can
      // release a waiter at once. In the other order the test thread could read completer before
      // it was written.
      completer = std::this_thread::get_id();
      return FrameBufferRep::setDecompressComplete(status);
   }

   std::thread::id completer;
};

Zb::Ptr<iMemHolder> bytesOf(const std::string& text)
{
   Zb::Ptr<ByteBufferImpl> buffer(new ByteBufferImpl(unsigned(text.size())));
   std::memcpy(buffer->getBuffer(), text.data(), text.size());
   // memcpy writes past the buffer's own bookkeeping, so the length has to be recorded by hand:
   // for "data" the capacity is 4 and the used size becomes 4 here.
   buffer->setUsed(unsigned(text.size()));
   return buffer;
}

// One encoded frame of a ramp picture.
Zb::Ptr<iMemHolder> encodedFrame(uint32_t format, uint32_t width, uint32_t height)
{
   Apple::Encoder encoder;
   const VideoCompressionInfo info = compressionInfo(format, width, height);
   std::vector<Zb::Ptr<iMemHolder>> frames = encode(encoder, info, {pictureFor(encoder, info)});
   // An encode that gives no frames becomes an empty pointer instead of an out-of-range index, so
   // a test can assert on it before it decodes.
   return frames.empty() ? Zb::Ptr<iMemHolder>() : frames[0];
}

// Hands a decoded picture of the platform to the decoder's callback for a frame of format.
Zb::Ptr<FrameBufferRep> deliver(uint32_t format, CVPixelBufferRef picture, OSStatus status = noErr)
{
   // The compressed data stays empty because no session runs here; the picture argument takes the
   // place of a session's output.
   Zb::Ptr<FrameBufferRep> frame = compressedFrame(format, 64, 32, 64, Zb::Ptr<iMemHolder>());
   // The callback takes over the heap-allocated Zb::Ptr, so it is not deleted here. The local
   // frame is a second reference that keeps the frame alive for the caller to inspect.
   Apple::decompressionOutputCallback(nullptr, new Zb::Ptr<FrameBufferRep>(frame), status, 0, picture, kCMTimeInvalid,
                                      kCMTimeInvalid);
   return frame;
}

} // namespace

TEST(VellumDecoder, DecodesTheSixFormatsButNotTheFamily)
{
   Apple::Decoder decoder;
   for (uint32_t format : {code("ap4x"), code("ap4h"), code("apch"), code("apcn"), code("apcs"), code("apco")}) {
      EXPECT_TRUE(decoder.isSupportedFormat(ShotVideoMetadata(format, 64, 32))) << std::hex << format;
      EXPECT_EQ(decoder.getFormatValue(format), 1) << std::hex << format;
   }
   // The encoder accepts apxx and lets a quality setting pick the real codec, but the decoder
   // refuses it.
   EXPECT_FALSE(decoder.isSupportedFormat(ShotVideoMetadata(code("apxx"), 64, 32)));
   EXPECT_EQ(decoder.priority(), 1);
   EXPECT_STREQ(decoder.getFormatName(ShotVideoMetadata(code("apch"), 64, 32)).c_str(), "");
   EXPECT_STREQ(decoder.getName().c_str(), "Apple");
   ShotVideoMetadata metadata;
   // The stream pointer is null, so the 12 is returned without any stream to read.
   EXPECT_EQ(decoder.updateFormatFromStream(nullptr, metadata), 12);
}

TEST(VellumDecoder, LogsTheToolboxEncodersWhenMade)
{
   // Both captures start before the decoder is built, since its constructor writes the list.
   testing::internal::CaptureStderr();
   testing::internal::CaptureStdout();
   Apple::Decoder decoder;
   std::fflush(stdout);
   const std::string log = testing::internal::GetCapturedStdout();
   EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the lines go to the log alone";

   CFArrayRef encoders = nullptr;
   // The toolbox is asked for the same list independently and in the same order, so the test does
   // not depend on which encoders a machine has. The Copy call hands over a reference, which is
   // released once the names are in expected.
   ASSERT_EQ(VTCopyVideoEncoderList(nullptr, &encoders), noErr);
   std::string expected;
   for (CFIndex i = 0; i < CFArrayGetCount(encoders); ++i) {
      auto entry = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(encoders, i));
      char name[256] = "";
      auto encoderName = static_cast<CFStringRef>(CFDictionaryGetValue(entry, kVTVideoEncoderList_EncoderName));
      ASSERT_TRUE(CFStringGetCString(encoderName, name, sizeof name, kCFStringEncodingUTF8));
      ASSERT_STRNE(name, "");
      expected += "codec: " + std::string(name) + "\n";
   }
   // With an empty list the final comparison would pass on two empty strings.
   EXPECT_GT(CFArrayGetCount(encoders), 0);
   CFRelease(encoders);
   // Each record carries its time ("hh:mm:ss.mmm: ") before its text.
   std::string texts;
   for (size_t at = 0; at < log.size();) {
      const size_t end = log.find('\n', at);
      // The newline stays on the line (end - at + 1), because expected ends each name with one.
      const std::string line = log.substr(at, end == std::string::npos ? std::string::npos : end - at + 1);
      // The prefix is 14 characters long: the time fills indexes 0 to 11, the colon is at 12 and a
      // space at 13, so the text starts at 14. A line without that colon is kept whole and so
      // shows up as a difference.
      texts += line.size() > 14 && line[12] == ':' ? line.substr(14) : line;
      at = end == std::string::npos ? log.size() : end + 1;
   }
   EXPECT_EQ(texts, expected) << log;
}

TEST(VellumDecoder, ReducedSizeTable)
{
   struct Case
   {
      uint32_t width, height, requested, expectedWidth, expectedHeight;
   };
   // Above 1440 the width is halved while it is even and the half is not below the request, then
   // rounded up to a multiple of 128 unless that passes the stream's width. The height follows the
   // stream's shape. For 4096x2160 and 1000, the width goes 4096, 2048, 1024 and stops, as 512
   // would be too small; 1024 is already 8 * 128, and the height is 1024 * 2160 / 4096 = 540. For
   // 1500x1000 and 500, 750 becomes 768 and the height 768 * 1000 / 1500 = 512.
   const Case cases[] = {
      {3840, 2160, 480, 512, 288},   // 3840 -> 1920 -> 960 -> 480, then up to a multiple of 128
      {3840, 2160, 1920, 1920, 1080},
      {3840, 2160, 3840, 3840, 2160},
      {3840, 2160, 4000, 3840, 2160},  // a request above the stream: the stream's own size
      {1920, 1080, 1920, 1920, 1080},  // no halving, already a multiple of 128
      {1920, 1080, 960, 1024, 576},
      {1440, 1080, 100, 1440, 1080},   // 1440 wide and below: never reduced
      {720, 576, 100, 720, 576},
      {2048, 1080, 2048, 2048, 1080},
      {4096, 2160, 1000, 1024, 540},
      {1500, 1000, 500, 768, 512},     // 1500 -> 750, rounded up to 768
      {1500, 1000, 100, 384, 256},     // 1500 -> 750 -> 375 (odd), rounded up to 384
      {1500, 1000, 1500, 1500, 1000},  // rounding up to 1536 would pass the stream: kept
      {2881, 1620, 100, 2881, 1620},   // odd: no halving, and no rounding past the stream
   };
   for (const Case& c : cases) {
      const Apple::DecoderInstance::Size size = Apple::DecoderInstance::reducedSize(c.width, c.height, c.requested);
      EXPECT_EQ(size.width, c.expectedWidth) << c.width << "x" << c.height << " for " << c.requested;
      EXPECT_EQ(size.height, c.expectedHeight) << c.width << "x" << c.height << " for " << c.requested;
   }
}

TEST(VellumDecoder, LargeStreamDecodesAtTheReducedSize)
{
   Zb::Ptr<iMemHolder> data = encodedFrame(code("apch"), 3840, 2160);
   ASSERT_TRUE(data);
   Apple::Decoder decoder;

   // The request of 480 is a lower bound, not the output size: 480 rounds up to 512, and 512 *
   // 2160 / 3840 gives 288 rows. This shows that the computed size reaches the pictures of a real
   // session.
   Zb::Ptr<FrameBufferRep> frame = decode(decoder, code("apch"), 3840, 2160, 480, data);

   ASSERT_EQ(frame->getDecompressStatus(), FrameBufferRep::eDecompressDone);
   EXPECT_EQ(frame->getSurface(0).getWidth(), 512u);
   EXPECT_EQ(frame->getSurface(0).getHeight(), 288u);
}

TEST(VellumDecoder, DeliversPicturesAs4444InBGRAWithTransparencyAndTheRestAsYUY2)
{
   struct Case
   {
      const char* name;
      uint32_t format;
      uint32_t imageFormat;
      int transparency;
   };
   // One decoder serves the three formats in turn at the same size, so an instance kept for one
   // format must not be handed to a frame of the next.
   Apple::Decoder decoder;
   for (const Case& c : {Case{"ap4h", code("ap4h"), Zb::Image::kFormatBGRA, 2},
                         Case{"ap4x", code("ap4x"), Zb::Image::kFormatYUY2, 0},
                         Case{"apch", code("apch"), Zb::Image::kFormatYUY2, 0}}) {
      Zb::Ptr<iMemHolder> data = encodedFrame(c.format, 64, 32);
      ASSERT_TRUE(data) << c.name;
      Zb::Ptr<FrameBufferRep> frame = decode(decoder, c.format, 64, 32, 64, data);
      ASSERT_EQ(frame->getDecompressStatus(), FrameBufferRep::eDecompressDone) << c.name;
      const Zb::Image::Surface surface = frame->getSurface(0);
      EXPECT_EQ(surface.getFormat(), c.imageFormat) << c.name;
      EXPECT_EQ(surface.getTransparency(), c.transparency) << c.name;
      EXPECT_EQ(surface.getWidth(), 64u) << c.name;
      EXPECT_EQ(surface.getHeight(), 32u) << c.name;
   }
}

TEST(VellumDecoder, CallbackMapsThePlatformPixelFormats)
{
   struct Case
   {
      const char* name;
      OSType pixelFormat;
      uint32_t imageFormat;
      uint16_t depth;
   };
   const Case cases[] = {
      {"BGRA", kCVPixelFormatType_32BGRA, 0x42475241, 8},  {"ARGB", kCVPixelFormatType_32ARGB, 0x41524742, 8},
      {"ABGR", kCVPixelFormatType_32ABGR, 0x41424752, 8},  {"v216", kCVPixelFormatType_422YpCbCr16, 0x36313276, 16},
      {"yuvs", kCVPixelFormatType_422YpCbCr8_yuvs, 0x32595559, 8},
      {"2vuy", kCVPixelFormatType_422YpCbCr8, 0x32595559, 8},
   };
   for (const Case& c : cases) {
      CVPixelBufferRef picture = nullptr;
      ASSERT_EQ(CVPixelBufferCreate(kCFAllocatorDefault, 64, 32, c.pixelFormat, nullptr, &picture), kCVReturnSuccess)
         << c.name;
      Zb::Ptr<FrameBufferRep> frame = deliver(code("apch"), picture);

      ASSERT_EQ(frame->getDecompressStatus(), FrameBufferRep::eDecompressDone) << c.name;
      const Zb::Image::Surface surface = frame->getSurface(0);
      EXPECT_EQ(surface.getFormat(), c.imageFormat) << c.name;
      EXPECT_EQ(surface.getDataRep()->getCoreData().bitsPerComponent, c.depth) << c.name;
      EXPECT_EQ(surface.getDataRep()->getCoreData().storageBits, 2 * c.depth) << c.name;
      EXPECT_EQ(surface.getRowBytes(), CVPixelBufferGetBytesPerRow(picture)) << c.name;
      // The surface points straight into the pixel buffer. Its base address is only meaningful
      // while the buffer is locked, and the lock relied on here is the one held by the surface's
      // memory.
      EXPECT_EQ(surface.getDataRep()->getBuffer(), CVPixelBufferGetBaseAddress(picture)) << "not copied: " << c.name;
      // The used size counts whole rows with their padding: 32 rows times the row stride, not
      // times the width in pixels.
      EXPECT_EQ(surface.getDataPtr()->getUsed(), 32 * CVPixelBufferGetBytesPerRow(picture)) << c.name;
      EXPECT_EQ(surface.getTransparency(), 0) << c.name;
      // The test gives up its own reference while the surface is in use, so from here the pixel
      // buffer lives by the surface's hold.
      CVPixelBufferRelease(picture);
      EXPECT_NE(surface.getDataRep()->getBuffer(), nullptr) << "the surface keeps the picture: " << c.name;
   }
}

TEST(VellumDecoder, CallbackGivesTheSurfaceTheFramesDescriptionsAndKeepsThePictureLockedWhileHeld)
{
   CVPixelBufferRef picture = nullptr;
   ASSERT_EQ(CVPixelBufferCreate(kCFAllocatorDefault, 64, 32, kCVPixelFormatType_32BGRA, nullptr, &picture),
             kCVReturnSuccess);
   // These descriptions belong to the frame's metadata and not to the picture, so the callback has
   // to carry them over to the surface.
   ShotVideoMetadata metadata(code("ap4h"), 64, 32);
   metadata.getVideoData().setScanMode(1);
   metadata.getVideoData().setAspect(2);
   metadata.getVideoSampleData().setColourSpace(709);
   metadata.getVideoSampleData().setFieldOrder(2);
   Zb::Ptr<FrameBufferRep> frame(
      new FrameBufferRep(metadata, VideoDecompressionInfo{64, 32}, DecodeFormat{64, 32}));

   Apple::decompressionOutputCallback(nullptr, new Zb::Ptr<FrameBufferRep>(frame), noErr, 0, picture, kCMTimeInvalid,
                                      kCMTimeInvalid);

   // This copy is a second holder of the picture's memory beside the frame's own slot, which
   // matters for the unlock check at the end.
   Zb::Image::Surface surface = frame->getSurface(0);
   EXPECT_EQ(surface.getTransparency(), 2);
   EXPECT_EQ(surface.getDataRep()->getVideoData().getScanMode(), 1);
   EXPECT_EQ(surface.getDataRep()->getVideoData().getAspect(), 2);
   EXPECT_EQ(surface.getDataRep()->getVideoSampleData().getColourSpace(), 709);
   EXPECT_EQ(surface.getDataRep()->getVideoSampleData().getFieldOrder(), 2);
   EXPECT_EQ(frame.useCount(), 1) << "the frame reference is gone";

   // Locks on a pixel buffer are counted. The test takes the surface's lock away to prove that it
   // exists and puts it back on the next line, so that the surface's own unlock stays balanced.
   EXPECT_EQ(CVPixelBufferUnlockBaseAddress(picture, 0), kCVReturnSuccess) << "locked by the surface's memory";
   CVPixelBufferLockBaseAddress(picture, 0);
   // Both holders have to go, the frame's slot and the local copy, before the lock is dropped and
   // one more unlock becomes an error.
   frame->setSurface(0, Zb::Image::Surface());
   surface = Zb::Image::Surface();
   EXPECT_EQ(CVPixelBufferUnlockBaseAddress(picture, 0), kCVReturnError) << "the last holder unlocked it";
   CVPixelBufferRelease(picture);
}

TEST(VellumDecoder, FailedAndDroppedPicturesCompleteTheFrameAsFailed)
{
   CVPixelBufferRef picture = nullptr;
   ASSERT_EQ(CVPixelBufferCreate(kCFAllocatorDefault, 64, 32, kCVPixelFormatType_32BGRA, nullptr, &picture),
             kCVReturnSuccess);
   // The first frame gets a good picture with an error status, the second noErr with no picture:
   // either one alone must be enough to fail the frame.
   for (Zb::Ptr<FrameBufferRep> frame :
        {deliver(code("apch"), picture, kVTVideoDecoderBadDataErr), deliver(code("apch"), nullptr)}) {
      EXPECT_EQ(frame->getDecompressStatus(), FrameBufferRep::eDecompressFailed);
      EXPECT_FALSE(frame->getSurface(0).valid());
   }
   CVPixelBufferRelease(picture);
}

TEST(VellumDecoder, FramesThatCannotStartCompleteAsFailedAtOnce)
{
   struct Case
   {
      const char* name;
      uint32_t format;
      Zb::Ptr<iMemHolder> data;
      const char* log;
   };
   // The first case has nothing to wrap and stops at the block buffer. The second has four bytes
   // that can be wrapped, so it gets as far as creating the session.
   const Case cases[] = {
      {"no data to wrap", code("apch"), Zb::Ptr<iMemHolder>(), "CMBlockBufferCreateWithMemoryBlock() "},
      {"a format without a decoder", code("apxx"), bytesOf("data"), "VTDecompressionSessionCreate "},
   };
   for (const Case& c : cases) {
      Apple::Decoder decoder;
      Zb::Ptr<FrameBufferRep> frame = compressedFrame(c.format, 64, 32, 64, c.data);
      testing::internal::CaptureStderr();
      // A return of 0 means that the frame was not handed to a session, so no callback will
      // complete it. The call has to do so itself before returning, which is why the status is
      // read without a wait.
      EXPECT_EQ(decoder.decompressFrameToFrame(frame), 0) << c.name;
      const std::string log = testing::internal::GetCapturedStderr();
      EXPECT_EQ(frame->getDecompressStatus(), FrameBufferRep::eDecompressFailed) << c.name;
      // rfind from position 0 matches only at the start, so the log must begin with the name of
      // the failing call; the status after it is left open.
      EXPECT_EQ(log.rfind(c.log, 0), 0u) << c.name << ": " << log;
      // The decoder is still alive here, so a count of 1 also shows that its pooled instances hold
      // no reference.
      EXPECT_EQ(frame.useCount(), 1) << "nothing keeps the frame: " << c.name;
   }
}

TEST(VellumDecoder, DataThatDoesNotDecodeFailsInTheCallback)
{
   Apple::Decoder decoder;
   Zb::Ptr<FrameBufferRep> frame = compressedFrame(code("apch"), 64, 32, 64, bytesOf("not a frame of the family"));

   EXPECT_NE(decoder.decompressFrameToFrame(frame), 0) << "handed to the session";
   EXPECT_EQ(frame->waitForDecompress(Zb::kWaitForever), FrameBufferRep::eDecompressFailed);
   // The wait above can end while the callback is still running, since it drops its reference
   // after completing the frame. A single read of the count would be a race, so it is polled.
   EXPECT_TRUE(ZbTest::waitFor([&] { return frame.useCount() == 1; })) << "the callback let go of the frame";
}

TEST(VellumDecoder, FramesCompleteOnAToolboxThread)
{
   Zb::Ptr<iMemHolder> data = encodedFrame(code("apcn"), 64, 32);
   ASSERT_TRUE(data);
   Apple::Decoder decoder;
   // The pointer keeps the derived type so that completer can be read once the wait has returned.
   Zb::Ptr<WatchedFrame> frame(
      new WatchedFrame(ShotVideoMetadata(code("apcn"), 64, 32), VideoDecompressionInfo{64, 32}, DecodeFormat{64, 0}));
   frame->setCompressedData(0, data);

   ASSERT_NE(decoder.decompressFrameToFrame(frame), 0);
   ASSERT_EQ(frame->waitForDecompress(Zb::kWaitForever), FrameBufferRep::eDecompressDone);
   EXPECT_NE(frame->completer, std::this_thread::get_id());
}

TEST(VellumDecoder, KeepsOneInstancePerStreamAndHandsItBackAfterEachFrame)
{
   Zb::Ptr<iMemHolder> small = encodedFrame(code("apch"), 64, 32);
   Zb::Ptr<iMemHolder> large = encodedFrame(code("apch"), 128, 64);
   Apple::Decoder decoder;
   // The timed task is found by name and shared with other tests, so only the difference counts:
   // three decodes must add 3.
   const unsigned decodesBefore = TimedTaskManager::getTimedTask("Vellum")->getSectionCount("decode");

   decode(decoder, code("apch"), 64, 32, 64, small);
   // A stream 64 wide is never reduced, so requests for 64 and for 32 both decode at 64x32 and one
   // instance can serve them.
   decode(decoder, code("apch"), 64, 32, 32, small);
   EXPECT_EQ(decoder.getCodecPool().size(), 1u) << "the requested width does not need another session";
   decode(decoder, code("apch"), 128, 64, 128, large);
   EXPECT_EQ(decoder.getCodecPool().size(), 2u);
   EXPECT_EQ(TimedTaskManager::getTimedTask("Vellum")->getSectionCount("decode"), decodesBefore + 3);

   Zb::Ptr<CodecInstance> kept = decoder.getCodecPool().getCodec(compressedFrame(code("apch"), 64, 32, 64, small),
                                                                 Apple::DecoderInstance::createCodecFn,
                                                                 Apple::DecoderInstance::codecCompareFn);
   ASSERT_TRUE(kept);
   // getCodec returns the instance locked, so a count of 1 is this test's own hold; a hold left
   // over from decoding would raise it to 2.
   EXPECT_EQ(Zb::dynamicCast<SingleInstanceCodec>(kept)->getLockCount(), 1) << "it was free, and is taken now";
   // The lock is separate from the pointer's reference, so it is given back explicitly.
   kept->free();
}
