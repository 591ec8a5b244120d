/*
 * Feeds decompression sessions with frames encoded on the spot, or with bytes that are no frame at
 * all, and inspects what the callback records. The tests cover decoding at a reduced size, set
 * through a session property, synchronous and asynchronous delivery, and the difference between a
 * frame refused on the call and one that fails later in the callback. A frame is bound to the
 * property value in force when it is handed in. Asynchronous tests wait for the deliveries before
 * they read them.
 */
#include "VideoTestSupport.h"

#include "support/WaitFor.h"

#include <gtest/gtest.h>

using namespace VideoTest;

namespace {

// Builds the value for the reduced-resolution property. The sizes are not checked, so tests can
// also make unacceptable ones such as 0x180. The caller owns the result.
CFDictionaryRef resolution(int32_t width, int32_t height)
{
   CFMutableDictionaryRef dictionary = CFDictionaryCreateMutable(nullptr, 2, &kCFTypeDictionaryKeyCallBacks,
                                                                 &kCFTypeDictionaryValueCallBacks);
   for (auto [key, value] : {std::pair{kVTDecompressionResolutionKey_Width, width},
                             std::pair{kVTDecompressionResolutionKey_Height, height}}) {
      CFNumberRef number = CFNumberCreate(nullptr, kCFNumberSInt32Type, &value);
      CFDictionarySetValue(dictionary, key, number);
      // The dictionary's callbacks retained the number, so the reference from its creation has to
      // be given up here.
      CFRelease(number);
   }
   return dictionary;
}

// One encoded 'apch' frame of the pattern at the given size.
CMSampleBufferRef encodedFrame(int width, int height)
{
   Held<CVPixelBufferRef> picture(makePicture(kCVPixelFormatType_422YpCbCr8_yuvs, width, height, false));
   return encodeOne(kCMVideoCodecType_VellumHQ, picture);
}

// Wraps raw bytes as one sample without copying them: the caller has to keep them alive until the
// sample is gone. The description says 64x32 whatever the bytes hold. Returns null if a step
// fails, otherwise a sample the caller owns.
CMSampleBufferRef sampleOver(void* bytes, size_t size, CMVideoCodecType codecType)
{
   Held<CMBlockBufferRef> block;
   Held<CMVideoFormatDescriptionRef> description;
   CMSampleBufferRef sample = nullptr;
   // The steps run in order and stop at the first nonzero status. The sample keeps its own
   // references to the block and the description, so both can be let go on return.
   if (CMBlockBufferCreateWithMemoryBlock(nullptr, bytes, size, kCFAllocatorNull, nullptr, 0, size, 0, block.out()) ||
       CMVideoFormatDescriptionCreate(nullptr, codecType, 64, 32, nullptr, description.out()) ||
       CMSampleBufferCreate(nullptr, block, true, nullptr, nullptr, description, 1, 0, nullptr, 1, &size, &sample))
      return nullptr;
   return sample;
}

} // namespace

TEST(VTDecompressionSession, ReducedResolutionDecodesAtTheAskedSizeWhenItIsNoLarger)
{
   // The asked size counts only if neither side is larger than the frame's. 320x400 for a 640x360
   // frame is narrower but too tall, so it decodes at full size. 640x200 is accepted: an equal
   // side is allowed, and the aspect ratio needn't be kept.
   const struct
   {
      int width, height;
      int reducedWidth, reducedHeight; // 0: not set
      int expectedWidth, expectedHeight;
   } cases[] = {
      {1280, 720, 256, 144, 256, 144},
      {1280, 720, 512, 288, 512, 288},
      {640, 360, 0, 0, 640, 360},
      {640, 360, 1280, 720, 640, 360},
      {640, 360, 320, 400, 640, 360},
      {640, 360, 640, 200, 640, 200},
   };
   for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.reducedWidth << "x"
                                      << c.reducedHeight);
      Held<CMSampleBufferRef> sample(encodedFrame(c.width, c.height));
      ASSERT_NE(sample.get(), nullptr);
      Deliveries deliveries;
      Held<VTDecompressionSessionRef> session;
      ASSERT_EQ(makeDecoder(kCMVideoCodecType_VellumHQ, c.width, c.height, kCVPixelFormatType_422YpCbCr8_yuvs, &deliveries,
                            session.out()),
                noErr);
      // A width of 0 marks the row that leaves the property unset and expects the full size.
      if (c.reducedWidth) {
         Held<CFDictionaryRef> reduced(resolution(c.reducedWidth, c.reducedHeight));
         ASSERT_EQ(VTSessionSetProperty(session, kVTDecompressionPropertyKey_ReducedResolutionDecode, reduced),
                   noErr);
      }
      // Flags of 0 make the decode synchronous, so the delivery can be read without waiting.
      ASSERT_EQ(VTDecompressionSessionDecodeFrame(session, sample, 0, nullptr, nullptr), noErr);
      ASSERT_EQ(deliveries.count(), 1u);
      // The picture still belongs to the deliveries, so it isn't released here.
      auto* picture = static_cast<CVPixelBufferRef>(const_cast<void*>(deliveries.at(0).output));
      ASSERT_NE(picture, nullptr);
      EXPECT_EQ(CVPixelBufferGetWidth(picture), size_t(c.expectedWidth));
      EXPECT_EQ(CVPixelBufferGetHeight(picture), size_t(c.expectedHeight));
      // The pattern is a smooth ramp across the picture, so a scaled picture still matches it.
      const Difference d = compareWithPattern(picture, false);
      // Three components are enough, since the pattern was made without alpha.
      for (int i = 0; i < 3; ++i)
         EXPECT_LE(d.mean[i], 0.01) << "component " << i;
   }
}

TEST(VTDecompressionSession, EachFrameKeepsTheResolutionSetWhenItWasHandedIn)
{
   Held<CMSampleBufferRef> sample(encodedFrame(640, 360));
   ASSERT_NE(sample.get(), nullptr);
   Deliveries deliveries;
   Held<VTDecompressionSessionRef> session;
   ASSERT_EQ(makeDecoder(kCMVideoCodecType_VellumHQ, 640, 360, kCVPixelFormatType_32BGRA, &deliveries, session.out()), noErr);
   // The second size is set while the first frame may still be queued. A session that looked up
   // the property only when decoding could then produce 160 for both frames.
   for (const auto& [width, height] : {std::pair{320, 180}, std::pair{160, 90}}) {
      Held<CFDictionaryRef> reduced(resolution(width, height));
      ASSERT_EQ(VTSessionSetProperty(session, kVTDecompressionPropertyKey_ReducedResolutionDecode, reduced), noErr);
      ASSERT_EQ(VTDecompressionSessionDecodeFrame(session, sample, kVTDecodeFrame_EnableAsynchronousDecompression,
                                                  nullptr, nullptr),
                noErr);
   }
   // Both pictures must have arrived before their sizes are compared. They are expected in the
   // order they were handed in.
   ASSERT_EQ(VTDecompressionSessionWaitForAsynchronousFrames(session), noErr);
   ASSERT_EQ(deliveries.count(), 2u);
   EXPECT_EQ(CVPixelBufferGetWidth(static_cast<CVPixelBufferRef>(const_cast<void*>(deliveries.at(0).output))), 320u);
   EXPECT_EQ(CVPixelBufferGetWidth(static_cast<CVPixelBufferRef>(const_cast<void*>(deliveries.at(1).output))), 160u);
}

TEST(VTDecompressionSession, ReducedResolutionPropertyReadsBackAndRefusesBadValues)
{
   Deliveries deliveries;
   Held<VTDecompressionSessionRef> session;
   ASSERT_EQ(makeDecoder(kCMVideoCodecType_VellumHQ, 640, 360, 0, &deliveries, session.out()), noErr);
   CFTypeRef value = nullptr;
   // An unset property is no error: the call succeeds and hands back null.
   ASSERT_EQ(VTSessionCopyProperty(session, kVTDecompressionPropertyKey_ReducedResolutionDecode, nullptr, &value),
             noErr);
   EXPECT_EQ(value, nullptr) << "not set yet";

   Held<CFDictionaryRef> reduced(resolution(320, 180));
   ASSERT_EQ(VTSessionSetProperty(session, kVTDecompressionPropertyKey_ReducedResolutionDecode, reduced), noErr);
   ASSERT_EQ(VTSessionCopyProperty(session, kVTDecompressionPropertyKey_ReducedResolutionDecode, nullptr, &value),
             noErr);
   ASSERT_NE(value, nullptr);
   int32_t width = 0, height = 0;
   // The copy call gave the test a reference of its own, which is released once both numbers have
   // been read.
   const auto* copy = static_cast<CFDictionaryRef>(value);
   CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(copy, kVTDecompressionResolutionKey_Width)),
                    kCFNumberSInt32Type, &width);
   CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(copy, kVTDecompressionResolutionKey_Height)),
                    kCFNumberSInt32Type, &height);
   EXPECT_EQ(width, 320);
   EXPECT_EQ(height, 180);
   CFRelease(value);

   // The height is fine, so the zero width alone must be enough for a refusal.
   Held<CFDictionaryRef> zero(resolution(0, 180));
   EXPECT_EQ(VTSessionSetProperty(session, kVTDecompressionPropertyKey_ReducedResolutionDecode, zero),
             kVTParameterErr);
   // Here both keys are missing, which is refused in the same way as a bad number.
   Held<CFDictionaryRef> empty(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                         &kCFTypeDictionaryValueCallBacks));
   EXPECT_EQ(VTSessionSetProperty(session, kVTDecompressionPropertyKey_ReducedResolutionDecode, empty),
             kVTParameterErr);
   // The value is a good one but the key is no property of this session, so the error differs from
   // that for a bad value.
   EXPECT_EQ(VTSessionSetProperty(session, kVTVideoEncoderList_CodecName, reduced), kVTPropertyNotSupportedErr);
   EXPECT_EQ(VTSessionSetProperty(session, kVTDecompressionPropertyKey_ReducedResolutionDecode, nullptr), noErr)
      << "null clears the property";
   // The variable still holds the old, non-null pointer, so the null expected below has to come
   // from this call.
   ASSERT_EQ(VTSessionCopyProperty(session, kVTDecompressionPropertyKey_ReducedResolutionDecode, nullptr, &value),
             noErr);
   EXPECT_EQ(value, nullptr);
}

TEST(VTDecompressionSession, WithoutTheAsynchronousFlagTheCallbackHasRunWhenDecodeReturns)
{
   Held<CMSampleBufferRef> sample(encodedFrame(64, 32));
   ASSERT_NE(sample.get(), nullptr);
   Deliveries deliveries;
   Held<VTDecompressionSessionRef> session;
   ASSERT_EQ(makeDecoder(kCMVideoCodecType_VellumHQ, 64, 32, 0, &deliveries, session.out()), noErr);
   // Its address is the frame context for both decodes.
   int context = 0;
   VTDecodeInfoFlags flags = 0;
   ASSERT_EQ(VTDecompressionSessionDecodeFrame(session, sample, 0, &context, &flags), noErr);
   ASSERT_EQ(deliveries.count(), 1u);
   // Kept as a copy so that the asynchronous delivery can be compared with it further down.
   const Delivery synchronous = deliveries.at(0);
   // The flag is looked at twice: as returned to the caller and as passed to the callback. The two
   // have to agree in either mode.
   EXPECT_EQ(flags & kVTDecodeInfo_Asynchronous, 0u);
   EXPECT_EQ(synchronous.flags & kVTDecodeInfo_Asynchronous, 0u);
   EXPECT_NE(synchronous.thread, std::this_thread::get_id()) << "even then the session's worker calls back";
   EXPECT_EQ(synchronous.frameRefCon, &context);
   EXPECT_EQ(synchronous.presentationTimeStamp.value, 0) << "the sample's own time stamp";
   EXPECT_EQ(CVPixelBufferGetPixelFormatType(static_cast<CVPixelBufferRef>(const_cast<void*>(synchronous.output))),
             kCVPixelFormatType_422YpCbCr16)
      << "without destination attributes a 4:2:2 stream decodes to v216";

   // Same session and sample as before, so the flag is all that differs.
   ASSERT_EQ(VTDecompressionSessionDecodeFrame(session, sample, kVTDecodeFrame_EnableAsynchronousDecompression,
                                               &context, &flags),
             noErr);
   EXPECT_TRUE(flags & kVTDecodeInfo_Asynchronous);
   // The call may return before the callback has run, so the second delivery has to be waited for.
   ASSERT_TRUE(deliveries.waitFor(2));
   EXPECT_TRUE(deliveries.at(1).flags & kVTDecodeInfo_Asynchronous);
   // Both modes share one worker thread; synchronous only means that the caller waits for it.
   EXPECT_EQ(deliveries.at(1).thread, synchronous.thread);
   // Comes before the retain count is checked, because the worker may still hold the sample while
   // its callback runs.
   EXPECT_EQ(VTDecompressionSessionWaitForAsynchronousFrames(session), noErr);
   EXPECT_EQ(retainCount(sample), 1) << "the session let the sample go after decoding it";
}

TEST(VTDecompressionSession, DataThatDoesNotDecodeFailsInTheCallback)
{
   // Multiples of 37 cut to a byte give the same contents on every run: 0, 37, 74, 111 and so on.
   // Offset 4, where a real frame has its 'icpf' mark, gets 148, 185, 222, 3.
   char garbage[256];
   for (size_t i = 0; i < sizeof(garbage); ++i)
      garbage[i] = char(i * 37);
   Held<CMSampleBufferRef> sample(sampleOver(garbage, sizeof(garbage), kCMVideoCodecType_VellumHQ));
   ASSERT_NE(sample.get(), nullptr);
   Deliveries deliveries;
   Held<VTDecompressionSessionRef> session;
   ASSERT_EQ(makeDecoder(kCMVideoCodecType_VellumHQ, 64, 32, kCVPixelFormatType_32BGRA, &deliveries, session.out()), noErr);
   int context = 0;
   // Handing in the bytes succeeds, since the sample is well formed as an object. Only decoding
   // shows that its contents are no frame, and by then the callback is the way to report it.
   ASSERT_EQ(VTDecompressionSessionDecodeFrame(session, sample, kVTDecodeFrame_EnableAsynchronousDecompression,
                                               &context, nullptr),
             noErr);
   ASSERT_TRUE(deliveries.waitFor(1));
   EXPECT_EQ(deliveries.at(0).status, kVTVideoDecoderBadDataErr);
   // A failed frame has no picture, so a callback must look at the status before it uses the
   // output. The context is still passed, which tells the caller which frame failed.
   EXPECT_EQ(deliveries.at(0).output, nullptr);
   EXPECT_EQ(deliveries.at(0).frameRefCon, &context);
}

TEST(VTDecompressionSession, RefusedFramesGetNoCallback)
{
   Held<CMSampleBufferRef> sample(encodedFrame(64, 32));
   ASSERT_NE(sample.get(), nullptr);
   // A valid sample object with no data, no description and no samples: creating it works, but
   // there is nothing to decode.
   Held<CMSampleBufferRef> empty;
   ASSERT_EQ(CMSampleBufferCreate(nullptr, nullptr, false, nullptr, nullptr, nullptr, 0, 0, nullptr, 0, nullptr,
                                  empty.out()),
             noErr);
   Deliveries deliveries;
   Held<VTDecompressionSessionRef> session;
   ASSERT_EQ(makeDecoder(kCMVideoCodecType_VellumHQ, 64, 32, 0, &deliveries, session.out()), noErr);
   EXPECT_EQ(VTDecompressionSessionDecodeFrame(session, nullptr, 0, nullptr, nullptr), kVTParameterErr);
   EXPECT_EQ(VTDecompressionSessionDecodeFrame(session, empty, 0, nullptr, nullptr), kVTParameterErr);
   // From here on the arguments are good ones, so the errors can only come from the invalidated
   // session.
   VTDecompressionSessionInvalidate(session);
   EXPECT_EQ(VTDecompressionSessionDecodeFrame(session, sample, kVTDecodeFrame_EnableAsynchronousDecompression,
                                               nullptr, nullptr),
             kVTInvalidSessionErr);
   // Clearing the property with null succeeds on a live session, so the session's state is what
   // makes this fail.
   EXPECT_EQ(VTSessionSetProperty(session, kVTDecompressionPropertyKey_ReducedResolutionDecode, nullptr),
             kVTInvalidSessionErr);
   EXPECT_EQ(deliveries.count(), 0u);
   // The refused asynchronous call must not have kept a reference to the sample.
   EXPECT_EQ(retainCount(sample), 1);
}

TEST(VTDecompressionSession, CreationRefusesWhatItCannotDeliver)
{
   Deliveries deliveries;
   VTDecompressionSessionRef session = nullptr;
   // The codec is a supported one; the destination pixel format is what can't be delivered, and
   // that shows at creation and not at the first frame.
   EXPECT_EQ(makeDecoder(kCMVideoCodecType_Vellum4444, 64, 32, fourCC("none"), &deliveries, &session),
             kVTPixelTransferNotSupportedErr);
   EXPECT_EQ(session, nullptr);
   // A complete callback record leaves the null format description as the only thing wrong with
   // the call below.
   const VTDecompressionOutputCallbackRecord callback{Deliveries::decompressionCallback, &deliveries};
   EXPECT_EQ(VTDecompressionSessionCreate(nullptr, nullptr, nullptr, nullptr, &callback, &session), kVTParameterErr);
}
