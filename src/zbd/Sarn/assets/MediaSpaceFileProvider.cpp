/*
 * Presents the files of media spaces as virtual files whose target begins with the space's uuid.
 * Calls first find the space from that uuid, then turn the rest of the target into a path below
 * its mount folder, where the file manager does the actual work. For a space that is not mounted,
 * sizes are asked of the server and copies are downloaded through its transfer service. Targets
 * can also be clip ids, which are resolved through the project space's file locations.
 */
#include "zbd/Sarn/assets/MediaSpaceFileProvider.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "OSPrivate/HTTPFileSaver.h"
#include "OSPrivate/JSONServer.h"
#include "OSPrivate/OSPrivate.h"
#include "outside/editing/MediaFileToClipMap.h"
#include "outside/editing/iRemoteProjectSpace.h"
#include "outside/utility/FilespecUtils.h"
#include "outside/utility/JSON.h"
#include "outside/utility/Log.h"
#include "outside/utility/LoggerHandle.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/URIBuilder.h"
#include "zbd/Sarn/server/SarnConnection.h"
#include "zbd/Sarn/server/SarnServer.h"

#include <atomic>
#include <unistd.h>

namespace ZbSarn {

namespace {

// Whether name's first path component is uuid.
bool beginsWithSpace(const LightweightString<wchar_t>& name, const LightweightString<wchar_t>& uuid)
{
   // An empty uuid is turned away first, as an empty prefix would fit any name.
   if (uuid.empty() || !name.startsWith(uuid.c_str()))
      return false;
   // The uuid must end at a separator or at the end of the name: "ab1" fits "ab1" and "ab1/x.mov"
   // but not "ab12/x.mov".
   return name.size() == uuid.size() || name[uuid.size()] == L'/' || name[uuid.size()] == L'\\';
}

// The target's path inside its space: what follows the uuid.
LightweightString<wchar_t> pathInSpace(const LightweightString<wchar_t>& target, const MountPointInfo& space)
{
   // The separator stays in the result: with uuid "ab1", "ab1/clips/a.mov" gives "/clips/a.mov".
   // With an empty uuid the whole target comes back, so a result alone does not show that a space
   // was found.
   const unsigned n = space.args_.uuid_.size();
   return target.size() > n ? target.substr(n) : LightweightString<wchar_t>();
}

// Empty for a space that is not mounted, which spares callers from touching mount_ without a
// mount.
LightweightString<wchar_t> mountFolder(const MountPointInfo& space)
{
   return space.isMounted() ? space.mount_->mountLocation() : LightweightString<wchar_t>();
}

// Passes the saver's progress to the copy's callback, which may cancel the download.
class ProgressRedirector : public HTTPFileSaver
{
public:
   // A size of zero or less, such as the -1 for a reply without one, becomes 0 for both the saver
   // and the callback.
   ProgressRedirector(const LightweightString<wchar_t>& path, int64_t size, iFileManager::ProgressCallback progress)
      : HTTPFileSaver(path, size > 0 ? (unsigned long long)size : 0, LoggerHandle()),
        progress_(progress),
        size_(size > 0 ? uint64_t(size) : 0)
   {
   }

   // The base class handles the data first, so progress is reported only for a block it accepted.
   // The amount done is the block's end: offset 4096 with 1024 bytes reports 5120. A callback that
   // returns false stops the download; without a callback nothing is reported.
   bool handleData(unsigned long long offset, const Zb::Ptr<ByteBufferImpl>& data) override
   {
      if (!HTTPFileSaver::handleData(offset, data))
         return false;
      done_ = offset + (data ? data->getSize() : 0);
      if (progress_.function && !progress_.function(progress_.context, done_, size_)) {
         // Recorded because returning false alone would look the same as a failed write to
         // download().
         cancelled_ = true;
         abort();
         return false;
      }
      return true;
   }

   bool cancelled() const { return cancelled_; }

private:
   iFileManager::ProgressCallback progress_;
   uint64_t size_;
   uint64_t done_ = 0;
   bool cancelled_ = false;
};

} // namespace

// The project space may be null; findOnlineFile then finds no locations for edits, while paths led
// by a uuid still work.
MediaSpaceFileProvider::MediaSpaceFileProvider(iRemoteProjectSpace* space) : space_(space)
{
   OS()->fileMgr()->registerFileProvider(this);
}

MediaSpaceFileProvider::~MediaSpaceFileProvider()
{
   OS()->fileMgr()->deRegisterFileProvider(this);
}

// The first space whose uuid leads the name is returned by value. With no match the result is a
// default MountPointInfo, so callers test isValid or isMounted before relying on it.
MountPointInfo MediaSpaceFileProvider::findMediaSpaceForFile(const LightweightString<wchar_t>& name)
{
   for (const MountPointInfo& space : Connection::instance()->getMediaSpaces(false, LoggerHandle()))
      if (beginsWithSpace(name, space.args_.uuid_))
         return space;
   return MountPointInfo();
}

MediaSpaceFolder MediaSpaceFileProvider::parseVirtualFilename(const LightweightString<wchar_t>& virtualName)
{
   // The virtual name is reduced to its target and its separators are adapted before the folder is
   // parsed. The path carries just the uuid, so the readable name is fetched from the connection
   // afterwards.
   MediaSpaceFolder folder = MediaSpaceFolder::fromPath(fixForeignOSFileName(OS()->fileMgr()->getVirtualTarget(virtualName)));
   folder.setName(Connection::instance()->getMediaSpaceName(folder.getUUID()));
   return folder;
}

Cookie MediaSpaceFileProvider::getClipForMediaFile(const LightweightString<wchar_t>& target)
{
   // Such a target is itself the text of a clip's cookie. Other targets are looked up in the media
   // file map by the name getRealFilename gives them, so a change to that name's form also affects
   // this lookup.
   if (target.startsWith(L"E00-"))
      return Cookie(toUTF8(target));
   return MediaFileToClipMap::findClip(getRealFilename(target), 0);
}

// Gives the path under a mount folder, or empty when there is none. A target that does not lead to
// an edit is resolved in its own space; for an edit, the clip's online locations decide which
// mounted space is used.
LightweightString<wchar_t> MediaSpaceFileProvider::findOnlineFile(const LightweightString<wchar_t>& target)
{
   const Cookie clip = getClipForMediaFile(target);
   if (clip.kind() != Cookie::eEdit) {
      const MountPointInfo space = findMediaSpaceForFile(target);
      return joinPathsWithin(mountFolder(space), pathInSpace(target, space));
   }
   if (!space_)
      return LightweightString<wchar_t>();
   // The requested path below whichever mounted space holds some of the clip's media.
   for (const LightweightString<wchar_t>& location : space_->getFileLocations(clip, MountPointInfo::eOnline)) {
      // Locations are virtual names, so each is reduced to its target before its uuid can be
      // compared. The first location in a mounted space ends the search.
      const MountPointInfo space = findMediaSpaceForFile(OS()->fileMgr()->getVirtualTarget(location));
      if (space.isMounted())
         return joinPathsWithin(mountFolder(space), pathInSpace(target, space));
   }
   return LightweightString<wchar_t>();
}

// Opening works through the mounted path alone and hands all options on to the file manager.
// Without such a path the result is null; nothing is downloaded here.
Zb::Ptr<iFile> MediaSpaceFileProvider::openFile(const LightweightString<wchar_t>& target, uint32_t access,
                                                iFile::eOpenBehaviour behaviour, iFile::eShareMode share, uint32_t attributes)
{
   const LightweightString<wchar_t> online = findOnlineFile(target);
   if (online.empty())
      return Zb::Ptr<iFile>();
   return OS()->fileMgr()->openFile(online, access, behaviour, share, attributes);
}

bool MediaSpaceFileProvider::fileExists(const LightweightString<wchar_t>& target)
{
   const LightweightString<wchar_t> online = findOnlineFile(target);
   // The empty test comes first so that the file manager is not asked about an empty name. A file
   // without an online path counts as absent here, even where getFileSize can get its size from
   // the server.
   return !online.empty() && OS()->fileMgr()->fileExists(online);
}

// Prefers the size of the mounted file and asks the server when there is no online path. A result
// of 0 can mean an empty file as well as an unknown space, a refused path or an unusable reply.
uint64_t MediaSpaceFileProvider::getFileSize(const LightweightString<wchar_t>& target)
{
   const LightweightString<wchar_t> online = findOnlineFile(target);
   if (!online.empty())
      return OS()->fileMgr()->getFileSize(online);
   const MountPointInfo space = findMediaSpaceForFile(target);
   if (!isValid(space))
      return 0;
   // One more than the uuid's length, to drop the separator too: "ab1/clips/a.mov" is asked for as
   // "clips/a.mov", unlike the result of pathInSpace.
   const unsigned skip = space.args_.uuid_.size() + 1;
   const LightweightString<wchar_t> path =
      fixForeignOSFileName(target.size() > skip ? target.substr(skip) : LightweightString<wchar_t>());
   // A path with a parent step could name something outside the space, so it is not sent.
   if (hasParentStep(path))
      return 0;
   iNetworkServices* network = OSPrivate()->network();
   JSONServer server;
   server.setServer(network->createHTTPServer(Connection::instance()->getConnectionDetails()));
   // Both values are escaped, since a "&" or "#" in a file name would otherwise end the path
   // option early.
   const Zb::Ptr<JSON::Element> reply = server.get(Server::getEndPoint(eFiles) + L"?media_space=" +
                                                   network->escapeURL(space.args_.uuid_) + L"&path=" + network->escapeURL(path));
   const Zb::Ptr<JSON::Element> file = reply && reply->isObject() ? reply->getChild("file") : Zb::Ptr<JSON::Element>();
   if (!file || !file->isObject() || !file->hasNum("filesize"))
      return 0;
   const int64_t size = file->getInt("filesize");
   // A negative number must not reach the unsigned result, where -1 would become
   // 18446744073709551615.
   return size > 0 ? uint64_t(size) : 0;
}

uint32_t MediaSpaceFileProvider::getFileAttributes(const LightweightString<wchar_t>& target)
{
   const MountPointInfo space = findMediaSpaceForFile(target);
   // A target in no known space is still described as an ordinary file, whereas getInfo returns an
   // empty item for it.
   return isValid(space) && space.readOnly_ ? iFileManager::eFileFlag | iFileManager::eReadOnlyFlag
                                            : uint32_t(iFileManager::eFileFlag);
}

iFileManager::DirectoryItem MediaSpaceFileProvider::getInfo(const LightweightString<wchar_t>& target)
{
   const MountPointInfo space = findMediaSpaceForFile(target);
   if (!isValid(space))
      return iFileManager::DirectoryItem();
   // The base class fills in the item, and the read-only flag is then added to whatever flags it
   // set.
   iFileManager::DirectoryItem item = iFileProvider::getInfo(target);
   if (space.readOnly_)
      item.flags |= iFileManager::eReadOnlyFlag;
   return item;
}

// Chooses the route by the space's state: a mounted space is copied by the file manager, another
// goes through download(). Both routes get the same failIfExists and progress, and the checks for
// a known space and for parent steps come before either.
int MediaSpaceFileProvider::copyFile(const LightweightString<wchar_t>& source, const LightweightString<wchar_t>& destination,
                                     bool failIfExists, iFileManager::ProgressCallback progress)
{
   const MountPointInfo space = findMediaSpaceForFile(source);
   const LightweightString<wchar_t> path = pathInSpace(source, space);
   if (!isValid(space) || hasParentStep(path))
      return iFileManager::eCopyFailed;
   if (space.isMounted()) {
      const LightweightString<wchar_t> from = joinPathsWithin(mountFolder(space), path);
      return from.empty() ? int(iFileManager::eCopyFailed) : OS()->fileMgr()->copyFile(from, destination, failIfExists, progress);
   }
   return download(space, path, destination, failIfExists, progress);
}

// Works in two requests on one connection. A POST names the space, path and user, and its reply
// gives the transfer's name and perhaps a size; the second request fetches that transfer into a
// partial file. The move to the destination comes last, so a failed or cancelled fetch leaves an
// existing destination as it was.
int MediaSpaceFileProvider::download(const MountPointInfo& space, const LightweightString<wchar_t>& path,
                                     const LightweightString<wchar_t>& destination, bool failIfExists,
                                     iFileManager::ProgressCallback progress)
{
   iFileManager* files = OS()->fileMgr();
   if (destination.empty())
      return iFileManager::eCopyFailed;
   // Checked before any traffic to save a useless download. The destination can still appear while
   // the data arrives, so failIfExists is passed on to the final move as well.
   if (failIfExists && files->fileExists(destination))
      return iFileManager::eTargetExists;
   const LightweightString<wchar_t> url = URIBuilder::join(Server::getEndPoint(eTransfer), L"download");
   const iHTTPServer::ConnectionRequest& details = Connection::instance()->getConnectionDetails();
   const Zb::Ptr<iHTTPServer> connection = OSPrivate()->network()->createHTTPServer(details);
   if (!connection)
      return iFileManager::eCopyFailed;
   JSONServer server;
   server.setServer(connection);

   JSON::Builder body;
   body.startChild("");
   body.add("location_media_space_name", space.args_.name_);
   body.add("location_user_path", path);
   body.add("user", details.credentials.getUserName());
   body.endChild();
   const Zb::Ptr<iHTTPResponse> response = server.post(url, body.getOutput());
   if (!response)
      return iFileManager::eCopyFailed;
   if (!JSONServer::isSuccess(response->getStatus())) {
      const LightweightString<wchar_t> text = Server::responseToString(response);
      if (!text.empty())
         Log("MediaSpaceFileProvider::copyFile() : %s\n", toUTF8(text).c_str());
      return iFileManager::eCopyFailed;
   }
   const Zb::Ptr<iMemHolder> replyBody = response->getBody();
   // An absent or empty body is not given to the parser; the null reply is then caught by the
   // record test below.
   const Zb::Ptr<JSON::Element> reply =
      replyBody && replyBody->getUsed() != 0 ? JSON::parse(replyBody) : Zb::Ptr<JSON::Element>();
   // The reply may be a list, of which the first record counts, or the record itself.
   const Zb::Ptr<JSON::Element> record = reply && reply->isArray() ? reply->getChild(0) : reply;
   if (!record || !record->isObject() || !record->hasString("transfer"))
      return iFileManager::eCopyFailed;
   const LightweightString<wchar_t> transfer = record->getWString("transfer");
   // The transfer names a download of this server's transfer service, nothing else.
   if (transfer.empty() || hasParentStep(transfer) || transfer.find(L"?") >= 0 || transfer.find(L"#") >= 0)
      return iFileManager::eCopyFailed;
   // The size serves the saver and the progress display, so a reply without it is still accepted.
   const int64_t size = record->hasNum("file_size_bytes") ? record->getInt("file_size_bytes") : -1;

   // Into a new file beside the destination, which it replaces only once complete.
   static std::atomic<unsigned> counter{0};
   // The process id separates processes and the counter separates downloads within one, so two
   // copies to the same destination write different files. For "a.mov" the name could be
   // "a.mov.4711.1.part".
   const LightweightString<wchar_t> partial = destination + L"." + Zb::WStringFromInteger(int64_t(::getpid())) + L"." +
                                              Zb::WStringFromInteger(int64_t(++counter)) + L".part";
   ProgressRedirector saver(partial, size, progress);
   Zb::Ptr<iHTTPResponse> fetched;
   const bool saved = connection->download(URIBuilder::join(url, transfer), saver, fetched);
   // 0 stands for a fetch that produced no response object.
   const int status = fetched ? fetched->getStatus() : 0;
   int result = iFileManager::eCopied;
   // Cancelling is tested first because a cancelled fetch also fails to save and would otherwise
   // be reported as a failure. A stopped background task counts as cancelled too. The move is the
   // last link of the chain, so it is tried only after a saved file and a success status.
   if (saver.cancelled() || BackgroundTaskQueueBase::getCurrentTaskStatus() == iBackgroundTask::eStopped)
      result = iFileManager::eCopyCancelled;
   else if (!saved || !JSONServer::isSuccess(status))
      result = iFileManager::eCopyFailed;
   else if (!files->moveFile(partial, destination, !failIfExists))
      result = files->fileExists(destination) ? iFileManager::eTargetExists : iFileManager::eCopyFailed;
   // Covers a failed move as well as a failed or cancelled fetch, so the partial file is not left
   // beside the destination.
   if (result != iFileManager::eCopied)
      files->deleteFile(partial);
   return result;
}

// Takes the best location known: the mount folder, then the share, then the space's name. The last
// two need no mount, so a non-empty result does not mean that the file can be opened.
LightweightString<wchar_t> MediaSpaceFileProvider::getRealFilename(const LightweightString<wchar_t>& target)
{
   const MountPointInfo space = findMediaSpaceForFile(target);
   const LightweightString<wchar_t> path = pathInSpace(target, space);
   if (!isValid(space) || hasParentStep(path))
      return LightweightString<wchar_t>();
   if (space.isMounted())
      return joinPathsWithin(mountFolder(space), path);
   if (!space.args_.share_.empty())
      return joinPaths(space.args_.share_, path);
   if (!space.args_.name_.empty())
      return joinPaths(space.args_.name_, path);
   return LightweightString<wchar_t>();
}

// Expects the full virtual name and reduces it to the target that findOnlineFile works on.
LightweightString<wchar_t> MediaSpaceFileProvider::getMountedFilename(const LightweightString<wchar_t>& name)
{
   return findOnlineFile(OS()->fileMgr()->getVirtualTarget(name));
}

LightweightString<wchar_t> MediaSpaceFileProvider::getDisplayFilename(const LightweightString<wchar_t>& target)
{
   const MountPointInfo space = findMediaSpaceForFile(target);
   const LightweightString<wchar_t> path = pathInSpace(target, space);
   if (!isValid(space) || hasParentStep(path))
      return LightweightString<wchar_t>();
   // The name comes before the share here, the reverse of getRealFilename, as this text is for
   // display.
   const LightweightString<wchar_t> base = space.args_.name_.empty() ? space.args_.share_ : space.args_.name_;
   LightweightString<wchar_t> text = joinPaths(base, path);
   const LightweightString<wchar_t> mounted = joinPathsWithin(mountFolder(space), path);
   // With an online path the text takes the form "Rushes/a.mov (/mnt/rushes/a.mov)"; otherwise the
   // bracketed part is left out.
   if (!mounted.empty())
      text = text + L" (" + mounted + L")";
   return text;
}

} // namespace ZbSarn
