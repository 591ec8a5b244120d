#pragma once

#include "OS/PtrFwd.h"
#include "OS/iObject.h"
#include "outside/utility/iMemHolder.h"

#include <cstdint>

// Where a received datagram came from.
class iTCPReceiveContext
{
public:
   virtual ~iTCPReceiveContext() = default;
   // The sender's address as text, and its port.
   virtual const char* getPeerAddress() const = 0;
   virtual uint16_t getPeerPort() const = 0;
};

// Receives datagrams, on the listener's thread, one at a time. The result is whether the
// datagram was taken; the listener goes on either way.
class iNetMessageReceiver
{
public:
   virtual ~iNetMessageReceiver() = default;
   virtual bool receive(const Zb::Ptr<iMemHolder>& datagram, iTCPReceiveContext* context) = 0;
};

// A UDP listener on one port of every local address. Releasing it stops it and waits for
// its thread, so it must not be released from inside receive.
class iUDPListener : public iObject
{
public:
   enum eFlags : uint32_t
   {
      eReuseAddress = 1 // share the port with other listeners (SO_REUSEADDR and SO_REUSEPORT)
   };

   // The port it listens on (the one the system chose when asked for port 0).
   virtual uint16_t getPort() const = 0;
};
