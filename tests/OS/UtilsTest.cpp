/*
 * Checks the platform utilities: text conversion between bytes, wide characters and UTF-8, clocks,
 * UUIDs, error reports, stack traces and log records. Text is compared by its stored size instead
 * of up to a terminator, because embedded zeros have to survive conversion. Malformed input is
 * expected to give replacement characters, not an error or a shortened result. The prefix of a log
 * record depends on the name of the running program, so that test copies a small probe program
 * under different names and reads its output.
 */
#include "OS/Mac/Utils.h"

#include "OS/iOperatingSystem.h"
#include "support/Files.h"
#include "support/Text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <sys/wait.h>

using ZbTest::wstring;

namespace {

iUtils* utils()
{
   return OS()->utils();
}

// Takes the length from the string itself, so that an embedded zero does not end the comparison
// early.
std::string bytes(const LightweightString<char>& s)
{
   return std::string(s.c_str(), s.size());
}

// A string of exactly these characters, zeros included: copying text stops at its first zero.
LightweightString<wchar_t> exactly(const std::wstring& text)
{
   // Made at full length first and then overwritten in place, which leaves the size right even if
   // the text begins with a zero.
   LightweightString<wchar_t> s(unsigned(text.size()), L' ');
   std::copy(text.begin(), text.end(), const_cast<wchar_t*>(s.c_str()));
   return s;
}

} // namespace

TEST(UtilsText, WideningAndNarrowingKeepEveryByte)
{
   // Widening keeps the sign of the byte: 0xE9 is 233, which as a signed char is 233 - 256 = -23.
   EXPECT_EQ(utils()->widen("\xE9")[0], wchar_t(-23));
   EXPECT_EQ(bytes(utils()->narrow(L"\u00e9")), "\xE9");
   // U+0100 is the first value that does not fit in one byte, and it becomes an underscore.
   EXPECT_EQ(bytes(utils()->narrow(L"a\u0100b")), "a_b");
   EXPECT_TRUE(utils()->widen(nullptr).empty());
   EXPECT_TRUE(utils()->narrow(nullptr).empty());

   std::string all;
   // Starts at 1 because a zero would end the text. The upper half, 128 to 255, turns negative
   // when widened and must still come back as the same bytes.
   for (int b = 1; b < 256; ++b)
      all += char(b);
   EXPECT_EQ(bytes(utils()->narrow(utils()->widen(all.c_str()).c_str())), all);
}

TEST(UtilsText, ToUTF8EncodesScalarValuesAndReplacesOthers)
{
   // Covers each encoded length: one byte for h, two for U+00E9, three for U+20AC and four for
   // U+1F600.
   EXPECT_EQ(bytes(utils()->toUTF8(L"h\u00e9\u20ac\U0001F600")), "h\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
   EXPECT_TRUE(utils()->toUTF8(LightweightString<wchar_t>()).empty());
   const struct
   {
      std::wstring text;
      // The first expected text is split into two literals because b is a hex digit and would
      // otherwise be read as part of the \xBD escape.
      std::string expected;
   } cases[] = {
      {std::wstring(L"a") + wchar_t(-23) + L"b", "a\xEF\xBF\xBD"
                                                 "b"}, // a negative value, as widen makes
      {std::wstring(L"photo-") + wchar_t(0xD800) + L".png", "photo-\xEF\xBF\xBD.png"},
      {std::wstring(L"x") + wchar_t(0x110000), "x\xEF\xBF\xBD"},
      {std::wstring(L"a\0b\0", 4), std::string("a\0b\0", 4)},
      {std::wstring(L"\0", 1), std::string("\0", 1)},
   };
   for (const auto& c : cases) {
      EXPECT_EQ(bytes(utils()->toUTF8(exactly(c.text))), c.expected)
         << "character values stand for themselves, nothing else is lost";
   }
}

TEST(UtilsText, FromUTF8ReplacesEveryMalformedByteAndNothingElse)
{
   const struct
   {
      const char* text;
      // -1 means up to the terminating zero, and 0 means no text at all. A positive length counts
      // bytes, zeros included, and stops there even if more follows.
      int length;
      // A sequence that fails costs one replacement per byte. In E2 82 z the lead byte lacks its
      // second continuation and is replaced, then 82 stands alone and is replaced too, and z is
      // kept.
      std::wstring expected;
   } cases[] = {
      {"h\xC3\xA9", -1, L"h\u00e9"},
      {"h\xC3\xA9", 0, L""},
      {"", -1, L""},
      {nullptr, -1, L""},
      {"h\xC3\xA9xyz", 3, L"h\u00e9"},
      {"\xE2\x82\xAC\xF0\x9F\x98\x80", -1, L"\u20ac\U0001F600"},
      {"a\0b", 3, std::wstring(L"a\0b", 3)},                   // an embedded zero is a character
      {"ab\xC3", -1, L"ab\uFFFD"},                             // lone lead byte
      {"\xE2\x82z", -1, L"\uFFFD\uFFFDz"},                     // lead byte without all its continuations
      {"\x80\xAF", -1, L"\uFFFD\uFFFD"},                       // stray continuation bytes are never '/'
      {"\xCD\xA0\x80", -1, L"\u0360\uFFFD"},                   // never an unpaired surrogate
      {"\xF4\x90\x80\x80z", -1, L"\uFFFD\uFFFD\uFFFD\uFFFDz"}, // above U+10FFFF
      {"\xC0\xAF", -1, L"\uFFFD\uFFFD"},                       // overlong '/'
      {"a\xC0\x80", -1, L"a\uFFFD\uFFFD"},                     // overlong NUL
      {"\xE0\x80\xAF", -1, L"\uFFFD\uFFFD\uFFFD"},             // overlong, three bytes
      {"\xED\xA0\x80!", -1, L"\uFFFD\uFFFD\uFFFD!"},           // surrogate
      {"\xF5\xFF", -1, L"\uFFFD\uFFFD"},                       // bytes that begin no sequence
   };
   for (const auto& c : cases)
      EXPECT_EQ(wstring(utils()->fromUTF8(c.text, c.length)), c.expected) << (c.text ? c.text : "(null)");
}

TEST(UtilsText, ATextRoundTripsWholeThroughUTF8)
{
   // These sit at the edges: U+07FF and U+0800 are where two bytes become three, U+10000 is the
   // first with four and U+10FFFF the last of all. U+FFFD is also an ordinary character and must
   // survive.
   const std::wstring texts[] = {
      L"photo-\u0360.png",
      std::wstring(L"\0a\0\0b\0", 6),
      L"\U0010FFFF\uFFFD\uE000\u07FF\u0800\U00010000",
   };
   for (const std::wstring& text : texts) {
      const LightweightString<char> utf8 = utils()->toUTF8(exactly(text));
      EXPECT_EQ(wstring(utils()->fromUTF8(utf8.c_str(), int(utf8.size()))), text);
   }
}

TEST(UtilsClock, CountsWholeMillisecondsOfOneMonotonicClock)
{
   const double first = utils()->timeNow();
   EXPECT_EQ(first, double(int64_t(first))) << "whole milliseconds";
   const uint64_t ticks = utils()->getTimeNano();
   const double second = utils()->timeNow();
   EXPECT_LE(first, second);
   // 10000 ticks make one millisecond. The tolerance covers rounding and the time that passes
   // between the two calls.
   EXPECT_NEAR(double(ticks) / 10000.0, second, 2.0) << "100-ns ticks of the same clock";
   EXPECT_GE(utils()->elapsedTime(), 0.0);
}

TEST(UtilsMisc, UUIDsAreFreshVersionFourValues)
{
   const Zb::UUID a = utils()->generateUUID();
   const Zb::UUID b = utils()->generateUUID();
   EXPECT_NE(a, b);
   // The upper half of byte 6 holds the version. The top two bits of byte 8 hold the variant,
   // binary 10, so 0x80 to 0xBF pass the next check.
   EXPECT_EQ(a.bytes[6] >> 4, 4);
   EXPECT_EQ(a.bytes[8] & 0xC0, 0x80);
}

TEST(UtilsMisc, ErrorReportsAreThoseOfThisPlatform)
{
   errno = 2;
   // The answer is 33 while errno holds 2, so errno is not simply passed through.
   EXPECT_EQ(utils()->getLastError(), 33);
   EXPECT_TRUE(utils()->getSystemErrorString().empty());
   EXPECT_FALSE(utils()->checkAndFixFloatPrecision());
   utils()->outputDebug("debug line from the tests");
}

// C linkage keeps the name unmangled, default visibility lets the symbol be exported for lookup,
// and noinline gives the function a frame of its own.
extern "C" __attribute__((visibility("default"), noinline)) void zbStacktraceCaller(iUtils::StringVector& lines)
{
   utils()->getStacktrace(lines);
   asm volatile(""); // keeps the call from becoming a tail call
}

TEST(UtilsStacktrace, StartsWithTheCallerOfGetStacktrace)
{
   iUtils::StringVector lines;
   zbStacktraceCaller(lines);
#if defined(__SANITIZE_ADDRESS__)
   const size_t first = 1; // the sanitizer's interceptor of backtrace is one more frame
#else
   const size_t first = 0;
#endif
   ASSERT_GT(lines.size(), first);
   EXPECT_THAT(lines[first].c_str(), testing::HasSubstr("zbStacktraceCaller"));
}

namespace {

// Runs the probe under the given file name and returns what it printed.
std::string runProbeAs(const std::string& name)
{
   const std::filesystem::path copy = ZbTest::homeFile(name);
   // Copying keeps the permission bits, so the copy can be run. Overwriting lets the test be
   // repeated with the same name.
   std::filesystem::copy_file(LOG_RECORD_PROBE, copy, std::filesystem::copy_options::overwrite_existing);
   FILE* pipe = popen(copy.c_str(), "r");
   std::string out;
   std::array<char, 256> buffer;
   // A line longer than the buffer arrives in pieces, which are simply joined. If the pipe could
   // not be opened the loop is skipped and the check below fails on -1.
   while (pipe && fgets(buffer.data(), int(buffer.size()), pipe))
      out += buffer.data();
   EXPECT_EQ(pipe ? pclose(pipe) : -1, 0);
   return out;
}

} // namespace

TEST(UtilsLog, RecordsCarryATimeStampAndTheDateInSarnFablePrograms)
{
   const std::string stamp = "\\d\\d:\\d\\d:\\d\\d\\.\\d{3}: ";
   const std::string date = "\\d{4}-\\d\\d-\\d\\d ";
   const std::string plain = runProbeAs("editor-probe");
   // regex_match has to cover the whole output, so an extra record or a stray date also fails.
   EXPECT_TRUE(std::regex_match(plain, std::regex(stamp + "x\n" + stamp + "w\xC3\xA9\n"))) << plain;
   const std::string dated = runProbeAs("SARNFABLE-probe");
   EXPECT_TRUE(std::regex_match(dated, std::regex(date + stamp + "x\n" + date + stamp + "w\xC3\xA9\n"))) << dated;
}

TEST(UtilsLog, WritesToTheStreamItIsGiven)
{
   FILE* file = tmpfile();
   ASSERT_NE(file, nullptr);
   utils()->log("to a file\n", file);
   // The position is at the end after writing, and a stream must be repositioned before it
   // switches from writing to reading.
   std::rewind(file);
   char line[128] = {};
   ASSERT_NE(fgets(line, sizeof(line), file), nullptr);
   EXPECT_TRUE(std::regex_match(line, std::regex("\\d\\d:\\d\\d:\\d\\d\\.\\d{3}: to a file\n"))) << line;
   fclose(file);
}
