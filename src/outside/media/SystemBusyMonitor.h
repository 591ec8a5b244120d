#pragma once

#include "OS/ZbExport.h"

// Watches that the user-interface thread keeps turning. Journal stand-in.
class MEDIA_API SystemBusyMonitor
{
public:
   // Recorded as "SystemBusyMonitor::start" with the period.
   static void start(int periodMs);
   // Recorded as "SystemBusyMonitor::heartbeat" (once per turn of the event loop).
   static void heartbeat();
};
