#include "outside/network/HTTPServer.h"

#include "OS/iOperatingSystem.h"
#include "OS/iUtils.h"
#include "OSPrivate/HTTPFileSaver.h"
#include "outside/network/HTTPResponse.h"
#include "outside/utility/ByteBufferImpl.h"
#include "outside/utility/StringConversion.h"

#include <curl/curl.h>

#include <cstring>
#include <limits>
#include <utility>

namespace {

// Without these a server that accepts and then says nothing would hold a request forever.
constexpr long kConnectTimeoutSeconds = 30;
constexpr long kStallSeconds = 60; // below one byte a second for this long ends a transfer

// Idle easy handles a connection keeps for reuse; more are closed when given back.
constexpr std::size_t kMaxIdleHandles = 8;

std::string utf8Of(const LightweightString<wchar_t>& text)
{
   const LightweightString<char> utf8 = toUTF8(text);
   return std::string(utf8.c_str(), utf8.size());
}

bool isHostChar(char c)
{
   return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
          c == '_' || c == ':';
}

// A host name, an IPv4 address or an IPv6 address (bare or bracketed); nothing that could
// carry a user, a path or a second address into the URL. Empty when the host is not one.
std::string hostPart(const std::string& host)
{
   std::string bare = host;
   const bool bracketed = bare.size() > 2 && bare.front() == '[' && bare.back() == ']';
   if (bracketed)
      bare = bare.substr(1, bare.size() - 2);
   if (bare.empty())
      return std::string();
   for (char c : bare)
      if (!isHostChar(c))
         return std::string();
   const bool ipv6 = bare.find(':') != std::string::npos;
   if (bracketed && !ipv6)
      return std::string();
   return ipv6 ? "[" + bare + "]" : bare;
}

// Characters a URL may hold as they are: the unreserved and reserved ones, and '%' for
// text that is already escaped.
bool keepsInURL(unsigned char c)
{
   if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
      return true;
   return c != 0 && std::strchr("-._~:/?#[]@!$&'()*+,;=%", c) != nullptr;
}

bool isTokenChar(unsigned char c)
{
   return c > 0x20 && c < 0x7F && std::strchr("()<>@,;:\\\"/[]?={}", c) == nullptr;
}

// "key: value", or "key;" (curl's form of an empty value); empty when the option would not
// be one well-formed header line.
std::string headerLine(const LightweightString<wchar_t>& key, const LightweightString<wchar_t>& value)
{
   const std::string k = utf8Of(key);
   const std::string v = utf8Of(value);
   if (k.empty())
      return std::string();
   for (unsigned char c : k)
      if (!isTokenChar(c))
         return std::string();
   for (unsigned char c : v)
      if (c == '\r' || c == '\n' || c == 0)
         return std::string();
   return v.empty() ? k + ";" : k + ": " + v;
}

void logLine(const std::string& text)
{
   OS()->utils()->log((text + "\n").c_str(), nullptr);
}

const char* methodName(int method)
{
   static const char* const names[] = {"GET", "POST", "PUT", "DELETE"};
   return names[method];
}

} // namespace

// What one request receives.
struct HTTPServer::Transfer
{
   CURL* handle = nullptr;
   std::vector<char> body;
   HTTPFileSaver* saver = nullptr;
   bool decided = false;  // whether the status was looked at
   bool saving = false;   // a 2xx reply streamed into the saver
   bool begun = false;
   bool refused = false;  // the saver stopped the transfer
   bool tooLarge = false;
   unsigned long long offset = 0;

   static size_t receive(char* data, size_t size, size_t count, void* context)
   {
      return static_cast<Transfer*>(context)->take(data, size * count);
   }

   size_t take(const char* data, size_t n)
   {
      if (!decided) {
         decided = true;
         long code = 0;
         curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &code);
         saving = saver && code >= 200 && code < 300;
      }
      if (!saving) {
         // Bodies are handed out as blocks of at most 4 GiB.
         if (body.size() + n > std::numeric_limits<unsigned>::max()) {
            tooLarge = true;
            return 0;
         }
         body.insert(body.end(), data, data + n);
         return n;
      }
      if (!begun) {
         begun = true;
         curl_off_t length = -1;
         curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
         if (!saver->begin(length > 0 ? (unsigned long long)length : 0)) {
            refused = true;
            return 0;
         }
      }
      Zb::Ptr<ByteBufferImpl> piece(new ByteBufferImpl(unsigned(n)));
      if (n != 0 && piece->getSize() != n) {
         refused = true;
         return 0;
      }
      std::memcpy(piece->getBuffer(), data, n);
      piece->setUsed(unsigned(n));
      if (!saver->handleData(offset, piece)) {
         refused = true;
         return 0;
      }
      offset += n;
      return n;
   }
};

Zb::Ptr<iHTTPServer> HTTPServer::create(const ConnectionRequest& request, const std::string& caFile)
{
   const std::string host = hostPart(utf8Of(request.host));
   if (host.empty() || request.port < 0 || request.port > 65535)
      return Zb::Ptr<iHTTPServer>();
   std::string base = request.secure ? "https://" : "http://";
   base += host;
   if (request.port != 0)
      base += ":" + std::to_string(request.port);
   base += "/";
   return Zb::Ptr<iHTTPServer>(new HTTPServer(std::move(base), request, caFile));
}

HTTPServer::HTTPServer(std::string base, const ConnectionRequest& request, std::string caFile)
   : base_(std::move(base)), caFile_(std::move(caFile))
{
   if (!request.credentials.getUserName().empty()) {
      userName_ = utf8Of(request.credentials.getUserName());
      password_ = utf8Of(request.credentials.getPassword());
   }
   for (const auto& option : request.params.options) {
      const std::string line = headerLine(option.first, option.second);
      if (line.empty()) {
         logLine("HTTPServer: option \"" + utf8Of(option.first) + "\" is not a header; not sent");
         continue;
      }
      headers_ = curl_slist_append(headers_, line.c_str());
      jsonHeaders_ = curl_slist_append(jsonHeaders_, line.c_str());
   }
   // No waiting for "100 Continue" before a large body.
   headers_ = curl_slist_append(headers_, "Expect:");
   jsonHeaders_ = curl_slist_append(jsonHeaders_, "Expect:");
   jsonHeaders_ = curl_slist_append(jsonHeaders_, "Content-Type: application/json; charset=utf-8");
}

HTTPServer::~HTTPServer()
{
   for (void* handle : idle_)
      curl_easy_cleanup(static_cast<CURL*>(handle));
   curl_slist_free_all(headers_);
   curl_slist_free_all(jsonHeaders_);
}

std::string HTTPServer::urlFor(const LightweightString<wchar_t>& path) const
{
   static const char hex[] = "0123456789ABCDEF";
   const std::string text = utf8Of(path);
   std::string url;
   url.reserve(base_.size() + text.size() + 16);
   url = base_;
   std::size_t i = 0;
   while (i < text.size() && text[i] == '/')
      ++i;
   for (; i < text.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(text[i]);
      if (keepsInURL(c))
         url.push_back(char(c));
      else {
         url.push_back('%');
         url.push_back(hex[c >> 4]);
         url.push_back(hex[c & 0xF]);
      }
   }
   return url;
}

void* HTTPServer::takeHandle()
{
   {
      std::lock_guard<std::mutex> hold(poolLock_);
      if (!idle_.empty()) {
         void* handle = idle_.back();
         idle_.pop_back();
         return handle;
      }
   }
   CURL* handle = curl_easy_init();
   if (!handle)
      return nullptr;
   // What every request of this connection shares; send sets the rest each time.
   curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
   curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
   curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
   curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
   curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
   curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
   curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
   if (!caFile_.empty())
      curl_easy_setopt(handle, CURLOPT_CAINFO, caFile_.c_str());
   if (!userName_.empty()) {
      curl_easy_setopt(handle, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
      curl_easy_setopt(handle, CURLOPT_USERNAME, userName_.c_str());
      curl_easy_setopt(handle, CURLOPT_PASSWORD, password_.c_str());
   }
   curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Transfer::receive);
   return handle;
}

void HTTPServer::giveBack(void* handle)
{
   {
      std::lock_guard<std::mutex> hold(poolLock_);
      if (idle_.size() < kMaxIdleHandles) {
         idle_.push_back(handle);
         return;
      }
   }
   curl_easy_cleanup(static_cast<CURL*>(handle));
}

Zb::Ptr<iHTTPResponse> HTTPServer::send(eMethod method, const LightweightString<wchar_t>& path,
                                        const LightweightString<wchar_t>* body, HTTPFileSaver* saver, bool* saved)
{
   CURL* handle = static_cast<CURL*>(takeHandle());
   if (!handle) {
      logLine(std::string("HTTPServer: ") + methodName(method) + " failed: curl_easy_init gave no handle");
      return Zb::Ptr<iHTTPResponse>(new HTTPResponse(iHTTPResponse::eNoConnection, std::vector<char>()));
   }
   const std::string url = urlFor(path);
   const std::string payload = body ? utf8Of(*body) : std::string();
   Transfer transfer;
   transfer.handle = handle;
   transfer.saver = saver;
   char error[CURL_ERROR_SIZE] = {};

   curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
   curl_easy_setopt(handle, CURLOPT_HTTPHEADER, body ? jsonHeaders_ : headers_);
   curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
   curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error);
   switch (method) {
   case eGet:
   case eDelete:
      curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
      curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, method == eDelete ? "DELETE" : nullptr);
      break;
   case ePost:
   case ePut:
      curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(payload.size()));
      curl_easy_setopt(handle, CURLOPT_POSTFIELDS, payload.c_str());
      curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, method == ePut ? "PUT" : nullptr);
      break;
   }

   const CURLcode result = curl_easy_perform(handle);
   long code = 0;
   curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &code);
   // The handle goes back to the pool: it must not keep pointing at this call's memory.
   curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, static_cast<char*>(nullptr));
   curl_easy_setopt(handle, CURLOPT_WRITEDATA, static_cast<void*>(nullptr));
   if (body)
      curl_easy_setopt(handle, CURLOPT_POSTFIELDS, static_cast<char*>(nullptr));
   giveBack(handle);

   int status = int(code);
   if (result != CURLE_OK && !transfer.refused) {
      status = code != 0 ? iHTTPResponse::eNoReply : iHTTPResponse::eNoConnection;
      transfer.body.clear();
      const char* why = error[0] ? error : curl_easy_strerror(result);
      if (transfer.tooLarge)
         why = "reply body larger than 4 GiB";
      logLine(std::string("HTTPServer: ") + methodName(method) + " failed: " + why + " (" +
              std::to_string(int(result)) + ")");
   }

   if (saver) {
      bool whole = false;
      if (result == CURLE_OK && status >= 200 && status < 300) {
         whole = transfer.begun || saver->begin(0); // an empty body still makes its file
         if (whole)
            saver->end();
      }
      else if (transfer.begun)
         saver->abort();
      *saved = whole;
   }
   return Zb::Ptr<iHTTPResponse>(new HTTPResponse(status, std::move(transfer.body)));
}

Zb::Ptr<iHTTPResponse> HTTPServer::post(const LightweightString<wchar_t>& path, const LightweightString<wchar_t>& body)
{
   return send(ePost, path, &body, nullptr, nullptr);
}

Zb::Ptr<iHTTPResponse> HTTPServer::put(const LightweightString<wchar_t>& path, const LightweightString<wchar_t>& body)
{
   return send(ePut, path, &body, nullptr, nullptr);
}

Zb::Ptr<iHTTPResponse> HTTPServer::get(const LightweightString<wchar_t>& path)
{
   return send(eGet, path, nullptr, nullptr, nullptr);
}

bool HTTPServer::download(const LightweightString<wchar_t>& path, HTTPFileSaver& saver, Zb::Ptr<iHTTPResponse>& response)
{
   bool saved = false;
   response = send(eGet, path, nullptr, &saver, &saved);
   return saved;
}

Zb::Ptr<iHTTPResponse> HTTPServer::del(const LightweightString<wchar_t>& path)
{
   return send(eDelete, path, nullptr, nullptr, nullptr);
}
