#pragma once

#include "OS/ZbExport.h"

// The groups of associated assets of the current project. Journal stand-in: made once, recorded once
// ("AssetAssociationGroupManager::instance"); each flushChanges is recorded.
class EDITING_API AssetAssociationGroupManager
{
public:
   static AssetAssociationGroupManager* instance();

   // Recorded as "AssetAssociationGroupManager::flushChanges".
   void flushChanges();

   AssetAssociationGroupManager(const AssetAssociationGroupManager&) = delete;
   AssetAssociationGroupManager& operator=(const AssetAssociationGroupManager&) = delete;

private:
   AssetAssociationGroupManager() = default;
};
