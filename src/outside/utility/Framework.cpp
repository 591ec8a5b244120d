#include "outside/utility/Framework.h"

#include "Zb/CriticalSection.h"
#include "outside/utility/FormatText.h"
#include "outside/utility/Journal.h"
#include "outside/utility/Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <unistd.h>

namespace {

struct FrameworkState
{
   CriticalSection lock;
   ExitHook exitHook;
};

FrameworkState& state()
{
   // Never destroyed: a fatal report may come from a thread still running at exit.
   static FrameworkState* const s = new FrameworkState;
   return *s;
}

void defaultExit(eExitReason, const LightweightString<char>& message)
{
   Log("%s\n", message.c_str());
   fprintf(stderr, "%s\n", message.c_str());
   fflush(nullptr);
   // Other threads may still be working: running the static destructors under them would
   // turn a clean report into a crash.
   _exit(1);
}

} // namespace

void herc_init(const Zb::Ptr<iStatusWindow::iEventHandler>&)
{
   Journal::record("herc_init");
}

void herc_update()
{
}

void herc_shutdown()
{
   Journal::record("herc_shutdown");
}

void herc_printf(const char* format, ...)
{
   va_list args;
   va_start(args, format);
   const std::optional<std::string> line = formatText(format, args);
   va_end(args);
   if (line)
      Log("%s", line->c_str());
}

ExitHook setExitHook(ExitHook hook)
{
   FrameworkState& s = state();
   CriticalSectionScope hold(s.lock);
   ExitHook previous = std::move(s.exitHook);
   s.exitHook = std::move(hook);
   return previous;
}

void requestExit(eExitReason reason, const LightweightString<char>& message)
{
   ExitHook hook;
   {
      FrameworkState& s = state();
      CriticalSectionScope hold(s.lock);
      hook = s.exitHook;
   }
   // Called without the lock, so a hook may install another hook or report again.
   if (hook)
      hook(reason, message);
   else
      defaultExit(reason, message);
}

void ole_splat(const char* message)
{
   requestExit(eExitFatal, LightweightString<char>(message ? message : ""));
}

void setPreferredThreadContextForSplat()
{
   Journal::record("setPreferredThreadContextForSplat");
}

iThread::eExecRC protectedExecute(iThread::eExecRC (*function)(void*), void* argument)
{
   Journal::record("protectedExecute");
   return function ? function(argument) : iThread::eExecFailed;
}
