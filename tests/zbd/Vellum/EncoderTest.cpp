/*
 * Checks how Apple::Encoder describes its formats and options, and how the Apple::EncoderInstance
 * it creates sends pictures through a compression session. A picture goes in through compress,
 * which gives the caller a MediaBufferImpl at once; the encoded bytes arrive later through
 * compressionOutputCallback, which signals that buffer. The rule behind many of the tests is that
 * a buffer gets signalled on failure too, with no memory in it, since a reader would otherwise
 * wait forever. As in decoding, the callback is given a heap-allocated Zb::Ptr and disposes of it.
 */
#include "VellumTestSupport.h"

#include "ZbResourcesBase/ChoiceParam.h"
#include "misc/ResourceStrings.h"
#include "zbd/Vellum/Encoder.h"
#include "zbd/Vellum/EncoderInstance.h"

#include <gtest/gtest.h>

#include <string>

using namespace VellumTest;

namespace {

const uint32_t kSixFormats[] = {code("ap4x"), code("ap4h"), code("apch"), code("apcn"), code("apcs"), code("apco")};

Zb::Ptr<Apple::EncoderInstance> instanceFor(const VideoCompressionInfo& info)
{
   // The encoder is a temporary that is gone when this returns, so the instance cannot lean on it.
   // A failed creation comes back as an empty pointer, which callers assert on.
   return Zb::dynamicCast<Apple::EncoderInstance>(Apple::Encoder().getCreateCodecFn()(info));
}

uint32_t codecTypeOf(const Apple::EncoderInstance& instance)
{
   return CMFormatDescriptionGetMediaSubType(instance.getFormatDescription());
}

// A sample of the given bytes, as a compression session hands it to its callback.
CMSampleBufferRef sampleOf(std::string& bytes)
{
   CMBlockBufferRef block = nullptr;
   // kCFAllocatorNull makes the block borrow the string's memory without ever freeing it, so bytes
   // must outlive the sample. EXPECT is used because ASSERT cannot leave a function that returns a
   // value.
   EXPECT_EQ(CMBlockBufferCreateWithMemoryBlock(kCFAllocatorDefault, bytes.data(), bytes.size(), kCFAllocatorNull,
                                                nullptr, 0, bytes.size(), 0, &block),
             noErr);
   CMSampleBufferRef sample = nullptr;
   const size_t size = bytes.size();
   // One sample with one size entry and no timing: for "an encoded frame" the size is 16 bytes.
   EXPECT_EQ(CMSampleBufferCreate(kCFAllocatorDefault, block, true, nullptr, nullptr, nullptr, 1, 0, nullptr, 1, &size,
                                  &sample),
             noErr);
   // The sample keeps its own reference to the block, so the local one can go. The caller has to
   // release the sample.
   CFRelease(block);
   return sample;
}

} // namespace

TEST(VellumEncoder, SupportsTheSixFormatsAndTheFamilyOnlyWhereItsQualityWorks)
{
   Apple::Encoder encoder;
   for (uint32_t format : kSixFormats)
      EXPECT_TRUE(encoder.isSupportedFormat(compressionInfo(format, 0, 0))) << "decided without any session";
   EXPECT_TRUE(encoder.isSupportedFormat(compressionInfo(code("apxx"), 64, 32)));
   EXPECT_FALSE(encoder.isSupportedFormat(compressionInfo(code("avc1"), 64, 32)));

   testing::internal::CaptureStderr();
   // The quality travels as the decimal text of a format code. This one names no codec, so the
   // trial session fails, and the log must hold exactly that one line.
   const bool unknownQuality = encoder.isSupportedFormat(
      compressionInfo(code("apxx"), 64, 32, std::to_string(code("xxxx")).c_str()));
   const std::string log = testing::internal::GetCapturedStderr();
   EXPECT_FALSE(unknownQuality) << "no session can be made for that quality";
   EXPECT_EQ(log, "VTCompressionSessionCreate " + std::to_string(kVTCouldNotFindVideoEncoderErr) + "\n");
}

TEST(VellumEncoder, AsksFor444PicturesFor4444AndPacked422ForTheRest)
{
   Apple::Encoder encoder;
   struct Case
   {
      uint32_t format;
      uint32_t imageFormat;
      uint16_t bits;
      uint16_t storage;
   };
   // Only ap4h asks for the deeper input; ap4x shares the packed YUY2 of the other formats. With
   // apxx the input does not wait for a quality to be chosen.
   for (const Case& c : {Case{code("ap4h"), 69, 16, 96}, Case{code("apch"), Zb::Image::kFormatYUY2, 8, 16},
                         Case{code("ap4x"), Zb::Image::kFormatYUY2, 8, 16},
                         Case{code("apxx"), Zb::Image::kFormatYUY2, 8, 16}}) {
      const Zb::Image::Core::Data input = encoder.getInputImageFormat(compressionInfo(c.format, 720, 576));
      EXPECT_EQ(input.format, c.imageFormat) << std::hex << c.format;
      EXPECT_EQ(input.bitsPerComponent, c.bits);
      EXPECT_EQ(input.storageBits, c.storage);
      EXPECT_EQ(input.width, 720u) << "the rest of the description is kept";
      EXPECT_EQ(input.height, 576u);
   }
}

TEST(VellumEncoder, OffersTheQualityChoiceForTheFamilyOnly)
{
   Apple::Encoder encoder;
   EXPECT_TRUE(encoder.getEncodeOptions(compressionInfo(code("apch"), 64, 32)).empty());

   addResourceString(10166, L"Quality");
   const ZbEncoder::ParamList options = encoder.getEncodeOptions(compressionInfo(code("apxx"), 64, 32));
   // The string is changed after the list was made, so a legend that looked its text up on each
   // read would now give the new one. The tooltip is checked by its resource id instead.
   addResourceString(10166, L"Changed later");
   ASSERT_EQ(options.size(), 1u);
   auto* choice = dynamic_cast<GenericParam::ChoiceParam*>(options[0].get());
   ASSERT_TRUE(choice);
   EXPECT_STREQ(choice->getID().c_str(), "quality");
   EXPECT_STREQ(choice->getValueType().c_str(), "int");
   EXPECT_EQ(choice->getLegend().getString(), L"Quality") << "the legend's text is taken when the list is made";
   EXPECT_EQ(choice->getTooltip().getResId(), 10166);
   // The default is the code of the third choice below, Vellum HQ.
   EXPECT_EQ(choice->getValue(), code("apch"));

   const std::vector<std::pair<std::wstring, uint32_t>> expected = {
      {L"Vellum 4444 XQ", code("ap4x")}, {L"Vellum 4444", code("ap4h")}, {L"Vellum HQ", code("apch")},
      {L"Vellum SD", code("apcn")},      {L"Vellum LT", code("apcs")},   {L"Vellum Proxy", code("apco")}};
   ASSERT_EQ(choice->getChoices().size(), expected.size());
   for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(choice->getChoices()[i].label_.getString().c_str(), expected[i].first);
      EXPECT_EQ(uint32_t(choice->getChoices()[i].value_), expected[i].second);
   }
}

TEST(VellumEncoder, HandsOutItsCreateFunctionAndAOneFrameQueue)
{
   Apple::Encoder encoder;
   EXPECT_EQ(encoder.getCreateCodecFn(), &EncoderCommon<Apple::EncoderInstance>::createCodecFn);
   EXPECT_EQ(encoder.getQueue()->getDepth(), 1u);
   // Both temporary queues live until the whole comparison is done, so different addresses really
   // mean two objects and not one address used twice.
   EXPECT_NE(encoder.getQueue().get(), encoder.getQueue().get()) << "a new queue each time";
}

TEST(VellumEncoderInstance, IsMadeTakenForAWorkingFormatOnly)
{
   Zb::Ptr<Apple::EncoderInstance> instance = instanceFor(compressionInfo(code("apch"), 64, 32));
   ASSERT_TRUE(instance);
   // The instance is already locked when the create function returns, so its creator has to free
   // it before another user can take it.
   EXPECT_EQ(instance->getLockCount(), 1);

   testing::internal::CaptureStderr();
   EXPECT_FALSE(Apple::Encoder().getCreateCodecFn()(compressionInfo(code("avc1"), 64, 32)));
   EXPECT_NE(testing::internal::GetCapturedStderr().find("VTCompressionSessionCreate "), std::string::npos);
}

TEST(VellumEncoderInstance, ChoosesCodecAndInputByFormatAndQuality)
{
   struct Case
   {
      const char* name;
      uint32_t format;
      const char* quality;
      uint32_t codecType;
      uint32_t sourceFormat;
   };
   // The cases keep bare pointers into these strings, so the strings must outlive the loop.
   const std::string ap4h = std::to_string(code("ap4h"));
   const std::string apco = std::to_string(code("apco"));
   // The format alone decides the source pixels, while for apxx the quality decides the codec.
   // Format ap4h reads v410, but apxx with quality ap4h writes the same codec from yuvs; without a
   // quality apxx falls back to apch.
   for (const Case& c : {Case{"4444", code("ap4h"), nullptr, platformCode("ap4h"), platformCode("v410")},
                         Case{"HQ", code("apch"), nullptr, platformCode("apch"), platformCode("yuvs")},
                         Case{"family by default", code("apxx"), nullptr, platformCode("apch"), platformCode("yuvs")},
                         Case{"family as 4444", code("apxx"), ap4h.c_str(), platformCode("ap4h"), platformCode("yuvs")},
                         Case{"family as proxy", code("apxx"), apco.c_str(), platformCode("apco"),
                              platformCode("yuvs")}}) {
      Zb::Ptr<Apple::EncoderInstance> instance = instanceFor(compressionInfo(c.format, 64, 32, c.quality));
      ASSERT_TRUE(instance) << c.name;
      EXPECT_EQ(codecTypeOf(*instance), c.codecType) << c.name;
      EXPECT_EQ(instance->getSourcePixelFormat(), c.sourceFormat) << c.name;
   }
}

TEST(VellumEncoderInstance, FamilyAs4444Writes444FromPacked422)
{
   Apple::Encoder encoder;
   const VideoCompressionInfo info = compressionInfo(code("apxx"), 64, 32, std::to_string(code("ap4h")).c_str());
   const std::vector<Zb::Ptr<iMemHolder>> frames = encode(encoder, info, {pictureFor(encoder, info)});
   ASSERT_EQ(frames.size(), 1u);
   ASSERT_TRUE(frames[0]);
   // Byte 20 is read below, so a shorter frame has to stop the test here.
   ASSERT_GT(frames[0]->getUsed(), 21u);
   const auto* bytes = static_cast<const uint8_t*>(frames[0]->getBuffer());
   EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes) + 4, 4), "icpf") << "a frame of the family";
   // The top two bits hold the chroma layout: a byte of 0xC0, for example, gives 3. The input was
   // packed 4:2:2, so this value comes from the chosen codec and not from the picture.
   EXPECT_EQ(bytes[20] >> 6, 3) << "its chroma is 4:4:4";
}

TEST(VellumEncoderInstance, StampsFrameNAtNOverOne)
{
   Apple::Encoder encoder;
   const VideoCompressionInfo info = compressionInfo(code("apcs"), 64, 32);
   Zb::Ptr<Apple::EncoderInstance> instance = instanceFor(info);
   ASSERT_TRUE(instance);
   EXPECT_EQ(instance->getNextPresentationTime().value, 0);
   EXPECT_EQ(instance->getNextPresentationTime().timescale, 1);

   const Zb::Image::Surface picture = pictureFor(encoder, info);
   // The getter gives the time for the next frame: it is 0 before the first compress and n after
   // the nth, so the first frame is stamped 0/1 and the second 1/1.
   for (int64_t n = 1; n <= 2; ++n) {
      Zb::Ptr<MediaBufferImpl> buffer;
      ASSERT_EQ(instance->compress(picture, buffer), 1);
      EXPECT_EQ(instance->getNextPresentationTime().value, n);
      EXPECT_EQ(instance->getNextPresentationTime().timescale, 1);
      // Each frame is waited for, so that none is still being encoded when the next one starts or
      // the instance goes away.
      buffer->waitForWrite(Zb::kWaitForever);
   }
}

TEST(VellumEncoderInstance, APictureThatCannotBeWrappedIsRefusedAndItsBufferSignalled)
{
   Zb::Ptr<Apple::EncoderInstance> instance = instanceFor(compressionInfo(code("apch"), 64, 32));
   ASSERT_TRUE(instance);
   Zb::Image::Surface tooNarrow;
   // At 16 bits a pixel, 64 pixels need 64 * 2 = 128 bytes, but the rows are given only 64, so the
   // picture cannot be wrapped.
   ASSERT_TRUE(tooNarrow.init(64, 32, Zb::Image::kFormatYUY2, true, 8, 16, 64)); // rows need 128 bytes
   Zb::Ptr<iMemHolder> pixels = tooNarrow.getDataPtr();
   // The count is taken before the loop copies the surface, and compared after those copies are
   // gone, so a higher number would mean that a refused picture is still held.
   const int32_t pixelHolders = pixels.useCount();

   for (const Zb::Image::Surface& picture : {tooNarrow, Zb::Image::Surface()}) {
      Zb::Ptr<MediaBufferImpl> buffer;
      // A refusal returns 3, where an accepted frame returns 1. The buffer is set all the same, so
      // a caller that ignores the result still has something to wait on.
      EXPECT_EQ(instance->compress(picture, buffer), 3);
      ASSERT_TRUE(buffer);
      EXPECT_TRUE(buffer->waitForWrite(0)) << "a reader must not wait for a frame nothing will write";
      EXPECT_FALSE(buffer->getMemory());
      EXPECT_EQ(buffer.useCount(), 1) << "nothing else keeps the refused frame";
   }
   EXPECT_EQ(pixels.useCount(), pixelHolders);
   // The time only moves on for accepted pictures, so a refusal leaves no gap in the stamps.
   EXPECT_EQ(instance->getNextPresentationTime().value, 0) << "no frame was stamped";
}

TEST(VellumEncoderInstance, CallbackLendsTheSampleBytesAndSignals)
{
   std::string bytes = "an encoded frame";
   CMSampleBufferRef sample = sampleOf(bytes);
   Zb::Ptr<MediaBufferImpl> buffer(new MediaBufferImpl());

   // The callback runs on this thread and signals before it returns, so a wait of 0 is enough
   // below.
   Apple::EncoderInstance::compressionOutputCallback(nullptr, new Zb::Ptr<MediaBufferImpl>(buffer), noErr, 0, sample);
   CFRelease(sample);

   ASSERT_TRUE(buffer->waitForWrite(0));
   ASSERT_TRUE(buffer->getMemory());
   EXPECT_EQ(std::string(static_cast<const char*>(buffer->getMemory()->getBuffer()), buffer->getMemory()->getUsed()),
             bytes);
   EXPECT_EQ(buffer.useCount(), 1) << "the frame reference is gone";
}

TEST(VellumEncoderInstance, FailedAndDroppedFramesAreSignalledWithoutMemory)
{
   std::string bytes = "never delivered";
   CMSampleBufferRef sample = sampleOf(bytes);
   struct Case
   {
      const char* name;
      OSStatus status;
      CMSampleBufferRef sample;
   };
   // The failed case passes a usable sample, so the error status alone must keep its bytes out.
   // The dropped case has a good status but no sample.
   for (const Case& c : {Case{"failed", kVTVideoEncoderMalfunctionErr, sample}, Case{"dropped", noErr, nullptr}}) {
      Zb::Ptr<MediaBufferImpl> buffer(new MediaBufferImpl());
      Apple::EncoderInstance::compressionOutputCallback(nullptr, new Zb::Ptr<MediaBufferImpl>(buffer), c.status,
                                                        kVTEncodeInfo_FrameDropped, c.sample);
      EXPECT_TRUE(buffer->waitForWrite(0)) << c.name;
      EXPECT_FALSE(buffer->getMemory()) << c.name;
      EXPECT_EQ(buffer.useCount(), 1) << c.name;
   }
   CFRelease(sample);
}
