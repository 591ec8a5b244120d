#pragma once

#include "OS/LightweightString.h"
#include "OSPrivate/OSPrivate.h"
#include "OSPrivate/iHTTPServer.h"
#include "outside/utility/URIBuilder.h"

#include <cstdint>

// A request URL or path with query options in the order they were added.
class HTTPRequest
{
public:
   enum eEncoding
   {
      eEscaped = 0, // keys and values percent-escaped through the networking facade
      eRaw = 1      // keys and values as given (any value other than 0 means this)
   };

   explicit HTTPRequest(const LightweightString<wchar_t>& base) : base_(base) {}

   void addOpt(const LightweightString<wchar_t>& key, const LightweightString<wchar_t>& value)
   {
      options_.emplace_back(key, value);
   }

   void append(const LightweightString<wchar_t>& part) { base_ = URIBuilder::join(base_, part); }

   // The base, then (after '?' when the base is not empty) key=value for each option,
   // joined by '&'; at most 65535 options are written. No key or value can add an option or
   // end the query: with eEscaped everything but the unreserved characters is escaped; raw
   // text keeps its characters (so text that is already escaped stays as it is) except
   // those that would: '&', '#', '?', '/', '\', control characters, and '=' in keys.
   LightweightString<wchar_t> asString(eEncoding encoding) const
   {
      LightweightString<wchar_t> url(base_);
      if (options_.empty())
         return url;
      if (!base_.empty())
         url.push_back(L'?');
      const iNetworkServices* network = encoding == eEscaped ? OSPrivate()->network() : nullptr;
      uint16_t written = 0;
      for (const auto& option : options_) {
         if (written == 0xFFFF)
            break;
         if (written++ != 0)
            url.push_back(L'&');
         if (network) {
            const LightweightString<wchar_t> key = network->escapeURL(option.first);
            const LightweightString<wchar_t> value = network->escapeURL(option.second);
            url.append(key.c_str(), key.size());
            url.push_back(L'=');
            url.append(value.c_str(), value.size());
         }
         else {
            appendRaw(url, option.first, true);
            url.push_back(L'=');
            appendRaw(url, option.second, false);
         }
      }
      return url;
   }

private:
   static void appendRaw(LightweightString<wchar_t>& url, const LightweightString<wchar_t>& text, bool isKey)
   {
      static const wchar_t hex[] = L"0123456789ABCDEF";
      for (wchar_t c : text) {
         const bool structural = c == L'&' || c == L'#' || c == L'?' || c == L'/' || c == L'\\' ||
                                 (isKey && c == L'=') || (c >= 0 && c < 0x20) || c == 0x7F;
         if (structural) {
            url.push_back(L'%');
            url.push_back(hex[(c >> 4) & 0xF]);
            url.push_back(hex[c & 0xF]);
         }
         else
            url.push_back(c);
      }
   }

   iHTTPServer::Options options_;
   LightweightString<wchar_t> base_;
};
