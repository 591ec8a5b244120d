// The program's start-up as a person meets it: each iteration executes the built `fable`,
// found beside its plug-in modules as scripts/run starts it, on a private X server, and times
// from just before the exec to the end of the lobby's first complete paint, handed to the
// server (the program reports that moment through ZB_STARTUP_REPORT_FD, see src/uif/shell/main.cpp), and
// to its clean exit after a SIGTERM sent at that moment (as Ctrl+C in its terminal). Beside
// it, in the same run:
// (a) an empty process that links nothing beyond the C library, started and ended;
// (b) the least a program on the same stack does to show one frame: an X window opened
//     through xcb and one frame painted with cairo, a line of text included
//     (bench/startup/XcbCairoFrame.cpp), timed the same way.
// Each reports the resident peak at the reported moment (peak_rss_MiB, /proc's VmHWM) and
// the processor time of a whole run, all its threads (cpu_ms_per_run).
//
// Goal: BM_FableStartToFirstLobbyPaint at most 2 x BM_XcbCairoFrameStartToPaint. What costs
// the rest, as the program's steps put it on the way: the log's system information, written
// before the window manager starts, holds the OpenGL version, and the window manager makes the
// shared OpenGL context and draws its black texture before the first window shows, so the
// graphics driver (with software OpenGL, Mesa and LLVM) loads on the main thread first; and
// the lobby is shown only once the background start-up has checked the outside libraries,
// loaded the plug-in modules (the Vellum module with its codec libraries) and made every
// manager in its fixed order, which the user-interface thread waits for.
//
// Each run uses one fresh HOME for all its processes, with "lp" set so that the local lobby
// shows; later iterations find the logs of earlier ones, as a user's second start does.

#include "BenchHome.h"
#include "fakes/PrivateXServer.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

uint64_t nowNs()
{
   timespec t;
   clock_gettime(CLOCK_MONOTONIC, &t);
   return uint64_t(t.tv_sec) * 1000000000u + uint64_t(t.tv_nsec);
}

// One private X server for the whole run; null (with the reason) when it cannot start.
PrivateXServer* xServer(std::string& why)
{
   static std::string failure;
   static std::unique_ptr<PrivateXServer> server = PrivateXServer::start(1920, 1080, failure);
   why = failure;
   return server.get();
}

const ZbBench::BenchHome home;

// The user folders in the run's HOME, and "lp" set so that the local lobby shows; false when
// they cannot be made.
bool prepareHome()
{
   static const bool prepared = [] {
      if (home.root.empty())
         return false;
      const std::string root = home.root.string();
      std::error_code error;
      for (const char* folder : {"/.config", "/.local/share", "/.cache", "/SARN Fable/Preferences"})
         std::filesystem::create_directories(root + folder, error);
      setenv("XDG_CONFIG_HOME", (root + "/.config").c_str(), 1);
      setenv("XDG_DATA_HOME", (root + "/.local/share").c_str(), 1);
      setenv("XDG_CACHE_HOME", (root + "/.cache").c_str(), 1);
      unsetenv("ZB_HEADLESS");
      std::ofstream settings(root + "/SARN Fable/Preferences/GlobalSettings.txt");
      settings << "[Configuration]\nlp=1\n";
      return bool(settings.flush());
   }();
   return prepared;
}

// VmHWM of /proc/<pid>/status, in bytes; 0 when it cannot be read.
double residentPeak(pid_t pid)
{
   std::ifstream status("/proc/" + std::to_string(pid) + "/status");
   for (std::string line; std::getline(status, line);)
      if (line.rfind("VmHWM:", 0) == 0)
         return std::atof(line.c_str() + 6) * 1024.0;
   return 0;
}

struct Run
{
   bool ok = false;
   double toReport = 0; // seconds
   double toExit = 0;
   double peak = 0; // bytes
   double cpu = 0; // seconds of user and system time, the child's threads together
};

// Executes `program` with DISPLAY on the private server; a program that reports is sent
// SIGTERM once it has, and each must then end with code 0 (bounded: 60 s each).
Run runOnce(const char* program, bool reports, const std::string& display)
{
   Run run;
   int fds[2] = {-1, -1};
   if (reports && pipe2(fds, O_CLOEXEC) != 0)
      return run;
   const uint64_t start = nowNs();
   const pid_t child = fork();
   if (child == 0) {
      setenv("DISPLAY", display.c_str(), 1);
      unsetenv("ZB_HEADLESS");
      if (reports) {
         const int fd = dup(fds[1]); // without O_CLOEXEC
         setenv("ZB_STARTUP_REPORT_FD", std::to_string(fd).c_str(), 1);
      }
      execl(program, program, static_cast<char*>(nullptr));
      _exit(127);
   }
   if (child < 0)
      return run;
   bool reported = !reports;
   if (reports) {
      close(fds[1]);
      std::string text;
      char buffer[64];
      pollfd wait = {fds[0], POLLIN, 0};
      while (text.find('\n') == std::string::npos && poll(&wait, 1, 60000) > 0) {
         const ssize_t n = read(fds[0], buffer, sizeof buffer);
         if (n < 0 && errno == EINTR)
            continue;
         if (n <= 0)
            break;
         text.append(buffer, size_t(n));
      }
      close(fds[0]);
      if (text.find('\n') != std::string::npos) {
         reported = true;
         run.toReport = double(std::strtoull(text.c_str(), nullptr, 10) - start) / 1e9;
         run.peak = residentPeak(child);
      }
      kill(child, SIGTERM);
   }
   // The child's end, waited for through its pidfd (bounded: 60 s), then reaped.
   const int ending = int(syscall(SYS_pidfd_open, child, 0));
   pollfd end = {ending, POLLIN, 0};
   const bool ended = ending >= 0 && poll(&end, 1, 60000) == 1;
   if (ending >= 0)
      close(ending);
   if (!ended)
      kill(child, SIGKILL);
   int status = 0;
   rusage usage{};
   wait4(child, &status, 0, &usage);
   run.cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
   run.toExit = double(nowNs() - start) / 1e9;
   run.ok = ended && reported && WIFEXITED(status) && WEXITSTATUS(status) == 0;
   return run;
}

enum class Measure
{
   Report,
   Exit
};

void measure(benchmark::State& state, const char* program, bool reports, Measure what)
{
   std::string why;
   PrivateXServer* server = xServer(why);
   if (!server) {
      state.SkipWithError(why.c_str());
      return;
   }
   if (!prepareHome()) {
      state.SkipWithError("no temporary HOME could be made");
      return;
   }
   double peak = 0, cpu = 0;
   for (auto _ : state) {
      const Run run = runOnce(program, reports, server->display());
      if (!run.ok) {
         state.SkipWithError("the process did not start, report and end cleanly");
         break;
      }
      peak = std::max(peak, run.peak);
      cpu += run.cpu;
      state.SetIterationTime(what == Measure::Report ? run.toReport : run.toExit);
   }
   if (reports)
      state.counters["peak_rss_MiB"] = peak / (1024.0 * 1024.0);
   if (state.iterations() > 0)
      state.counters["cpu_ms_per_run"] = 1000.0 * cpu / double(state.iterations());
}

// The plug-in modules beside the program, which its plug-in manager loads at start-up.
int modulesBesideProgram()
{
   int count = 0;
   std::error_code error;
   for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(FABLE_PROGRAM).parent_path(), error))
      if (entry.path().extension() == ".zbd")
         ++count;
   return count;
}

void measureFable(benchmark::State& state, Measure what)
{
   if (modulesBesideProgram() == 0) {
      state.SkipWithError("no plug-in module beside the program");
      return;
   }
   measure(state, FABLE_PROGRAM, true, what);
   state.counters["modules"] = modulesBesideProgram();
}

void BM_EmptyProcessStartToExit(benchmark::State& state)
{
   measure(state, EMPTY_PROCESS, false, Measure::Exit);
}
BENCHMARK(BM_EmptyProcessStartToExit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_XcbCairoFrameStartToPaint(benchmark::State& state)
{
   measure(state, XCB_CAIRO_FRAME, true, Measure::Report);
}
BENCHMARK(BM_XcbCairoFrameStartToPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_XcbCairoFrameStartToExit(benchmark::State& state)
{
   measure(state, XCB_CAIRO_FRAME, true, Measure::Exit);
}
BENCHMARK(BM_XcbCairoFrameStartToExit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_FableStartToFirstLobbyPaint(benchmark::State& state)
{
   measureFable(state, Measure::Report);
}
BENCHMARK(BM_FableStartToFirstLobbyPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_FableStartToCleanExit(benchmark::State& state)
{
   measureFable(state, Measure::Exit);
}
BENCHMARK(BM_FableStartToCleanExit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

BENCHMARK_MAIN();
