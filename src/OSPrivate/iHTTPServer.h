#pragma once

#include <cstring>

#include "OS/Credentials.h"
#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/iObject.h"
#include "OSPrivate/iHTTPResponse.h"
#include "outside/utility/iMemHolder.h"

#include <cstdint>
#include <utility>
#include <vector>

class HTTPFileSaver;

// One HTTP or HTTPS connection to one server, made by the networking facade from a
// ConnectionRequest. Paths are relative to the server's address ("api/v2/x?k=v").
// Every operation blocks until the reply has arrived or failed and never returns an empty
// response: a failure without an HTTP status gives a response with one of
// iHTTPResponse's own statuses (eNoConnection, eNoReply, eReplyTooLarge, eUntrustedServer).
// A connection of the networking facade bounds each request in size and time by its kind
// (the README's HTTP settings): a reply that passes its limit, or a request that runs out
// of time, fails with a log line. Operations may be called from several threads at once;
// each uses its own connection to the server.
class iHTTPServer : public iObject
{
public:
   // Ordered (key, value) pairs; duplicates allowed.
   using Options = std::vector<std::pair<LightweightString<wchar_t>, LightweightString<wchar_t>>>;

   // Options and a body handed over with a connection. An HTTP connection sends the
   // options as request headers ("key: value") with every request; options that would not
   // make one well-formed header line are left out with a log line. The body is for the
   // services that sign in with it; an HTTP connection sends none of its own.
   struct RequestParams
   {
      Options options;
      Zb::Ptr<iMemHolder> body; // empty for no body
   };

   // What an HTTP connection is made from. Copies share the texts and the body and copy the
   // option vector.
   struct ConnectionRequest
   {
      LightweightString<wchar_t> host; // name or address, without scheme
      int32_t port = 0;                // 0: the scheme's own port
      Credentials credentials;         // sent as HTTP basic authentication when a user name is given
      RequestParams params;
      bool secure = false;             // HTTPS, with the server's certificate checked
   };

   // The host and port the connection was made for (no credentials, no options); empty
   // where the connection does not say.
   virtual ConnectionRequest getConnectionRequest() const { return ConnectionRequest(); }

   // Bodies are sent as UTF-8: JSON text (an object or array) with the type
   // application/json, any other body as a form (application/x-www-form-urlencoded).
   virtual Zb::Ptr<iHTTPResponse> post(const LightweightString<wchar_t>& path, const LightweightString<wchar_t>& body) = 0;
   virtual Zb::Ptr<iHTTPResponse> put(const LightweightString<wchar_t>& path, const LightweightString<wchar_t>& body) = 0;
   virtual Zb::Ptr<iHTTPResponse> get(const LightweightString<wchar_t>& path) = 0;
   // Streams the body of a successful (2xx) reply into the saver: begin with the announced
   // size (0 when none), handleData for each piece in order, then end. True when the whole
   // body was saved. When the transfer fails or the saver refuses a piece (a cancelled task,
   // a failed write) it stops, and the saver's abort removes the partial file. Replies of
   // other statuses leave the saver untouched and keep their body in the response, which is
   // always set.
   virtual bool download(const LightweightString<wchar_t>& path, HTTPFileSaver& saver,
                         Zb::Ptr<iHTTPResponse>& response) = 0;
   virtual Zb::Ptr<iHTTPResponse> del(const LightweightString<wchar_t>& path) = 0;

   // Sends length bytes of data as the body of a POST to path, with contentType as its
   // type ("application/octet-stream" when empty). A connection without uploads answers
   // with an empty response.
   virtual Zb::Ptr<iHTTPResponse> upload(const void* data, unsigned length, const LightweightString<wchar_t>& path,
                                         const LightweightString<wchar_t>& contentType)
   {
      (void)data;
      (void)length;
      (void)path;
      (void)contentType;
      return Zb::Ptr<iHTTPResponse>();
   }

   // Replaces the headers sent with every later request (at first the options of the
   // connection request) by headers; an empty list sends none. Requests already under way
   // keep the headers they started with. A connection that keeps no headers ignores this.
   virtual void setStandingHeaders(const Options& headers) { (void)headers; }

   // Sends a request and streams the body of a 2xx reply into the saver, as download does:
   // a GET when body is empty, else a POST of body. Returns the HTTP status when the whole
   // body was saved; a reply whose body could not be saved whole (a cancelled task, a
   // failed write, a body cut short) gives iHTTPResponse::eNoReply, and its partial file
   // is gone. Other replies give their status, or eNoConnection without one.
   virtual int streamRequest(const LightweightString<wchar_t>& path, const LightweightString<wchar_t>& body,
                             HTTPFileSaver& saver)
   {
      (void)body;
      Zb::Ptr<iHTTPResponse> response;
      const bool saved = download(path, saver, response);
      const int status = response ? response->getStatus() : int(iHTTPResponse::eNoConnection);
      return saved || status < 200 || status > 299 ? status : int(iHTTPResponse::eNoReply);
   }

   // Reads count bytes from offset of the resource at path (a ranged GET). The reply is
   // 206 with those bytes (fewer at the resource's end), 200 with the whole body from a
   // server that ignores ranges, 416 for an offset at or past the end, or a failure.
   // total: the resource's whole size when the reply tells it (Content-Range, or the body
   // of a 200), else 0. A connection without ranged reads answers with the whole body.
   virtual Zb::Ptr<iHTTPResponse> getRange(const LightweightString<wchar_t>& path, uint64_t offset, uint32_t count,
                                           uint64_t& total)
   {
      (void)offset;
      (void)count;
      Zb::Ptr<iHTTPResponse> response = get(path);
      const Zb::Ptr<iMemHolder> whole = response ? response->getBody() : Zb::Ptr<iMemHolder>();
      total = response && response->getStatus() == iHTTPResponse::eOK && whole ? whole->getUsed() : 0;
      return response;
   }

   // getRange, with the bytes of a 206 reply put straight into buffer, which holds count
   // bytes; received: how many (0 for any other reply, whose body stays in the response as
   // getRange's does). A connection without it copies them from getRange's reply.
   virtual Zb::Ptr<iHTTPResponse> getRangeInto(const LightweightString<wchar_t>& path, uint64_t offset, void* buffer,
                                              uint32_t count, uint32_t& received, uint64_t& total)
   {
      received = 0;
      Zb::Ptr<iHTTPResponse> response = getRange(path, offset, count, total);
      const Zb::Ptr<iMemHolder> body =
         response && response->getStatus() == iHTTPResponse::ePartialContent ? response->getBody() : Zb::Ptr<iMemHolder>();
      if (body && buffer) {
         received = body->getUsed() < count ? body->getUsed() : count;
         std::memcpy(buffer, body->getBuffer(), received);
      }
      return response;
   }
};
