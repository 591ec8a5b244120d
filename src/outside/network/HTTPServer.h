#pragma once

#include "OSPrivate/iHTTPServer.h"
#include "outside/network/NetworkSettings.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

struct curl_slist;

// An HTTP or HTTPS connection over libcurl. Each request takes an easy handle from the
// connection's pool of idle ones (or makes one) and gives it back afterwards, so requests
// of several threads run side by side and one thread's requests reuse its kept-alive
// connection.
class HTTPServer : public iHTTPServer
{
public:
   // The bounds of one request by its kind (NetworkSettings): a reply kept in memory, or a
   // download streamed into a saver (whose failed replies are kept in memory, as replies).
   // Sizes are of the decoded body.
   struct Limits
   {
      uint64_t replyBytes = uint64_t(NetworkSettings::kDefaultReplyLimitKb) << 10;
      uint64_t downloadBytes = uint64_t(NetworkSettings::kDefaultDownloadLimitMb) << 20;
      long timeoutMs = NetworkSettings::kDefaultTimeoutSecs * 1000L;
      long downloadTimeoutMs = NetworkSettings::kDefaultDownloadTimeoutSecs * 1000L;
   };

   // Empty when the request names no usable host or port.
   static Zb::Ptr<iHTTPServer> create(const ConnectionRequest& request, const std::string& caFile, const Limits& limits);
   ~HTTPServer() override;

   Zb::Ptr<iHTTPResponse> post(const LightweightString<wchar_t>& path, const LightweightString<wchar_t>& body) override;
   Zb::Ptr<iHTTPResponse> put(const LightweightString<wchar_t>& path, const LightweightString<wchar_t>& body) override;
   Zb::Ptr<iHTTPResponse> get(const LightweightString<wchar_t>& path) override;
   bool download(const LightweightString<wchar_t>& path, HTTPFileSaver& saver, Zb::Ptr<iHTTPResponse>& response) override;
   Zb::Ptr<iHTTPResponse> del(const LightweightString<wchar_t>& path) override;
   Zb::Ptr<iHTTPResponse> upload(const void* data, unsigned length, const LightweightString<wchar_t>& path,
                                 const LightweightString<wchar_t>& contentType) override;
   void setStandingHeaders(const Options& headers) override;
   ConnectionRequest getConnectionRequest() const override;
   int streamRequest(const LightweightString<wchar_t>& path, const LightweightString<wchar_t>& body,
                     HTTPFileSaver& saver) override;
   Zb::Ptr<iHTTPResponse> getRange(const LightweightString<wchar_t>& path, uint64_t offset, uint32_t count,
                                   uint64_t& total) override;
   Zb::Ptr<iHTTPResponse> getRangeInto(const LightweightString<wchar_t>& path, uint64_t offset, void* buffer, uint32_t count,
                                       uint32_t& received, uint64_t& total) override;

private:
   enum eMethod
   {
      eGet,
      ePost,
      ePut,
      eDelete
   };

   struct Transfer;
   struct HeaderLists;

   // The ranged GET of getRange and getRangeInto (into null: the body stays in the reply).
   Zb::Ptr<iHTTPResponse> ranged(const LightweightString<wchar_t>& path, uint64_t offset, uint32_t count, uint64_t& total,
                                 char* into, uint32_t* received);

   // What one request asks beyond its method, path and body.
   struct Extras
   {
      HTTPFileSaver* saver = nullptr; // streams a 2xx body here
      bool* saved = nullptr;          // with saver: whether the whole body was saved
      const std::string* range = nullptr;   // "first-last" bytes to ask for
      std::string* contentRange = nullptr;  // receives the reply's Content-Range value
      const std::string_view* bytes = nullptr; // raw bytes (not copied) in place of the text body
      const std::string* bytesType = nullptr; // its "Content-Type" header line
      char* into = nullptr;                  // a 206 body goes here, at most room bytes
      uint32_t room = 0;
      uint32_t* received = nullptr;          // with into: how many bytes went there
   };

   HTTPServer(std::string base, const ConnectionRequest& request, std::string caFile, const Limits& limits);
   HTTPServer(const HTTPServer&) = delete;
   HTTPServer& operator=(const HTTPServer&) = delete;

   // The URL of a path: the connection's address, then the path with every character that
   // a URL may not hold percent-escaped (characters with a meaning in URLs are kept).
   std::string urlFor(const LightweightString<wchar_t>& path) const;
   Zb::Ptr<iHTTPResponse> send(eMethod method, const LightweightString<wchar_t>& path,
                               const LightweightString<wchar_t>* body, const Extras& extras);
   // The header lists now standing; a request keeps the ones it started with.
   std::shared_ptr<const HeaderLists> standingHeaders() const;
   void* takeHandle();
   void giveBack(void* handle);

   std::string base_; // "scheme://host[:port]/"
   LightweightString<wchar_t> host_;
   int32_t port_ = 0;
   bool secure_ = false;
   std::string userName_;
   std::string password_;
   std::string caFile_;
   Limits limits_;
   mutable std::mutex headersLock_;
   std::shared_ptr<const HeaderLists> headers_; // sent with every request

   std::mutex poolLock_;
   std::vector<void*> idle_;
};
