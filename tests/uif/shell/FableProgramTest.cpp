// The built program itself, started as a user starts it (in the test's fresh HOME).

#include "ShellTestSupport.h"

#include "outside/utility/AppPaths.h"
#include "uif/shell/AppMain.h"

#include "support/Files.h"
#include "support/Text.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

pid_t startProgram(std::initializer_list<const char*> options = {})
{
   std::vector<char*> argv;
   argv.push_back(const_cast<char*>(FABLE_PROGRAM));
   for (const char* option : options)
      argv.push_back(const_cast<char*>(option));
   argv.push_back(nullptr);
   const pid_t pid = fork();
   if (pid == 0) {
      execv(FABLE_PROGRAM, argv.data());
      _exit(127);
   }
   return pid;
}

// The program's exit code once it has ended (within the bound); -1 when it is still running
// or did not end normally.
int waitForExit(pid_t pid, std::chrono::seconds bound = std::chrono::seconds(60))
{
   int status = 0;
   const bool ended = ZbTest::waitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, bound);
   if (!ended) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
   }
   return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string errorLog()
{
   return ZbTest::readFile(ZbTest::narrow(getErrorLogPathname()));
}

TEST(FableProgram, EndsCleanlyOnATerminationRequestAndGuardsItsSingleInstance)
{
   const pid_t editor = startProgram();
   ASSERT_GT(editor, 0);
   ASSERT_TRUE(ZbTest::waitFor([] { return errorLog().find("Starting window manager") != std::string::npos; },
                               std::chrono::seconds(60)))
      << errorLog();

   const pid_t second = startProgram();
   EXPECT_EQ(waitForExit(second), eAppExitAlreadyRunning) << "a second instance leaves at once";

   kill(editor, SIGTERM);
   EXPECT_EQ(waitForExit(editor), 0);
   const std::string log = errorLog();
   EXPECT_NE(log.find("<<<< Exiting at : "), std::string::npos) << log;
}

TEST(FableProgram, AProgramKilledSoonAfterItsStartKeepsItsLog)
{
   const std::string logs = ZbTest::narrow(getSystemLogDirectory());
   std::filesystem::remove(logs + "StdErr.log");
   const pid_t editor = startProgram();
   ASSERT_GT(editor, 0);
   // A line written to both logs: once standard error shows it, standard output had it first.
   const bool bothWritten = ZbTest::waitFor(
      [&] { return ZbTest::readFile(logs + "StdErr.log").find("codec: ") != std::string::npos; }, std::chrono::seconds(60));
   kill(editor, SIGKILL);
   waitForExit(editor);
   ASSERT_TRUE(bothWritten) << "the program logs its codecs while it starts";

   const std::string log = errorLog();
   EXPECT_EQ(log.rfind("SARN Fable 64-bit", 0), 0u) << "the banner comes first: " << log;
   EXPECT_NE(log.find("Starting window manager"), std::string::npos) << log;
   EXPECT_NE(log.find("codec: "), std::string::npos) << log;
}

TEST(FableProgram, HelpEndsAtOnceWithZero)
{
   const pid_t editor = startProgram({"-help"});
   EXPECT_EQ(waitForExit(editor), 0);
   EXPECT_NE(errorLog().find("Usage: Mirvex!"), std::string::npos);
}

} // namespace
