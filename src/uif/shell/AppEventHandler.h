#pragma once

#include "OS/PtrFwd.h"
#include "outside/media/PictureSettings.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/RootWindowEventHandler.h"
#include "Zb/NotifyMsg.h"
#include "outside/utility/Shutdown.h"
#include "outside/utility/iTaskLog.h"
#include "panels/WindowsFileImportHandler.h"

class iUILauncher;

// The program's handler of the root window. When the toolkit has made the window it calls
// init, which shows the start-up monitor and queues the slow part of the start-up on the
// user-interface background task queue; when that task is done, startUserInterface runs
// on the user-interface thread, installs the main event handler and registers the
// shut-down callbacks.
//
// Threads: init, startupEventHandler, startUserInterface and the shut-down callbacks run
// on the user-interface thread; backgroundStartup and initMediaDrives on the queue's
// thread. The one hand-over back is a user-interface callback that is dropped when the
// handler has gone by then.
class AppEventHandler : public RootWindowEventHandler
{
public:
   AppEventHandler();
   ~AppEventHandler() override;

   void init() override;

   // A close request (the window's close button, the application menu's quit item,
   // Command+Q) asks for the exit once the user interface runs: in the lobby as the project
   // browser's close button does, in a project as its view's close button does; one that
   // arrives during the start-up is kept until then.
   int handleEvent(const WindowEvent& event) override;
   using RootWindowEventHandler::handleEvent;

   // What a close request does now: ends the program (without the project-exit check).
   static void handleCloseRequest();

   // The event-queue handler while the editor starts: dispatches one event to the widgets
   // (so the monitor panel repaints); 2 when the queue is empty.
   static int startupEventHandler();

   // The body of the start-up task; returns 1.
   int backgroundStartup(const NotifyMsg& message, const Zb::Ptr<iTaskLog>& log);

   // Mounts the current user's media folders.
   void initMediaDrives(const Zb::Ptr<iTaskLog>& log);

   // The user-interface half of the start-up; returns 0.
   int startUserInterface(const NotifyMsg& message);

   // Shut-down callbacks, registered by startUserInterface.
   static void shutdownUI(Shutdown::eExitType exitType);   // 200
   static void clearOSCache(Shutdown::eExitType exitType); // 499
   static void saveSettings(Shutdown::eExitType exitType); // 799
   static void finish(Shutdown::eExitType exitType);       // 100000

   // The launcher the program drives: the one startUserInterface keeps from
   // UILauncher::instance(); null before.
   static iUILauncher* launcher();
   static void keepLauncher(iUILauncher* launcher);

private:
   WindowsFileImportHandler fileImportHandler_;
   bool uiStarted_ = false;
   bool closeRequested_ = false;
   GlobHandle<Glob> monitorPanel_;
};

// The video standard to start with: the user's "Default resolution", else the output
// format of the configured "machine_type".
Legacy::PictureSettings getLastResolution();
