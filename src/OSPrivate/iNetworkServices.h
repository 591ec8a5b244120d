#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/PtrFwd.h"
#include "OSPrivate/IPAddress.h"
#include "OSPrivate/iAMQPMessager.h"
#include "OSPrivate/iHTTPServer.h"
#include "OSPrivate/iUDPListener.h"

#include <cstdint>
#include <vector>

// The network services of the private networking facade. Safe from any thread.
//
// HTTPS: the server's certificate and name are always checked. The authorities trusted are
// the system's, or, when the global setting "HTTPSCAFile" (section "Configuration" of the
// global settings) names a PEM file, those of that file in their place. The setting is read
// each time a connection is made, as are the bounds of requests: "HTTPReplyLimitKb" and
// "HTTPTimeoutSecs" for replies kept in memory, "HTTPDownloadLimitMb" and
// "HTTPDownloadTimeoutSecs" for downloads into files.
class iNetworkServices
{
public:
   virtual ~iNetworkServices() = default;

   // A connection to the request's server; empty when none can be made from it (an empty
   // host, or a host that is not a plain name or address). Nothing is sent until the first
   // request.
   virtual Zb::Ptr<iHTTPServer> createHTTPServer(const iHTTPServer::ConnectionRequest& request) = 0;

   // Percent-escapes the UTF-8 form of text, keeping only the unreserved characters of
   // URLs (letters, digits, "-._~"), so the result is safe as one query key, value or path
   // segment.
   virtual LightweightString<wchar_t> escapeURL(const LightweightString<wchar_t>& text) const = 0;

   // The addresses of this machine's interfaces that are up, other than loopback: IPv4
   // first, then IPv6 (link-local ones last), each family in the system's order. Empty
   // when there is none or they cannot be read.
   virtual std::vector<IPAddress> getLocalIPAddresses() const = 0;

   // A message-bus client for the request, delivering to receiver (which must outlive it).
   // It connects in the background; empty only when the request has no host.
   virtual Zb::Ptr<iAMQPMessager> createAMQPMessager(const iHTTPServer::ConnectionRequest& request,
                                                     iAMQPMessageReceiver* receiver) = 0;

   // A UDP listener on port (0: one the system chooses) of every local IPv4 address,
   // delivering to receiver (which must outlive it); flags are iUDPListener::eFlags. Empty,
   // with a log line, when the port cannot be bound.
   virtual Zb::Ptr<iUDPListener> createUDPListener(uint16_t port, uint32_t flags, iNetMessageReceiver* receiver) = 0;
};
