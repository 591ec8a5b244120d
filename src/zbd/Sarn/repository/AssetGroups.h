#pragma once

#include "zbd/Sarn/repository/MediaRepository.h"

namespace ZbSarn {

// The asset groups of the project's items as the server's asset collections give them: an
// item coming into focus has its groups fetched once per project, and a collection becomes a
// local group or brings the existing one in line. The repository owns it and forwards
// creatLocalAssetGroup, synchroniseLocalAssetGroup and the fetching task's body here; the
// items already fetched are the repository's fetchedAssociations_.
class AssetGroups
{
public:
   explicit AssetGroups(MediaRepository& repository) : repository_(repository) {}
   AssetGroups(const AssetGroups&) = delete;
   AssetGroups& operator=(const AssetGroups&) = delete;

   // The focus listener (user-interface thread): queues the fetching of the groups of the
   // item in focus, once per project. Returns 0.
   int handleLocalFocusChange(const NotifyMsg& msg);
   // The fetching task's body; the notice's text is the item's cookie. Returns 1.
   ZbResult synchroniseAssetAssociations(const NotifyMsg& msg, const Zb::Ptr<iTaskLog>& log);
   // The local group a server asset collection stands for, with its members that the project
   // holds (missing ones imported when at least one is local); null for a collection
   // without a positive id or a uuid. Not yet in the project: synchroniseLocalAssetGroup
   // adds it, or brings the existing group of the same cookie in line with it.
   Zb::Ptr<AssetAssociationGroup> creatLocalAssetGroup(const Zb::Ptr<JSON::Element>& collection) const;
   void synchroniseLocalAssetGroup(const Zb::Ptr<AssetAssociationGroup>& group) const;

private:
   MediaRepository& repository_;
};

} // namespace ZbSarn
