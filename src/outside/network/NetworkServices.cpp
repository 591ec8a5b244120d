/*
 * Builds the networking objects the rest of the program asks for, and answers two smaller
 * questions itself: how to escape text for a URL and which addresses this machine has.
 * Constructing the facade first readies the TLS and transfer libraries, so that handles made later
 * find them initialised. HTTP connections get their limits from the global settings at the moment
 * they are created, so a changed setting affects later connections and not existing ones.
 */
#include "outside/network/NetworkServices.h"

#include "outside/network/AMQPMessager.h"
#include "outside/network/HTTPServer.h"
#include "outside/network/UDPListener.h"
#include "outside/network/NetworkSettings.h"
#include "outside/utility/GlobalConfig.h"
#include "outside/utility/StringConversion.h"

#include <curl/curl.h>
#include <openssl/ssl.h>

#include <string>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace {

std::string caFileSetting()
{
   const LightweightString<char> value = config_string(NetworkSettings::kHTTPSCAFile, "");
   return std::string(value.c_str(), value.size());
}

// Zero and negative values fall back to the default, so a setting of 0 does not mean "no limit".
// The result is 64 bits wide because limitsSetting shifts it: the default download limit of
// 1048576 MB becomes 2^40 bytes, too much for an int.
uint64_t positiveSetting(const char* key, int defaultValue)
{
   const int value = config_int(key, defaultValue);
   return uint64_t(value > 0 ? value : defaultValue);
}

HTTPServer::Limits limitsSetting()
{
   using namespace NetworkSettings;
   HTTPServer::Limits limits;
   limits.replyBytes = positiveSetting(kHTTPReplyLimitKb, kDefaultReplyLimitKb) << 10;
   limits.downloadBytes = positiveSetting(kHTTPDownloadLimitMb, kDefaultDownloadLimitMb) << 20;
   limits.timeoutMs = long(positiveSetting(kHTTPTimeoutSecs, kDefaultTimeoutSecs) * 1000);
   limits.downloadTimeoutMs = long(positiveSetting(kHTTPDownloadTimeoutSecs, kDefaultDownloadTimeoutSecs) * 1000);
   return limits;
}

} // namespace

NetworkServices::NetworkServices()
{
   // Before any thread can make a handle; the facade is built once.
   initialiseLibraries();
}

void NetworkServices::initialiseLibraries()
{
   // A local static is initialised once even when several threads arrive together; later callers
   // wait for it and then skip the lambda.
   static const bool done = [] {
      // The first initialisation decides: without this, the TLS library would free itself in
      // an exit handler that runs before those of anything registered earlier.
      OPENSSL_init_ssl(OPENSSL_INIT_NO_ATEXIT, nullptr);
      return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
   }();
   (void)done;
}

// The authorities file is looked up just for secure requests; a plain one passes an empty name.
Zb::Ptr<iHTTPServer> NetworkServices::createHTTPServer(const iHTTPServer::ConnectionRequest& request)
{
   return HTTPServer::create(request, request.secure ? caFileSetting() : std::string(), limitsSetting());
}

// Works on UTF-8 bytes, so one character may give several escapes: U+00E9 is C3 A9 and becomes
// "%C3%A9". A slash is escaped too ("%2F"), so pass single components, not whole URLs or paths.
LightweightString<wchar_t> NetworkServices::escapeURL(const LightweightString<wchar_t>& text) const
{
   static const wchar_t hex[] = L"0123456789ABCDEF";
   const LightweightString<char> utf8 = toUTF8(text);
   LightweightString<wchar_t> escaped;
   escaped.reserve(utf8.size());
   for (char ch : utf8) {
      // Where char is signed, a byte such as 0xC3 would be negative and c >> 4 would index before
      // the table.
      const unsigned char c = static_cast<unsigned char>(ch);
      const bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                              c == '-' || c == '.' || c == '_' || c == '~';
      if (unreserved)
         escaped.push_back(wchar_t(c));
      else {
         escaped.push_back(L'%');
         escaped.push_back(hex[c >> 4]);
         escaped.push_back(hex[c & 0xF]);
      }
   }
   return escaped;
}

// Lists IPv4 addresses first, then other IPv6 ones, then link-local IPv6, each group in the
// system's order. Interfaces that are down or loopback are left out, and the result is empty if
// the query fails.
std::vector<IPAddress> NetworkServices::getLocalIPAddresses() const
{
   std::vector<IPAddress> v4, v6, linkLocal;
   ifaddrs* list = nullptr;
   if (getifaddrs(&list) != 0)
      return v4;
   for (const ifaddrs* item = list; item; item = item->ifa_next) {
      // An interface without an address has a null ifa_addr, so this test must precede the reads
      // of sa_family.
      if (!item->ifa_addr || !(item->ifa_flags & IFF_UP) || (item->ifa_flags & IFF_LOOPBACK))
         continue;
      char text[INET6_ADDRSTRLEN] = {};
      if (item->ifa_addr->sa_family == AF_INET) {
         const auto* address = reinterpret_cast<const sockaddr_in*>(item->ifa_addr);
         if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text))
            v4.emplace_back(IPAddress::eIPv4, Zb::WStringFromAscii(text));
      }
      else if (item->ifa_addr->sa_family == AF_INET6) {
         const auto* address = reinterpret_cast<const sockaddr_in6*>(item->ifa_addr);
         if (inet_ntop(AF_INET6, &address->sin6_addr, text, sizeof text))
            (IN6_IS_ADDR_LINKLOCAL(&address->sin6_addr) ? linkLocal : v6)
               .emplace_back(IPAddress::eIPv6, Zb::WStringFromAscii(text));
      }
   }
   freeifaddrs(list);
   v4.insert(v4.end(), v6.begin(), v6.end());
   v4.insert(v4.end(), linkLocal.begin(), linkLocal.end());
   return v4;
}

Zb::Ptr<iAMQPMessager> NetworkServices::createAMQPMessager(const iHTTPServer::ConnectionRequest& request,
                                                           iAMQPMessageReceiver* receiver)
{
   // Without a host or a receiver no messager is made, and the caller gets an empty pointer.
   if (request.host.empty() || !receiver)
      return Zb::Ptr<iAMQPMessager>();
   return Zb::Ptr<iAMQPMessager>(new AMQPMessager(request, receiver));
}

Zb::Ptr<iUDPListener> NetworkServices::createUDPListener(uint16_t port, uint32_t flags, iNetMessageReceiver* receiver)
{
   return receiver ? UDPListener::create(port, flags, receiver) : Zb::Ptr<iUDPListener>();
}
