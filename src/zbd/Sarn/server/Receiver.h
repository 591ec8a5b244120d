#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OSPrivate/iAMQPMessager.h"
#include "OSPrivate/iHTTPServer.h"
#include "OSPrivate/iUDPListener.h"
#include "outside/utility/JSON.h"
#include "outside/utility/Shutdown.h"

#include <mutex>

namespace ZbSarn {

// The connection's receiving part: it holds the message-bus client and the UDP listener and
// turns what they deliver into JSON for receiveAMQP and receiveUDP, which run on the
// delivering thread (the bus client's, or the listener's).
class Receiver : public iNetMessageReceiver, public iAMQPMessageReceiver, public virtual iObject
{
public:
   // Registers shutdown at priority 100.
   Receiver();
   ~Receiver() override;

   // One datagram: a zlib block holding a JSON object; anything else is dropped. Always true.
   bool receive(const Zb::Ptr<iMemHolder>& datagram, iTCPReceiveContext* context) override;
   virtual void receiveUDP(const Zb::Ptr<JSON::Element>& json) = 0;
   virtual void receiveAMQP(const Zb::Ptr<JSON::Element>& json) = 0;
   // One bus message body: JSON, or dropped.
   void receiveAMQP(const Zb::Ptr<iMemHolder>& body) override;
   // The broker refused to let this client listen: the person is told once per request
   // (the client keeps trying), since the server's notices will not arrive.
   void refusedAMQP(const LightweightString<char>& why) override;

   // Starts the bus client, or re-points it; the origin id becomes the client's identity.
   void enableAMQPReception(const iHTTPServer::ConnectionRequest& request);
   // Stops the client (an empty request); the client and the origin id stay.
   void disableAMQPReception();
   // A listener on "BroadcastPort" (default 10101) with address reuse, replacing a former one.
   void enableUDPReception();
   void disableUDPReception();
   // Releases the UDP listener, then the bus client.
   void shutdown(Shutdown::eExitType type);

   // The bus client's identity in UTF-8; empty until a client exists.
   LightweightString<char> getOriginID() const;
   // The UDP listener's port; 0 without one.
   uint16_t getUDPPort() const;
   bool isAMQPListening() const;

   static unsigned getAMQPPort();
   static unsigned getBroadcastPort();

private:
   mutable std::mutex lock_; // guards the three members below, not the deliveries
   Zb::Ptr<iAMQPMessager> amqp_;
   Zb::Ptr<iUDPListener> udp_;
   LightweightString<char> originID_;
   bool refusalShown_ = false; // since the request was last set
};

} // namespace ZbSarn
