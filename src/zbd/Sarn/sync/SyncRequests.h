#pragma once

// What the inbound synchronisation shares: raw GETs through the connection's HTTP client.

#include "OSPrivate/JSONServer.h"
#include "OSPrivate/iHTTPResponse.h"
#include "zbd/Sarn/server/SarnConnection.h"

namespace ZbSarn::Sync {

// The response of a plain GET of path on the connection's server; null without a connection.
inline Zb::Ptr<iHTTPResponse> getHTTP(const LightweightString<wchar_t>& path)
{
   const Zb::Ptr<iHTTPServer> http = Connection::instance()->getServer().getHTTPServer();
   if (!http)
      return Zb::Ptr<iHTTPResponse>();
   JSONServer client;
   client.setServer(http);
   return client.getHTTP(path);
}

// The last '/'-separated piece of a path.
inline LightweightString<wchar_t> lastPiece(const LightweightString<wchar_t>& path)
{
   size_t start = 0;
   for (size_t i = 0; i < path.size(); ++i)
      if (path[i] == L'/')
         start = i + 1;
   return path.substr(unsigned(start));
}

} // namespace ZbSarn::Sync
