#pragma once

#include "OS/LightweightString.h"
#include "OSPrivate/iHTTPServer.h"

#include <cstdint>

// Where the Melodrift service is, read from the global settings (section "Melodrift") each
// time it is asked, and which connections to it may be made.
//    APIHost         host of the programming interface, ending in "/" ("api.melodrift.com/")
//    APIPort         its port; 0 for the scheme's own
//    WebSite         address of the web site, ending in "/" ("https://www.melodrift.com/")
//    AllowPlainHTTP  1 lets plain HTTP reach a loopback host (tests, a local service);
//                    every other connection is HTTPS
class MelodriftSettings
{
public:
   static LightweightString<wchar_t> apiHost();
   static int32_t apiPort();
   static LightweightString<wchar_t> webSite();

   // Whether a connection may be made from request: a secure one always, a plain one only
   // to a loopback host while AllowPlainHTTP is 1.
   static bool isAllowed(const iHTTPServer::ConnectionRequest& request);
   // Whether an address ("https://host/...") may be opened on the same terms.
   static bool isAllowedAddress(const LightweightString<wchar_t>& address);
   // The request as the networking facade takes it: the host without the trailing "/"
   // that the repository's description gives it, and a ":port" after the host (as the
   // addresses in the service's replies have it) moved to the port.
   static iHTTPServer::ConnectionRequest forConnection(const iHTTPServer::ConnectionRequest& request);
   static bool isLoopback(const LightweightString<wchar_t>& host);
};
