#pragma once

#include "OS/ZbExport.h"

// The documents of the current project. Journal stand-in: made once, recorded once
// ("DocumentManager::instance"); each saveAll is recorded.
class EDITING_API DocumentManager
{
public:
   static DocumentManager* instance();

   // Recorded as "DocumentManager::saveAll".
   void saveAll();

   DocumentManager(const DocumentManager&) = delete;
   DocumentManager& operator=(const DocumentManager&) = delete;

private:
   DocumentManager() = default;
};
