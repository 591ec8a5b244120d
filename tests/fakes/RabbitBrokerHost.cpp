// The setup and cleanup entries of a test program's shared broker under ctest
// (zb_add_test_program's BROKER_CASES): one private RabbitBroker for the cases of one ctest
// run, where each case is a process of its own.
//
//   RabbitBrokerHost start FOLDER   starts a broker for the ctest run that runs this entry (its
//                                   parent), in a process of its own that outlives the entry,
//                                   and returns once the broker takes connections and is
//                                   described in FOLDER (RabbitBroker::sharedDescriptionFile)
//   RabbitBrokerHost stop FOLDER    stops the broker of the ctest run that runs this entry and
//                                   returns once it is gone
//
// The process that serves the broker stops it, removes its data and description and ends when
// told to (stop), when the ctest run ends without telling it (interrupted, killed, run without
// its cleanup entry), and when the start entry ends before the broker was ready (its timeout).

#include "fakes/RabbitBroker.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/signalfd.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

using ZbTest::RabbitBroker;

namespace {

// A descriptor that becomes readable when the process ends; -1 where the system has none.
int processHandle(pid_t pid)
{
#ifdef SYS_pidfd_open
   return int(syscall(SYS_pidfd_open, pid, 0));
#else
   (void)pid;
   return -1;
#endif
}

bool alive(pid_t pid)
{
   return kill(pid, 0) == 0 || errno == EPERM;
}

// The process that serves the broker of the ctest run `run`: reports on `report` whether it
// started, then keeps it until it is told to stop or the run ends.
[[noreturn]] void serve(const std::string& folder, pid_t run, int report)
{
   // Blocked before any thread exists, so that no thread of the broker's takes them: they
   // are read from a descriptor below, and the broker's own processes unblock them.
   sigset_t stopping;
   sigemptyset(&stopping);
   for (int signal : {SIGTERM, SIGINT, SIGHUP})
      sigaddset(&stopping, signal);
   sigprocmask(SIG_BLOCK, &stopping, nullptr);
   std::signal(SIGPIPE, SIG_IGN);
   const int stopSignals = signalfd(-1, &stopping, SFD_CLOEXEC);
   const int runEnds = processHandle(run);

   const std::string home = folder + "/home-of-run-" + std::to_string(run);
   const std::string description = RabbitBroker::sharedDescriptionFile(folder, run);
   std::error_code ignored;
   std::filesystem::remove_all(home, ignored);
   std::filesystem::create_directories(home, ignored);
   setenv("HOME", home.c_str(), 1);
   unsetenv(RabbitBroker::kSharedFolderVariable); // this process starts the broker

   RabbitBroker& broker = RabbitBroker::instance();
   std::string failure = broker.running() ? "" : broker.error();
   if (failure.empty() && !broker.describe(description, getpid()))
      failure = "cannot write " + description;
   const std::string answer =
      failure.empty() ? "ready: port " + std::to_string(broker.port()) + " for the ctest run " + std::to_string(run) + "\n"
                      : "failed: " + failure + "\n";
   // A start entry that is gone (its timeout ended it) takes no answer: the broker goes too.
   const bool told = write(report, answer.data(), answer.size()) == ssize_t(answer.size());
   close(report);

   if (told && failure.empty()) {
      for (;;) {
         pollfd waits[2] = {{stopSignals, POLLIN, 0}, {runEnds, POLLIN, 0}};
         const int ready = poll(waits, runEnds >= 0 ? 2 : 1, runEnds >= 0 ? -1 : 1000);
         if (ready < 0 && errno != EINTR)
            break;
         if (waits[0].revents != 0 || (runEnds >= 0 && waits[1].revents != 0) || (runEnds < 0 && !alive(run)))
            break;
      }
   }
   broker.stop();
   std::filesystem::remove_all(home, ignored);
   // Last: the stop entry waits for the description to go.
   std::filesystem::remove(description, ignored);
   std::exit(0);
}

int start(const std::string& folder)
{
   const pid_t run = getppid();
   std::error_code failed;
   std::filesystem::create_directories(folder, failed);
   if (failed) {
      std::fprintf(stderr, "RabbitBrokerHost: cannot make %s: %s\n", folder.c_str(), failed.message().c_str());
      return 1;
   }
   int answer[2];
   if (pipe2(answer, O_CLOEXEC) != 0) {
      std::perror("RabbitBrokerHost: pipe");
      return 1;
   }
   const pid_t host = fork();
   if (host < 0) {
      std::perror("RabbitBrokerHost: fork");
      return 1;
   }
   if (host == 0) {
      close(answer[0]);
      // Out of the entry's session and off its output, which ctest reads until it closes.
      setsid();
      const int nothing = open("/dev/null", O_RDWR);
      dup2(nothing, 0);
      dup2(nothing, 1);
      dup2(nothing, 2);
      close(nothing);
      serve(folder, run, answer[1]);
   }
   close(answer[1]);
   std::string text;
   char buffer[512];
   for (;;) {
      const ssize_t got = read(answer[0], buffer, sizeof buffer);
      if (got < 0 && errno == EINTR)
         continue;
      if (got <= 0)
         break;
      text.append(buffer, std::size_t(got));
   }
   close(answer[0]);
   if (text.empty())
      text = "failed: the broker's process ended without an answer\n";
   std::fputs(("RabbitBrokerHost: " + text).c_str(), text.rfind("ready", 0) == 0 ? stdout : stderr);
   return text.rfind("ready", 0) == 0 ? 0 : 1;
}

int stop(const std::string& folder)
{
   const pid_t run = getppid();
   const std::string description = RabbitBroker::sharedDescriptionFile(folder, run);
   pid_t host = -1;
   {
      std::ifstream in(description);
      std::string line;
      while (std::getline(in, line))
         if (line.rfind("host=", 0) == 0)
            host = pid_t(std::atoi(line.c_str() + 5));
   }
   if (host <= 0) {
      std::printf("RabbitBrokerHost: no broker of the ctest run %d to stop\n", int(run));
      return 0;
   }
   kill(host, SIGTERM);
   const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
   while (std::filesystem::exists(description) && alive(host) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
   if (std::filesystem::exists(description)) {
      // Ended by force, its broker goes with it (the broker's processes die with it).
      kill(host, SIGKILL);
      std::error_code ignored;
      std::filesystem::remove(description, ignored);
      std::filesystem::remove_all(folder + "/home-of-run-" + std::to_string(run), ignored);
      std::fprintf(stderr, "RabbitBrokerHost: the broker of the ctest run %d did not stop when told; killed\n", int(run));
      return 1;
   }
   std::printf("RabbitBrokerHost: stopped the broker of the ctest run %d\n", int(run));
   return 0;
}

} // namespace

int main(int argc, char** argv)
{
   if (argc == 3 && std::strcmp(argv[1], "start") == 0)
      return start(argv[2]);
   if (argc == 3 && std::strcmp(argv[1], "stop") == 0)
      return stop(argv[2]);
   std::fprintf(stderr, "usage: RabbitBrokerHost start|stop FOLDER\n");
   return 2;
}
