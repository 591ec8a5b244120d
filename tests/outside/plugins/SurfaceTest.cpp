/*
 * Checks the picture type that codecs and frames pass around. A surface is a light handle: init()
 * gives it a shape and, on request, memory, and copies refer to the same underlying data. Changes
 * made through one copy are therefore seen through the others. A failed init() leaves the surface
 * invalid.
 */
#include "outside/plugins/Surface.h"

#include "outside/utility/ByteBufferImpl.h"

#include <gtest/gtest.h>

#include <cstring>

using Zb::Image::Surface;

TEST(Surface, DefaultIsEmpty)
{
   Surface surface;
   EXPECT_FALSE(surface.valid());
   EXPECT_EQ(surface.getWidth(), 0u);
   EXPECT_FALSE(surface.getDataPtr());
}

TEST(Surface, InitWithAllocationGivesZeroedMemoryOfTheRows)
{
   Surface surface;
   ASSERT_TRUE(surface.init(3, 2, Zb::Image::kFormatBGRA, true, 8, 16, 16));

   EXPECT_TRUE(surface.valid());
   EXPECT_EQ(surface.getFormat(), Zb::Image::kFormatBGRA);
   EXPECT_EQ(surface.getRowBytes(), 16u);
   EXPECT_EQ(surface.getDataRep()->getCoreData().bitsPerComponent, 8);
   EXPECT_EQ(surface.getDataRep()->getCoreData().storageBits, 16);
   ASSERT_TRUE(surface.getDataPtr());
   // The size follows from the given row length, not from the width: 2 rows of 16 bytes are 32.
   EXPECT_EQ(surface.getDataPtr()->getUsed(), 32u);
   const char zeros[32] = {};
   EXPECT_EQ(std::memcmp(surface.getDataRep()->getBuffer(), zeros, 32), 0);
}

TEST(Surface, RowLengthsAreNotCutTo16Bits)
{
   Surface surface;
   // 80000 does not fit in 16 bits; cut down it would read 80000 - 65536 = 14464. No memory is
   // asked for, as only the stored length matters.
   ASSERT_TRUE(surface.init(20000, 1, Zb::Image::kFormatBGRA, false, 8, 16, 80000));
   EXPECT_EQ(surface.getRowBytes(), 80000u);
}

TEST(Surface, InitRefusesImpossibleShapes)
{
   struct Case
   {
      uint32_t width, height, rowBytes;
   };
   // No width, no height, and a row too short for its pixels: four YUY2 pixels at 2 bytes each
   // need 8 bytes, not 3.
   for (const Case& c : {Case{0, 2, 8}, Case{4, 0, 8}, Case{4, 2, 3}}) {
      Surface surface;
      EXPECT_FALSE(surface.init(c.width, c.height, Zb::Image::kFormatYUY2, true, 8, 16, c.rowBytes))
         << c.width << "x" << c.height << " rows of " << c.rowBytes;
      EXPECT_FALSE(surface.valid());
   }
}

TEST(Surface, CopiesShareMemoryAndMarks)
{
   Surface surface;
   // The shape is set without memory, so the data object exists while its buffer is still null.
   ASSERT_TRUE(surface.init(4, 2, Zb::Image::kFormatYUY2, false, 8, 16, 8));
   EXPECT_EQ(surface.getDataRep()->getBuffer(), nullptr) << "no memory until it is set";
   // Copied before the memory and the transparency are set, so finding them in `surface` proves
   // that the data is shared and was not duplicated.
   Surface copy = surface;

   // 16 bytes are the two rows of 8 that the shape calls for.
   Zb::Ptr<iMemHolder> memory(new ByteBufferImpl(16));
   copy.setDataPtr(memory);
   copy.setTransparency(2);

   EXPECT_EQ(surface.getDataRep()->getBuffer(), memory->getBuffer());
   EXPECT_EQ(surface.getTransparency(), 2);
}

TEST(Surface, DataRepTakesTheVideoDescriptions)
{
   Surface surface;
   ASSERT_TRUE(surface.init(4, 2, Zb::Image::kFormatYUY2, true, 8, 16, 8));
   Zb::Image::Video::Data video;
   video.setScanMode(1);
   video.setAspect(2);
   // The values and the "set" mark are separate, and both have to survive the round trip.
   video.markSet(true);
   Zb::Image::VideoSample::Data sample;
   sample.setColourSpace(709);
   sample.setRange(1);
   sample.setChromaSiting(2);
   sample.setFieldOrder(1);
   sample.markSet(true);

   surface.getDataRep()->setVideoData(video);
   surface.getDataRep()->setVideoSampleData(sample);

   // Read back through a fresh getDataRep() call, so the descriptions must be held by the
   // surface's shared data.
   const Zb::Image::Video::Data gotVideo = surface.getDataRep()->getVideoData();
   EXPECT_EQ(gotVideo.getScanMode(), 1);
   EXPECT_EQ(gotVideo.getAspect(), 2);
   EXPECT_TRUE(gotVideo.isSet());
   const Zb::Image::VideoSample::Data gotSample = surface.getDataRep()->getVideoSampleData();
   EXPECT_EQ(gotSample.getColourSpace(), 709);
   EXPECT_EQ(gotSample.getRange(), 1);
   EXPECT_EQ(gotSample.getChromaSiting(), 2);
   EXPECT_EQ(gotSample.getFieldOrder(), 1);
   EXPECT_TRUE(gotSample.isSet());
}
