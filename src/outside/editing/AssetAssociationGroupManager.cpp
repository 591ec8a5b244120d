/*
 * Keeps the association groups in one list in memory, guarded by one lock and identified by their
 * cookies. Groups enter through addGroup, which refuses null, so the searches can use every entry
 * unchecked. Lookups hand out shared pointers to the kept groups, not copies of their contents.
 */
#include "outside/editing/AssetAssociationGroupManager.h"

#include "outside/utility/Journal.h"

AssetAssociationGroupManager* AssetAssociationGroupManager::instance()
{
   // Initialising a local static runs once even when threads race here, so one record is made. The
   // manager is not deleted.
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

void AssetAssociationGroupManager::addGroup(const Zb::Ptr<AssetAssociationGroup>& group)
{
   if (!group)
      return;
   CriticalSectionScope hold(lock_);
   for (Zb::Ptr<AssetAssociationGroup>& kept : groups_)
      if (kept->getID() == group->getID()) {
         // The newcomer takes over the old place, so the order of the groups stays.
         kept = group;
         return;
      }
   groups_.push_back(group);
}

Zb::Ptr<AssetAssociationGroup> AssetAssociationGroupManager::getGroup(const Cookie& cookie) const
{
   CriticalSectionScope hold(lock_);
   for (const Zb::Ptr<AssetAssociationGroup>& group : groups_)
      if (group->getID() == cookie)
         return group;
   return {};
}

std::vector<Zb::Ptr<AssetAssociationGroup>> AssetAssociationGroupManager::getGroups() const
{
   CriticalSectionScope hold(lock_);
   return groups_;
}

std::vector<Zb::Ptr<AssetAssociationGroup>> AssetAssociationGroupManager::findGroupsContainingAsset(const Cookie& asset, int) const
{
   std::vector<Zb::Ptr<AssetAssociationGroup>> found;
   // Held while find takes the group's own lock: the order is manager first, then group.
   CriticalSectionScope hold(lock_);
   for (const Zb::Ptr<AssetAssociationGroup>& group : groups_)
      if (group->find(asset) >= 0)
         found.push_back(group);
   return found;
}

void AssetAssociationGroupManager::removeGroup(const Zb::Ptr<AssetAssociationGroup>& group, const LightweightString<char>& tag)
{
   if (!group)
      return;
   // Recorded even when the list does not hold the group.
   Journal::record("AssetAssociationGroupManager::removeGroup", {group->getID().asString().c_str(), tag.c_str()});
   CriticalSectionScope hold(lock_);
   // Matches by pointer, not by cookie as addGroup does.
   std::erase(groups_, group);
}
