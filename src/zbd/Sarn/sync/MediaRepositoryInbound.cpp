// What the repository takes from the server into local items: asset groups and media links.
// The full synchronisation fills these; here each does the least its callers rely on.

#include "outside/editing/AssetAssociationGroupManager.h"
#include "outside/utility/JSON.h"
#include "zbd/Sarn/assets/SarnClip.h"
#include "zbd/Sarn/repository/MediaRepository.h"
#include "zbd/Sarn/repository/PublishRequests.h"

namespace ZbSarn {

// The local group the server's asset collection stands for: the one whose uuid is the
// collection's. Making a group the project lacks comes with the synchronisation.
Zb::Ptr<AssetAssociationGroup> MediaRepository::creatLocalAssetGroup(const Zb::Ptr<JSON::Element>& group)
{
   if (!group)
      return {};
   const LightweightString<wchar_t> uuid = group->getWString("asset_collection_uuid");
   if (uuid.empty())
      return {};
   for (const Zb::Ptr<AssetAssociationGroup>& local : AssetAssociationGroupManager::instance()->getGroups())
      if (Publish::uuidOf(local->getID()) == uuid)
         return local;
   return {};
}

void MediaRepository::synchroniseLocalAssetGroup(const Zb::Ptr<AssetAssociationGroup>&, const Zb::Ptr<JSON::Element>&)
{
}

} // namespace ZbSarn
