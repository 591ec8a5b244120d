/*
 * Builds an https address from a host kept in the global configuration and a path used as the
 * caller gives it, after checking each character of the host.
 */
#include "project/guide/MakerSite.h"

#include "outside/utility/GlobalConfig.h"
#include "outside/utility/Log.h"
#include "outside/utility/StringConversion.h"

#include <string>

namespace {

const char* const kWebHostKey = "MakerWebHost";

bool isPlainHost(const std::string& host)
{
   if (host.empty())
      return false;
   // One character outside the set refuses the whole name: "a.example:8080" passes, "a.example/x"
   // fails at the slash.
   for (const char c : host)
      if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
            c == ':'))
         return false;
   return true;
}

} // namespace

LightweightString<wchar_t> makerSiteAddress(const char* path)
{
   const std::string host = config_string(kWebHostKey, "www.example.com").c_str();
   if (!isPlainHost(host)) {
      Log("The setting \"%s\" is not a host name: no page of the maker's site to open\n", kWebHostKey);
      return LightweightString<wchar_t>();
   }
   return fromUTF8(("https://" + host + path).c_str());
}
