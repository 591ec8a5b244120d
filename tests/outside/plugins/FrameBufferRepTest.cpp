/*
 * Checks the object that carries one frame through decoding. It is made with the stream's
 * description and the wanted output size, collects compressed data and surfaces by index, and is
 * completed once with a final status. A waiting thread is released by that completion, so results
 * have to be stored before it.
 */
#include "outside/plugins/FrameBufferRep.h"

#include "outside/utility/ByteBufferImpl.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// The stream is 1920x1080 and the wanted picture 960x540. The two sizes differ so that a mix-up
// between them would show.
Zb::Ptr<FrameBufferRep> makeFrame()
{
   ShotVideoMetadata metadata(0x68637061, 1920, 1080);
   metadata.getVideoData().setScanMode(1);
   return Zb::Ptr<FrameBufferRep>(
      new FrameBufferRep(metadata, VideoDecompressionInfo{1920, 1080}, DecodeFormat{960, 540}));
}

} // namespace

TEST(FrameBufferRep, KeepsWhatItWasMadeFor)
{
   Zb::Ptr<FrameBufferRep> frame = makeFrame();

   EXPECT_EQ(frame->getVideoMetadata().getDataFormat(), 0x68637061u);
   EXPECT_EQ(frame->getVideoMetadata().getVideoData().getScanMode(), 1);
   EXPECT_EQ(frame->getVideoDecompressionInfo().width, 1920u);
   EXPECT_EQ(frame->getDecodeFormat().width, 960u);
   EXPECT_EQ(frame->getDecompressStatus(), FrameBufferRep::eDecompressPending);
}

TEST(FrameBufferRep, HoldsDataAndSurfacesPerIndexWithinItsRoom)
{
   Zb::Ptr<FrameBufferRep> frame = makeFrame();
   Zb::Ptr<iMemHolder> data(new ByteBufferImpl(16));
   Zb::Image::Surface surface;
   ASSERT_TRUE(surface.init(4, 2, Zb::Image::kFormatYUY2, true, 8, 16, 8));

   // Data and surfaces have separate slots: filling data 0 and surface 1 leaves data 1 and surface
   // 0 empty.
   frame->setCompressedData(0, data);
   frame->setSurface(1, surface);
   // kMaxBuffers is the first index out of range. Setting it has no effect, and reading it gives
   // an empty pointer.
   frame->setCompressedData(FrameBufferRep::kMaxBuffers, data);

   EXPECT_EQ(frame->getCompressedData(0).get(), data.get());
   EXPECT_FALSE(frame->getCompressedData(1));
   EXPECT_FALSE(frame->getCompressedData(FrameBufferRep::kMaxBuffers)) << "out of room: not kept";
   EXPECT_FALSE(frame->getSurface(0).valid());
   EXPECT_EQ(frame->getSurface(1).getDataRep().get(), surface.getDataRep().get()) << "the surface is shared";
}

TEST(FrameBufferRep, CompletesOnceWithTheFirstStatus)
{
   Zb::Ptr<FrameBufferRep> frame = makeFrame();

   // Pending is no final status, so it is refused and the frame can still be completed.
   EXPECT_FALSE(frame->setDecompressComplete(FrameBufferRep::eDecompressPending));
   EXPECT_TRUE(frame->setDecompressComplete(FrameBufferRep::eDecompressFailed));
   // The first final status stays. The return value tells a caller whether its own status was the
   // one accepted.
   EXPECT_FALSE(frame->setDecompressComplete(FrameBufferRep::eDecompressDone));
   EXPECT_EQ(frame->getDecompressStatus(), FrameBufferRep::eDecompressFailed);
}

TEST(FrameBufferRep, WaitEndsWhenAnotherThreadCompletesTheFrameAndSeesItsSurface)
{
   Zb::Ptr<FrameBufferRep> frame = makeFrame();
   // A wait of 0 only looks at the status and returns at once.
   EXPECT_EQ(frame->waitForDecompress(0), FrameBufferRep::eDecompressPending);

   // The pointer is captured by value, so the thread holds its own reference to the frame.
   std::thread decoder([frame] {
      Zb::Image::Surface surface;
      surface.init(4, 2, Zb::Image::kFormatBGRA, true, 8, 16, 16);
      // The surface goes in before the completion; in the other order the waiter could wake and
      // find no surface.
      frame->setSurface(0, surface);
      frame->setDecompressComplete(FrameBufferRep::eDecompressDone);
   });
   EXPECT_EQ(frame->waitForDecompress(Zb::kWaitForever), FrameBufferRep::eDecompressDone);
   EXPECT_TRUE(frame->getSurface(0).valid());
   // A std::thread destroyed while still joinable ends the program, so it is joined on the way
   // out.
   decoder.join();
}
