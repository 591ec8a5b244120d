// The asset groups of an item in focus.

#include "outside/editing/AssetAssociationGroupManager.h"
#include "outside/editing/Vob.h"
#include "outside/utility/JSON.h"
#include "outside/utility/URIBuilder.h"
#include "zbd/Sarn/repository/AssetGroups.h"
#include "zbd/Sarn/repository/PublishRequests.h"

#include <algorithm>

namespace ZbSarn {

using namespace Publish;

// ---- Asset groups of the item in focus -------------------------------------------------------

int AssetGroups::handleLocalFocusChange(const NotifyMsg&)
{
   if (!signedIn())
      return 0;
   const Zb::Ptr<Vob> focused = Vob::getPlayMachine();
   if (!focused)
      return 0;
   const Cookie item = focused->getCookie();
   // The asset part is tested first, so an item without one is never marked as fetched and can
   // still qualify when it comes into focus later. The mark is set when the task is queued, not
   // when the reply arrives, so a second focus change during the fetch queues nothing.
   if (component(item, L"asset").empty() || !repository_.fetchedAssociations_.insert(item))
      return 0;
   repository_.queueSyncTask(&MediaRepository::synchroniseAssetAssociations, NotifyMsg(item.asString()), 0);
   return 0;
}

ZbResult AssetGroups::synchroniseAssetAssociations(const NotifyMsg& msg, const Zb::Ptr<iTaskLog>&)
{
   const Cookie item(msg.getMessageName());
   if (item.isNull() || item.kind() == Cookie::eInvalid)
      return 1;
   const WString asset = component(item, L"asset");
   if (asset.empty())
      return 1;
   const auto [reply, response] = server().getEx(URIBuilder::join(endPoint(eAssets, asset), L"associations"));
   // Leaving here on a failed request matters: going on with an empty list of groups would make
   // the last loop remove every local group that holds the item.
   if (!reply || !succeeded(response))
      return 1;
   std::vector<Zb::Ptr<AssetAssociationGroup>> groups;
   for (const Zb::Ptr<JSON::Element>& child : reply->getChildren())
      if (const Zb::Ptr<AssetAssociationGroup> group = creatLocalAssetGroup(child))
         groups.push_back(group);
   for (const Zb::Ptr<AssetAssociationGroup>& group : groups)
      synchroniseLocalAssetGroup(group);
   AssetAssociationGroupManager* manager = AssetAssociationGroupManager::instance();
   // Groups are matched by id after the server's own have been brought in. If the server gives 1
   // and 2 while the project has 2 and 3 for this item, 3 is removed.
   for (const Zb::Ptr<AssetAssociationGroup>& local : manager->findGroupsContainingAsset(item, 0)) {
      const bool onServer = std::any_of(groups.begin(), groups.end(),
                                        [&](const auto& group) { return group->getID() == local->getID(); });
      if (!onServer)
         manager->removeGroup(local, "Sarn");
   }
   return 1;
}

} // namespace ZbSarn
