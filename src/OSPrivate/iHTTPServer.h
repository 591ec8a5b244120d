#pragma once

#include "OS/Credentials.h"
#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OSPrivate/iHTTPResponse.h"
#include "outside/utility/iMemHolder.h"

#include <cstdint>
#include <utility>
#include <vector>

class HTTPFileSaver;

// One HTTP or HTTPS connection to one server, made by the networking facade from a
// ConnectionRequest. Paths are relative to the server's address ("api/v2/x?k=v").
// Every operation blocks until the reply has arrived or failed and never returns an empty
// response: a failure without an HTTP status gives a response with status
// iHTTPResponse::eNoConnection or eNoReply. Operations may be called from several threads
// at once; each uses its own connection to the server.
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

   // JSON text bodies are sent as UTF-8 with the type application/json.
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
};
