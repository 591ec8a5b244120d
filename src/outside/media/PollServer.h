#pragma once

#include "OS/ZbExport.h"

// The server that lets outside pollers wake the user interface. Journal stand-in. There is
// no user-interface poll server until one is started.
class MEDIA_API PollServer
{
public:
   // The user interface's poll server; null when none is running. Not recorded: the main
   // loop asks on every turn.
   static PollServer* theUifPollServer();
   // Starts the user interface's poll server when none runs, and returns it. Recorded as
   // "PollServer::startUifPollServer".
   static PollServer* startUifPollServer();
   // Stops it (theUifPollServer is null afterwards). Recorded as "PollServer::stopUifPollServer".
   static void stopUifPollServer();

   // Recorded as "PollServer::triggerPollNotification".
   void triggerPollNotification();

   PollServer(const PollServer&) = delete;
   PollServer& operator=(const PollServer&) = delete;

private:
   PollServer() = default;
};
