/*
 * Reads the service's addresses from the global settings and decides which connections may be made
 * to them. Each getter goes through setting(), so nothing is cached and a changed value counts
 * from the next call. Secure requests and https addresses pass at once, while plain ones need both
 * AllowPlainHTTP and a loopback host. forConnection then rewrites an accepted request into
 * separate host and port.
 */
#include "MelodriftSettings.h"

#include "outside/utility/GlobalConfig.h"
#include "outside/utility/StringConversion.h"

namespace {

LightweightString<char> setting(const char* key, const char* defaultValue)
{
   return GlobalConfig().getValue(MelodriftSettings::kSection, key, defaultValue);
}

bool plainAllowed()
{
   return setting(MelodriftSettings::kAllowPlainHTTP, "0") == LightweightString<char>("1");
}

} // namespace

LightweightString<wchar_t> MelodriftSettings::apiHost()
{
   return fromUTF8(setting(kAPIHost, "api.melodrift.com/"));
}

int32_t MelodriftSettings::apiPort()
{
   // Text that is no number falls back to 0, and so does a value out of range: "70000" gives 0,
   // the scheme's own port.
   const int port = Zb::IntFromWString(fromUTF8(setting(kAPIPort, "0")), 0);
   return port < 0 || port > 65535 ? 0 : port;
}

LightweightString<wchar_t> MelodriftSettings::webSite()
{
   return fromUTF8(setting(kWebSite, "https://www.melodrift.com/"));
}

bool MelodriftSettings::isLoopback(const LightweightString<wchar_t>& host)
{
   // Works on a copy without trailing slashes, so "localhost/" matches. The comparison is of whole
   // names and resolves nothing.
   LightweightString<wchar_t> bare(host);
   while (!bare.empty() && bare[bare.size() - 1] == L'/')
      bare.resize(bare.size() - 1);
   return bare == LightweightString<wchar_t>(L"127.0.0.1") || bare == LightweightString<wchar_t>(L"localhost") ||
          bare == LightweightString<wchar_t>(L"[::1]") || bare == LightweightString<wchar_t>(L"::1");
}

bool MelodriftSettings::isAllowed(const iHTTPServer::ConnectionRequest& request)
{
   return request.secure || (plainAllowed() && isLoopback(request.host));
}

bool MelodriftSettings::isAllowedAddress(const LightweightString<wchar_t>& address)
{
   if (address.startsWith(L"https://", true))
      return true;
   if (!address.startsWith(L"http://", true) || !plainAllowed())
      return false;
   // The host runs to the port, the path or the end.
   const LightweightString<wchar_t> rest = address.substr(7);
   uint32_t end = 0;
   // A bracketed IPv6 host contains colons itself, so it is cut at "]" instead. For "[::1]:8080/x"
   // the loop stops at 4 and the step makes 5, giving "[::1]". Without a closing bracket end
   // passes the size, and the final test refuses the address.
   if (!rest.empty() && rest[0] == L'[') {
      while (end < rest.size() && rest[end] != L']')
         ++end;
      ++end;
   }
   else
      while (end < rest.size() && rest[end] != L':' && rest[end] != L'/' && rest[end] != L'?')
         ++end;
   return end <= rest.size() && isLoopback(rest.substr(0, end));
}

iHTTPServer::ConnectionRequest MelodriftSettings::forConnection(const iHTTPServer::ConnectionRequest& request)
{
   iHTTPServer::ConnectionRequest copy(request);
   while (!copy.host.empty() && copy.host[copy.host.size() - 1] == L'/')
      copy.host.resize(copy.host.size() - 1);
   // "host:port", as addresses of the service's replies give it; a bare IPv6 address has
   // more than one colon and is left alone.
   const int32_t colon = copy.host.find(L":");
   // A port already set in the request wins over one in the host text. "localhost:8080" becomes
   // host "localhost" and port 8080.
   if (copy.port == 0 && colon > 0 && copy.host.find(L":", uint32_t(colon) + 1) < 0 && copy.host[0] != L'[') {
      const int port = Zb::IntFromWString(copy.host.substr(uint32_t(colon) + 1), -1);
      if (port > 0 && port <= 65535) {
         copy.port = port;
         copy.host.resize(uint32_t(colon));
      }
   }
   else if (copy.port == 0 && !copy.host.empty() && copy.host[0] == L'[') {
      // In "[::1]:8080" the "]:" is at 4, so the port text starts at 6 and the host keeps 5
      // characters, both brackets included.
      const int32_t close = copy.host.find(L"]:");
      const int port = close > 0 ? Zb::IntFromWString(copy.host.substr(uint32_t(close) + 2), -1) : -1;
      if (port > 0 && port <= 65535) {
         copy.port = port;
         copy.host.resize(uint32_t(close) + 1);
      }
   }
   return copy;
}
