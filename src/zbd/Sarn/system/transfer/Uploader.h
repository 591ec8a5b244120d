#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/UUID.h"
#include "OS/iFileManager.h"
#include "OSPrivate/iHTTPResponse.h"
#include "outside/importexport/MediaSpaceFolder.h"
#include "outside/utility/LoggerHandle.h"
#include "zbd/Sarn/server/TransferData.h"

#include <map>
#include <vector>

namespace ZbSarn {

class Server;

// Copies local files into a folder of a media space: one upload record per file posted to
// "transfer/upload", then each file's bytes in chunks of 5 MiB to its transfer, finalised.
// Runs on the caller's thread; one object per upload. A file that changes while it is sent
// (its size, or bytes other than those hashed when the upload began) fails the upload, and
// so does a reply of success status whose body names an "error".
class Uploader
{
public:
   explicit Uploader(Server& server);

   void setLogger(const LoggerHandle& logger) { logger_ = logger; }
   void setAssetAssociationUUID(const Zb::UUID& uuid) { assetAssociationUUID_ = uuid; }
   void setProjectID(int32_t id) { projectID_ = id; }
   void setAssociatedClipID(const Zb::UUID& uuid) { associatedClipID_ = uuid; }

   // True when every file was sent (or none needed sending); false after a cancel, each
   // file's upload reached then being deleted on the server.
   bool uploadFiles(const std::vector<iFileManager::DirectoryItem>& files, const MediaSpaceFolder& folder);
   // Sends the i-th file to the i-th upload record of reply (the reply to an upload request).
   bool uploadFiles(const Zb::Ptr<iHTTPResponse>& reply, const std::vector<iFileManager::DirectoryItem>& files);
   bool uploadFile(const LightweightString<wchar_t>& localName, Transfer::UploadData& record);

   // Where the server holds a file of the same content.
   struct RemoteFileLocation
   {
      LightweightString<wchar_t> mediaSpaceName;
      LightweightString<wchar_t> userPath;
      bool operator==(const RemoteFileLocation& other) const
      {
         return mediaSpaceName == other.mediaSpaceName && userPath == other.userPath;
      }
   };
   std::vector<RemoteFileLocation> getRemoteFileLocations(const LightweightString<wchar_t>& localName) const;

   // Reports sentBytes_ / totalBytes_ to the logger.
   void updateProgress();
   // True when the background task running on this thread was asked to stop.
   static bool cancelled();

   // Delete an existing remote file of the same name before uploading.
   bool replaceExisting_ = false;

private:
   // Deletes the server's upload after a cancel; false (logged) when that fails.
   bool deleteTransfer(const LightweightString<wchar_t>& transfer);
   // Where the server holds a file of that content hash (none for an empty hash).
   std::vector<RemoteFileLocation> locationsOfHash(const LightweightString<wchar_t>& hash) const;

   uint64_t totalBytes_ = 0;
   uint64_t sentBytes_ = 0;
   Server& server_;
   LoggerHandle logger_;
   Zb::UUID assetAssociationUUID_;
   int32_t projectID_ = -1;
   Zb::UUID associatedClipID_;
   // Whether an upload was deleted after the task was cancelled.
   bool cancelledUploads_ = false;
   // The content hash of each file when the upload began, by local name: the bytes sent
   // must hash the same.
   std::map<LightweightString<wchar_t>, LightweightString<wchar_t>> hashes_;
};

} // namespace ZbSarn
