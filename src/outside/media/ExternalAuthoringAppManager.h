#pragma once

#include "OS/ZbExport.h"

// The effects that hand material to outside authoring applications. Journal stand-in.
class MEDIA_API ExternalAuthoringAppManager
{
public:
   // Recorded as "ExternalAuthoringAppManager::registerExternalApplicationEffects".
   static void registerExternalApplicationEffects();
};
