#pragma once

#include "OS/ZbExport.h"

// Playing two viewers together. Journal stand-in.
class MEDIA_API TwinPlayManager
{
public:
   // Made once, recorded once ("TwinPlayManager::instance").
   static TwinPlayManager* instance();
   // Recorded as "TwinPlayManager::registerCommands".
   static void registerCommands();

   TwinPlayManager(const TwinPlayManager&) = delete;
   TwinPlayManager& operator=(const TwinPlayManager&) = delete;

private:
   TwinPlayManager() = default;
};
