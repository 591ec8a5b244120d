#pragma once

#include "OS/ZbExport.h"
#include "outside/utility/Cookie.h"

// The bins of the current project. Journal stand-in: made once, recorded once
// ("BinManager::instance"); each save is recorded.
class EDITING_API BinManager
{
public:
   static BinManager* instance();

   // Recorded as "BinManager::saveAll".
   void saveAll();
   // Reads the bins again. Recorded as "BinManager::reInit".
   void reInit();

   BinManager(const BinManager&) = delete;
   BinManager& operator=(const BinManager&) = delete;

private:
   BinManager() = default;
};

// Shows the log (clip or edit) of cookie in its bin's view. Recorded as
// "revealLogInBinView" with the cookie's text and the flag.
EDITING_API void revealLogInBinView(const Cookie& cookie, bool flag);
