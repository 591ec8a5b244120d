#pragma once

#include "outside/utility/Shutdown.h"

// Picks up the message files of the open project and shows them to the user. At most one
// exists, from start until its shut-down callback (priority 100). Main thread.
class FileMsgManager
{
public:
   // Creates the manager when there is none and registers its shut-down callback; returns
   // true.
   static bool start();
   // Destroys the manager, if any.
   static void shutdown(Shutdown::eExitType exitType);

   // The manager, or null.
   static FileMsgManager* instance() { return theManager_; }

   FileMsgManager(const FileMsgManager&) = delete;
   FileMsgManager& operator=(const FileMsgManager&) = delete;

private:
   FileMsgManager() = default;
   ~FileMsgManager() = default;

   static FileMsgManager* theManager_;
};
