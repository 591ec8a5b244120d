#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OSPrivate/iHTTPServer.h"

// The network services of the private networking facade. Safe from any thread.
//
// HTTPS: the server's certificate and name are always checked. The authorities trusted are
// the system's, or, when the global setting "HTTPSCAFile" (section "Configuration" of the
// global settings) names a PEM file, those of that file in their place. The setting is read each time a connection is made.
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
};
