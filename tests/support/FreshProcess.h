#pragma once

// For the few checks that need a process no earlier test has touched (state that is set once
// for the life of the process), or that leave the process unfit for later tests (a shut-down
// that cannot be undone): the check runs in a fresh run of the test program, whether the
// program runs whole or one test at a time.
//
//    TEST(Shutdown, ...)
//    {
//       ZbTest::inFreshProcess([] { EXPECT_FALSE(Shutdown::isExiting()); });
//    }
//
// The fresh run is Google Test's "threadsafe" death-test child: the program started again
// with only the current test, which runs up to this call and then runs `check`; nothing that
// comes after the call runs there. The check's failures fail the current test, with their
// messages.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace ZbTest {

namespace FreshProcessDetail {

// Runs the check in the child and ends it: exit status 1 when the check failed, with the
// failures written to standard error (the child reports nothing itself), which the parent's
// failure message shows.
template <class Check>
[[noreturn]] void runAndExit(Check& check)
{
   check();
   const testing::TestResult* result = testing::UnitTest::GetInstance()->current_test_info()->result();
   for (int i = 0; i < result->total_part_count(); ++i) {
      const testing::TestPartResult& part = result->GetTestPartResult(i);
      if (part.failed())
         std::fprintf(stderr, "%s:%d: Failure\n%s\n", part.file_name() ? part.file_name() : "?", part.line_number(),
                      part.message());
   }
   std::fflush(nullptr);
   std::exit(testing::Test::HasFailure() ? 1 : 0);
}

} // namespace FreshProcessDetail

template <class Check>
void inFreshProcess(Check check)
{
   GTEST_FLAG_SET(death_test_style, "threadsafe");
   EXPECT_EXIT(FreshProcessDetail::runAndExit(check), testing::ExitedWithCode(0), "")
      << "in a fresh run of the test program";
}

// For a check of what one run leaves to the next (files it wrote): `make` runs here and returns
// a text (a folder, say) that is handed to `check`, which runs in a fresh run of the test
// program. The fresh run goes through the test up to this call again, but does not make again.
//
//    madeHereCheckedFresh([] { ... return folder; }, [](const std::string& folder) { ... });
template <class Make, class Check>
void madeHereCheckedFresh(Make make, Check check)
{
   static const char kHanded[] = "ZBTEST_FRESH_HANDOVER";
   const char* given = std::getenv(kHanded);
   const std::string handed = given ? std::string(given) : std::string(make());
   setenv(kHanded, handed.c_str(), 1);
   inFreshProcess([&] { check(handed); });
   unsetenv(kHanded);
}

} // namespace ZbTest
