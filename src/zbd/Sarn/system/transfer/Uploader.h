#pragma once

#include "OS/LightweightString.h"
#include "OS/UUID.h"
#include "OS/iFileManager.h"
#include "OSPrivate/iHTTPResponse.h"
#include "outside/importexport/MediaSpaceFolder.h"
#include "outside/utility/LoggerHandle.h"

#include <cstdint>
#include <vector>

namespace ZbSarn {

class Server;

// Copies local files into a folder of a media space by the server's chunked upload. Made on
// the caller's (background task) thread and used there only.
//
// Not built yet: the uploads themselves. Every upload answers false, having sent nothing,
// so callers report a failed upload rather than a success.
class Uploader
{
public:
   explicit Uploader(Server& server);

   void setLogger(const LoggerHandle& logger) { logger_ = logger; }
   void setAssetAssociationUUID(const Zb::UUID& uuid) { assetAssociationUUID_ = uuid; }
   void setProjectID(int projectID) { projectID_ = projectID; }
   void setAssociatedClipID(const Zb::UUID& uuid) { associatedClipID_ = uuid; }

   // The whole upload of files into folder; true when every file was sent or none needed it.
   bool uploadFiles(const std::vector<iFileManager::DirectoryItem>& files, const MediaSpaceFolder& folder);
   // Sends files by the upload records of a reply to an upload request, the i-th file with
   // the i-th record.
   bool uploadFiles(const Zb::Ptr<iHTTPResponse>& reply, const std::vector<iFileManager::DirectoryItem>& files);

   // An existing remote media file of the same name at the destination is deleted first.
   bool replaceExisting_ = false;

private:
   uint64_t totalBytes_ = 0;
   uint64_t sentBytes_ = 0;
   Server& server_;
   LoggerHandle logger_;
   Zb::UUID assetAssociationUUID_;
   int projectID_ = -1;
   Zb::UUID associatedClipID_;
};

} // namespace ZbSarn
