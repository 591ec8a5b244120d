#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/PtrFwd.h"
#include "OSPrivate/iHTTPServer.h"
#include "outside/utility/iMemHolder.h"

// Receives the bodies of message-bus messages. Called on the bus client's delivery thread,
// one message at a time; it must not wait for the client to be re-pointed or released.
class iAMQPMessageReceiver
{
public:
   virtual ~iAMQPMessageReceiver() = default;
   virtual void receiveAMQP(const Zb::Ptr<iMemHolder>& body) = 0;
   // The broker answered but refused to let this client listen (its sign-in, or a step of
   // making, binding or reading its queue), in words; called at each refused attempt.
   virtual void refusedAMQP(const LightweightString<char>& why) { (void)why; }
};

// A message-bus client: it listens to the server's notices and hands each message body to
// its receiver on a delivery thread of its own. Made by the networking facade from a
// connection request (host, port, user name and password; the secure flag asks for TLS);
// it keeps reconnecting while it has a request.
//
// Thread contract: setRequest and getIdentity are safe from any thread. setRequest with
// another request reconnects with it; an empty request (no host) stops the client. When
// setRequest returns, no message of the former request is delivered any more. Releasing the
// client stops it and waits for its delivery thread, so it must not be released from inside
// receiveAMQP.
class iAMQPMessager : public iObject
{
public:
   virtual void setRequest(const iHTTPServer::ConnectionRequest& request) = 0;
   // The client's own identity, fixed when it is made and never empty.
   virtual LightweightString<wchar_t> getIdentity() const = 0;
   // Whether the client is connected and listening now.
   virtual bool isListening() const = 0;
};
