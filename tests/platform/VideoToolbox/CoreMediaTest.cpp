/*
 * Checks the CoreMedia objects that video code passes around: times, format descriptions, block
 * buffers and sample buffers. The tests build them from constants and small stack arrays and read
 * them back through the getters, so no codec is involved. Ownership is followed through retain
 * counts and a free callback. Where a creation call is refused, the test expects a specific error
 * code and a null result.
 */
#include "VideoTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace VideoTest;

TEST(CMTime, MakeIsValidOnlyWithAPositiveTimescale)
{
   const CMTime time = CMTimeMake(7, 1);
   EXPECT_TRUE(CMTIME_IS_VALID(time));
   EXPECT_EQ(time.value, 7);
   EXPECT_EQ(time.timescale, 1);
   // The value is 7 as above, so the zero timescale alone decides. A time in seconds is value /
   // timescale, which has no meaning over zero.
   EXPECT_TRUE(CMTIME_IS_INVALID(CMTimeMake(7, 0)));
   EXPECT_TRUE(CMTIME_IS_INVALID(kCMTimeInvalid));
}

TEST(CMFormatDescription, KeepsCodecTypeAndDimensions)
{
   Held<CMVideoFormatDescriptionRef> description;
   ASSERT_EQ(CMVideoFormatDescriptionCreate(kCFAllocatorDefault, fourCC("apch"), 1920, 1080, nullptr, description.out()),
             noErr);
   EXPECT_EQ(CMFormatDescriptionGetMediaSubType(description), fourCC("apch"));
   EXPECT_EQ(CMFormatDescriptionGetMediaType(description), kCMMediaType_Video);
   EXPECT_EQ(CMVideoFormatDescriptionGetDimensions(description).width, 1920);
   EXPECT_EQ(CMVideoFormatDescriptionGetDimensions(description).height, 1080);

   // Only the width is out of range here; codec and height match the accepted call above.
   CMVideoFormatDescriptionRef refused = nullptr;
   EXPECT_EQ(CMVideoFormatDescriptionCreate(kCFAllocatorDefault, fourCC("apch"), -1, 1080, nullptr, &refused),
             kCMFormatDescriptionError_InvalidParameter);
   EXPECT_EQ(refused, nullptr);
}

TEST(CMBlockBuffer, WrapsMemoryInPlaceAndFreesItOnlyWhenAsked)
{
   // Fifteen characters and the terminator fill the 16 bytes. Passing kCFAllocatorNull as the
   // block's allocator keeps the buffer from trying to free this stack array.
   char bytes[16] = "0123456789abcde";
   Held<CMBlockBufferRef> wrapped;
   // Offset 2 and length 10 expose bytes[2] to bytes[11], so the buffer reports 10 bytes and not
   // the 16 of the block.
   ASSERT_EQ(CMBlockBufferCreateWithMemoryBlock(kCFAllocatorDefault, bytes, sizeof(bytes), kCFAllocatorNull, nullptr,
                                                2, 10, 0, wrapped.out()),
             kCMBlockBufferNoErr);
   EXPECT_EQ(CMBlockBufferGetDataLength(wrapped), 10u);
   char* pointer = nullptr;
   // Offsets count from the start of the buffer's own range: 1 here plus the 2 given at creation
   // is bytes + 3. No temporary block is needed, because the range is contiguous.
   ASSERT_EQ(CMBlockBufferAccessDataBytes(wrapped, 1, 4, nullptr, &pointer), kCMBlockBufferNoErr);
   EXPECT_EQ(pointer, bytes + 3) << "a contiguous range is read in place, not copied";

   // A custom source frees its block exactly once, when the buffer goes.
   static int freed;
   // A lambda passed as a C function pointer can't capture, so the counter is static and has to be
   // reset for repeated runs in one process.
   freed = 0;
   // The allocate function can stay null because the memory is handed in ready made.
   CMBlockBufferCustomBlockSource source{0, nullptr, [](void*, void*, size_t) { ++freed; }, nullptr};
   CMBlockBufferRef owned = nullptr;
   ASSERT_EQ(CMBlockBufferCreateWithMemoryBlock(kCFAllocatorDefault, bytes, sizeof(bytes), kCFAllocatorNull, &source,
                                                0, sizeof(bytes), 0, &owned),
             kCMBlockBufferNoErr);
   // Creation gave one reference and this adds a second. The first release therefore must not free
   // the block, and the second must.
   CFRetain(owned);
   CFRelease(owned);
   EXPECT_EQ(freed, 0);
   CFRelease(owned);
   EXPECT_EQ(freed, 1);
}

TEST(CMBlockBuffer, RefusesRangesOutsideTheBlock)
{
   char bytes[8] = {};
   // The block has 8 bytes. 0+8 fits exactly, offset 9 lies past the end even with no length, and
   // 4+5 ends at 9, one byte too far, which is blamed on the length.
   const struct
   {
      size_t offset, length;
      OSStatus status;
   } cases[] = {{0, 8, kCMBlockBufferNoErr},
                {9, 0, kCMBlockBufferBadOffsetParameterErr},
                {4, 5, kCMBlockBufferBadLengthParameterErr}};
   for (const auto& c : cases) {
      CMBlockBufferRef buffer = nullptr;
      EXPECT_EQ(CMBlockBufferCreateWithMemoryBlock(kCFAllocatorDefault, bytes, sizeof(bytes), kCFAllocatorNull,
                                                   nullptr, c.offset, c.length, 0, &buffer),
                c.status)
         << c.offset << "+" << c.length;
      EXPECT_EQ(buffer != nullptr, c.status == kCMBlockBufferNoErr);
      if (buffer)
         CFRelease(buffer);
   }
}

TEST(CMBlockBuffer, ChainedRangesAreCopiedIntoTheTemporaryBlock)
{
   char first[4] = {'a', 'b', 'c', 'd'};
   char second[4] = {'e', 'f', 'g', 'h'};
   Held<CMBlockBufferRef> a, b, chain;
   ASSERT_EQ(CMBlockBufferCreateWithMemoryBlock(nullptr, first, 4, kCFAllocatorNull, nullptr, 0, 4, 0, a.out()), 0);
   ASSERT_EQ(CMBlockBufferCreateWithMemoryBlock(nullptr, second, 4, kCFAllocatorNull, nullptr, 0, 4, 0, b.out()), 0);
   ASSERT_EQ(CMBlockBufferCreateEmpty(nullptr, 2, 0, chain.out()), 0);
   // Skipping one byte of the first block leaves "bcd"; the next call adds "ef" from the second,
   // which makes 5 bytes in all.
   ASSERT_EQ(CMBlockBufferAppendBufferReference(chain, a, 1, 0, 0), 0) << "length 0: to the end";
   ASSERT_EQ(CMBlockBufferAppendBufferReference(chain, b, 0, 2, 0), 0);
   EXPECT_EQ(CMBlockBufferGetDataLength(chain), 5u);
   // The first three bytes all come from one block, while 0 to 5 crosses into the next.
   EXPECT_TRUE(CMBlockBufferIsRangeContiguous(chain, 0, 3));
   EXPECT_FALSE(CMBlockBufferIsRangeContiguous(chain, 0, 5));

   char temporary[5] = {};
   char* pointer = nullptr;
   // No single address covers both blocks, so the bytes are gathered in the caller's array and the
   // pointer leads there instead of into the chain.
   ASSERT_EQ(CMBlockBufferAccessDataBytes(chain, 0, 5, temporary, &pointer), kCMBlockBufferNoErr);
   EXPECT_EQ(pointer, temporary);
   EXPECT_EQ(std::memcmp(temporary, "bcdef", 5), 0);
   // 2+4 ends at 6, past the 5 bytes of the chain.
   EXPECT_EQ(CMBlockBufferAccessDataBytes(chain, 2, 4, temporary, &pointer), kCMBlockBufferBadLengthParameterErr);
}

TEST(CMSampleBuffer, RetainsItsDataAndDescriptionAndKeepsTiming)
{
   char bytes[32] = {};
   Held<CMBlockBufferRef> block;
   Held<CMVideoFormatDescriptionRef> description;
   ASSERT_EQ(CMBlockBufferCreateWithMemoryBlock(nullptr, bytes, 32, kCFAllocatorNull, nullptr, 0, 32, 0, block.out()),
             0);
   ASSERT_EQ(CMVideoFormatDescriptionCreate(nullptr, fourCC("apcn"), 64, 32, nullptr, description.out()), 0);
   // In order: a duration of 1/25 s, a presentation time of 3/25 s and no decode time.
   const CMSampleTimingInfo timing{CMTimeMake(1, 25), CMTimeMake(3, 25), kCMTimeInvalid};
   const size_t size = 32;
   CMSampleBufferRef sample = nullptr;
   ASSERT_EQ(CMSampleBufferCreate(nullptr, block, true, nullptr, nullptr, description, 1, 1, &timing, 1, &size,
                                  &sample),
             noErr);
   // One reference is the test's and the other the sample's. Both counts must fall back to 1 once
   // the sample is released.
   EXPECT_EQ(retainCount(block), 2);
   EXPECT_EQ(retainCount(description), 2);
   EXPECT_EQ(CMSampleBufferGetDataBuffer(sample), block.get());
   EXPECT_EQ(CMSampleBufferGetFormatDescription(sample), description.get());
   EXPECT_EQ(CMSampleBufferGetPresentationTimeStamp(sample).value, 3);
   EXPECT_EQ(CMSampleBufferGetTotalSampleSize(sample), 32u);
   CFRelease(sample);
   EXPECT_EQ(retainCount(block), 1);
   EXPECT_EQ(retainCount(description), 1);

   CMSampleBufferRef refused = nullptr;
   // Three timing entries for two samples can't be matched up: the count has to be 0, 1 or the
   // number of samples.
   EXPECT_EQ(CMSampleBufferCreate(nullptr, block, true, nullptr, nullptr, description, 2, 3, nullptr, 0, nullptr,
                                  &refused),
             kCMSampleBufferError_InvalidEntryCount);
   EXPECT_EQ(refused, nullptr);
}
