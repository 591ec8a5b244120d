/*
 * Runs compression sessions from creation to shutdown. The first tests encode a picture, decode it
 * again and measure the loss; the others look at callback threads and order, refused arguments,
 * ownership of pictures and samples, and invalidation. Callbacks record their results in a
 * Deliveries object whose address the session gets as context, so that object has to outlive the
 * last callback. Encoding is asynchronous: a test completes the frames, invalidates the session or
 * waits for a number of deliveries before it reads them.
 */
#include "VideoTestSupport.h"

#include <gtest/gtest.h>

#include "support/WaitFor.h"

#include <cstring>
#include <vector>

using namespace VideoTest;

namespace {

// One row of the round-trip table: the codec, the pixel format handed to the encoder and the one
// asked of the decoder.
struct RoundTrip
{
   uint32_t codec;
   OSType source;
   OSType destination;
   // Used twice: to make the source picture and to compare the decoded one with the pattern.
   bool alpha;
   // Highest mean difference accepted for each single component, not for their sum.
   double meanLoss;
};

// Encodes the pattern in `source`, decodes it into `destination` and returns the picture.
CVPixelBufferRef roundTrip(const RoundTrip& c, int width, int height)
{
   Held<CVPixelBufferRef> picture(makePicture(c.source, width, height, c.alpha));
   Held<CMSampleBufferRef> sample(encodeOne(c.codec, picture));
   // A failed encode ends here with null, which the calling test reports for the row it is on.
   if (!sample.get())
      return nullptr;
   // Declared before the decoder and so destroyed after it: the callback's target is still there
   // while the session goes away.
   Deliveries deliveries;
   Held<VTDecompressionSessionRef> decoder;
   // The decoder is created from the subtype in the sample's own description, not from c.codec, so
   // a wrongly labelled sample fails too. Decode flags of 0 make the call synchronous, which is
   // why exactly one delivery can be expected straight away.
   if (makeDecoder(CMFormatDescriptionGetMediaSubType(CMSampleBufferGetFormatDescription(sample)), width, height,
                   c.destination, &deliveries, decoder.out()) != noErr ||
       VTDecompressionSessionDecodeFrame(decoder, sample, 0, nullptr, nullptr) != noErr || deliveries.count() != 1 ||
       deliveries.at(0).status != noErr)
      return nullptr;
   // The added reference keeps the picture alive when this function's locals go. The caller has to
   // release it.
   return static_cast<CVPixelBufferRef>(const_cast<void*>(CFRetain(deliveries.at(0).output)));
}

// A callback that releases its own session on the first frame.
struct SelfReleasing
{
   // Filled in by the create call and set to null by the first callback, so null also means that
   // the release has been done.
   VTCompressionSessionRef session = nullptr;
   Deliveries deliveries;

   // Releases the session before it records the delivery. Once a test sees any delivery, the
   // release has therefore already happened. Later frames find the pointer null and only record,
   // so the session is released just once.
   static void callback(void* refCon, void* frameRefCon, OSStatus status, VTEncodeInfoFlags flags,
                        CMSampleBufferRef sample)
   {
      auto* self = static_cast<SelfReleasing*>(refCon);
      if (self->session) {
         CFRelease(self->session);
         self->session = nullptr;
      }
      Deliveries::compressionCallback(&self->deliveries, frameRefCon, status, flags, sample);
   }
};

} // namespace

// Rows whose two formats differ check conversion as well: 'apco' takes 8-bit samples and returns
// 16-bit ones, and ARGB comes back as ABGR, where a channel mix-up would show as a large loss.
TEST(VTCompressionSession, FramesComeBackThroughTheDecoderWithinTheCodecsLoss)
{
   // Losses measured on the smooth test pattern with a margin; the proxy profile is the coarsest.
   const RoundTrip cases[] = {
      {fourCC("apch"), kCVPixelFormatType_422YpCbCr8_yuvs, kCVPixelFormatType_422YpCbCr8_yuvs, false, 0.01},
      {fourCC("apcn"), kCVPixelFormatType_422YpCbCr8, kCVPixelFormatType_422YpCbCr8, false, 0.01},
      {fourCC("apcs"), kCVPixelFormatType_422YpCbCr10, kCVPixelFormatType_422YpCbCr10, false, 0.01},
      {fourCC("apco"), kCVPixelFormatType_422YpCbCr8_yuvs, kCVPixelFormatType_422YpCbCr16, false, 0.02},
      {fourCC("ap4h"), kCVPixelFormatType_444YpCbCr10, kCVPixelFormatType_444YpCbCr10, false, 0.01},
      {fourCC("ap4x"), kCVPixelFormatType_4444AYpCbCr16, kCVPixelFormatType_4444AYpCbCr16, true, 0.01},
      {fourCC("ap4h"), kCVPixelFormatType_32BGRA, kCVPixelFormatType_32BGRA, true, 0.01},
      {fourCC("ap4h"), kCVPixelFormatType_32ARGB, kCVPixelFormatType_32ABGR, true, 0.01},
      {fourCC("apch"), kCVPixelFormatType_32RGBA, kCVPixelFormatType_32BGRA, false, 0.01},
   };
   // 100 is not a whole number of v210 groups or of the codec's blocks.
   const int width = 100, height = 60;
   for (const RoundTrip& c : cases) {
      // Names the failing row; the codes are printed in hex.
      SCOPED_TRACE(testing::Message() << "codec " << std::hex << c.codec << " from " << c.source << " to "
                                      << c.destination);
      Held<CVPixelBufferRef> decoded(roundTrip(c, width, height));
      ASSERT_NE(decoded.get(), nullptr) << "encode or decode failed";
      EXPECT_EQ(CVPixelBufferGetPixelFormatType(decoded), c.destination);
      EXPECT_EQ(CVPixelBufferGetWidth(decoded), size_t(width));
      EXPECT_EQ(CVPixelBufferGetHeight(decoded), size_t(height));
      // The reference is the pattern itself and not the source picture, so errors on the way into
      // the encoder count as much as those on the way out.
      const Difference d = compareWithPattern(decoded, c.alpha);
      // The mean limit catches a general shift, the fixed 0.05 a few badly wrong pixels that a
      // mean would hide.
      for (int i = 0; i < 4; ++i) {
         EXPECT_LE(d.mean[i], c.meanLoss) << "component " << i;
         EXPECT_LE(d.max[i], 0.05) << "component " << i;
      }
   }
}

TEST(VTCompressionSession, VideoRangeBlackAndWhiteDecodeToFullRangeRGB)
{
   const int width = 64, height = 32;
   Held<CVPixelBufferRef> picture;
   ASSERT_EQ(CVPixelBufferCreate(nullptr, width, height, kCVPixelFormatType_422YpCbCr8_yuvs, nullptr, picture.out()),
             0);
   auto* base = static_cast<uint8_t*>(CVPixelBufferGetBaseAddress(picture));
   // The left 32 columns get luma 16 and the rest 235, the black and white of video range. Chroma
   // is 128, neutral, in both halves.
   for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
         writePixel(kCVPixelFormatType_422YpCbCr8_yuvs, base, CVPixelBufferGetBytesPerRow(picture), x, y,
                    Pixel{{(x < width / 2 ? 16 : 235) / 255.0, 128 / 255.0, 128 / 255.0, 1}});
   Held<CMSampleBufferRef> sample(encodeOne(kCMVideoCodecType_VellumHQ, picture));
   ASSERT_NE(sample.get(), nullptr);
   Deliveries deliveries;
   Held<VTDecompressionSessionRef> decoder;
   ASSERT_EQ(makeDecoder(kCMVideoCodecType_VellumHQ, width, height, kCVPixelFormatType_32BGRA, &deliveries, decoder.out()),
             noErr);
   ASSERT_EQ(VTDecompressionSessionDecodeFrame(decoder, sample, 0, nullptr, nullptr), noErr);
   ASSERT_EQ(deliveries.count(), 1u);
   auto* decoded = static_cast<CVPixelBufferRef>(const_cast<void*>(deliveries.at(0).output));
   const auto* out = static_cast<const uint8_t*>(CVPixelBufferGetBaseAddress(decoded));
   const size_t rowBytes = CVPixelBufferGetBytesPerRow(decoded);
   // Columns 8 and 56 each lie 24 pixels from the edge at column 32, so coding errors around the
   // edge don't disturb the reading.
   const Pixel black = readPixel(kCVPixelFormatType_32BGRA, out, rowBytes, 8, 16);
   const Pixel white = readPixel(kCVPixelFormatType_32BGRA, out, rowBytes, 56, 16);
   // The tolerance is tight enough to notice a missing range expansion: unexpanded, black would
   // read 16/255, about 0.06, and white 235/255, about 0.92.
   for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(black.c[i], 0.0, 0.02) << "component " << i;
      EXPECT_NEAR(white.c[i], 1.0, 0.02) << "component " << i;
   }
   EXPECT_EQ(white.c[3], 1.0) << "a picture without alpha decodes opaque";
}

TEST(VTCompressionSession, CallbacksRunOnTheSessionsThreadInOrderWithTheirTimesAndContexts)
{
   Held<CVPixelBufferRef> picture(makePicture(kCVPixelFormatType_422YpCbCr8_yuvs, 64, 32, false));
   Deliveries deliveries;
   Held<VTCompressionSessionRef> session;
   ASSERT_EQ(VTCompressionSessionCreate(nullptr, 64, 32, kCMVideoCodecType_VellumSD, nullptr, nullptr, nullptr,
                                        Deliveries::compressionCallback, &deliveries, session.out()),
             noErr);
   // Only the addresses matter. Each frame gets a different one, so the callbacks can be matched
   // to their frames.
   int contexts[5] = {};
   for (int i = 0; i < 5; ++i) {
      VTEncodeInfoFlags flags = 0;
      ASSERT_EQ(VTCompressionSessionEncodeFrame(session, picture, CMTimeMake(i, 1), kCMTimeInvalid, nullptr,
                                                &contexts[i], &flags),
                noErr);
      // The flag says that the frame was queued, not that it is already encoded.
      EXPECT_TRUE(flags & kVTEncodeInfo_Asynchronous);
   }
   // An invalid time asks for all pending frames instead of those up to a given time.
   ASSERT_EQ(VTCompressionSessionCompleteFrames(session, kCMTimeInvalid), noErr);
   ASSERT_EQ(deliveries.count(), 5u) << "complete-frames returns after every callback";
   for (size_t i = 0; i < 5; ++i) {
      const Delivery d = deliveries.at(i);
      EXPECT_EQ(d.status, noErr);
      EXPECT_NE(d.thread, std::this_thread::get_id()) << "callbacks come from the session's worker";
      // Comparing with the first delivery shows that one thread served all five frames.
      EXPECT_EQ(d.thread, deliveries.at(0).thread);
      // Delivery i must carry context i and, below, time i. Together they prove that the order of
      // submission was kept.
      EXPECT_EQ(d.frameRefCon, &contexts[i]);
      EXPECT_EQ(d.presentationTimeStamp.value, CMTimeValue(i));
      EXPECT_EQ(d.presentationTimeStamp.timescale, 1);
      auto* sample = static_cast<CMSampleBufferRef>(const_cast<void*>(d.output));
      EXPECT_EQ(CMFormatDescriptionGetMediaSubType(CMSampleBufferGetFormatDescription(sample)), kCMVideoCodecType_VellumSD);
      CMBlockBufferRef block = CMSampleBufferGetDataBuffer(sample);
      const size_t length = CMBlockBufferGetDataLength(block);
      EXPECT_GT(length, 0u);
      // The sample holds a single frame, so its total size has to be the whole length of the
      // block.
      EXPECT_EQ(CMSampleBufferGetTotalSampleSize(sample), length);
      EXPECT_TRUE(CMBlockBufferIsRangeContiguous(block, 0, length)) << "an encoded frame lies in one piece";
   }
}

TEST(VTCompressionSession, CodecsThisMachineLacksAreReportedUnsupported)
{
   // 'apxx' starts like the supported codes but isn't one of them, so matching a prefix would not
   // be enough. 0 stands for no codec at all.
   for (const uint32_t codecType : {fourCC("avc1"), fourCC("hvc1"), fourCC("jpeg"), fourCC("apxx"), 0u}) {
      Deliveries deliveries;
      VTCompressionSessionRef session = nullptr;
      EXPECT_EQ(VTCompressionSessionCreate(nullptr, 64, 32, codecType, nullptr, nullptr, nullptr,
                                           Deliveries::compressionCallback, &deliveries, &session),
                kVTCouldNotFindVideoEncoderErr)
         << codecType;
      EXPECT_EQ(session, nullptr);
      // The decoder side must turn down the same code, with its own error.
      VTDecompressionSessionRef decoder = nullptr;
      EXPECT_EQ(makeDecoder(codecType, 64, 32, 0, &deliveries, &decoder), kVTCouldNotFindVideoDecoderErr)
         << codecType;
      EXPECT_EQ(decoder, nullptr);
   }
}

TEST(VTCompressionSession, RefusesBadArgumentsAtOnce)
{
   Deliveries deliveries;
   VTCompressionSessionRef session = nullptr;
   // A width of zero and, in the next call, a null callback are both plain parameter errors.
   EXPECT_EQ(VTCompressionSessionCreate(nullptr, 0, 32, kCMVideoCodecType_VellumSD, nullptr, nullptr, nullptr,
                                        Deliveries::compressionCallback, &deliveries, &session),
             kVTParameterErr);
   EXPECT_EQ(VTCompressionSessionCreate(nullptr, 64, 32, kCMVideoCodecType_VellumSD, nullptr, nullptr, nullptr, nullptr,
                                        &deliveries, &session),
             kVTParameterErr);
   // The codec and size are fine this time. Only the source pixel format is one the session can't
   // convert from, which has its own error code.
   Held<CFDictionaryRef> attributes(pixelFormatAttributes(fourCC("none")));
   EXPECT_EQ(VTCompressionSessionCreate(nullptr, 64, 32, kCMVideoCodecType_VellumSD, nullptr, attributes, nullptr,
                                        Deliveries::compressionCallback, &deliveries, &session),
             kVTPixelTransferNotSupportedErr);
   // One check covers the three calls, because the pointer starts as null and none of them may
   // store a session in it.
   EXPECT_EQ(session, nullptr);
}

TEST(VTCompressionSession, AFrameRefusedAtOnceGetsNoCallbackAndIsNotKept)
{
   Deliveries deliveries;
   Held<VTCompressionSessionRef> session;
   ASSERT_EQ(VTCompressionSessionCreate(nullptr, 8, 8, kCMVideoCodecType_VellumSD, nullptr, nullptr, nullptr,
                                        Deliveries::compressionCallback, &deliveries, session.out()),
             noErr);
   // 8 rows of 32 bytes, 4 per pixel. The pixel buffer accepts the unknown format, so the refusal
   // below comes from the session.
   uint8_t bytes[8 * 8 * 4] = {};
   Held<CVPixelBufferRef> unknown;
   ASSERT_EQ(CVPixelBufferCreateWithBytes(nullptr, 8, 8, fourCC("none"), bytes, 32, nullptr, nullptr, nullptr,
                                          unknown.out()),
             kCVReturnSuccess);
   // The error arrives as the return value. The caller learns of it here and must not wait for a
   // callback as well.
   EXPECT_EQ(VTCompressionSessionEncodeFrame(session, unknown, CMTimeMake(0, 1), kCMTimeInvalid, nullptr, nullptr,
                                             nullptr),
             kVTPixelTransferNotSupportedErr);
   EXPECT_EQ(VTCompressionSessionEncodeFrame(session, nullptr, CMTimeMake(0, 1), kCMTimeInvalid, nullptr, nullptr,
                                             nullptr),
             kVTParameterErr);
   // Draining the queue first makes the zero below meaningful: a callback that was merely late
   // would have been counted.
   ASSERT_EQ(VTCompressionSessionCompleteFrames(session, kCMTimeInvalid), noErr);
   EXPECT_EQ(deliveries.count(), 0u);
   EXPECT_EQ(retainCount(unknown), 1);
}

TEST(VTCompressionSession, CallersMemoryIsHeldOnlyUntilItsFrameIsDelivered)
{
   static int released;
   released = 0;
   // 64x32 pixels at 2 bytes each give 4096 bytes, in rows of 128. The picture uses this memory in
   // place, so the vector has to outlive it.
   std::vector<uint8_t> bytes(64 * 32 * 2);
   CVPixelBufferRef picture = nullptr;
   ASSERT_EQ(CVPixelBufferCreateWithBytes(nullptr, 64, 32, kCVPixelFormatType_422YpCbCr8_yuvs, bytes.data(), 128,
                                          [](void*, const void*) { ++released; }, nullptr, nullptr, &picture),
             kCVReturnSuccess);
   // Lives outside the inner block so that the delivered sample can be examined after the session
   // is gone.
   Deliveries deliveries;
   {
      Held<VTCompressionSessionRef> session;
      ASSERT_EQ(VTCompressionSessionCreate(nullptr, 64, 32, kCMVideoCodecType_VellumHQ, nullptr, nullptr, nullptr,
                                           Deliveries::compressionCallback, &deliveries, session.out()),
                noErr);
      ASSERT_EQ(VTCompressionSessionEncodeFrame(session, picture, CMTimeMake(0, 1), kCMTimeInvalid, nullptr, nullptr,
                                                nullptr),
                noErr);
      // Until this returns, the worker may still be reading the caller's memory and the retain
      // count could be 2.
      ASSERT_EQ(VTCompressionSessionCompleteFrames(session, kCMTimeInvalid), noErr);
      EXPECT_EQ(retainCount(picture), 1) << "the session let the picture go with its callback";
   }
   // Gives up the last reference, which runs the release callback. A session that still held the
   // picture would keep the count at 0.
   CVPixelBufferRelease(picture);
   EXPECT_EQ(released, 1);

   // The delivered sample outlives its session, its bytes intact.
   ASSERT_EQ(deliveries.count(), 1u);
   auto* sample = static_cast<CMSampleBufferRef>(const_cast<void*>(deliveries.at(0).output));
   EXPECT_EQ(retainCount(sample), 1) << "only the test's own reference is left";
   CMBlockBufferRef block = CMSampleBufferGetDataBuffer(sample);
   char* data = nullptr;
   // No temporary block is given, which works because an encoded frame lies in one piece.
   ASSERT_EQ(CMBlockBufferAccessDataBytes(block, 0, CMBlockBufferGetDataLength(block), nullptr, &data), 0);
   EXPECT_EQ(std::memcmp(data + 4, "icpf", 4), 0) << "a Vellum frame starts with its size and 'icpf'";
}

TEST(VTCompressionSession, InvalidatingDeliversWhatWasQueuedAndRefusesMore)
{
   Held<CVPixelBufferRef> picture(makePicture(kCVPixelFormatType_422YpCbCr8_yuvs, 64, 32, false));
   Deliveries deliveries;
   Held<VTCompressionSessionRef> session;
   ASSERT_EQ(VTCompressionSessionCreate(nullptr, 64, 32, kCMVideoCodecType_VellumLT, nullptr, nullptr, nullptr,
                                        Deliveries::compressionCallback, &deliveries, session.out()),
             noErr);
   // Nothing completes these frames before the session is invalidated, so some may still be queued
   // at that point.
   for (int i = 0; i < 3; ++i)
      ASSERT_EQ(VTCompressionSessionEncodeFrame(session, picture, CMTimeMake(i, 1), kCMTimeInvalid, nullptr, nullptr,
                                                nullptr),
                noErr);
   VTCompressionSessionInvalidate(session);
   EXPECT_EQ(deliveries.count(), 3u) << "every frame handed in had its callback";
   // The same picture was accepted three times, so only the state of the session can be the reason
   // for this refusal.
   EXPECT_EQ(VTCompressionSessionEncodeFrame(session, picture, CMTimeMake(3, 1), kCMTimeInvalid, nullptr, nullptr,
                                             nullptr),
             kVTInvalidSessionErr);
   EXPECT_EQ(VTCompressionSessionCompleteFrames(session, kCMTimeInvalid), kVTInvalidSessionErr);
   // Invalidating again must change nothing: no frame is delivered twice.
   VTCompressionSessionInvalidate(session);
   EXPECT_EQ(deliveries.count(), 3u);
   // Covers the refused fourth frame too, which must not leave a reference behind.
   EXPECT_EQ(retainCount(picture), 1);
}

TEST(VTCompressionSession, ACallbackMayReleaseItsOwnSession)
{
   Held<CVPixelBufferRef> picture(makePicture(kCVPixelFormatType_422YpCbCr8_yuvs, 64, 32, false));
   SelfReleasing self;
   ASSERT_EQ(VTCompressionSessionCreate(nullptr, 64, 32, kCMVideoCodecType_VellumProxy, nullptr, nullptr, nullptr,
                                        SelfReleasing::callback, &self, &self.session),
             noErr);
   VTCompressionSessionRef session = self.session;
   for (int i = 0; i < 3; ++i)
      ASSERT_EQ(VTCompressionSessionEncodeFrame(session, picture, CMTimeMake(i, 1), kCMTimeInvalid, nullptr, nullptr,
                                                nullptr),
                noErr);
   // Waits on the deliveries and not on the session, which the first callback has already
   // released.
   ASSERT_TRUE(self.deliveries.waitFor(3)) << "frames queued before the release are still delivered";
   for (size_t i = 0; i < 3; ++i)
      EXPECT_EQ(self.deliveries.at(i).status, noErr);
   // Polled because the third delivery is recorded inside the callback, when the worker may still
   // hold its reference to the picture.
   EXPECT_TRUE(ZbTest::waitFor([&] { return retainCount(picture) == 1; }));
}

// Whichever call comes second finds the session already being invalidated. It must still wait for
// the queue and not return early, or its caller could free the callback's context while frames are
// being delivered.
TEST(VTCompressionSession, InvalidatingFromTwoThreadsAtOnceWaitsForTheQueuedFramesInBoth)
{
   Held<CVPixelBufferRef> picture(makePicture(kCVPixelFormatType_422YpCbCr8_yuvs, 64, 32, false));
   Deliveries deliveries;
   Held<VTCompressionSessionRef> session;
   ASSERT_EQ(VTCompressionSessionCreate(nullptr, 64, 32, kCMVideoCodecType_VellumSD, nullptr, nullptr, nullptr,
                                        Deliveries::compressionCallback, &deliveries, session.out()),
             noErr);
   for (int i = 0; i < 4; ++i)
      ASSERT_EQ(VTCompressionSessionEncodeFrame(session, picture, CMTimeMake(i, 1), kCMTimeInvalid, nullptr, nullptr,
                                                nullptr),
                noErr);
   // Starts at 0, so a count that was never stored would fail the check for 4.
   std::atomic<size_t> seenByOther{0};
   std::thread other([&] {
      VTCompressionSessionInvalidate(session);
      // Read directly after the call returns, so it shows what this thread could rely on at that
      // moment. The main thread does the same below.
      seenByOther = deliveries.count();
   });
   VTCompressionSessionInvalidate(session);
   const size_t seenHere = deliveries.count();
   // Joining comes before the checks, so the other thread's count is in place and the thread has
   // ended before the locals go.
   other.join();
   EXPECT_EQ(seenHere, 4u);
   EXPECT_EQ(seenByOther.load(), 4u);
}
