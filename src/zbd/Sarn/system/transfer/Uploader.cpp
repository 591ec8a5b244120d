/*
 * Sends local files to a media-space folder in three stages: describe the files as JSON records,
 * post them as one job, then stream each file against the record the server returned for it. The
 * first uploadFiles checks and hashes the files and leaves out those already in place; the second
 * pairs files with records by position, so both lists must keep the same order. The hashes_ map
 * carries each file's hash from the first stage to uploadFile, which compares it with the bytes it
 * really sent. A cancel is noticed between chunks and turns the remaining work into deleting
 * uploads on the server.
 */
#include "zbd/Sarn/system/transfer/Uploader.h"

#include "OS/PathFunctions.h"
#include "OS/RegularFiles.h"
#include "OS/iFile.h"
#include "OS/iOperatingSystem.h"
#include "OSPrivate/OSPrivate.h"
#include "misc/ResourceStrings.h"
#include "OSPrivate/HTTPRequest.h"
#include "outside/utility/BackgroundTaskQueueBase.h"
#include "outside/utility/Hash.h"
#include "outside/utility/JSON.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/URIBuilder.h"
#include "outside/utility/UUIDText.h"
#include "zbd/Sarn/server/SarnConnection.h"
#include "zbd/Sarn/server/SarnServer.h"
#include "zbd/Sarn/texts/SarnTaskTexts.h"

#include <algorithm>
#include <unistd.h>
#include <vector>

namespace ZbSarn {

namespace {

// Bytes asked for per read and sent per request: 0x500000 is 5,242,880. uploadFile allocates one
// buffer of this size for each file.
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
   // An empty path stays empty, so a file placed there is addressed by its bare name. Otherwise
   // "\Rushes\Day1" becomes "/Rushes/Day1", then "Rushes/Day1", then "Rushes/Day1/", ready for a
   // file name to be appended.
   if (path.empty())
      return path;
   path.substituteInPlace(L'\\', L'/');
   if (path.startsWith(L"/"))
      path = path.substr(1);
   if (!path.endsWith(L"/"))
      path += L"/";
   return path;
}

// A reply that does not say the request was done: none, a failing status, or a success
// status over a body that names an error.
bool refused(const Zb::Ptr<iHTTPResponse>& reply)
{
   if (!reply || !Server::isSuccess(reply->getStatus()))
      return true;
   // The body is looked at only after a success status. One that gives no JSON object counts as
   // accepted, since only an "error" member marks a refusal here.
   const Zb::Ptr<JSON::Element> body = JSON::parse(Server::responseToString(reply));
   return body && body->isObject() && body->has("error");
}

} // namespace

Uploader::Uploader(Server& server) : server_(server)
{
}

bool Uploader::uploadFiles(const std::vector<iFileManager::DirectoryItem>& files, const MediaSpaceFolder& folder)
{
   // The totals restart here and not in the overload below, which only adds to totalBytes_.
   totalBytes_ = 0;
   sentBytes_ = 0;
   // Borrows the HTTP server of the shared connection when this one has none; uploadFile treats a
   // missing one as a refused chunk.
   if (!server_.getHTTPServer())
      server_.setServer(Connection::instance()->getServer().getHTTPServer());
   const LightweightString<wchar_t> path = normalisedFolder(folder.getPath());
   // Only regular files are sent: a pipe or device would block the read or never end.
   for (const iFileManager::DirectoryItem& file : files) {
      const char* why = "";
      // The descriptor serves only as a test and is closed at once. All files pass it before the
      // next loop starts, so one unsuitable file ends the call before anything is deleted or
      // posted.
      const int fd = Zb::openRegularFile(toUTF8(file.name).c_str(), why);
      if (fd < 0) {
         logger_.write(withFile(SarnTaskTexts::kFileEmpty, file.name) + L" (" + fromUTF8(LightweightString<char>(why)) + L")",
                       iTaskLog::eError);
         return false;
      }
      ::close(fd);
   }
   JSON::Builder builder;
   builder.startArray("");
   // The files that got a record, in record order. Skipped files must stay out of it, or the
   // pairing by index after the post would shift.
   std::vector<iFileManager::DirectoryItem> sending;
   for (const iFileManager::DirectoryItem& file : files) {
      // Folder name and full path together identify the destination; the same content held
      // anywhere else does not stop the file from being sent.
      const RemoteFileLocation target{folder.getName(), path + stripPath(file.name)};
      // The content as it is now: what is sent must be these bytes, or the upload fails.
      const LightweightString<wchar_t> hash = Hash::calculateFromFile(file.name);
      hashes_[file.name] = hash;
      // An empty hash yields no locations, so such a file is not skipped here; uploadFile then
      // rejects it because it has no hash to check against. A skipped file also never reaches the
      // delete below.
      const std::vector<RemoteFileLocation> known = locationsOfHash(hash);
      if (std::find(known.begin(), known.end(), target) != known.end())
         continue;
      Transfer::UploadData record;
      record.mediaSpace_ = folder.getName();
      record.filePath_ = path + stripPath(file.name);
      // Set even when replacing, so the old remote file has to be deleted before the job is
      // posted.
      record.failIfExists_ = true;
      record.scan_ = true;
      // The path has already lost its leading slash, so the prefix matches whether or not the
      // folder was given with one.
      record.updatePMR_ = path.startsWith(L"Cobaltrine MediaFiles");
      record.resourceType_ = L"asset";
      // The size in the server's returned record is compared with this file's size again before
      // any of its bytes are sent.
      record.fileSize_ = int64_t(file.size);
      record.groupName_ = L"SARN Fable Upload";
      record.protocol_ = L"http";
      record.scanMetaData_.assetUUID_ = associatedClipID_;
      record.scanMetaData_.assetAssociationUUID_ = assetAssociationUUID_;
      record.scanMetaData_.projectID_ = projectID_;
      if (replaceExisting_) {
         // The remote file is addressed by the space's UUID and its path, both escaped because
         // they travel in the query. The outcome is only logged: a "not found" is harmless, and
         // any other failure, including no reply at all, still lets the record be posted.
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
      // Without an HTTP server the record carries an empty user name.
      const LightweightString<wchar_t> user = server_.getHTTPServer()
                                                 ? Connection::instance()->getConnectionDetails().credentials.getUserName()
                                                 : LightweightString<wchar_t>();
      record.user_ = user;
      builder.startChild("");
      record.toJSON(builder);
      builder.endChild();
      sending.push_back(file);
   }
   builder.endArray();
   // Nothing left to send, either because the list was empty or because every file is already at
   // its destination, counts as success and posts no job.
   if (sending.empty())
      return true;
   const Zb::Ptr<iHTTPResponse> reply =
      server_.post(builder.getOutput(), URIBuilder::join(Server::getEndPoint(eTransfer), L"upload"));
   if (!reply || !Server::isSuccess(reply->getStatus())) {
      logger_.write(LightweightString<wchar_t>(L"Failed to create upload job. ") + Server::responseToString(reply),
                    iTaskLog::eError);
      return false;
   }
   return uploadFiles(reply, sending);
}

bool Uploader::uploadFiles(const Zb::Ptr<iHTTPResponse>& reply, const std::vector<iFileManager::DirectoryItem>& files)
{
   // Reset here because this overload is public and may be called without the one above.
   cancelledUploads_ = false;
   const LightweightString<wchar_t> text = Server::responseToString(reply);
   const Zb::Ptr<JSON::Element> root = JSON::parse(text);
   std::vector<Transfer::UploadData> records;
   // All records are read before the first byte is sent, so one unreadable record fails the job
   // with no file uploaded. A body that does not parse gives no records, which fails below if
   // there are files to send.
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
   for (const iFileManager::DirectoryItem& file : files)
      totalBytes_ += file.size;
   // With three files and two records, the first two files are sent and the call then ends false
   // because the third has no record.
   const std::size_t paired = std::min(records.size(), files.size());
   for (std::size_t i = 0; i < paired; ++i) {
      // A negative size is raised to 0 before the cast, as -1 would otherwise turn into a huge
      // unsigned number; it can then match only an empty file.
      if (uint64_t(std::max<int64_t>(records[i].fileSize_, 0)) != files[i].size) {
         // The server would take a file of another size: the copy could never be whole.
         logger_.write(LightweightString<wchar_t>(L"Failed to start upload job. ") + files[i].name, iTaskLog::eError);
         return false;
      }
      // True also comes back for a cancelled file whose server upload was deleted, so the loop
      // goes on to the next file; cancelledUploads_ keeps the final result false.
      if (!uploadFile(files[i].name, records[i]))
         return false;
   }
   if (paired < files.size()) {
      // The files without a record cannot be sent.
      logger_.write(LightweightString<wchar_t>(L"Failed to start upload job. ") + text, iTaskLog::eError);
      return false;
   }
   // Uploads deleted after a cancel are no success: a caller would go on to name files the
   // server never kept.
   return !cancelledUploads_;
}

// Sends one file as a sequence of chunks to the transfer named in the record, then finalises it.
// The order matters: the bytes are hashed while they are sent, and the finalise request goes out
// only when that hash equals the expected one.
bool Uploader::uploadFile(const LightweightString<wchar_t>& localName, Transfer::UploadData& record)
{
   const LightweightString<wchar_t> transfer = Zb::UUIDToWString(record.transfer_);
   logger_.write(withFile(SarnTaskTexts::kUploadingFile, localName), iTaskLog::eInformation);
   const auto known = hashes_.find(localName);
   // A caller that did not come through the first uploadFiles has no stored hash, so it is
   // computed now. An empty hash leaves the file unopened and ends in the same error as a failed
   // open.
   const LightweightString<wchar_t> expected = known != hashes_.end() ? known->second : Hash::calculateFromFile(localName);
   const Zb::Ptr<iFile> file = expected.empty()
                                  ? Zb::Ptr<iFile>()
                                  : OS()->fileMgr()->openFile(localName, iFile::eRead, iFile::eOpenExisting, iFile::eShareRead, 0);
   if (!file) {
      logger_.write(withFile(SarnTaskTexts::kFileEmpty, localName), iTaskLog::eError);
      return false;
   }
   const LightweightString<wchar_t> chunkURL = Server::getEndPoint(eTransfer) + L"upload_chunked/" + transfer;
   logger_.write(withFile(SarnTaskTexts::kSendingFile, localName), iTaskLog::eInformation);
   const Zb::Ptr<iHTTPServer> connection = server_.getHTTPServer();
   // The length comes from the record, not from the disk, so the loop sends exactly what the
   // server was told to expect.
   const uint64_t size = uint64_t(std::max<int64_t>(record.fileSize_, 0));
   std::vector<char> buffer(kChunkSize);
   Hash::Stream sentHash;
   uint64_t sent = 0;
   bool stopped = false;
   // The file must stay as it was hashed: a change under the upload would mix old and new bytes.
   const auto changed = [&] {
      logger_.write(LightweightString<wchar_t>(L"Upload stopped: the file changed while it was being sent: ") + localName,
                    iTaskLog::eError);
      deleteTransfer(transfer);
      return false;
   };
   while (sent < size) {
      // A file of 12,582,912 bytes goes out as two chunks of 5,242,880 and a last one of
      // 2,097,152. A short read is fine, as the next round asks for what is still missing.
      const unsigned want = unsigned(std::min<uint64_t>(kChunkSize, size - sent));
      const uint32_t got = file->read(buffer.data(), want);
      // Checked after the read and before the chunk is sent, so bytes read from a file that has
      // grown or shrunk are not passed on.
      if (file->getSize() != size)
         return changed();
      // A zero read would repeat this loop forever, and a count above the request cannot be the
      // length of data in the buffer.
      if (got == 0 || got > want) {
         logger_.write(L"upload failed - zero read", iTaskLog::eError);
         return false;
      }
      sentHash.add(buffer.data(), got);
      const Zb::Ptr<iHTTPResponse> reply =
         connection ? connection->upload(buffer.data(), got, chunkURL, LightweightString<wchar_t>()) : Zb::Ptr<iHTTPResponse>();
      if (refused(reply)) {
         LightweightString<wchar_t> message = resourceStrW(SarnTaskTexts::kUploadRefused);
         const LightweightString<wchar_t> body = Server::responseToString(reply);
         message.substitute(L"$MSG$", LightweightString<wchar_t>::npos, body.c_str(), body.size());
         logger_.write(message, iTaskLog::eError);
         return false;
      }
      // Asked after the chunk was accepted, so a non-empty file sends at least one chunk before a
      // stop is seen. That last chunk is not counted as progress.
      if (cancelled()) {
         logger_.write(resourceStrW(SarnTaskTexts::kUploadCancelled), iTaskLog::eError);
         stopped = true;
         break;
      }
      sent += got;
      sentBytes_ += got;
      updateProgress();
   }
   if (stopped) {
      // The file counts as done once the server's upload is gone, so that the later files'
      // uploads are deleted in turn; the whole upload still ends false (uploadFiles).
      cancelledUploads_ = true;
      return deleteTransfer(transfer);
   }
   // The size test also covers a change after the last chunk and a file declared empty, for which
   // the loop never ran; the hash catches edits that kept the size.
   if (file->getSize() != size || sentHash.finish() != expected)
      return changed();
   // The chunks are complete and verified at this point; an empty post to the same transfer
   // address closes it.
   const Zb::Ptr<iHTTPResponse> reply = server_.post(L"", chunkURL + L"/finalise");
   if (!refused(reply))
      return true;
   logger_.write(LightweightString<wchar_t>(L"Failed to finalise transfer job. ") + Server::responseToString(reply),
                 iTaskLog::eError);
   return false;
}

// The result matters after a cancel, where a failed delete makes uploadFile return false and ends
// the loop over the files. When a changed file is dropped, the upload fails whatever this returns.
bool Uploader::deleteTransfer(const LightweightString<wchar_t>& transfer)
{
   const Zb::Ptr<iHTTPResponse> reply = server_.del(Server::getEndPoint(eTransfer) + L"upload/" + transfer);
   if (reply && Server::isSuccess(reply->getStatus()))
      return true;
   logger_.write(LightweightString<wchar_t>(L"Failed to delete transfer job. ") + Server::responseToString(reply),
                 iTaskLog::eError);
   return false;
}

std::vector<Uploader::RemoteFileLocation> Uploader::getRemoteFileLocations(const LightweightString<wchar_t>& localName) const
{
   // Hashes the file as it is now and does not consult hashes_, so it works without an upload
   // under way.
   return locationsOfHash(Hash::calculateFromFile(localName));
}

std::vector<Uploader::RemoteFileLocation> Uploader::locationsOfHash(const LightweightString<wchar_t>& hash) const
{
   std::vector<RemoteFileLocation> out;
   if (hash.empty())
      return out;
   HTTPRequest request(Server::getEndPoint(eFiles));
   request.addOpt(L"hash", LightweightString<wchar_t>(L"2:") + hash);
   const Zb::Ptr<JSON::Element> reply = server_.get(request.asString(HTTPRequest::eEscaped));
   // A missing reply or array looks the same as "held nowhere", so a failed lookup makes
   // uploadFiles send the file instead of skipping it.
   const Zb::Ptr<JSON::Element> locations = reply ? reply->getArray("locations") : Zb::Ptr<JSON::Element>();
   for (unsigned i = 0; locations && i < locations->getNumChildren(); ++i) {
      const Zb::Ptr<JSON::Element> location = locations->getChild(int(i));
      out.push_back(RemoteFileLocation{location->getWString("media_space_name"), location->getWString("userpath")});
   }
   return out;
}

void Uploader::updateProgress()
{
   // The total is 0 when all files are empty or when uploadFile is called on its own; the division
   // is then left out. With files of 5 MiB and 15 MiB, the value after the first is 0.25.
   if (totalBytes_ != 0)
      logger_.updateProgress(float(sentBytes_) / float(totalBytes_), LightweightString<wchar_t>());
}

bool Uploader::cancelled()
{
   return BackgroundTaskQueueBase::getCurrentTaskStatus() == iBackgroundTask::eStopped;
}

} // namespace ZbSarn
