// Platform strings made from UTF-32 text: their UTF-8 and their length in UTF-16 units.

#include "platform/CoreFoundation/CFString.h"

#include <gtest/gtest.h>

#include <string>

TEST(CFString, UTF32TextKeepsItsCharactersAndCountsUTF16Units)
{
   const struct
   {
      std::u32string text;
      const char* utf8; // null: no string
      CFIndex units;
   } cases[] = {
      {U"", "", 0},
      {U"Caf\u00e9", "Caf\xC3\xA9", 4},
      {U"A\U0001D400B", "A\xF0\x9D\x90\x80" "B", 4}, // outside the basic plane: two units
      {U"\U0010FFFF\U00010000", "\xF4\x8F\xBF\xBF\xF0\x90\x80\x80", 4},
      {std::u32string(1, char32_t(0xD800)), nullptr, 0}, // a lone surrogate
      {std::u32string(1, char32_t(0x110000)), nullptr, 0},
   };
   for (const auto& c : cases) {
      const CFStringRef s = CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(c.text.data()),
                                                    CFIndex(c.text.size() * 4), kCFStringEncodingUTF32LE, false);
      if (!c.utf8) {
         EXPECT_EQ(s, nullptr) << "case " << (&c - cases);
         continue;
      }
      ASSERT_NE(s, nullptr) << "case " << (&c - cases);
      EXPECT_STREQ(CFStringGetCStringPtr(s, kCFStringEncodingUTF8), c.utf8) << "case " << (&c - cases);
      EXPECT_EQ(CFStringGetLength(s), c.units) << "case " << (&c - cases);
      CFRelease(s);
   }
}
