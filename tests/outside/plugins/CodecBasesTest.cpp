/*
 * Pins down what the codec base classes do when a subclass adds as little as possible. The two
 * small classes below override just enough to be created, so the values the tests see come from
 * the bases. Several of these are bare numeric codes, which makes the tests the place where a
 * changed default shows up.
 */
#include "outside/plugins/ZbDecoder.h"
#include "outside/plugins/ZbEncoder.h"

#include <gtest/gtest.h>

namespace {

class TestDecoder : public ZbDecoder
{
public:
   // The table is filled by the subclass; the base answers format questions from it.
   TestDecoder() : ZbDecoder("Test") { formats_[0x68637061] = 1; }

   LightweightString<char> getFormatName(const ShotVideoMetadata&) const override { return "test"; }
   int decompressFrameToFrame(const Zb::Ptr<FrameBufferRep>& frame) override
   {
      // Keeps the frame and returns a result that can be set from outside; nothing is decoded.
      last = frame;
      return result;
   }

   int result = 1;
   Zb::Ptr<FrameBufferRep> last;
};

// The answers are fixed, and the null function and queue mean that this encoder can be asked about
// itself but not used to encode.
class TestEncoder : public ZbEncoder
{
public:
   TestEncoder() : ZbEncoder("Test") {}

   bool isSupportedFormat(const VideoCompressionInfo&) override { return true; }
   Zb::Image::Core::Data getInputImageFormat(const VideoCompressionInfo& info) override { return info.getImageData(); }
   ParamList getEncodeOptions(const VideoCompressionInfo&) override { return ParamList(); }
   CreateCodecFn getCreateCodecFn() override { return nullptr; }
   Zb::Ptr<EncodeQueue> getQueue() override { return nullptr; }
};

} // namespace

TEST(ZbDecoder, SupportsTheFormatsOfItsTable)
{
   TestDecoder decoder;
   EXPECT_TRUE(decoder.isSupportedFormat(ShotVideoMetadata(0x68637061, 8, 8)));
   EXPECT_FALSE(decoder.isSupportedFormat(ShotVideoMetadata(0x78787061, 8, 8)));
   EXPECT_EQ(decoder.getFormatValue(0x68637061), 1);
   // A format that is not in the table gives 0, so an entry stored with the value 0 could not be
   // told from an absent one by this call.
   EXPECT_EQ(decoder.getFormatValue(0), 0);
}

TEST(ZbDecoder, DoesNotReadFormatsFromStreams)
{
   TestDecoder decoder;
   ShotVideoMetadata metadata;
   // The stream may be null here, since the base answers 12 without needing one.
   EXPECT_EQ(decoder.updateFormatFromStream(nullptr, metadata), 12);
}

TEST(CodecBases, AreResourcesOfTheirOwnTypes)
{
   TestDecoder decoder;
   TestEncoder encoder;
   EXPECT_EQ(decoder.getResourceType(), ZbDecoder::kResourceType);
   EXPECT_EQ(encoder.getResourceType(), ZbEncoder::kResourceType);
   EXPECT_NE(ZbDecoder::kResourceType, ZbEncoder::kResourceType);
   EXPECT_EQ(decoder.priority(), 0);
   EXPECT_STREQ(decoder.getName().c_str(), "Test");
}

TEST(CodecInstance, CompressesNothingAndHasNothingToEndByDefault)
{
   // Only lock() and free() are overridden, so compress() and endCompression() below are the base
   // versions.
   class Plain : public CodecInstance
   {
   public:
      bool lock() override { return true; }
      void free() override {}
   };
   Zb::Ptr<CodecInstance> codec(new Plain());
   Zb::Ptr<MediaBufferImpl> buffer;

   EXPECT_EQ(codec->compress(Zb::Image::Surface(), buffer), 3);
   // The caller's buffer stays empty, so there is no output to mistake for a frame.
   EXPECT_FALSE(buffer);
   EXPECT_EQ(codec->endCompression(), 2);
}
