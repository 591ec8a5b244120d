#pragma once

#include "OS/ZbExport.h"
#include "Zb/NotifyMsg.h"
#include "Zb/Notifier.h"
#include "OS/Ptr.h"
#include "Zb/CriticalSection.h"
#include "outside/editing/BinData.h"
#include "outside/utility/Cookie.h"

#include <vector>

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

   // Keeps the group (one of the same cookie is replaced).
   void addGroup(const Zb::Ptr<AssetAssociationGroup>& group);
   Zb::Ptr<AssetAssociationGroup> getGroup(const Cookie& cookie) const;
   std::vector<Zb::Ptr<AssetAssociationGroup>> getGroups() const;
   // The groups that hold the asset, in the order they were added (flags: the engine's, 0).
   std::vector<Zb::Ptr<AssetAssociationGroup>> findGroupsContainingAsset(const Cookie& asset, int flags) const;
   // Takes the group out of the project (recorded "AssetAssociationGroupManager::removeGroup"
   // with its cookie's text and the tag of who removed it).
   void removeGroup(const Zb::Ptr<AssetAssociationGroup>& group, const LightweightString<char>& tag);

   AssetAssociationGroupManager(const AssetAssociationGroupManager&) = delete;
   AssetAssociationGroupManager& operator=(const AssetAssociationGroupManager&) = delete;

private:
   AssetAssociationGroupManager() = default;

   mutable CriticalSection lock_;
   std::vector<Zb::Ptr<AssetAssociationGroup>> groups_;
};
