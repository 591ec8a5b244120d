/*
 * Checks the encoder list that VTCopyVideoEncoderList returns from two sides. The first test reads
 * the codec type and names of each entry and compares the set of types with six expected codes;
 * the second opens a 64 by 32 compression session for each listed type. Both keep the copied array
 * in a Held, so the entries borrowed from it stay valid throughout the loop.
 */
#include "VideoTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace VideoTest;

namespace {

std::string text(CFDictionaryRef entry, CFStringRef key)
{
   // A null pointer becomes an empty string, since std::string must not be built from null; the
   // test for non-empty names then fails instead of crashing.
   const char* value =
      CFStringGetCStringPtr(static_cast<CFStringRef>(CFDictionaryGetValue(entry, key)), kCFStringEncodingUTF8);
   return value ? value : "";
}

} // namespace

TEST(VTVideoEncoderList, ListsEachWorkingCodecOnceWithItsNames)
{
   Held<CFArrayRef> list;
   ASSERT_EQ(VTCopyVideoEncoderList(nullptr, list.out()), noErr);
   std::set<uint32_t> codecTypes;
   for (CFIndex i = 0; i < CFArrayGetCount(list); ++i) {
      const auto* entry = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(list, i));
      int32_t codecType = 0;
      ASSERT_TRUE(CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(entry, kVTVideoEncoderList_CodecType)),
                                   kCFNumberSInt32Type, &codecType));
      // insert().second is false for a type already in the set. The comparison at the end could
      // not show a repeat, because a set drops it.
      EXPECT_TRUE(codecTypes.insert(uint32_t(codecType)).second) << "listed twice: " << codecType;
      for (CFStringRef key : {kVTVideoEncoderList_EncoderID, kVTVideoEncoderList_CodecName,
                              kVTVideoEncoderList_EncoderName, kVTVideoEncoderList_DisplayName})
         EXPECT_FALSE(text(entry, key).empty());
      for (const char c : text(entry, kVTVideoEncoderList_EncoderName))
         EXPECT_LT(static_cast<unsigned char>(c), 0x80) << "encoder names are plain ASCII";
   }
   // libavcodec as installed by the setup script codes the whole Vellum family.
   const std::set<uint32_t> expected{fourCC("ap4x"), fourCC("ap4h"), fourCC("apch"),
                                     fourCC("apcn"), fourCC("apcs"), fourCC("apco")};
   EXPECT_EQ(codecTypes, expected);
}

TEST(VTVideoEncoderList, EveryListedCodecOpensACompressionSession)
{
   Held<CFArrayRef> list;
   ASSERT_EQ(VTCopyVideoEncoderList(nullptr, list.out()), noErr);
   for (CFIndex i = 0; i < CFArrayGetCount(list); ++i) {
      const auto* entry = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(list, i));
      int32_t codecType = 0;
      CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(entry, kVTVideoEncoderList_CodecType)),
                       kCFNumberSInt32Type, &codecType);
      // Declared before the session and so destroyed after it, as the session is given its address
      // for callbacks.
      Deliveries deliveries;
      Held<VTCompressionSessionRef> session;
      EXPECT_EQ(VTCompressionSessionCreate(nullptr, 64, 32, CMVideoCodecType(codecType), nullptr, nullptr, nullptr,
                                           Deliveries::compressionCallback, &deliveries, session.out()),
                noErr)
         << codecType;
   }
}
