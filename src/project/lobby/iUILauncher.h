#pragma once

#include "OS/ZbExport.h"
#include "outside/utility/Shutdown.h"

// What the program drives the project library's user interface through. Never counted and
// never deleted through this interface: the launcher lives as long as the process.
class PROJECT_API iUILauncher
{
public:
   // Builds the user interface and shows the lobby; once, on the user-interface thread.
   virtual void start() = 0;
   // Asks the open project's view to save its state; nothing in the lobby.
   virtual void saveState() = 0;
   // Tears the user interface down at exit.
   virtual void shutdown(Shutdown::eExitType exitType) = 0;

protected:
   ~iUILauncher() = default;
};
