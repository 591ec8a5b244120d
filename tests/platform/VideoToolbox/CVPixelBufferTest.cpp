/*
 * Checks how pixel buffers lay out their memory, what creation refuses, and how locks and releases
 * are counted. Some buffers allocate their own rows, which may be longer than the format's
 * minimum; others wrap bytes the test supplies, with a fixed row length and a callback for the
 * final release. Locks are counted separately from references, and each must be matched by one
 * unlock.
 */
#include "VideoTestSupport.h"

#include <gtest/gtest.h>

using namespace VideoTest;

TEST(CVPixelBuffer, RowsHoldAWholeRowOfEachFormat)
{
   // Widths are rounded up to the format's whole group of pixels. 8-bit 4:2:2 stores pairs in 4
   // bytes, so 1921 pixels take 961 pairs, or 3844 bytes. 10-bit 4:2:2 stores 48 pixels in 128
   // bytes, so 49 pixels take two blocks, or 256.
   const struct
   {
      OSType format;
      size_t width, minimumRowBytes;
   } cases[] = {
      {kCVPixelFormatType_422YpCbCr8_yuvs, 1920, 3840}, {kCVPixelFormatType_422YpCbCr8, 1921, 3844},
      {kCVPixelFormatType_32BGRA, 1920, 7680},          {kCVPixelFormatType_32ARGB, 100, 400},
      {kCVPixelFormatType_422YpCbCr10, 1920, 5120},     {kCVPixelFormatType_422YpCbCr10, 49, 256},
      {kCVPixelFormatType_422YpCbCr16, 1920, 7680},     {kCVPixelFormatType_444YpCbCr10, 1920, 7680},
      {kCVPixelFormatType_4444AYpCbCr16, 1920, 15360},
   };
   for (const auto& c : cases) {
      EXPECT_EQ(CVPixelFormatGetMinimumBytesPerRow(c.format, c.width), c.minimumRowBytes) << c.format;
      Held<CVPixelBufferRef> picture;
      ASSERT_EQ(CVPixelBufferCreate(kCFAllocatorDefault, c.width, 2, c.format, nullptr, picture.out()),
                kCVReturnSuccess);
      const size_t rowBytes = CVPixelBufferGetBytesPerRow(picture);
      EXPECT_GE(rowBytes, c.minimumRowBytes) << c.format;
      EXPECT_EQ(reinterpret_cast<uintptr_t>(CVPixelBufferGetBaseAddress(picture)) % 64, 0u);
      // The size counts both rows at their actual length, padding included.
      EXPECT_EQ(CVPixelBufferGetDataSize(picture), 2 * rowBytes);
   }
}

TEST(CVPixelBuffer, RowLengthsBeyondSixteenBitsAreKept)
{
   Held<CVPixelBufferRef> picture;
   ASSERT_EQ(CVPixelBufferCreate(kCFAllocatorDefault, 16384, 1, kCVPixelFormatType_4444AYpCbCr16, nullptr,
                                 picture.out()),
             kCVReturnSuccess);
   // 16384 pixels of 8 bytes each. Kept in sixteen bits, this length would read as 0.
   EXPECT_EQ(CVPixelBufferGetBytesPerRow(picture), 131072u);
}

TEST(CVPixelBuffer, CreationRefusesWhatItCannotHold)
{
   CVPixelBufferRef picture = nullptr;
   EXPECT_EQ(CVPixelBufferCreate(kCFAllocatorDefault, 16, 16, fourCC("none"), nullptr, &picture),
             kCVReturnInvalidPixelFormat);
   EXPECT_EQ(CVPixelBufferCreate(kCFAllocatorDefault, 0, 16, kCVPixelFormatType_32BGRA, nullptr, &picture),
             kCVReturnInvalidSize);
   uint8_t bytes[64 * 4] = {};
   // The array has all 256 bytes the row needs, so only the stated row length, one byte short, is
   // at fault.
   EXPECT_EQ(CVPixelBufferCreateWithBytes(kCFAllocatorDefault, 64, 1, kCVPixelFormatType_32BGRA, bytes, 255, nullptr,
                                          nullptr, nullptr, &picture),
             kCVReturnInvalidArgument)
      << "a row of 64 BGRA pixels needs 256 bytes";
   // Checked once for all three calls: none of them may store a buffer when it fails.
   EXPECT_EQ(picture, nullptr);
}

TEST(CVPixelBuffer, WrappedBytesStayInPlaceAndTheReleaseCallbackRunsOnce)
{
   // The callback is a plain function pointer, so its lambda can't capture locals; it reports
   // through statics and the context pointer. The count is reset below because statics keep their
   // values if the test is repeated in one process.
   static int released;
   static const void* releasedBase;
   released = 0;
   uint8_t bytes[8 * 4 * 2] = {};
   int refCon = 0;
   CVPixelBufferRef picture = nullptr;
   ASSERT_EQ(CVPixelBufferCreateWithBytes(
                kCFAllocatorDefault, 8, 2, kCVPixelFormatType_32BGRA, bytes, 32,
                [](void* context, const void* base) {
                   ++*static_cast<int*>(context);
                   ++released;
                   releasedBase = base;
                },
                &refCon, nullptr, &picture),
             kCVReturnSuccess);
   EXPECT_EQ(CVPixelBufferGetBaseAddress(picture), bytes);
   EXPECT_EQ(CVPixelBufferGetBytesPerRow(picture), 32u);
   // References go from 1 to 2 and back to 1, so the callback must not have run yet. The release
   // after that takes the last one.
   CVPixelBufferRetain(picture);
   CVPixelBufferRelease(picture);
   EXPECT_EQ(released, 0);
   CVPixelBufferRelease(picture);
   EXPECT_EQ(released, 1);
   EXPECT_EQ(refCon, 1);
   EXPECT_EQ(releasedBase, bytes);
}

TEST(CVPixelBuffer, UnlockingMoreThanLockedIsAnError)
{
   Held<CVPixelBufferRef> picture;
   ASSERT_EQ(CVPixelBufferCreate(kCFAllocatorDefault, 4, 4, kCVPixelFormatType_32BGRA, nullptr, picture.out()), 0);
   // A refused unlock must leave the count at 0. Had it dropped to -1, the two locks below would
   // bring it only to 1, and the second unlock would fail.
   EXPECT_EQ(CVPixelBufferUnlockBaseAddress(picture, 0), kCVReturnError);
   EXPECT_EQ(CVPixelBufferLockBaseAddress(picture, 0), kCVReturnSuccess);
   EXPECT_EQ(CVPixelBufferLockBaseAddress(picture, kCVPixelBufferLock_ReadOnly), kCVReturnSuccess);
   // Unlocked in the order they were locked, not the reverse: each unlock repeats the flags of one
   // lock, but the pairs needn't nest.
   EXPECT_EQ(CVPixelBufferUnlockBaseAddress(picture, 0), kCVReturnSuccess);
   EXPECT_EQ(CVPixelBufferUnlockBaseAddress(picture, kCVPixelBufferLock_ReadOnly), kCVReturnSuccess);
   EXPECT_EQ(CVPixelBufferUnlockBaseAddress(picture, 0), kCVReturnError);
}
