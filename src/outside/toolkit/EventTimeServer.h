#pragma once

#include "OS/ZbExport.h"

#include <mutex>
#include <vector>

class EventHandler;

// Time events: each turn of the toolkit's loop that handles the root canvas's time tick
// hands a time event (eTimeTick, its time the millisecond clock) to every registered
// handler, on the user-interface thread, in the order they were added. A handler added or
// removed during a delivery takes effect with the next one, except that a removed handler is
// not called again. Register and remove from any thread; remove before the handler goes.
class TOOLKIT_API EventTimeServer
{
public:
   static EventTimeServer& instance();

   void add(EventHandler* handler);
   void remove(EventHandler* handler);
   // The same, by the names the editor's panels use.
   static void registerForTimeEvents(EventHandler* handler) { instance().add(handler); }
   static void deregisterForTimeEvents(EventHandler* handler) { instance().remove(handler); }
   // Delivers one time event to every handler; the toolkit's loop calls it.
   void tick();

private:
   std::mutex lock_;
   std::vector<EventHandler*> handlers_;
};
