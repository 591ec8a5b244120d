#include "outside/editing/RackManager.h"

#include "outside/utility/Journal.h"

RackManager* RackManager::instance()
{
   static RackManager* const manager = [] {
      Journal::record("RackManager::instance");
      return new RackManager;
   }();
   return manager;
}

void RackManager::saveAll()
{
   Journal::record("RackManager::saveAll");
}
