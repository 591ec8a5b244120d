#include "outside/media/UifPlayManager.h"

#include "outside/utility/Journal.h"

UifPlayManager* UifPlayManager::instance()
{
   static UifPlayManager* const manager = [] {
      Journal::record("UifPlayManager::instance");
      return new UifPlayManager;
   }();
   return manager;
}
