#include "outside/media/PollServer.h"

#include "outside/utility/Journal.h"

#include <atomic>

namespace {

std::atomic<bool> running{false};

} // namespace

// One server object serves every start: a stopped server is not deleted, since a caller on
// another thread may still hold it.
PollServer* PollServer::theUifPollServer()
{
   static PollServer* const server = new PollServer;
   return running ? server : nullptr;
}

PollServer* PollServer::startUifPollServer()
{
   Journal::record("PollServer::startUifPollServer");
   running = true;
   return theUifPollServer();
}

void PollServer::stopUifPollServer()
{
   Journal::record("PollServer::stopUifPollServer");
   running = false;
}

void PollServer::triggerPollNotification()
{
   Journal::record("PollServer::triggerPollNotification");
}
