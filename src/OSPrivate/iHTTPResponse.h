#pragma once

#include "OS/Ptr.h"
#include "outside/utility/iMemHolder.h"

// The reply to one HTTP request.
class iHTTPResponse : public iObject
{
public:
   // Statuses for a request that got no complete HTTP reply; both mark a server as
   // unreachable (JSONServer::checkResponse).
   enum
   {
      eNoConnection = 0, // no status line: refused, unresolved, TLS refused, or closed before replying
      eNoReply = 1       // a status line, then the connection failed before the reply ended
   };

   // The reply's body, the server's error text included; empty when there is none.
   virtual Zb::Ptr<iMemHolder> getBody() const = 0;
   // The HTTP status code, or one of the values above.
   virtual int getStatus() const = 0;
};
