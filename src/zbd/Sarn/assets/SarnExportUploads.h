#pragma once

#include "OS/LightweightString.h"
#include "OS/UUID.h"
#include "OS/iFileManager.h"
#include "misc/UIString.h"
#include "outside/editing/Edit.h"
#include "outside/editing/EditModification.h"
#include "outside/importexport/ExportVideo.h"
#include "outside/importexport/MediaSpaceFolder.h"
#include "zbd/Sarn/assets/SarnExportOptions.h"

#include <vector>

namespace ZbSarn {
class Server;
class Sequence;
} // namespace ZbSarn

// Sends an export's files to the server and ties them to its records: uploads of local
// media and proxies, the sequence's attachments (AAF, XML, edit file, proxy), scans of
// media rendered onto a media space, and the asset association that such media joins.
// Progress and failures go to the options' progress logger; the options are read at each
// use and outlive this object.
//
// Takes no lock: one thread at a time uses an object. The requests block the caller.
class SarnExportUploads
{
public:
   using Items = std::vector<iFileManager::DirectoryItem>;

   explicit SarnExportUploads(const SarnExportOptions& options);

   int uploadClipMediaFiles(const EditPtr& edit, const Items& items, const MediaSpaceFolder& folder);
   int uploadClipProxy(const Cookie& cookie, const Items& items);
   int sendProxyFile(const iFileManager::DirectoryItem& item, const WString& name);
   int uploadSequenceFile(const WString& path, const WString& url, bool compress);
   // Names the uploaded proxy in the edit's server sequence, with the edit's time range.
   void attachSequenceProxy(const EditPtr& edit, const Cookie& cookie, const WString& name);
   // Empties the server sequence's AAF attachment, and its proxy when the change
   // invalidates renders, in the record too.
   void clearStaleAttachments(const Zb::Ptr<ZbSarn::Sequence>& sequence, const EditModifications& mods);
   bool sarnScanFiles(const WString& mediaSpace, const std::vector<WString>& paths);
   void createAssetAssociationIfNeeded(const Cookie& cookie);
   // Deletes the server's file of the name the render of reference takes in the media
   // space folder of the options; the outcome is logged.
   void deleteRemoteMediaFile(const AssetReference& reference);

   const Zb::UUID& getAssetAssociationUUID() const { return assetAssociationUUID_; }

   // The UUID a local item's cookie stands for on the server.
   static Zb::UUID cookieUUID(const Cookie& cookie);
   // The "id" component of the item's Sarn external id; empty when it has none.
   static WString sarnIDOf(const Cookie& cookie);
   // The connection's server client.
   static ZbSarn::Server& server();

private:
   void log(const UIString& text, int outputType) const;

   const SarnExportOptions& options_;
   Zb::UUID assetAssociationUUID_;
};
