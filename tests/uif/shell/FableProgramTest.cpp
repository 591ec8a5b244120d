// The built program itself, started as a user starts it (in the test's fresh HOME).

#include "ShellTestSupport.h"

#include "outside/utility/AppPaths.h"
#include "uif/shell/AppMain.h"

#include "support/Files.h"
#include "support/Text.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// How the program is started besides its options: the display it is given (none: headless,
// as every test runs) and the file standing for its terminal's standard error (none: the
// test's own).
struct Start
{
   const char* display = nullptr;
   std::string terminal;
};

pid_t startProgram(std::initializer_list<const char*> options = {}, const Start& start = {})
{
   std::vector<char*> argv;
   argv.push_back(const_cast<char*>(FABLE_PROGRAM));
   for (const char* option : options)
      argv.push_back(const_cast<char*>(option));
   argv.push_back(nullptr);
   const pid_t pid = fork();
   if (pid == 0) {
      if (start.display) {
         setenv("DISPLAY", start.display, 1);
         unsetenv("ZB_HEADLESS");
      }
      if (!start.terminal.empty()) {
         const int terminal = open(start.terminal.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
         if (terminal < 0 || dup2(terminal, STDERR_FILENO) < 0)
            _exit(126);
      }
      execv(FABLE_PROGRAM, argv.data());
      _exit(127);
   }
   return pid;
}

std::string terminalFile(const char* name)
{
   return std::string(std::getenv("HOME")) + "/" + name;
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

   const std::string terminal = terminalFile("second-instance.txt");
   const pid_t second = startProgram({}, Start{nullptr, terminal});
   EXPECT_EQ(waitForExit(second), eAppExitAlreadyRunning) << "a second instance leaves at once";
   EXPECT_EQ(ZbTest::readFile(terminal), "SARN Fable: another instance is running; this one ends\n");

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
   // The codec lines come late in the start; once the log shows one, the kill falls after it.
   const bool written = ZbTest::waitFor(
      [&] { return ZbTest::readFile(logs + "error.log").find("codec: ") != std::string::npos; }, std::chrono::seconds(60));
   kill(editor, SIGKILL);
   waitForExit(editor);
   ASSERT_TRUE(written) << "the program logs its codecs while it starts";
   EXPECT_EQ(ZbTest::readFile(logs + "StdErr.log").find("codec: "), std::string::npos) << "codec lines go to the log only";

   const std::string log = errorLog();
   EXPECT_EQ(log.rfind("SARN Fable 64-bit", 0), 0u) << "the banner comes first: " << log;
   EXPECT_NE(log.find("Starting window manager"), std::string::npos) << log;
   EXPECT_NE(log.find("codec: "), std::string::npos) << log;
}

TEST(FableProgram, ADisplayThatCannotBeReachedEndsTheStartSayingWhichAndWhy)
{
   // No X server listens on a display number this high (private servers take the lowest free).
   const char* display = ":64999";
   const std::string terminal = terminalFile("no-display.txt");
   const pid_t editor = startProgram({}, Start{display, terminal});
   EXPECT_EQ(waitForExit(editor), eAppExitNoWindow) << errorLog();

   const std::string reason =
      "WindowServer: cannot connect to the X display \":64999\": no X server answers there, or it refused the connection";
   EXPECT_NE(errorLog().find(reason), std::string::npos) << errorLog();
   const std::string told = ZbTest::readFile(terminal);
   EXPECT_NE(told.find("SARN Fable: its window could not be shown (DISPLAY=\":64999\"); the reason is in "),
             std::string::npos)
      << told;
   EXPECT_NE(told.find(ZbTest::narrow(getErrorLogPathname())), std::string::npos) << told;
}

TEST(FableProgram, HelpEndsAtOnceWithZero)
{
   const pid_t editor = startProgram({"-help"});
   EXPECT_EQ(waitForExit(editor), 0);
   EXPECT_NE(errorLog().find("Usage: Mirvex!"), std::string::npos);
}

} // namespace
