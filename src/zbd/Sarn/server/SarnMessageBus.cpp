/*
 * Passes bus messages and broadcasts to their listeners and sorts bus messages for the request
 * log. Both kinds go through one notifier and are kept apart by the message type given at
 * registration and at issue, so the two must match.
 */
#include "zbd/Sarn/server/SarnMessageBus.h"

namespace ZbSarn {

Zb::Ptr<Zb::Guard> MessageBus::addAMQPListener(const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback)
{
   return listeners_.addListener(callback, eAMQPMessage);
}

Zb::Ptr<Zb::Guard> MessageBus::addUDPListener(const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback)
{
   return listeners_.addListener(callback, eUDPMessage);
}

void MessageBus::issueAMQP(const NotifyMsg& message)
{
   listeners_.issueNotification(message, eAMQPMessage);
}

void MessageBus::issueUDP(const Zb::Ptr<JSON::Element>& json)
{
   // A broadcast arrives as bare JSON and is wrapped here, whereas a bus message comes ready as a
   // notice.
   listeners_.issueNotification(NotifyMsg(Zb::Ptr<iObject>(json)), eUDPMessage);
}

bool MessageBus::isReplyMessage(const Zb::Ptr<JSON::Element>& json, const LightweightString<char>& origin)
{
   return json && json->getString("origin") == origin;
}

bool MessageBus::isStatusMessage(const Zb::Ptr<JSON::Element>& json)
{
   if (!json)
      return false;
   const LightweightString<char> key = json->getString("key");
   // Plain prefixes with no separator required: "ingest:42" counts as a status, while "proxy:jobs"
   // does so only if it ends in ":status".
   for (const char* prefix : {"sync", "ingest", "scan", "proxy:spaces"})
      if (key.startsWith(prefix, true))
         return true;
   return key.endsWith(":status", true);
}

void MessageBus::log(LoggingJSONServer& server, const Zb::Ptr<JSON::Element>& json, const LightweightString<char>& origin)
{
   if (!json)
      return;
   // The reply test comes first, so an echo of this client's own request is logged as a reply even
   // when its key looks like a status.
   const LoggingJSONServer::eEventType type = isReplyMessage(json, origin) ? LoggingJSONServer::eAMQPReply
                                              : isStatusMessage(json)      ? LoggingJSONServer::eAMQPStatus
                                                                           : LoggingJSONServer::eAMQP;
   const Zb::Ptr<JSON::Element> value = json->getChild("value");
   server.log(type, json->getWString("key"), value ? value : json);
}

} // namespace ZbSarn
