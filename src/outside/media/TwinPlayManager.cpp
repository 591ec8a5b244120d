/*
 * Journals the creation of a single instance and each registerCommands call, which needs no
 * instance because it is static.
 */
#include "outside/media/TwinPlayManager.h"

#include "outside/utility/Journal.h"

TwinPlayManager* TwinPlayManager::instance()
{
   static TwinPlayManager* const manager = [] {
      Journal::record("TwinPlayManager::instance");
      return new TwinPlayManager;
   }();
   return manager;
}

void TwinPlayManager::registerCommands()
{
   Journal::record("TwinPlayManager::registerCommands");
}
