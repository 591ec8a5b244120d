/*
 * Checks what the log writes for narrow, wide and unformatted records, and how names from outside
 * are made fit for a log line. The log goes to standard output, so a helper captures that stream
 * around the calls; the tests then search the text or compare its end, since a prefix comes before
 * a record's own text. The last test calls the quoting function directly and needs no capture.
 */
#include "outside/utility/Log.h"

#include "OS/LightweightString.h"
#include "outside/utility/StringConversion.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Takes a plain function pointer, so the lambdas passed in cannot capture and must build their
// data inside.
std::string captured(void (*write)())
{
   testing::internal::CaptureStdout();
   write();
   return testing::internal::GetCapturedStdout();
}

} // namespace

TEST(Log, FormatsNarrowAndWideRecordsIntoTheLog)
{
   const std::string narrow = captured([] { Log("%s %d\n", "Checking library versions..", 1); });
   EXPECT_NE(narrow.find("Checking library versions.. 1\n"), std::string::npos) << narrow;

   const std::string wide = captured([] { Log(L"%ls=%d\n", L"count", 3); });
   EXPECT_NE(wide.find("count=3\n"), std::string::npos) << wide;
}

TEST(Log, WritesLongWideRecordsWhole)
{
   const std::string log = captured([] {
      const std::wstring text(5000, L'w');
      Log(L"%ls|\n", text.c_str());
   });
   // The bar after the 5000 letters proves that the end of the record was kept.
   EXPECT_NE(log.find(std::string(5000, 'w') + "|\n"), std::string::npos);
}

TEST(Log, LogStringWWritesTheTextAsItIs)
{
   const std::string log = captured([] { LogStringW(LightweightString<wchar_t>(L"100% sure \u00e9\n")); });
   EXPECT_NE(log.find("100% sure \xc3\xa9\n"), std::string::npos) << "no formatting, UTF-8 in the log: " << log;
}

// The logs' records end their own lines: a text of line ends alone (as the shut-down writes
// before its last line) finishes a line left open and adds no blank line after a whole one.
TEST(Log, ATextOfLineEndsAloneEndsAnOpenLineAndAddsNoBlankLine)
{
   const std::string whole = captured([] {
      Log("done\n");
      Log("\n");
      Log(L"\n\n");
   });
   // The last 7 characters are ": done" and one line end; an extra line end from either later call
   // would shift them and fail the match.
   EXPECT_EQ(whole.substr(whole.size() - 7), ": done\n") << "no blank line after a whole record: " << whole;
   const std::string open = captured([] {
      Log("partial");
      Log(L"\n");
      Log("\n");
   });
   EXPECT_EQ(open.substr(open.size() - 10), ": partial\n") << "the open line ended once: " << open;
   const std::string record = captured([] { Log("\nx\n"); });
   EXPECT_NE(record, "\nx\n") << "a line with text is a record of its own: " << record;
   EXPECT_NE(record.find(": \nx\n"), std::string::npos) << record;
}

// A name from outside as a log line quotes it: one line, no control character, cut short.
TEST(Log, NamesAreQuotedEscapedAndCutShort)
{
   // The limit counts characters of the name before escaping: three line ends with a limit of 2
   // become %0A%0A and the dots. A name of exactly the limit, such as abcd with 4, gets no dots.
   const struct
   {
      const wchar_t* name;
      size_t most;
      const char* quoted;
   } cases[] = {
      {L"take 1.mov", 200, "take 1.mov"},
      {L"line\nfeed\r.wav", 200, "line%0Afeed%0D.wav"},
      {L"\x1b[2J\x7f\x9b" L"31m", 200, "%1B[2J%7F%9B31m"},
      {L"caf\xe9 \x65e5\x672c.wav", 200, "caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac.wav"},
      {L"abcdef", 4, "abcd..."},
      {L"abcd", 4, "abcd"},
      {L"\n\n\n", 2, "%0A%0A..."},
   };
   for (const auto& c : cases) {
      const LightweightString<wchar_t> name(c.name);
      EXPECT_EQ(std::string(logName(name, c.most).c_str()), c.quoted);
      // In UTF-8 the control character 0x9b takes two bytes, yet it must still come out as the
      // single escape %9B.
      const LightweightString<char> utf8 = toUTF8(name);
      EXPECT_EQ(std::string(logName(utf8.c_str(), c.most).c_str()), c.quoted) << "from UTF-8";
   }
   const std::string huge(1 << 20, 'n');
   EXPECT_EQ(std::string(logName(huge.c_str()).c_str()), std::string(200, 'n') + "...") << "200 characters by default";
   EXPECT_EQ(std::string(logName(static_cast<const char*>(nullptr)).c_str()), "");
}
