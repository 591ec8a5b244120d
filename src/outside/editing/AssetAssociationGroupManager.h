#pragma once

#include "OS/ZbExport.h"
#include "Zb/NotifyMsg.h"
#include "Zb/Notifier.h"

// The groups of associated assets of the current project. Journal stand-in: made once, recorded once
// ("AssetAssociationGroupManager::instance"); each flushChanges is recorded. A notifier: the code
// that changes a group issues a notice of the general type with a
// ContainerManagerBase::Modification<AssetAssociationGroup>; listeners run on the issuing thread.
class EDITING_API AssetAssociationGroupManager : public GenericNotifier<NotifyMsg>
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
