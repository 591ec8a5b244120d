/*
 * Checks conversions between wide text, UTF-8, ASCII bytes and numbers. Most tests walk a table of
 * inputs and expected results, and some convert back to show that nothing was lost. Reading a
 * number never fails loudly: text that is not wholly a number gives the caller's default.
 */
#include "outside/utility/StringConversion.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

using ZbTest::wstring;

namespace {

} // namespace

TEST(StringConversion, UTF8RoundTripsThroughTheOSUtilities)
{
   const WString text(L"h\u00e9\u20ac\U0001F600");
   const LightweightString<char> utf8 = toUTF8(text);
   EXPECT_STREQ(utf8.c_str(), "h\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
   EXPECT_EQ(wstring(fromUTF8(utf8)), wstring(text));
   EXPECT_TRUE(toUTF8(WString()).empty());
   EXPECT_TRUE(fromUTF8(LightweightString<char>()).empty());
}

TEST(StringConversion, MalformedUTF8BecomesReplacementCharactersAndNeverEmptiesTheText)
{
   // CD A0 is a valid pair for U+0360, so just the stray 80 after it is replaced. C0 AF is an
   // overlong form of a slash and must become two replacement characters, not a slash. The literal
   // before "b" is split because a hex escape would take the b as another digit.
   const struct
   {
      const char* bytes;
      std::wstring text;
   } cases[] = {
      {"photo-\xCD\xA0\x80.png", L"photo-\u0360\uFFFD.png"},
      {"a\x80\xAF"
       "b",
       L"a\uFFFD\uFFFDb"},
      {"\xC0\xAF", L"\uFFFD\uFFFD"},
   };
   for (const auto& c : cases) {
      const WString text = fromUTF8(LightweightString<char>(c.bytes));
      EXPECT_EQ(wstring(text), c.text) << c.bytes;
      EXPECT_EQ(wstring(fromUTF8(toUTF8(text))), c.text) << "the decoded text round-trips whole";
   }
}

TEST(StringConversion, AsciiWidensEachByteUnsigned)
{
   EXPECT_EQ(wstring(Zb::WStringFromAscii("key=1")), L"key=1");
   // As a signed char, E9 is negative and would widen to a huge value instead of U+00E9.
   EXPECT_EQ(wstring(Zb::WStringFromAscii("\xE9")), L"\u00e9");
   EXPECT_TRUE(Zb::WStringFromAscii(LightweightString<char>()).empty());
}

TEST(StringConversion, IntegersAreWrittenInDecimal)
{
   // INT64_MIN has no positive counterpart in int64_t, so a conversion that negates first would
   // overflow on it.
   const struct
   {
      int64_t value;
      const char* text;
   } cases[] = {{0, "0"}, {42, "42"}, {-7, "-7"}, {INT64_MAX, "9223372036854775807"}, {INT64_MIN, "-9223372036854775808"}};
   for (const auto& c : cases) {
      EXPECT_STREQ(StringFromInteger(c.value).c_str(), c.text);
      EXPECT_EQ(toUTF8(Zb::WStringFromInteger(c.value)), LightweightString<char>(c.text));
   }
}

TEST(StringConversion, IntegerTextThatIsNotANumberGivesTheDefault)
{
   // The default is -1 so that a real 0 can be told from a refusal. 2147483648 is one above the
   // largest int and is refused, not clamped; surrounding blanks are allowed, trailing letters are
   // not.
   const struct
   {
      const wchar_t* text;
      int expected;
   } cases[] = {
      {L"42", 42},   {L" -17\t", -17}, {L"+5", 5},        {L"0", 0},         {L"2147483647", 2147483647},
      {L"", -1},     {L"  ", -1},      {L"abc", -1},      {L"12x", -1},      {L"1.5", -1},
      {L"+", -1},    {L"+-3", -1},     {L"2147483648", -1}, {L"\u0663", -1},
   };
   for (const auto& c : cases)
      EXPECT_EQ(Zb::IntFromWString(c.text, -1), c.expected) << c.text;
   EXPECT_EQ(Zb::IntFromWString(L"junk"), 0) << "the default default is 0";
}

TEST(StringConversion, FloatTextIsReadWithADecimalPoint)
{
   // "1,5" is refused whole rather than read as 1, and 1e999 gives the default rather than
   // infinity, although the text "inf" is accepted below.
   const struct
   {
      const wchar_t* text;
      double expected;
   } cases[] = {
      {L"2.5", 2.5}, {L" -1e3 ", -1000.0}, {L".25", 0.25}, {L"+0.1", 0.1}, {L"10", 10.0},
      {L"1,5", 0.0}, {L"abc", 0.0},        {L"", 0.0},     {L"1e999", 0.0}, {L"0x10", 0.0},
   };
   for (const auto& c : cases)
      EXPECT_DOUBLE_EQ(Zb::FloatFromWString(c.text), c.expected) << c.text;
   EXPECT_DOUBLE_EQ(Zb::FloatFromWString(L"?", -1.0), -1.0);
   EXPECT_TRUE(std::isinf(Zb::FloatFromWString(L"inf")));
}

TEST(StringConversion, FloatsAreWrittenInFixedNotation)
{
   // -0.001 rounds to zero and loses its sign. -1.25 is an exact tie in binary and goes to the
   // even digit, -1.2. Stripping must spare the zeros of 100, and 1e20 is too large to pass
   // through a 64-bit integer.
   const struct
   {
      double value;
      unsigned precision;
      bool strip;
      const wchar_t* text;
   } cases[] = {
      {2.5, 2, false, L"2.50"},     {2.5, 2, true, L"2.5"},    {3.0, 2, true, L"3"},       {0.0, 2, true, L"0"},
      {1234.5678, 2, false, L"1234.57"}, {-0.001, 2, false, L"0.00"}, {-0.001, 2, true, L"0"}, {-1.25, 1, false, L"-1.2"},
      {0.1, 0, false, L"0"},        {100.0, 0, true, L"100"},  {1e20, 1, false, L"100000000000000000000.0"},
   };
   for (const auto& c : cases)
      EXPECT_EQ(wstring(Zb::WStringFromFloat(c.value, c.precision, c.strip)), c.text) << c.value << " " << c.precision;
   EXPECT_DOUBLE_EQ(Zb::FloatFromWString(Zb::WStringFromFloat(0.75, 2, false)), 0.75);
}
