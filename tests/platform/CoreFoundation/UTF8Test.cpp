// The one UTF-8 encoder and decoder: what it writes, what it reads from valid and invalid
// bytes, and how it counts UTF-16 units.

#include "platform/CoreFoundation/UTF8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

TEST(UTF8, AppendsTheShortestFormOfEveryValue)
{
   const struct
   {
      uint32_t value;
      const char* bytes;
   } cases[] = {
      {0x41, "A"},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0xE9, "\xC3\xA9"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0x20AC, "\xE2\x82\xAC"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x1F600, "\xF0\x9F\x98\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {0xD800, "\xED\xA0\x80"}, // written as given: refusing it is the caller's choice
   };
   for (const auto& c : cases) {
      std::string out;
      utf8::append(out, c.value);
      EXPECT_EQ(out, c.bytes) << std::hex << "U+" << c.value;
   }
   std::string nul;
   utf8::append(nul, 0);
   EXPECT_EQ(nul, std::string(1, '\0'));
}

TEST(UTF8, ScalarValuesExcludeSurrogatesAndValuesAboveTheLast)
{
   const struct
   {
      uint32_t value;
      bool scalar;
   } cases[] = {
      {0, true},       {0xD7FF, true},    {0xD800, false},    {0xDFFF, false},
      {0xE000, true},  {0x10FFFF, true},  {0x110000, false},  {0xFFFFFFFF, false},
   };
   for (const auto& c : cases)
      EXPECT_EQ(utf8::isScalarValue(c.value), c.scalar) << std::hex << "U+" << c.value;
}

TEST(UTF8, ARunIsALeadWithEveryContinuationByteAfterIt)
{
   const struct
   {
      const char* text;
      uint32_t value;
      uint32_t expected;
      uint32_t seen;
      bool leadValid;
      bool wellFormed;
   } cases[] = {
      {"A", 0x41, 1, 1, true, true},
      {"\xC3\xA9z", 0xE9, 2, 2, true, true},                  // ends before the next lead
      {"\xE2\x82\xAC", 0x20AC, 3, 3, true, true},
      {"\xF0\x9F\x98\x80", 0x1F600, 4, 4, true, true},
      {"\xC3", 0x03, 2, 1, true, false},                      // a lone lead: its own bits
      {"\xE2\x82z", 0x82, 3, 2, true, false},                 // cut short
      {"\xC3\xA9\xA9", 0x3A69, 2, 3, true, false},            // an excess continuation shifts in
      {"a\x80", 0x1840, 1, 2, true, false},                   // even after a single byte
      {"\x80\x81", 0x01, 0, 2, false, false},                 // no lead at the start
      {"\xC0\xAF", 0x2F, 2, 2, true, false},                  // overlong '/'
      {"\xE0\x80\x80", 0x00, 3, 3, true, false},              // overlong NUL
      {"\xED\xA0\x80", 0xD800, 3, 3, true, false},            // a surrogate
      {"\xF4\x90\x80\x80", 0x110000, 4, 4, true, false},      // above U+10FFFF
      {"\xF8\x88\x80\x80", 0x8000, 4, 4, false, false},       // no sequence begins with 0xF8
      {"\xFF", 0x07, 4, 1, false, false},
   };
   for (const auto& c : cases) {
      const utf8::Run run = utf8::nextRun(c.text, std::strlen(c.text), 0);
      EXPECT_EQ(run.value, c.value) << c.text;
      EXPECT_EQ(run.expected, c.expected) << c.text;
      EXPECT_EQ(run.seen, c.seen) << c.text;
      EXPECT_EQ(run.leadValid, c.leadValid) << c.text;
      EXPECT_EQ(utf8::isWellFormed(run), c.wellFormed) << c.text;
   }
   const char text[] = "x\xC3\xA9";
   const utf8::Run second = utf8::nextRun(text, 3, 1);
   EXPECT_EQ(second.value, 0xE9u) << "a run may begin anywhere in the text";
   EXPECT_EQ(second.seen, 2u);
}

TEST(UTF8, CountsUTF16UnitsByLeadBytes)
{
   const struct
   {
      const char* text;
      size_t units;
   } cases[] = {
      {"", 0},
      {"abc", 3},
      {"h\xC3\xA9", 2},
      {"\xE2\x82\xAC", 1},
      {"\xF0\x9F\x98\x80", 2},              // a surrogate pair
      {"\x80\x80", 0},                      // continuation bytes count nothing
      {"\xC3", 1},                          // unchecked: a lone lead counts
   };
   for (const auto& c : cases)
      EXPECT_EQ(utf8::utf16Length(c.text), c.units) << c.text;
}
