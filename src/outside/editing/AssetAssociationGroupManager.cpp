#include "outside/editing/AssetAssociationGroupManager.h"

#include "outside/utility/Journal.h"

AssetAssociationGroupManager* AssetAssociationGroupManager::instance()
{
   static AssetAssociationGroupManager* const manager = [] {
      Journal::record("AssetAssociationGroupManager::instance");
      return new AssetAssociationGroupManager;
   }();
   return manager;
}

void AssetAssociationGroupManager::flushChanges()
{
   Journal::record("AssetAssociationGroupManager::flushChanges");
}
