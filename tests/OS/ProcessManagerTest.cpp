/*
 * Tests looking up processes and the guard that lets one process at a time hold a name. Exclusion
 * can only be seen from a second process, so Probe starts the GUARD_PROBE program, which asks for
 * a guard and reports through its exit code, or through a pipe when it is to keep holding. The
 * guard's file lies in the documents folder, and guardFile() rebuilds its path so that a test can
 * look at the file or put a folder in its place.
 */
#include "OS/Mac/ProcessManager.h"
#include "OS/iOperatingSystem.h"
#include "OS/iShell.h"
#include "OS/iUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

iProcessManager* processes()
{
   return OS()->processMgr();
}

fs::path documents()
{
   return OS()->utils()->toUTF8(OS()->shell()->getFolderLocation(iShell::eDocuments)).c_str();
}

// Must give the same path as the guard's own code: "Held" becomes ".Held.thereCanBeOnlyOne" in the
// documents folder.
fs::path guardFile(const std::string& name)
{
   return documents() / ("." + name + ".thereCanBeOnlyOne");
}

// The guard probe in a process of its own (spawned: this test process has threads).
// With `hold`, its standard input and output are pipes to the test. `program` may name a
// copy of the probe.
struct Probe
{
   // -1 when the start failed or wait() has collected the process, which tells the destructor that
   // there is nothing to wait for.
   pid_t pid = -1;
   int input = -1;  // the probe's standard input
   int output = -1; // the probe's standard output

   Probe(const std::string& name, bool hold, std::string program = GUARD_PROBE)
   {
      int in[2] = {-1, -1};
      int out[2] = {-1, -1};
      posix_spawn_file_actions_t actions;
      posix_spawn_file_actions_init(&actions);
      if (hold && pipe(in) == 0 && pipe(out) == 0) {
         posix_spawn_file_actions_adddup2(&actions, in[0], 0);
         posix_spawn_file_actions_adddup2(&actions, out[1], 1);
         // The closes are added after the duplicates because the actions run in the order they
         // were added. A probe that kept its copy of in[1] would hold its own standard input open
         // and never see it end.
         for (int fd : {in[0], in[1], out[0], out[1]})
            posix_spawn_file_actions_addclose(&actions, fd);
      }
      std::string mode = "hold";
      std::string nameArgument = name;
      // argv needs writable characters, hence the strings held in locals. Without `hold` the third
      // entry is null and ends the list there, so the probe gets the name alone.
      std::vector<char*> argv = {program.data(), nameArgument.data(), hold ? mode.data() : nullptr, nullptr};
      if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
         pid = -1;
      posix_spawn_file_actions_destroy(&actions);
      if (hold) {
         // The probe's ends are closed here too. With out[1] still open in the test, the read in
         // answer() would not end when the probe dies without writing.
         close(in[0]);
         close(out[1]);
         input = in[1];
         output = out[0];
      }
   }

   ~Probe()
   {
      // The probe is not killed here. Its standard input ends when this pipe closes, so the close
      // has to come before the wait, which could otherwise block for good.
      if (input >= 0)
         close(input);
      if (output >= 0)
         close(output);
      if (pid > 0)
         wait();
   }

   // What a holding probe says once it has asked: "1" holding, "0" refused.
   std::string answer() const
   {
      // Blocks until one byte comes or the probe's output closes. An empty string means that it
      // ended, or never started, without an answer.
      char c = 0;
      return read(output, &c, 1) == 1 ? std::string(1, c) : std::string();
   }

   // The exit code, or -1 when it did not exit normally.
   int wait()
   {
      int status = 0;
      const pid_t waited = waitpid(pid, &status, 0);
      // Cleared so that the destructor does not wait again. Call wait() once only: waitpid() with
      // -1 waits for any child of the test.
      pid = -1;
      return waited > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
   }
};

// Exit code of a probe that asks for the guard and exits: 0 got it, 1 refused.
int probeGets(const std::string& name)
{
   return Probe(name, false).wait();
}

} // namespace

TEST(ProcessManager, ProcessesByIdNeedNotBeRunningAndHaveNoName)
{
   Zb::Ptr<iProcess> process = processes()->getProcess(12345u);
   ASSERT_TRUE(process);
   EXPECT_EQ(process->getID(), 12345u);
   EXPECT_TRUE(process->getName().empty());

   Zb::Ptr<iProcess> current = processes()->getCurrentProcess();
   ASSERT_TRUE(current);
   EXPECT_EQ(current->getID(), uint32_t(getpid()));
   EXPECT_TRUE(current->getName().empty());
   EXPECT_EQ(processes()->getCurrentProcessID(), uint32_t(getpid()));
   EXPECT_FALSE(Process::create(L"/bin/true", L"")) << "starting programs is not offered";
}

TEST(ProcessManager, RunningApplicationsIncludeThisProgram)
{
   const std::vector<iProcessManager::RunningProcess> running = processes()->getRunningProcesses();
   auto self = std::find_if(running.begin(), running.end(),
                            [](const iProcessManager::RunningProcess& p) { return p.pid == getpid(); });
   ASSERT_NE(self, running.end());
   EXPECT_STREQ(self->name.c_str(), L"HostOSTest");
   EXPECT_EQ(fs::path(OS()->utils()->toUTF8(self->executablePath).c_str()), fs::read_symlink("/proc/self/exe"));
   EXPECT_TRUE(self->bundlePath.empty());
   EXPECT_TRUE(std::is_sorted(running.begin(), running.end(),
                              [](const auto& a, const auto& b) { return a.pid < b.pid; }));
}

TEST(ProcessManager, ProcessByNameMatchesTheWholeNameWithExactCase)
{
   // An application of a name no other process has, running until the check is over: other
   // processes of this test program come and go while tests run side by side.
   const std::string name = "OwnedProbe" + std::to_string(getpid()) + "z";
   // The copy's file name is what the process is found by. With a pid of five digits or more it
   // has at least 16 characters, past the 15 that Linux keeps in a process's comm entry, so a
   // match on that entry alone would fail.
   const fs::path program = documents() / name;
   fs::copy_file(GUARD_PROBE, program);
   Probe owned(name, true, program.string());
   ASSERT_FALSE(owned.answer().empty()) << "the probe is running";
   const auto wide = [](const std::string& text) { return OS()->utils()->fromUTF8(text.c_str(), -1); };

   Zb::Ptr<iProcess> found = processes()->getProcess(wide(name));
   ASSERT_TRUE(found);
   EXPECT_EQ(found->getID(), uint32_t(owned.pid));
   const std::vector<iProcessManager::RunningProcess> running = processes()->getRunningProcesses();
   EXPECT_TRUE(std::any_of(running.begin(), running.end(), [&](const iProcessManager::RunningProcess& p) {
      return p.pid == owned.pid && p.name == wide(name);
   })) << "the id is that of an application of that name";

   std::string lower = name;
   std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
   EXPECT_FALSE(processes()->getProcess(wide(lower)));
   // Without its closing "z" the name ends in the whole pid, a name no probe of this test runs
   // under. Cutting a digit instead could give the start of another run's name, as 1234 would
   // become 123.
   EXPECT_FALSE(processes()->getProcess(wide(name.substr(0, name.size() - 1))));
   EXPECT_FALSE(processes()->getProcess(LightweightString<wchar_t>(L"no such application \u00e9")));
}

TEST(ProcessGuard, GuardsInOneProcessDoNotExcludeEachOther)
{
   Zb::Ptr<iObject> first = processes()->createMultiInstanceProcessGuard("SARN Fable");
   ASSERT_TRUE(first);
   EXPECT_TRUE(fs::exists(guardFile("SARN Fable")));
   Zb::Ptr<iObject> second = processes()->createMultiInstanceProcessGuard("SARN Fable");
   EXPECT_TRUE(second) << "record locks belong to the process";
   Zb::Ptr<iObject> other = processes()->createMultiInstanceProcessGuard("Other");
   EXPECT_TRUE(other);
}

TEST(ProcessGuard, AnotherProcessIsRefusedWhileTheGuardIsHeld)
{
   {
      Zb::Ptr<iObject> guard = processes()->createMultiInstanceProcessGuard("Held");
      ASSERT_TRUE(guard);
      EXPECT_EQ(probeGets("Held"), 1) << "a second start is refused";
      EXPECT_EQ(probeGets("Unrelated"), 0) << "other names are free";
   }
   // The inner scope has ended, so the only reference to the guard is gone before this probe asks.
   EXPECT_EQ(probeGets("Held"), 0) << "released with the last reference";
   EXPECT_TRUE(fs::exists(guardFile("Held"))) << "the file stays";
   EXPECT_EQ(fs::file_size(guardFile("Held")), 0u);
}

TEST(ProcessGuard, DroppingEitherOfTwoGuardsReleasesTheProcessLock)
{
   Zb::Ptr<iObject> first = processes()->createMultiInstanceProcessGuard("Twice");
   Zb::Ptr<iObject> second = processes()->createMultiInstanceProcessGuard("Twice");
   ASSERT_TRUE(first && second);
   // Closing any descriptor of a file drops all record locks the process has on it, so the lock
   // goes although `second` still refers to its guard.
   first = nullptr;
   EXPECT_EQ(probeGets("Twice"), 0);
}

TEST(ProcessGuard, AGuardHeldElsewhereIsRefusedAndFreedWhenItsHolderDies)
{
   Probe holder("Elsewhere", true);
   ASSERT_GT(holder.pid, 0);
   // Waiting for the answer settles the order: before it comes, the probe may not have asked yet
   // and this process could get the guard first.
   ASSERT_EQ(holder.answer(), "1");
   EXPECT_FALSE(processes()->createMultiInstanceProcessGuard("Elsewhere"));

   kill(holder.pid, SIGKILL);
   // -1 because a signal ended the probe. The wait also makes sure that the process is gone, and
   // its lock with it, before the guard is asked for again.
   EXPECT_EQ(holder.wait(), -1);
   EXPECT_TRUE(processes()->createMultiInstanceProcessGuard("Elsewhere")) << "a crash never blocks the next start";
}

TEST(ProcessGuard, AMissingDocumentsFolderIsMade)
{
   const fs::path folder = documents();
   // Stops the test before remove_all() when the folder lookup gave nothing.
   ASSERT_FALSE(folder.empty());
   fs::remove_all(folder);
   Zb::Ptr<iObject> guard = processes()->createMultiInstanceProcessGuard("Fresh");
   EXPECT_TRUE(guard);
   EXPECT_TRUE(fs::exists(guardFile("Fresh")));
}

TEST(ProcessGuard, AGuardFileThatCannotBeOpenedGivesNull)
{
   // A folder cannot be opened for writing even by root, whom missing file permissions would not
   // stop.
   fs::create_directories(guardFile("Blocked")); // a folder in the file's place
   EXPECT_FALSE(processes()->createMultiInstanceProcessGuard("Blocked"));
   fs::remove(guardFile("Blocked"));
}
