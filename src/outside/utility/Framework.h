#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/PtrFwd.h"
#include "OS/ZbExport.h"
#include "OS/iStatusWindow.h"
#include "OS/iThread.h"

#include <functional>

// The editor framework's life cycle and its fatal-error report.
//
// herc_init, herc_shutdown, setPreferredThreadContextForSplat, protectedExecute and
// checkAndFixFloatPrecision record themselves in the journal (Journal.h) so that tests can
// read the order of the start-up; herc_update, called every turn of the event loop, does not.

// Brings the framework up, with the status window's close handler (may be null).
UTILITY_API void herc_init(const Zb::Ptr<iStatusWindow::iEventHandler>& statusWindowHandler);
// One turn of the framework's periodic work. Called every turn of the event loop; this
// framework has no periodic work of its own, so it returns at once.
UTILITY_API void herc_update();
// Takes the framework down.
UTILITY_API void herc_shutdown();

// printf-style record in the log (see Log.h).
UTILITY_API void herc_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Why the process is asked to end.
enum eExitReason
{
   eExitFatal = 0, // ole_splat
   eExitHelp = 1   // StartEnv::helpMessage(true), or a rejected command line
};

// What ends the process. The default writes the message to the log and to standard error,
// flushes both and ends the process at once with exit code 1 (no static destructors run:
// other threads may still be working). Tests install their own, which may return: the
// caller then goes on after the call.
using ExitHook = std::function<void(eExitReason reason, const LightweightString<char>& message)>;
// Installs hook (an empty one restores the default) and returns the one it replaces.
UTILITY_API ExitHook setExitHook(ExitHook hook);
// Hands reason and message to the installed hook.
UTILITY_API void requestExit(eExitReason reason, const LightweightString<char>& message);

// Reports a fatal error and ends the process (through the exit hook). The message is
// plain text, not a format.
UTILITY_API void ole_splat(const char* message);

// Marks the calling thread as the one fatal reports prefer to run on.
UTILITY_API void setPreferredThreadContextForSplat();

// Runs function(argument) once on the calling thread and returns its result.
UTILITY_API iThread::eExecRC protectedExecute(iThread::eExecRC (*function)(void*), void* argument);
