#pragma once

#include "OS/ZbExport.h"

// The user interface's play manager. Journal stand-in: made once, recorded once
// ("UifPlayManager::instance").
class MEDIA_API UifPlayManager
{
public:
   static UifPlayManager* instance();

   UifPlayManager(const UifPlayManager&) = delete;
   UifPlayManager& operator=(const UifPlayManager&) = delete;

private:
   UifPlayManager() = default;
};
