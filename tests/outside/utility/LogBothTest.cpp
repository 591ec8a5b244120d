/*
 * Checks that one call writes the formatted line to both the log, captured from standard output,
 * and the console, captured from standard error.
 */
#include "outside/utility/LogBoth.h"

#include <gtest/gtest.h>

#include <string>

TEST(LogBoth, WritesTheLineToTheLogAndToTheConsole)
{
   testing::internal::CaptureStdout();
   testing::internal::CaptureStderr();
   LogBoth("codec: %s %d\n", "Vellum", -12908);
   const std::string log = testing::internal::GetCapturedStdout();
   const std::string console = testing::internal::GetCapturedStderr();

   EXPECT_EQ(console, "codec: Vellum -12908\n");
   // Searched for, not compared whole, because a log record may carry text before the line.
   EXPECT_NE(log.find("codec: Vellum -12908\n"), std::string::npos) << log;
}

TEST(LogBoth, WritesLinesLongerThanItsBufferWhole)
{
   const std::string text(3000, 'x');
   testing::internal::CaptureStderr();
   LogBoth("%s\n", text.c_str());
   EXPECT_EQ(testing::internal::GetCapturedStderr(), text + "\n");
}
