#include "outside/network/HTTPServer.h"

#include "OS/iOperatingSystem.h"
#include "OS/iUtils.h"
#include "OSPrivate/HTTPFileSaver.h"
#include "outside/network/HTTPResponse.h"
#include "outside/network/NetworkServices.h"
#include "outside/utility/ByteBufferImpl.h"
#include "outside/utility/StringConversion.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

#include <strings.h>

namespace {

// Without these a server that accepts and then says nothing would hold a request forever.
constexpr long kConnectTimeoutSeconds = 30;
constexpr long kStallSeconds = 60; // below one byte a second for this long ends a transfer

// How far curl's time stamps may run ahead of a clock read around the transfer.
constexpr long kClockSlackMs = 250;

// The largest announced body length for which room is made before it arrives.
constexpr curl_off_t kMaxReserve = 64 * 1024 * 1024;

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

// Takes a trailing ":port" off a host that names one ("name:443", "[::1]:443"; a bare IPv6
// address has no port). False when the port is not a number from 1 to 65535, or when the
// request also gives a port of its own.
bool splitPort(std::string& host, int32_t& port)
{
   const std::size_t colon = host.rfind(':');
   if (colon == std::string::npos)
      return true;
   const bool afterBracket = colon > 0 && host[colon - 1] == ']' && host.front() == '[';
   const bool single = host.find(':') == colon;
   if (!afterBracket && !single)
      return true;
   const std::string digits = host.substr(colon + 1);
   if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
      return false;
   const int32_t named = std::stoi(digits);
   if (named < 1 || named > 65535 || port != 0)
      return false;
   port = named;
   host.resize(colon);
   return true;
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

// The value of a "Content-Range" header line; empty for other lines.
std::string contentRangeOf(const char* line, std::size_t n)
{
   static const char name[] = "content-range:";
   const std::size_t nameLength = sizeof(name) - 1;
   if (n < nameLength || strncasecmp(line, name, nameLength) != 0)
      return std::string();
   std::string value(line + nameLength, n - nameLength);
   const std::size_t first = value.find_first_not_of(" \t");
   const std::size_t last = value.find_last_not_of(" \t\r\n");
   return first == std::string::npos ? std::string() : value.substr(first, last - first + 1);
}

// "bytes first-last/total" or "bytes */total"; total 0 when it is "*" or absent.
bool parseContentRange(const std::string& value, uint64_t& first, uint64_t& total)
{
   first = 0;
   total = 0;
   if (value.rfind("bytes ", 0) != 0)
      return false;
   const std::size_t slash = value.find('/');
   if (slash == std::string::npos)
      return false;
   const std::string range = value.substr(6, slash - 6);
   const std::string size = value.substr(slash + 1);
   if (size != "*") {
      if (size.empty() || size.find_first_not_of("0123456789") != std::string::npos || size.size() > 19)
         return false;
      total = std::stoull(size);
   }
   if (range == "*")
      return true;
   const std::size_t dash = range.find('-');
   const std::string start = range.substr(0, dash);
   if (dash == std::string::npos || start.empty() || start.size() > 19 ||
       start.find_first_not_of("0123456789") != std::string::npos)
      return false;
   first = std::stoull(start);
   return true;
}

// Failures of HTTPS that say the server's certificate does not prove who it is (another
// name, an authority not trusted, revoked, expired).
bool isCertificateFailure(CURLcode result)
{
   return result == CURLE_PEER_FAILED_VERIFICATION || result == CURLE_SSL_ISSUER_ERROR ||
          result == CURLE_SSL_PINNEDPUBKEYNOTMATCH || result == CURLE_SSL_INVALIDCERTSTATUS;
}

// Whether a body is JSON text (an object or array); other bodies are forms, which curl
// labels as such itself.
bool isJSONText(const std::string& body)
{
   const std::size_t first = body.find_first_not_of(" \t\r\n");
   return first != std::string::npos && (body[first] == '{' || body[first] == '[');
}

} // namespace

// The header lines of a connection: one list for requests without a JSON body, one that
// also gives the type of a JSON body. Shared by the requests that started with them.
struct HTTPServer::HeaderLists
{
   curl_slist* plain = nullptr;
   curl_slist* json = nullptr;
   // The codings asked for with "Accept-Encoding": curl asks for them and decodes replies.
   std::string acceptEncoding;
   bool asksEncoding = false;

   explicit HeaderLists(const Options& options)
   {
      for (const auto& option : options) {
         const std::string line = headerLine(option.first, option.second);
         if (!line.empty() && strcasecmp(utf8Of(option.first).c_str(), "Accept-Encoding") == 0) {
            acceptEncoding = utf8Of(option.second);
            asksEncoding = true;
            continue;
         }
         if (line.empty()) {
            logLine("HTTPServer: option \"" + utf8Of(option.first) + "\" is not a header; not sent");
            continue;
         }
         plain = curl_slist_append(plain, line.c_str());
         json = curl_slist_append(json, line.c_str());
      }
      // No waiting for "100 Continue" before a large body.
      plain = curl_slist_append(plain, "Expect:");
      json = curl_slist_append(json, "Expect:");
      json = curl_slist_append(json, "Content-Type: application/json; charset=utf-8");
   }

   ~HeaderLists()
   {
      curl_slist_free_all(plain);
      curl_slist_free_all(json);
   }

   HeaderLists(const HeaderLists&) = delete;
   HeaderLists& operator=(const HeaderLists&) = delete;
};

// What one request receives.
struct HTTPServer::Transfer
{
   CURL* handle = nullptr;
   std::vector<char> body;
   HTTPFileSaver* saver = nullptr;
   bool decided = false;  // whether the status was looked at
   bool saving = false;   // a 2xx reply streamed into the saver
   bool direct = false;   // a 206 reply written into the caller's buffer
   char* into = nullptr;
   size_t room = 0;
   size_t filled = 0;
   bool begun = false;
   bool refused = false;  // the saver stopped the transfer
   bool tooLarge = false; // the body passed its limit (or a ranged body its room)
   bool reserved = false;
   uint64_t limit = 0;     // bytes a body kept in memory may hold
   uint64_t saveLimit = 0; // bytes a saved body may hold
   unsigned long long offset = 0;
   std::string* contentRange = nullptr;

   static size_t receive(char* data, size_t size, size_t count, void* context)
   {
      return static_cast<Transfer*>(context)->take(data, size * count);
   }

   static size_t header(char* data, size_t size, size_t count, void* context)
   {
      Transfer* transfer = static_cast<Transfer*>(context);
      const size_t n = size * count;
      // A new status line starts a new reply (after an interim one): forget its headers.
      if (n >= 5 && std::strncmp(data, "HTTP/", 5) == 0)
         transfer->contentRange->clear();
      else {
         const std::string value = contentRangeOf(data, n);
         if (!value.empty())
            *transfer->contentRange = value;
      }
      return n;
   }

   size_t take(const char* data, size_t n)
   {
      if (!decided) {
         decided = true;
         long code = 0;
         curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &code);
         saving = saver && code >= 200 && code < 300;
         direct = into && code == iHTTPResponse::ePartialContent;
      }
      if (direct) {
         if (n > room - filled) {
            tooLarge = true;
            return 0;
         }
         std::memcpy(into + filled, data, n);
         filled += n;
         return n;
      }
      if (!saving) {
         if (!reserved) {
            // One block of the announced size rather than one per doubling; an
            // announcement is believed only up to a bound.
            reserved = true;
            curl_off_t length = -1;
            curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
            if (length > 0 && length <= kMaxReserve && uint64_t(length) <= limit)
               body.reserve(std::size_t(length));
         }
         // Counted as decoded, so a compressed body inflates no further than this.
         if (body.size() + n > limit) {
            tooLarge = true;
            return 0;
         }
         body.insert(body.end(), data, data + n);
         return n;
      }
      if (offset + n > saveLimit) {
         tooLarge = true;
         return 0;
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

Zb::Ptr<iHTTPServer> HTTPServer::create(const ConnectionRequest& request, const std::string& caFile, const Limits& limits)
{
   NetworkServices::initialiseLibraries();
   std::string named = utf8Of(request.host);
   int32_t port = request.port;
   if (port < 0 || port > 65535 || !splitPort(named, port))
      return Zb::Ptr<iHTTPServer>();
   const std::string host = hostPart(named);
   if (host.empty())
      return Zb::Ptr<iHTTPServer>();
   std::string base = request.secure ? "https://" : "http://";
   base += host;
   if (port != 0)
      base += ":" + std::to_string(port);
   base += "/";
   return Zb::Ptr<iHTTPServer>(new HTTPServer(std::move(base), request, caFile, limits));
}

HTTPServer::HTTPServer(std::string base, const ConnectionRequest& request, std::string caFile, const Limits& limits)
   : base_(std::move(base)), host_(request.host), port_(request.port), secure_(request.secure), caFile_(std::move(caFile)),
     limits_(limits), headers_(std::make_shared<const HeaderLists>(request.params.options))
{
   if (!request.credentials.getUserName().empty()) {
      userName_ = utf8Of(request.credentials.getUserName());
      password_ = utf8Of(request.credentials.getPassword());
   }
}

iHTTPServer::ConnectionRequest HTTPServer::getConnectionRequest() const
{
   ConnectionRequest request;
   request.host = host_;
   request.port = port_;
   request.secure = secure_;
   return request;
}

HTTPServer::~HTTPServer()
{
   for (void* handle : idle_)
      curl_easy_cleanup(static_cast<CURL*>(handle));
}

std::shared_ptr<const HTTPServer::HeaderLists> HTTPServer::standingHeaders() const
{
   std::lock_guard<std::mutex> hold(headersLock_);
   return headers_;
}

void HTTPServer::setStandingHeaders(const Options& headers)
{
   std::shared_ptr<const HeaderLists> lists = std::make_shared<const HeaderLists>(headers);
   std::lock_guard<std::mutex> hold(headersLock_);
   headers_.swap(lists);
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
                                        const LightweightString<wchar_t>* body, const Extras& extras)
{
   HTTPFileSaver* const saver = extras.saver;
   CURL* handle = static_cast<CURL*>(takeHandle());
   if (!handle) {
      logLine(std::string("HTTPServer: ") + methodName(method) + " failed: curl_easy_init gave no handle");
      return Zb::Ptr<iHTTPResponse>(new HTTPResponse(iHTTPResponse::eNoConnection, std::vector<char>()));
   }
   const std::string url = urlFor(path);
   // Raw bytes go to curl where the caller keeps them: a chunk is never copied.
   const std::string text = !extras.bytes && body ? utf8Of(*body) : std::string();
   const std::string_view payload = extras.bytes ? *extras.bytes : std::string_view(text);
   const std::shared_ptr<const HeaderLists> headers = standingHeaders();
   curl_slist* bytesHeaders = nullptr;
   if (extras.bytes) {
      for (const curl_slist* line = headers->plain; line; line = line->next)
         bytesHeaders = curl_slist_append(bytesHeaders, line->data);
      bytesHeaders = curl_slist_append(bytesHeaders, extras.bytesType->c_str());
   }
   Transfer transfer;
   transfer.handle = handle;
   transfer.saver = saver;
   transfer.contentRange = extras.contentRange;
   transfer.into = extras.into;
   transfer.room = extras.room;
   // Bodies are handed out as blocks of at most 4 GiB.
   transfer.limit = std::min<uint64_t>(limits_.replyBytes, std::numeric_limits<unsigned>::max());
   transfer.saveLimit = limits_.downloadBytes;
   char error[CURL_ERROR_SIZE] = {};

   curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
   curl_easy_setopt(handle, CURLOPT_HTTPHEADER,
                    bytesHeaders ? bytesHeaders : body && isJSONText(text) ? headers->json : headers->plain);
   curl_easy_setopt(handle, CURLOPT_RANGE, extras.range ? extras.range->c_str() : nullptr);
   curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, headers->asksEncoding ? headers->acceptEncoding.c_str() : nullptr);
   if (extras.contentRange) {
      extras.contentRange->clear();
      curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &Transfer::header);
      curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer);
   }
   curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
   curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error);
   const long timeoutMs = saver ? limits_.downloadTimeoutMs : limits_.timeoutMs;
   curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, timeoutMs);
   switch (method) {
   case eGet:
   case eDelete:
      curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
      curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, method == eDelete ? "DELETE" : nullptr);
      break;
   case ePost:
   case ePut:
      curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(payload.size()));
      // Never null: curl would read the body from standard input.
      curl_easy_setopt(handle, CURLOPT_POSTFIELDS, payload.empty() ? "" : payload.data());
      curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, method == ePut ? "PUT" : nullptr);
      break;
   }

   // Timed around the transfer, so a deadline that passed is told from the stall limit
   // (curl counts from time stamps of its own, which may run a little ahead of ours).
   const auto started = std::chrono::steady_clock::now();
   const CURLcode result = curl_easy_perform(handle);
   const auto tookMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
   long code = 0;
   curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &code);
   // The handle goes back to the pool: it must not keep pointing at this call's memory.
   curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, static_cast<char*>(nullptr));
   curl_easy_setopt(handle, CURLOPT_WRITEDATA, static_cast<void*>(nullptr));
   curl_easy_setopt(handle, CURLOPT_RANGE, static_cast<char*>(nullptr));
   if (extras.contentRange) {
      curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, static_cast<curl_write_callback>(nullptr));
      curl_easy_setopt(handle, CURLOPT_HEADERDATA, static_cast<void*>(nullptr));
   }
   if (body || extras.bytes)
      curl_easy_setopt(handle, CURLOPT_POSTFIELDS, static_cast<char*>(nullptr));
   curl_easy_setopt(handle, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(nullptr));
   giveBack(handle);
   curl_slist_free_all(bytesHeaders);

   int status = int(code);
   if (result != CURLE_OK && !transfer.refused) {
      status = code != 0 ? iHTTPResponse::eNoReply : iHTTPResponse::eNoConnection;
      transfer.body.clear();
      std::string why = error[0] ? error : curl_easy_strerror(result);
      if (transfer.tooLarge && transfer.direct)
         why = "ranged reply larger than asked for";
      else if (transfer.tooLarge) {
         status = iHTTPResponse::eReplyTooLarge;
         why = transfer.saving ? "download larger than the limit of " + std::to_string(limits_.downloadBytes >> 20) +
                                    " MiB (" + NetworkSettings::kHTTPDownloadLimitMb + ")"
                               : "reply larger than the limit of " + std::to_string(transfer.limit >> 10) + " KiB (" +
                                    NetworkSettings::kHTTPReplyLimitKb + ")";
      }
      else if (result == CURLE_OPERATION_TIMEDOUT && tookMs + kClockSlackMs >= timeoutMs)
         why = "no whole reply within " + std::to_string(timeoutMs / 1000) + " s (" +
               (saver ? NetworkSettings::kHTTPDownloadTimeoutSecs : NetworkSettings::kHTTPTimeoutSecs) + ")";
      else if (isCertificateFailure(result)) {
         status = iHTTPResponse::eUntrustedServer;
         why = "the certificate of " + base_ + " does not prove it is that server: " + why;
      }
      logLine(std::string("HTTPServer: ") + methodName(method) + " failed: " + why + " (" +
              std::to_string(int(result)) + ")");
   }

   if (extras.received)
      *extras.received = status == iHTTPResponse::ePartialContent && transfer.direct ? uint32_t(transfer.filled) : 0;
   if (saver) {
      bool whole = false;
      if (result == CURLE_OK && status >= 200 && status < 300) {
         whole = transfer.begun || saver->begin(0); // an empty body still makes its file
         if (whole)
            saver->end();
      }
      else if (transfer.begun)
         saver->abort();
      if (extras.saved)
         *extras.saved = whole;
   }
   return Zb::Ptr<iHTTPResponse>(new HTTPResponse(status, std::move(transfer.body)));
}

Zb::Ptr<iHTTPResponse> HTTPServer::post(const LightweightString<wchar_t>& path, const LightweightString<wchar_t>& body)
{
   return send(ePost, path, &body, Extras());
}

Zb::Ptr<iHTTPResponse> HTTPServer::put(const LightweightString<wchar_t>& path, const LightweightString<wchar_t>& body)
{
   return send(ePut, path, &body, Extras());
}

Zb::Ptr<iHTTPResponse> HTTPServer::get(const LightweightString<wchar_t>& path)
{
   return send(eGet, path, nullptr, Extras());
}

bool HTTPServer::download(const LightweightString<wchar_t>& path, HTTPFileSaver& saver, Zb::Ptr<iHTTPResponse>& response)
{
   bool saved = false;
   Extras extras;
   extras.saver = &saver;
   extras.saved = &saved;
   response = send(eGet, path, nullptr, extras);
   return saved;
}

Zb::Ptr<iHTTPResponse> HTTPServer::del(const LightweightString<wchar_t>& path)
{
   return send(eDelete, path, nullptr, Extras());
}

Zb::Ptr<iHTTPResponse> HTTPServer::upload(const void* data, unsigned length, const LightweightString<wchar_t>& path,
                                          const LightweightString<wchar_t>& contentType)
{
   const std::string_view bytes(static_cast<const char*>(data), data ? length : 0);
   std::string type = utf8Of(contentType);
   if (type.empty() || type.find_first_of("\r\n") != std::string::npos)
      type = "application/octet-stream";
   const std::string typeLine = "Content-Type: " + type;
   Extras extras;
   extras.bytes = &bytes;
   extras.bytesType = &typeLine;
   return send(ePost, path, nullptr, extras);
}

int HTTPServer::streamRequest(const LightweightString<wchar_t>& path, const LightweightString<wchar_t>& body,
                              HTTPFileSaver& saver)
{
   bool saved = false;
   Extras extras;
   extras.saver = &saver;
   extras.saved = &saved;
   const Zb::Ptr<iHTTPResponse> response =
      body.empty() ? send(eGet, path, nullptr, extras) : send(ePost, path, &body, extras);
   const int status = response->getStatus();
   return saved || status < 200 || status > 299 ? status : int(iHTTPResponse::eNoReply);
}

Zb::Ptr<iHTTPResponse> HTTPServer::getRange(const LightweightString<wchar_t>& path, uint64_t offset, uint32_t count,
                                            uint64_t& total)
{
   return ranged(path, offset, count, total, nullptr, nullptr);
}

Zb::Ptr<iHTTPResponse> HTTPServer::getRangeInto(const LightweightString<wchar_t>& path, uint64_t offset, void* buffer,
                                                uint32_t count, uint32_t& received, uint64_t& total)
{
   received = 0;
   if (!buffer || count == 0)
      return getRange(path, offset, count, total);
   return ranged(path, offset, count, total, static_cast<char*>(buffer), &received);
}

Zb::Ptr<iHTTPResponse> HTTPServer::ranged(const LightweightString<wchar_t>& path, uint64_t offset, uint32_t count,
                                          uint64_t& total, char* into, uint32_t* received)
{
   total = 0;
   const std::string range = std::to_string(offset) + "-" + std::to_string(offset + (count ? count : 1) - 1);
   std::string contentRange;
   Extras extras;
   extras.range = &range;
   extras.contentRange = &contentRange;
   extras.into = into;
   extras.room = count;
   extras.received = received;
   const Zb::Ptr<iHTTPResponse> response = send(eGet, path, nullptr, extras);
   const int status = response->getStatus();
   uint64_t first = 0;
   if (status == iHTTPResponse::eOK) {
      const Zb::Ptr<iMemHolder> body = response->getBody();
      total = body ? body->getUsed() : 0;
   } else if (status == iHTTPResponse::ePartialContent) {
      // Bytes from elsewhere than asked would be put in the wrong place by the reader.
      if (!parseContentRange(contentRange, first, total) || first != offset) {
         logLine("HTTPServer: ranged GET answered with \"" + contentRange + "\" for bytes " + range);
         total = 0;
         if (received)
            *received = 0;
         return Zb::Ptr<iHTTPResponse>(new HTTPResponse(iHTTPResponse::eNoReply, std::vector<char>()));
      }
   } else if (status == iHTTPResponse::eRangeNotSatisfiable)
      parseContentRange(contentRange, first, total);
   return response;
}
