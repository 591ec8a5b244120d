#pragma once

#include "OS/ZbExport.h"

// Watches the process's memory use. Journal stand-in.
class MEDIA_API MemoryMonitor
{
public:
   // Recorded as "MemoryMonitor::start".
   static void start();
};
