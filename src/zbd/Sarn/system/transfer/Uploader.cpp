#include "zbd/Sarn/system/transfer/Uploader.h"

#include "OS/PathFunctions.h"
#include "OS/iFile.h"
#include "OS/iOperatingSystem.h"
#include "OSPrivate/OSPrivate.h"
#include "misc/ResourceStrings.h"
#include "outside/utility/BackgroundTaskQueueBase.h"
#include "outside/utility/JSON.h"
#include "outside/utility/URIBuilder.h"
#include "outside/utility/UUIDText.h"
#include "zbd/Sarn/server/SarnConnection.h"
#include "zbd/Sarn/server/SarnServer.h"

#include <algorithm>
#include <vector>

namespace ZbSarn {

namespace {

constexpr unsigned kChunkSize = 0x500000;

LightweightString<wchar_t> withFile(ResId id, const LightweightString<wchar_t>& file)
{
   LightweightString<wchar_t> text = resourceStrW(id);
   text.substitute(L"$FILE$", LightweightString<wchar_t>::npos, file.c_str(), file.size());
   return text;
}

// The folder path as the server takes it: '/' separators, no leading '/', one trailing '/'.
LightweightString<wchar_t> normalisedFolder(LightweightString<wchar_t> path)
{
   if (path.empty())
      return path;
   path.substituteInPlace(L'\\', L'/');
   if (path.startsWith(L"/"))
      path = path.substr(1);
   if (!path.endsWith(L"/"))
      path += L"/";
   return path;
}

} // namespace

Uploader::Uploader(Server& server) : server_(server)
{
}

bool Uploader::uploadFiles(const std::vector<iFileManager::DirectoryItem>& files, const MediaSpaceFolder& folder)
{
   totalBytes_ = 0;
   sentBytes_ = 0;
   if (!server_.getHTTPServer())
      server_.setServer(Connection::instance()->getServer().getHTTPServer());
   const LightweightString<wchar_t> path = normalisedFolder(folder.getPath());
   JSON::Builder builder;
   builder.startArray("");
   for (const iFileManager::DirectoryItem& file : files) {
      Transfer::UploadData record;
      record.mediaSpace_ = folder.getName();
      record.filePath_ = path + stripPath(file.name);
      record.failIfExists_ = true;
      record.scan_ = true;
      record.updatePMR_ = path.startsWith(L"Cobaltrine MediaFiles");
      record.resourceType_ = L"asset";
      record.fileSize_ = int64_t(file.size);
      record.groupName_ = L"SARN Fable Upload";
      record.protocol_ = L"http";
      record.scanMetaData_.assetUUID_ = associatedClipID_;
      record.scanMetaData_.assetAssociationUUID_ = assetAssociationUUID_;
      record.scanMetaData_.projectID_ = projectID_;
      if (replaceExisting_) {
         const Zb::Ptr<iHTTPResponse> reply =
            server_.del(URIBuilder::join(Server::getEndPoint(eFiles), L"0") + L"?media_space_uuid=" +
                        OSPrivate()->network()->escapeURL(folder.getUUID()) + L"&path=" +
                        OSPrivate()->network()->escapeURL(record.filePath_) + L"&online=true");
         if (reply && Server::isSuccess(reply->getStatus()))
            logger_.write(L"Deleted existing remote media file", iTaskLog::eInformation);
         else if (reply && reply->getStatus() == iHTTPResponse::eNotFound)
            logger_.write(L"No existing remote media file - nothing to delete", iTaskLog::eHarmlessOutcome);
         else
            logger_.write(LightweightString<wchar_t>(L"Failed to delete remote media file (") + Server::responseToString(reply) +
                             L")",
                          iTaskLog::eError);
      }
      builder.startChild("");
      record.toJSON(builder);
      builder.endChild();
   }
   builder.endArray();
   if (files.empty())
      return true;
   const Zb::Ptr<iHTTPResponse> reply =
      server_.post(builder.getOutput(), URIBuilder::join(Server::getEndPoint(eTransfer), L"upload"));
   if (!reply || !Server::isSuccess(reply->getStatus())) {
      logger_.write(LightweightString<wchar_t>(L"Failed to create upload job. ") + Server::responseToString(reply),
                    iTaskLog::eError);
      return false;
   }
   return uploadFiles(reply, files);
}

bool Uploader::uploadFiles(const Zb::Ptr<iHTTPResponse>& reply, const std::vector<iFileManager::DirectoryItem>& files)
{
   const LightweightString<wchar_t> text = Server::responseToString(reply);
   const Zb::Ptr<JSON::Element> root = JSON::parse(text);
   std::vector<Transfer::UploadData> records;
   for (unsigned i = 0; root && i < root->getNumChildren(); ++i) {
      Transfer::UploadData record;
      LightweightString<wchar_t> error;
      if (!record.fromJSON(root->getChild(int(i)), error)) {
         logger_.write(LightweightString<wchar_t>(L"Failed to start upload job. ") + text, iTaskLog::eError);
         return false;
      }
      records.push_back(record);
   }
   if (files.empty())
      return true;
   if (records.size() < files.size()) {
      // A file without its record would never be sent: the upload cannot be complete.
      logger_.write(LightweightString<wchar_t>(L"Failed to start upload job. ") + text, iTaskLog::eError);
      return false;
   }
   for (const iFileManager::DirectoryItem& file : files)
      totalBytes_ += file.size;
   for (std::size_t i = 0; i < files.size(); ++i)
      if (!uploadFile(files[i].name, records[i]))
         return false;
   return true;
}

bool Uploader::uploadFile(const LightweightString<wchar_t>& localName, Transfer::UploadData& record)
{
   logger_.write(withFile(13681, localName), iTaskLog::eInformation);
   const Zb::Ptr<iFile> file = OS()->fileMgr()->openFile(localName, iFile::eRead, iFile::eOpenExisting, iFile::eShareRead, 0);
   if (!file) {
      logger_.write(withFile(13680, localName), iTaskLog::eError);
      return false;
   }
   const LightweightString<wchar_t> transfer = Zb::UUIDToWString(record.transfer_);
   const LightweightString<wchar_t> chunkURL = Server::getEndPoint(eTransfer) + L"upload_chunked/" + transfer;
   logger_.write(withFile(13684, localName), iTaskLog::eInformation);
   const Zb::Ptr<iHTTPServer> connection = server_.getHTTPServer();
   std::vector<char> buffer(kChunkSize);
   uint64_t sent = 0;
   bool cancelled = false;
   while (sent < uint64_t(std::max<int64_t>(record.fileSize_, 0))) {
      const unsigned want = unsigned(std::min<uint64_t>(kChunkSize, uint64_t(record.fileSize_) - sent));
      const uint32_t got = file->read(buffer.data(), want);
      if (got == 0) {
         logger_.write(L"upload failed - zero read", iTaskLog::eError);
         return false;
      }
      const Zb::Ptr<iHTTPResponse> reply =
         connection ? connection->upload(buffer.data(), got, chunkURL, LightweightString<wchar_t>()) : Zb::Ptr<iHTTPResponse>();
      if (!reply || !Server::isSuccess(reply->getStatus())) {
         LightweightString<wchar_t> message = resourceStrW(13685);
         const LightweightString<wchar_t> body = Server::responseToString(reply);
         message.substitute(L"$MSG$", LightweightString<wchar_t>::npos, body.c_str(), body.size());
         logger_.write(message, iTaskLog::eError);
         return false;
      }
      if (BackgroundTaskQueueBase::getCurrentTaskStatus() == 3) {
         logger_.write(resourceStrW(13686), iTaskLog::eError);
         cancelled = true;
         break;
      }
      sent += got;
      sentBytes_ += got;
      if (totalBytes_ != 0)
         logger_.updateProgress(float(sentBytes_) / float(totalBytes_), LightweightString<wchar_t>());
   }
   if (cancelled) {
      const Zb::Ptr<iHTTPResponse> reply = server_.del(Server::getEndPoint(eTransfer) + L"upload/" + transfer);
      if (reply && Server::isSuccess(reply->getStatus()))
         return true;
      logger_.write(LightweightString<wchar_t>(L"Failed to delete transfer job. ") + Server::responseToString(reply),
                    iTaskLog::eError);
      return false;
   }
   const Zb::Ptr<iHTTPResponse> reply = server_.post(L"", chunkURL + L"/finalise");
   if (reply && Server::isSuccess(reply->getStatus()))
      return true;
   logger_.write(LightweightString<wchar_t>(L"Failed to finalise transfer job. ") + Server::responseToString(reply),
                 iTaskLog::eError);
   return false;
}

} // namespace ZbSarn
