#pragma once

#include "OS/LightweightStringFwd.h"
#include "OSPrivate/iHTTPServer.h"

#include <cstdint>

// Where the Melodrift service is, read from the global settings (section "Melodrift", through
// GlobalConfig()) each time it is asked, and which connections to it may be made. The module
// reads no other global setting; the README's "Settings" table lists every library's.
class MelodriftSettings
{
public:
   static constexpr char kSection[] = "Melodrift";
   // Host of the programming interface, ending in "/" (default "api.melodrift.com/").
   static constexpr char kAPIHost[] = "APIHost";
   // Its port; 0 (the default) for the scheme's own.
   static constexpr char kAPIPort[] = "APIPort";
   // Address of the web site, ending in "/" (default "https://www.melodrift.com/").
   static constexpr char kWebSite[] = "WebSite";
   // "1" lets plain HTTP reach a loopback host (tests, a local service); every other
   // connection is HTTPS (default "0").
   static constexpr char kAllowPlainHTTP[] = "AllowPlainHTTP";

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
