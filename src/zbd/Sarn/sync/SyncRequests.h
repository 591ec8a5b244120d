#pragma once

// What the inbound synchronisation shares: raw GETs through the connection's HTTP client.

#include "OSPrivate/JSONServer.h"
#include "OSPrivate/iHTTPResponse.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/UUIDText.h"
#include "zbd/Sarn/server/SarnConnection.h"

#include <cwctype>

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

// A file name of one safe piece for a download: the record's uuid (checked as one), with an
// extension only when it too is one safe piece; empty otherwise.
inline LightweightString<wchar_t> cacheName(const LightweightString<char>& uuidText, const LightweightString<wchar_t>& extension)
{
   Zb::UUID uuid;
   const LightweightString<wchar_t> text = fromUTF8(uuidText);
   if (!Zb::UUIDFromString(text, uuid) || !Zb::isValid(uuid))
      return LightweightString<wchar_t>();
   LightweightString<wchar_t> name = Zb::UUIDToWString(uuid);
   if (extension.empty())
      return name;
   for (size_t i = 0; i < extension.size(); ++i)
      if (!std::iswalnum(extension[i]))
         return LightweightString<wchar_t>();
   return name + L"." + extension;
}

} // namespace ZbSarn::Sync
