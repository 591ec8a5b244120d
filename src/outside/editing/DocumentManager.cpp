#include "outside/editing/DocumentManager.h"

#include "outside/utility/Journal.h"

DocumentManager* DocumentManager::instance()
{
   static DocumentManager* const manager = [] {
      Journal::record("DocumentManager::instance");
      return new DocumentManager;
   }();
   return manager;
}

void DocumentManager::saveAll()
{
   Journal::record("DocumentManager::saveAll");
}
