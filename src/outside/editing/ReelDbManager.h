#pragma once

#include "OS/ZbExport.h"

// The reel database. Journal stand-in: made once, recorded once ("ReelDbManager::instance").
class EDITING_API ReelDbManager
{
public:
   static ReelDbManager* instance();

   ReelDbManager(const ReelDbManager&) = delete;
   ReelDbManager& operator=(const ReelDbManager&) = delete;

private:
   ReelDbManager() = default;
};
