#pragma once

#include "OS/ZbExport.h"

// Synchronisation of the engine's clocks. Journal stand-in.
class MEDIA_API SyncManager
{
public:
   // Recorded as "SyncManager::init".
   static void init();
};
