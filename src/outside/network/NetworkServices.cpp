#include "outside/network/NetworkServices.h"

#include "outside/network/HTTPServer.h"
#include "outside/network/NetworkSettings.h"
#include "outside/utility/GlobalConfig.h"
#include "outside/utility/StringConversion.h"

#include <curl/curl.h>

#include <string>

namespace {

std::string caFileSetting()
{
   const LightweightString<char> value = config_string(NetworkSettings::kHTTPSCAFile, "");
   return std::string(value.c_str(), value.size());
}

} // namespace

NetworkServices::NetworkServices()
{
   // Before any thread can make a handle; the facade is built once.
   curl_global_init(CURL_GLOBAL_DEFAULT);
}

Zb::Ptr<iHTTPServer> NetworkServices::createHTTPServer(const iHTTPServer::ConnectionRequest& request)
{
   return HTTPServer::create(request, request.secure ? caFileSetting() : std::string());
}

LightweightString<wchar_t> NetworkServices::escapeURL(const LightweightString<wchar_t>& text) const
{
   static const wchar_t hex[] = L"0123456789ABCDEF";
   const LightweightString<char> utf8 = toUTF8(text);
   LightweightString<wchar_t> escaped;
   escaped.reserve(utf8.size());
   for (char ch : utf8) {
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
