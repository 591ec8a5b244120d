#include "outside/toolkit/Glib.h"
#include "uif/shell/AppMain.h"
#include "uif/shell/MainEventHandler.h"

#include <csignal>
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

} // namespace

int main(int argc, char** argv)
{
   watchExitSignals();
   // The converted arguments live for the whole process.
   static wchar_t* arguments[kMaxArguments] = {};
   const int count = convertArguments(argc, argv, arguments);
   return wmain(count, arguments);
}
