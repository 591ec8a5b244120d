#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "Zb/ValServerBase.h"
#include "outside/utility/JSON.h"
#include "zbd/Sarn/server/LoggingJSONServer.h"

namespace ZbSarn {

// The connection's side of the message bus: the listeners of bus messages and broadcasts,
// and how a bus message enters the request log.
//
// Listeners run on the thread that issues (the bus client's delivery thread, or the UDP
// listener's), under the notifier's lock: they must not block. Releasing a listener's guard
// unregisters it.
class MessageBus
{
public:
   // Message types of the listeners' notices; the payload is the message's JSON.
   enum
   {
      eAMQPMessage = 10,
      eUDPMessage = 11
   };

   Zb::Ptr<Zb::Guard> addAMQPListener(const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback);
   Zb::Ptr<Zb::Guard> addUDPListener(const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback);
   // Hands a bus message, or a broadcast, to its listeners on this thread.
   void issueAMQP(const NotifyMsg& message);
   void issueUDP(const Zb::Ptr<JSON::Element>& json);

   // The echo of one of this client's own requests: "origin" equals the client's origin id
   // (a missing "origin" reads as empty).
   static bool isReplyMessage(const Zb::Ptr<JSON::Element>& json, const LightweightString<char>& origin);
   // A "key" starting with "sync", "ingest", "scan" or "proxy:spaces", or ending with ":status".
   static bool isStatusMessage(const Zb::Ptr<JSON::Element>& json);
   // Writes the message into the server's request log under its key: a reply, a status or
   // any other message, with its "value" (the whole message when it has none).
   static void log(LoggingJSONServer& server, const Zb::Ptr<JSON::Element>& json, const LightweightString<char>& origin);

private:
   Notifier listeners_;
};

} // namespace ZbSarn
