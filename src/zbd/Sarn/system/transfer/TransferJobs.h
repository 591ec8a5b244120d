#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "outside/editing/iRemoteProjectSpace.h"
#include "outside/importexport/MediaSpaceFolder.h"
#include "outside/utility/Cookie.h"
#include "outside/utility/JSON.h"
#include "zbd/Sarn/assets/SarnID.h"
#include "zbd/Sarn/system/ServerJobQueue.h"

#include <vector>

namespace ZbSarn {

// A copy of server assets (clips, files, images), each whole or a clip's frame range, into
// one media-space folder or back to where each came from.
class TransferMediaJob : public iServerJob
{
public:
   // One asset to copy: the selected item and its server identity.
   struct SourceItem
   {
      SourceItem() = default;
      SourceItem(const iRemoteProjectSpace::AssetInstance& instance, const TypedAssetID& id) : instance_(instance), id_(id) {}
      iRemoteProjectSpace::AssetInstance instance_;
      TypedAssetID id_;
   };

   TransferMediaJob() = default;
   TransferMediaJob(const std::vector<SourceItem>& items, const MediaSpaceFolder& destination,
                    const DatabaseID& destinationProject, bool keepSourceFolders);

   static Zb::Ptr<iServerJob> build(const Zb::Ptr<JSON::Element>& saved);

   MediaSpaceFolder destination_;
   DatabaseID destinationProject_;
   std::vector<SourceItem> items_;
   bool keepSourceFolders_ = false;
};

// A copy of whole media-space folders, optionally with their sub-folders, into one folder.
class TransferFolderJob : public iServerJob
{
public:
   TransferFolderJob(const MediaSpaceFolder& source, const MediaSpaceFolder& destination, bool recursive);
   TransferFolderJob(const std::vector<MediaSpaceFolder>& sources, const MediaSpaceFolder& destination, bool recursive);

   static Zb::Ptr<iServerJob> build(const Zb::Ptr<JSON::Element>& saved);

   std::vector<MediaSpaceFolder> sources_;
   MediaSpaceFolder destination_;
   bool recursive_ = false;
};

// A media transfer of clip regions that the selected sequences use, refilling the sequences
// once the server's copy is complete.
class PartialTransferJob : public TransferMediaJob
{
public:
   PartialTransferJob(const std::vector<iRemoteProjectSpace::AssetInstance>& selection,
                      const std::vector<TransferMediaJob::SourceItem>& items, const MediaSpaceFolder& destination);

   static Zb::Ptr<iServerJob> build(const Zb::Ptr<JSON::Element>& saved);

   std::vector<Cookie> sequences_;
};

} // namespace ZbSarn
