#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/Ptr.h"
#include "OSPrivate/iHTTPResponse.h"
#include "OSPrivate/iHTTPServer.h"
#include "outside/utility/JSON.h"

#include <atomic>

// Sends JSON requests over one HTTP connection and remembers whether the server was found
// unreachable. Requests may be sent from several threads at once; setServer may not run
// beside them. Subclasses (the logging JSON server of the Sarn plug-in) add their virtual
// operations behind these.
class JSONServer
{
public:
   JSONServer() = default;
   JSONServer(const JSONServer& other) : server_(other.server_), unreachable_(other.unreachable_.load()) {}
   JSONServer& operator=(const JSONServer& other)
   {
      server_ = other.server_;
      unreachable_ = other.unreachable_.load();
      return *this;
   }

   // Binds a connection (an empty one unbinds) and clears the unreachable flag.
   virtual void setServer(const Zb::Ptr<iHTTPServer>& server)
   {
      server_ = server;
      unreachable_ = false;
   }

   // The reply's body as JSON: empty without a connection, for a status that is not
   // success (the status stays readable through getHTTP), for no body, and for a body that
   // is not JSON (which JSON::parse logs).
   virtual Zb::Ptr<JSON::Element> get(const LightweightString<wchar_t>& path) const
   {
      const Zb::Ptr<iHTTPResponse> response = getHTTP(path);
      if (!response || !isSuccess(response->getStatus()))
         return Zb::Ptr<JSON::Element>();
      const Zb::Ptr<iMemHolder> body = response->getBody();
      if (!body || body->getUsed() == 0)
         return Zb::Ptr<JSON::Element>();
      return JSON::parse(body);
   }

   virtual Zb::Ptr<iHTTPResponse> del(const LightweightString<wchar_t>& path) const
   {
      return server_ ? checkResponse(server_->del(path)) : Zb::Ptr<iHTTPResponse>();
   }

   virtual Zb::Ptr<iHTTPResponse> put(const LightweightString<wchar_t>& path, const LightweightString<wchar_t>& body) const
   {
      return server_ ? checkResponse(server_->put(path, body)) : Zb::Ptr<iHTTPResponse>();
   }

   virtual Zb::Ptr<iHTTPResponse> post(const LightweightString<wchar_t>& path, const LightweightString<wchar_t>& body) const
   {
      return server_ ? checkResponse(server_->post(path, body)) : Zb::Ptr<iHTTPResponse>();
   }

   // The raw GET; empty without a connection.
   Zb::Ptr<iHTTPResponse> getHTTP(const LightweightString<wchar_t>& path) const
   {
      return server_ ? checkResponse(server_->get(path)) : Zb::Ptr<iHTTPResponse>();
   }

   // Marks the server unreachable when the response got no HTTP reply (status 0 or 1), the
   // server did not prove who it is, or the request timed out (408); returns the response
   // in every case.
   Zb::Ptr<iHTTPResponse> checkResponse(const Zb::Ptr<iHTTPResponse>& response) const
   {
      if (!response)
         return response;
      const int status = response->getStatus();
      if (!isSuccess(status) &&
          (status < 2 || status == iHTTPResponse::eUntrustedServer || status == iHTTPResponse::eRequestTimeout))
         unreachable_ = true;
      return response;
   }

   // Set by a response that showed the server unreachable; cleared only by setServer.
   bool isUnreachable() const { return unreachable_; }

   static bool isSuccess(int status)
   {
      return status == iHTTPResponse::eOK || status == iHTTPResponse::eCreated || status == iHTTPResponse::ePartialContent;
   }

protected:
   Zb::Ptr<iHTTPServer> server_;
   // Set from whichever thread saw the failure.
   mutable std::atomic<bool> unreachable_{false};
};
