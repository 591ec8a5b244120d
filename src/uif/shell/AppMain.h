#pragma once

#include "OS/iRootWindow.h"
#include "OS/iStatusWindow.h"
#include "OS/iThread.h"

// The program's entry: the single-instance guard, the error logs, the command line, the
// editor framework, the graphics check, the log-format check, and the widget toolkit's
// event loop, inside which the whole editor runs. All on the main thread, which becomes
// the user-interface thread.

// What the program returns: 0 for a normal run (and for "-help"); a distinct code for each
// way it can fail to start or to finish its work.
enum eAppExitCode
{
   eAppExitOk = 0,
   eAppExitAlreadyRunning = 2,
   eAppExitNoLogFolder = 3,
   eAppExitGraphicsDeclined = 4,
   eAppExitLogFormatRefused = 5,
   eAppExitTranscodeFailed = 6,
   eAppExitNoWindow = 7 // the window could not be made: the display asked for cannot be reached
};

// The most arguments main hands on.
constexpr int kMaxArguments = 100;

// main's conversion: the first min(argc, kMaxArguments) UTF-8 arguments as NUL-terminated
// wide copies in blocks of the OS heap that live until the process ends; returns how many.
int convertArguments(int argc, char** argv, wchar_t* converted[kMaxArguments]);

// The whole life of the editor.
int wmain(int argc, wchar_t** argv);

// False only when the user declines to run on integrated Intel graphics.
bool canStart();
// The decision for a graphics vendor (the question is asked only when it matters).
bool canStartWith(const LightweightString<wchar_t>& graphicsVendor);

// Fills the root window's creation record from the window preferences and the command
// line, and hands control to the toolkit; returns when the editor has shut down, or at once
// with eExecFailed when the root window cannot be made. The argument is not used.
iThread::eExecRC startWindowManager(void* startEnv);

// The root window's creation record as startWindowManager fills it: geometry and flags from
// the window preferences, the title, the start flag, the program's event handler and
// automation service.
void fillRootWindowArgs(iRootWindow::InitArgs& args);

// Sends "exit_cobaltrine" to the root canvas: the editor's own request to end, which the
// toolkit's loop acts on. Any thread.
void askEditorToExit();

// The close handler the program gives the editor framework for its status window: asks the
// editor to exit.
class StatusWindowEventHandler : public iStatusWindow::iEventHandler
{
public:
   ~StatusWindowEventHandler() override = default;
   // Sends "exit_cobaltrine" to the root canvas, then holds the calling thread for 100 s
   // while the editor shuts down.
   void onClose() const override;
};
