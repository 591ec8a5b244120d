/*
 * Delivers time events from a snapshot of the registered handlers, so that handlers can register
 * and deregister while a delivery runs. The lock guards the list alone and is not held while a
 * handler is called.
 */
#include "outside/toolkit/EventTimeServer.h"

#include "outside/toolkit/Event.h"
#include "outside/toolkit/EventHandler.h"
#include "outside/utility/SystemUtils.h"

#include <algorithm>

EventTimeServer& EventTimeServer::instance()
{
   static EventTimeServer* server = new EventTimeServer; // handlers may go after static destruction began
   return *server;
}

void EventTimeServer::add(EventHandler* handler)
{
   std::lock_guard<std::mutex> hold(lock_);
   // Null and repeated registrations are ignored, so one remove is enough however often a handler
   // was added.
   if (handler && std::find(handlers_.begin(), handlers_.end(), handler) == handlers_.end())
      handlers_.push_back(handler);
}

void EventTimeServer::remove(EventHandler* handler)
{
   std::lock_guard<std::mutex> hold(lock_);
   handlers_.erase(std::remove(handlers_.begin(), handlers_.end(), handler), handlers_.end());
}

void EventTimeServer::tick()
{
   std::vector<EventHandler*> handlers;
   {
      std::lock_guard<std::mutex> hold(lock_);
      handlers = handlers_;
   }
   Event event(eTimeTick);
   // Cut to 32 bits, so the time wraps round about every 49.7 days; compare times by unsigned
   // difference.
   event.time_ = uint32_t(msecsNow());
   for (EventHandler* handler : handlers) {
      {
         // An earlier handler may have removed this one since the snapshot. The lock ends with
         // this block, because a handler that called add or remove under it would lock the same
         // mutex twice.
         std::lock_guard<std::mutex> hold(lock_);
         if (std::find(handlers_.begin(), handlers_.end(), handler) == handlers_.end())
            continue;
      }
      handler->handleEvent(event);
   }
}
