#pragma once

#include "OS/ZbExport.h"

// The racks (reel groups) of the current project. Journal stand-in: made once, recorded once
// ("RackManager::instance"); each saveAll is recorded.
class EDITING_API RackManager
{
public:
   static RackManager* instance();

   // Recorded as "RackManager::saveAll".
   void saveAll();

   RackManager(const RackManager&) = delete;
   RackManager& operator=(const RackManager&) = delete;

private:
   RackManager() = default;
};
