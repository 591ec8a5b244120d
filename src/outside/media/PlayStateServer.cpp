/*
 * Journals a play state, then sends it to the listeners wrapped in a new Message. The server
 * stores no state, so a late listener learns nothing until the next issue.
 */
#include "outside/media/PlayStateServer.h"

#include "outside/utility/Journal.h"

#include <string>

PlayStateServer::Message::~Message() = default;

PlayStateServer* PlayStateServer::thePlayStateServer()
{
   static PlayStateServer* const server = new PlayStateServer;
   return server;
}

void PlayStateServer::issueState(int state) const
{
   Journal::record("PlayStateServer::issue", {std::to_string(state)});
   issueNotification(NotifyMsg(Zb::Ptr<iObject>(new Message(state))), NotifyMsgTypeDictionary::instance().generalType());
}
