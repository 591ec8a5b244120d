// The query of an HTTP request (HTTPRequest::asString). The input is a list of texts, key,
// value, key, value..., separated by the byte FF (which UTF-8 never uses) and read as UTF-8.
// Promises: the query has exactly one key=value pair per option; escaped, each key and value
// comes back whole after unescaping; raw, no text can end the query or add an option, and a
// text without '%' comes back whole after unescaping.

#include "OS/iOperatingSystem.h"
#include "OS/iUtils.h"
#include "OSPrivate/HTTPRequest.h"
#include "fuzz/FuzzTarget.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

const wchar_t kBase[] = L"Cues/SearchCues";

int hexValue(wchar_t c)
{
   if (c >= L'0' && c <= L'9')
      return c - L'0';
   if (c >= L'A' && c <= L'F')
      return c - L'A' + 10;
   if (c >= L'a' && c <= L'f')
      return c - L'a' + 10;
   return -1;
}

// %XX becomes its byte; everything else must be ASCII. The bytes are read as UTF-8.
WString unescape(const std::wstring& text)
{
   std::string bytes;
   for (size_t i = 0; i < text.size(); ++i) {
      ZB_FUZZ_CHECK(text[i] > 0 && text[i] < 0x80);
      if (text[i] == L'%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
         bytes.push_back(char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
         i += 2;
      } else {
         bytes.push_back(char(text[i]));
      }
   }
   return OS()->utils()->fromUTF8(bytes.data(), int(bytes.size()));
}

// Raw text: %XX becomes the character XX, everything else stays as it is.
WString unescapeRaw(const std::wstring& text)
{
   std::wstring plain;
   for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == L'%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
         plain.push_back(wchar_t(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
         i += 2;
      } else {
         plain.push_back(text[i]);
      }
   }
   // Written in place: copying a text would stop at its first zero.
   WString out(unsigned(plain.size()), L' ');
   std::copy(plain.begin(), plain.end(), const_cast<wchar_t*>(out.c_str()));
   return out;
}

bool hasPercent(const WString& text)
{
   return std::find(text.begin(), text.end(), L'%') != text.end();
}

bool same(const WString& a, const WString& b)
{
   return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

std::vector<std::wstring> split(const std::wstring& text, wchar_t separator)
{
   std::vector<std::wstring> parts(1);
   for (wchar_t c : text) {
      if (c == separator)
         parts.emplace_back();
      else
         parts.back().push_back(c);
   }
   return parts;
}

bool isUnreserved(wchar_t c)
{
   return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'-' || c == L'.' ||
          c == L'_' || c == L'~';
}

void check(const std::vector<std::pair<WString, WString>>& options, HTTPRequest::eEncoding encoding)
{
   HTTPRequest request(kBase);
   for (const auto& [key, value] : options)
      request.addOpt(key, value);
   const WString url = request.asString(encoding);
   const std::wstring whole(url.c_str(), url.size());
   const std::wstring prefix = std::wstring(kBase) + L"?";
   if (options.empty()) {
      ZB_FUZZ_CHECK(whole == kBase);
      return;
   }
   ZB_FUZZ_CHECK(whole.compare(0, prefix.size(), prefix) == 0);
   const std::wstring query = whole.substr(prefix.size());
   ZB_FUZZ_CHECK(query.find_first_of(L"#?/\\") == std::wstring::npos);
   const std::vector<std::wstring> pairs = split(query, L'&');
   ZB_FUZZ_CHECK(pairs.size() == options.size());
   for (size_t i = 0; i < pairs.size(); ++i) {
      const size_t equals = pairs[i].find(L'=');
      ZB_FUZZ_CHECK(equals != std::wstring::npos);
      const std::wstring key = pairs[i].substr(0, equals);
      const std::wstring value = pairs[i].substr(equals + 1);
      const WString& originalKey = options[i].first;
      const WString& originalValue = options[i].second;
      if (encoding == HTTPRequest::eEscaped) {
         ZB_FUZZ_CHECK(std::all_of(query.begin(), query.end(),
                                   [](wchar_t c) { return isUnreserved(c) || c == L'%' || c == L'=' || c == L'&'; }));
         ZB_FUZZ_CHECK(same(unescape(key), originalKey));
         ZB_FUZZ_CHECK(same(unescape(value), originalValue));
      } else {
         ZB_FUZZ_CHECK(std::none_of(query.begin(), query.end(), [](wchar_t c) { return c >= 0 && (c < 0x20 || c == 0x7F); }));
         ZB_FUZZ_CHECK(hasPercent(originalKey) || same(unescapeRaw(key), originalKey));
         ZB_FUZZ_CHECK(hasPercent(originalValue) || same(unescapeRaw(value), originalValue));
      }
   }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   if (size > 1 << 14)
      return 0;
   std::vector<WString> texts;
   size_t start = 0;
   for (size_t i = 0; i <= size; ++i) {
      if (i == size || data[i] == 0xFF) {
         texts.push_back(OS()->utils()->fromUTF8(reinterpret_cast<const char*>(data) + start, int(i - start)));
         start = i + 1;
      }
   }
   std::vector<std::pair<WString, WString>> options;
   for (size_t i = 0; i + 1 < texts.size(); i += 2)
      options.emplace_back(texts[i], texts[i + 1]);
   check(options, HTTPRequest::eEscaped);
   check(options, HTTPRequest::eRaw);
   return 0;
}
