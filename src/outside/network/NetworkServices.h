#pragma once

#include "OSPrivate/iNetworkServices.h"

// HTTP connections over libcurl, URL escaping, the local addresses (getifaddrs), the message
// bus over librabbitmq and UDP listeners over sockets.
class NetworkServices : public iNetworkServices
{
public:
   NetworkServices();

   // Readies the TLS and transfer libraries once, and keeps them to the end of the process:
   // connections may outlive the static destruction of other libraries, so the TLS library
   // is never cleaned up at exit.
   static void initialiseLibraries();

   Zb::Ptr<iHTTPServer> createHTTPServer(const iHTTPServer::ConnectionRequest& request) override;
   LightweightString<wchar_t> escapeURL(const LightweightString<wchar_t>& text) const override;
   std::vector<IPAddress> getLocalIPAddresses() const override;
   Zb::Ptr<iAMQPMessager> createAMQPMessager(const iHTTPServer::ConnectionRequest& request,
                                             iAMQPMessageReceiver* receiver) override;
   Zb::Ptr<iUDPListener> createUDPListener(uint16_t port, uint32_t flags, iNetMessageReceiver* receiver) override;
};
