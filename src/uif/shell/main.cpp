#include "outside/toolkit/Glib.h"
#include "outside/toolkit/RootPaintListener.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "uif/shell/AppMain.h"
#include "uif/shell/MainEventHandler.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace {

// Ctrl+C, a hang-up of the terminal or a termination request asks the editor to exit the
// way its status window does, so the whole shut-down runs; one that comes during the
// start-up waits until the user interface runs, as a close request then does. A second one
// ends the process at once, for an editor that no longer answers. The signals are blocked
// before any other thread exists, so only the watcher receives them.
void watchExitSignals()
{
   sigset_t signals;
   sigemptyset(&signals);
   sigaddset(&signals, SIGINT);
   sigaddset(&signals, SIGTERM);
   sigaddset(&signals, SIGHUP);
   pthread_sigmask(SIG_BLOCK, &signals, nullptr);
   std::thread([signals] {
      bool asked = false;
      for (;;) {
         int signal = 0;
         if (sigwait(&signals, &signal) != 0)
            continue;
         if (asked)
            _exit(128 + signal);
         asked = true;
         const timespec tick = {0, 10000000};
         while (getGlibEventQueueHandler() != &mainEventHandler) {
            const int again = sigtimedwait(&signals, nullptr, &tick);
            if (again > 0)
               _exit(128 + again);
         }
         askEditorToExit();
      }
   }).detach();
}

// For a parent that measures the start (bench/StartupBench.cpp): ZB_STARTUP_REPORT_FD names
// an open file descriptor of this process. When the first paint of the root window that
// begins after the user interface runs (the lobby's first complete paint) has been shown,
// the time of that moment, CLOCK_MONOTONIC in nanoseconds as decimal text and a newline, is
// written there and the descriptor closed. The variable is taken out of the environment and
// the descriptor kept from child processes; nothing else changes (no log line, no file).
int startupReportFd = -1;

class ReportStartup : public iExecutableAction
{
public:
   void execute() override
   {
      timespec now;
      clock_gettime(CLOCK_MONOTONIC, &now);
      char line[32];
      const int length = std::snprintf(line, sizeof line, "%lld\n",
                                       (long long)now.tv_sec * 1000000000LL + (long long)now.tv_nsec);
      for (int written = 0; written < length;) {
         const ssize_t n = write(startupReportFd, line + written, size_t(length - written));
         if (n < 0 && errno == EINTR)
            continue;
         if (n <= 0)
            break;
         written += int(n);
      }
      close(startupReportFd);
      startupReportFd = -1;
   }
};

// At the end of a paint, before the window shows it: the report is queued for the loop's next
// turn, which comes after the window has shown the paint.
void noteRootPaint()
{
   if (startupReportFd < 0 || getGlibEventQueueHandler() != &mainEventHandler)
      return;
   Glib::setRootPaintListener(nullptr);
   executeInMainThread(Zb::Ptr<iExecutableAction>(new ReportStartup));
}

void reportStartupWhenAsked()
{
   const char* named = std::getenv("ZB_STARTUP_REPORT_FD");
   if (!named)
      return;
   char* end = nullptr;
   errno = 0;
   const long fd = std::strtol(named, &end, 10);
   const bool number = end != named && *end == '\0' && errno == 0 && fd > STDERR_FILENO && fd <= INT_MAX;
   unsetenv("ZB_STARTUP_REPORT_FD");
   if (!number || fcntl(int(fd), F_SETFD, FD_CLOEXEC) != 0)
      return;
   startupReportFd = int(fd);
   Glib::setRootPaintListener(&noteRootPaint);
}

} // namespace

int main(int argc, char** argv)
{
   reportStartupWhenAsked();
   watchExitSignals();
   // The converted arguments live for the whole process.
   static wchar_t* arguments[kMaxArguments] = {};
   const int count = convertArguments(argc, argv, arguments);
   return wmain(count, arguments);
}
