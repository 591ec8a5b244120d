#pragma once

#include "OS/PtrFwd.h"
#include "OS/iObject.h"
#include "outside/utility/iMemHolder.h"

// The reply to one HTTP request.
class iHTTPResponse : public iObject
{
public:
   // Statuses for a request that got no complete HTTP reply. The first two, and a server
   // that did not prove who it is, mark a server as unreachable (JSONServer::checkResponse).
   enum
   {
      eNoConnection = 0,   // no status line: refused, unresolved, TLS refused, or closed before replying
      eNoReply = 1,        // a status line, then the connection failed or ran out of time before the reply ended
      eReplyTooLarge = 2,  // the reply's body passed the connection's limit for its kind; the body is dropped
      eUntrustedServer = 3 // HTTPS: the server's certificate does not prove it is the server asked for;
                           // nothing was sent
   };

   // The HTTP statuses that callers tell apart.
   enum eHTTPStatus
   {
      eOK = 200,
      eCreated = 201,
      ePartialContent = 206,
      eBadRequest = 400,
      eUnauthorized = 401,
      eNotFound = 404,
      eRequestTimeout = 408,
      eRangeNotSatisfiable = 416
   };

   // The reply's body, the server's error text included; empty when there is none.
   virtual Zb::Ptr<iMemHolder> getBody() const = 0;
   // The HTTP status code, or one of the values above.
   virtual int getStatus() const = 0;
};
