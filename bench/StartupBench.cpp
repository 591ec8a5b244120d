// The program's start-up, measured from outside: each iteration starts a new process that
// runs the program's own entry (wmain, as fable's main does) and reports, through a pipe,
// when the toolkit's loop made its first turn, when the user interface was running and when
// the root window's first paint after that (the lobby's first complete paint) ended; the
// parent also times the whole run to its clean exit. The alternative is the bare cost of
// starting and ending a process of the same program that does nothing.
//
// Goal: BM_FableStartToFirstLoopTurn at most 3 x BM_EmptyProcessStartToExit, and
// BM_FableStartToFirstLobbyPaint at most 1.3 x BM_FableStartToFirstLoopTurn, the log's lines and
// their order unchanged. What costs the first: the system information that the log holds
// before the window manager starts includes the OpenGL version, and finding it loads the
// graphics driver (with software OpenGL, Mesa and LLVM) before the loop can turn; found on a
// thread of its own it needs a second OpenGL context and measured slower. The lobby is shown
// only once the background start-up has loaded the plug-in modules and made every manager in
// its fixed order, which the user-interface thread waits for.
//
// Each run uses one fresh HOME for all its processes, so later iterations find the logs of
// earlier ones, as a user's second start does.

#include "outside/toolkit/Event.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "uif/shell/AppMain.h"
#include "uif/shell/MainEventHandler.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

const char kChildFlag[] = "--startup-child";
const char kNoopFlag[] = "--noop-child";

uint64_t nowNs()
{
   timespec t;
   clock_gettime(CLOCK_MONOTONIC, &t);
   return uint64_t(t.tv_sec) * 1000000000u + uint64_t(t.tv_nsec);
}

void writeTime(int fd)
{
   const uint64_t t = nowNs();
   (void)!write(fd, &t, sizeof t);
}

// Runs at the loop's first turn: it was queued before the loop existed.
class FirstTurn : public iExecutableAction
{
public:
   explicit FirstTurn(int fd) : fd_(fd) {}
   void execute() override { writeTime(fd_); }

private:
   int fd_;
};

int childMain(int fd)
{
   executeInMainThread(Zb::Ptr<iExecutableAction>(new FirstTurn(fd)));
   // Once the user interface runs and the root window has painted it, ask for the exit as a
   // user would.
   std::thread([fd] {
      // The count is the one read before the last look that still found the start-up
      // handler, so it never already holds the lobby's paint: a watcher that woke late on a
      // loaded machine would otherwise wait for a paint that never comes. Polled without
      // sleeping, so that the look follows the switch closely.
      unsigned paints = Glib::rootPaintCount();
      for (;;) {
         const unsigned before = Glib::rootPaintCount();
         if (getGlibEventQueueHandler() == &mainEventHandler)
            break;
         paints = before;
         std::this_thread::yield();
      }
      writeTime(fd);
      while (Glib::rootPaintCount() == paints)
         std::this_thread::sleep_for(std::chrono::microseconds(100));
      writeTime(fd);
      askEditorToExit();
   }).detach();

   char program[] = "fable";
   char* argv[] = {program, nullptr};
   static wchar_t* arguments[kMaxArguments] = {};
   const int count = convertArguments(1, argv, arguments);
   return wmain(count, arguments);
}

// A fresh HOME with the user folders, and no desktop, for the processes of one run.
std::string makeHome()
{
   char pattern[] = "/tmp/zbbench-XXXXXX";
   const char* home = mkdtemp(pattern);
   if (!home)
      return std::string();
   const std::string root(home);
   for (const char* folder : {"/.config", "/.local", "/.local/share", "/.cache"})
      mkdir((root + folder).c_str(), 0700);
   return root;
}

void useHome(const std::string& home)
{
   setenv("HOME", home.c_str(), 1);
   setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
   setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
   setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
   setenv("ZB_HEADLESS", "1", 1);
}

struct RunTimes
{
   bool ok = false;
   double toFirstTurn = 0; // seconds
   double toUserInterface = 0;
   double toLobbyPaint = 0;
   double toExit = 0;
};

RunTimes runProcess(const char* mode)
{
   RunTimes times;
   int fds[2];
   if (pipe(fds) != 0)
      return times;
   const uint64_t start = nowNs();
   const pid_t child = fork();
   if (child == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      execl("/proc/self/exe", "fableStartupBench", mode, fd.c_str(), static_cast<char*>(nullptr));
      _exit(127);
   }
   close(fds[1]);
   uint64_t stamps[3] = {0, 0, 0};
   size_t got = 0;
   char* into = reinterpret_cast<char*>(stamps);
   while (got < sizeof stamps) {
      const ssize_t n = read(fds[0], into + got, sizeof stamps - got);
      if (n <= 0 && errno != EINTR)
         break;
      if (n > 0)
         got += size_t(n);
   }
   close(fds[0]);
   int status = 0;
   waitpid(child, &status, 0);
   const uint64_t end = nowNs();
   const bool clean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
   times.ok = clean && (std::strcmp(mode, kNoopFlag) == 0 || got == sizeof stamps);
   times.toFirstTurn = double(stamps[0] - start) / 1e9;
   times.toUserInterface = double(stamps[1] - start) / 1e9;
   times.toLobbyPaint = double(stamps[2] - start) / 1e9;
   times.toExit = double(end - start) / 1e9;
   return times;
}

enum class Measure
{
   FirstTurn,
   UserInterface,
   LobbyPaint,
   CleanExit
};

void measureStartup(benchmark::State& state, Measure measure)
{
   const std::string home = makeHome();
   useHome(home);
   for (auto _ : state) {
      const RunTimes times = runProcess(kChildFlag);
      if (!times.ok) {
         state.SkipWithError("the program did not start and end cleanly");
         break;
      }
      state.SetIterationTime(measure == Measure::FirstTurn       ? times.toFirstTurn
                             : measure == Measure::UserInterface ? times.toUserInterface
                             : measure == Measure::LobbyPaint    ? times.toLobbyPaint
                                                                 : times.toExit);
   }
   const std::string remove = "rm -rf '" + home + "'";
   (void)!std::system(remove.c_str());
}

void BM_FableStartToFirstLoopTurn(benchmark::State& state)
{
   measureStartup(state, Measure::FirstTurn);
}
BENCHMARK(BM_FableStartToFirstLoopTurn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_FableStartToUserInterface(benchmark::State& state)
{
   measureStartup(state, Measure::UserInterface);
}
BENCHMARK(BM_FableStartToUserInterface)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_FableStartToFirstLobbyPaint(benchmark::State& state)
{
   measureStartup(state, Measure::LobbyPaint);
}
BENCHMARK(BM_FableStartToFirstLobbyPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_FableStartToCleanExit(benchmark::State& state)
{
   measureStartup(state, Measure::CleanExit);
}
BENCHMARK(BM_FableStartToCleanExit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The alternative: the same program's process started and ended without doing anything.
void BM_EmptyProcessStartToExit(benchmark::State& state)
{
   for (auto _ : state) {
      const RunTimes times = runProcess(kNoopFlag);
      if (!times.ok) {
         state.SkipWithError("the process did not end cleanly");
         break;
      }
      state.SetIterationTime(times.toExit);
   }
}
BENCHMARK(BM_EmptyProcessStartToExit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
   if (argc == 3 && std::strcmp(argv[1], kChildFlag) == 0)
      return childMain(std::atoi(argv[2]));
   if (argc == 3 && std::strcmp(argv[1], kNoopFlag) == 0)
      return 0;
   benchmark::Initialize(&argc, argv);
   if (benchmark::ReportUnrecognizedArguments(argc, argv))
      return 1;
   benchmark::RunSpecifiedBenchmarks();
   benchmark::Shutdown();
   return 0;
}
