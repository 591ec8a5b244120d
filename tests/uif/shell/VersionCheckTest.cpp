/*
 * Checks the comparison of library versions with the program's own version, and the text of the
 * version banner. Each test puts a FatalReports hook and a stdout capture in place before the
 * call, then reads the "ok" lines from the captured text and the mismatch reports from the hook.
 * The hook is what lets a test go on after a mismatch.
 */
#include "ShellTestSupport.h"

#include "outside/utility/Framework.h"
#include "uif/shell/VersionCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Catches fatal reports, which then return to the caller instead of ending the process.
class FatalReports
{
public:
   // The hook captures `this`, so the object must stay where it is until its destructor has run.
   FatalReports()
   {
      previous_ = setExitHook([this](eExitReason reason, const LightweightString<char>& message) {
         // Reports with another reason are swallowed without being recorded.
         if (reason == eExitFatal)
            messages_.push_back(message.c_str());
      });
   }
   // Puts back the hook that was there before, so the next test starts with the process's usual
   // one.
   ~FatalReports() { setExitHook(previous_); }

   const std::vector<std::string>& messages() const { return messages_; }

private:
   ExitHook previous_;
   std::vector<std::string> messages_;
};

// Counts the calls to both version functions, which shows how far a check got down its table.
int calls = 0;
const char* goodVersion()
{
   ++calls;
   return "14.7.3.132343";
}
const char* badVersion()
{
   ++calls;
   return "14.7.2.131000";
}

TEST(VersionCheck, MatchingLibraryLogsAPaddedOkLine)
{
   struct Case
   {
      const char* tag;
      const char* expected;
   };
   // The tag is padded to eight characters and followed by one space: "UTIL" gets four plus one,
   // "IMPEXP" two plus one, and "EIGHTCHR" just the one.
   for (const Case c : {Case{"UTIL", "Checking Dll: UTIL     Version: 14.7.3.132343 ok.\n"},
                        Case{"IMPEXP", "Checking Dll: IMPEXP   Version: 14.7.3.132343 ok.\n"},
                        Case{"EIGHTCHR", "Checking Dll: EIGHTCHR Version: 14.7.3.132343 ok.\n"}}) {
      ShellTest::CapturedStdout captured;
      FatalReports fatal;
      EXPECT_TRUE(VersionCheck::versionCompare(c.tag, "14.7.3.132343"));
      const std::string text = captured.text();
      EXPECT_NE(text.find(c.expected), std::string::npos) << text;
      EXPECT_TRUE(fatal.messages().empty());
   }
}

TEST(VersionCheck, VersionTextIsNeverTakenAsAFormat)
{
   FatalReports fatal;
   ShellTest::CapturedStdout captured;
   // If this text were used as a printf format, the %s and %n items would read and write through
   // arguments that were not passed. It must come out unchanged.
   EXPECT_FALSE(VersionCheck::versionCompare("ODD", "%s%s%n%s"));
   ASSERT_EQ(fatal.messages().size(), 1u);
   // In the error line the padded tag runs straight into "Error": three letters and five spaces,
   // with no separator added.
   EXPECT_EQ(fatal.messages()[0], "Checking Dll: ODD     Error. App ver: 14.7.3.132343 Dll ver: %s%s%n%s");
}

TEST(VersionCheck, FirstMismatchIsFatalAndEndsTheCheck)
{
   const VersionCheck::Row rows[] = {{"ONE", goodVersion}, {"TWO", badVersion}, {"THREE", goodVersion}};
   FatalReports fatal;
   ShellTest::CapturedStdout captured;
   // The counter is shared by the whole file, so it is reset right before the check it measures.
   calls = 0;

   EXPECT_FALSE(VersionCheck::checkVersions(rows, 3));

   EXPECT_EQ(calls, 2) << "rows after the mismatch are not asked";
   ASSERT_EQ(fatal.messages().size(), 1u);
   EXPECT_EQ(fatal.messages()[0], "Checking Dll: TWO     Error. App ver: 14.7.3.132343 Dll ver: 14.7.2.131000");
   const std::string text = captured.text();
   EXPECT_NE(text.find("Checking Dll: ONE      Version: 14.7.3.132343 ok.\n"), std::string::npos) << text;
   EXPECT_EQ(text.find("THREE"), std::string::npos) << text;
}

TEST(VersionCheck, EveryLinkedLibraryComesFromThisBuild)
{
   size_t count = 0;
   const VersionCheck::Row* rows = VersionCheck::libraryTable(count);
   ASSERT_GT(count, 0u);
   FatalReports fatal;
   ShellTest::CapturedStdout captured;

   checkVersionOfAllDlls();

   // The message text is evaluated only when the expectation fails, so index 0 is not touched
   // while the list is empty.
   EXPECT_TRUE(fatal.messages().empty()) << fatal.messages()[0];
   const std::string text = captured.text();
   EXPECT_NE(text.find("Checking library versions.."), std::string::npos) << "the stage is reported first";
   for (size_t i = 0; i < count; ++i) {
      // Eight is the padding width; a longer tag would push its line out of the column.
      EXPECT_LE(std::string(rows[i].tag).size(), 8u);
      EXPECT_NE(text.find(std::string("Checking Dll: ") + rows[i].tag), std::string::npos) << rows[i].tag;
   }
}

// The two banners differ in the "SARN : 2023.1" part, which appears for one product name and is
// left out, with no gap, for the other.
TEST(VersionCheck, BannerNamesTheEditionOnlyForSarnFable)
{
   EXPECT_EQ(std::string(VersionCheck::bannerFor(L"SARN Fable").c_str()),
             "SARN Fable 64-bit (Beta release, build SARN : 2023.1 Zb : 132343 Common : 132297 Dependencies : 132343 "
             "dated Oct  9 2023)");
   EXPECT_EQ(std::string(VersionCheck::bannerFor(L"Cobaltrine").c_str()),
             "Cobaltrine 64-bit (Beta release, build Zb : 132343 Common : 132297 Dependencies : 132343 dated Oct  9 2023)");
   EXPECT_EQ(std::string(getVersionBanner().c_str()), std::string(VersionCheck::bannerFor(L"SARN Fable").c_str()))
      << "this program is SARN Fable";
}

} // namespace
