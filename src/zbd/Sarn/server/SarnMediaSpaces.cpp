/*
 * Builds the list of media spaces by joining two server replies, the spaces and their mount
 * points, and gives a Mount to each entry whose host is known and not the loopback address. The
 * list is handed to the mount thread in priority order and then sorted by name for callers. Change
 * notices rebuild or edit the list, and device events look up, and on removal unmount, the space
 * at a path. The list's entries and the mount thread's copies share the same Mount objects, so a
 * mount made in the background shows up in the list.
 */
#include "zbd/Sarn/server/SarnMediaSpaces.h"

#include "misc/ResourceStrings.h"
#include "outside/importexport/RepositorySyncer.h"
#include "outside/utility/AppPaths.h"
#include "outside/utility/FilespecUtils.h"
#include "outside/utility/GlobalConfig.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/UUIDText.h"
#include "zbd/Sarn/server/MediaSpacePriority.h"
#include "zbd/Sarn/server/SarnServer.h"
#include "zbd/Sarn/texts/SarnTaskTexts.h"

#include <algorithm>

namespace ZbSarn {

namespace {

const wchar_t* const kSarn = L"Sarn";

// The media space's entry before it is matched with its mount point.
MountPointInfo entryOf(const Zb::Ptr<JSON::Element>& space)
{
   MountPointInfo entry;
   entry.args_.uuid_ = space->getWString("uuid");
   entry.args_.name_ = space->getWString("name");
   entry.description_ = space->getWString("description");
   entry.mountType_ = space->getWString("mount_type");
   entry.readOnly_ = space->getBool("readonly", false);
   // The server sends text here, not a flag: a non-empty value marks the space as removed.
   entry.removed_ = !space->getWString("removed").empty();
   entry.browseOnly_ = space->getWString("access_level") == L"browse";
   // Archive is tested first, so a space flagged both archive and nearline counts as archive.
   entry.accessibility_ = space->getBool("archive", false)    ? MountPointInfo::eArchive
                          : space->getBool("nearline", false) ? MountPointInfo::eNearline
                                                              : MountPointInfo::eOnline;
   entry.scanFlags_ = (space->getBool("mount_scan_enabled", false) ? MountPointInfo::eScanEnabled : 0u) |
                      (space->getBool("mount_scan_create_proxies", false) ? MountPointInfo::eScanCreateProxies : 0u);
   return entry;
}

// The share and host of a mount point's credentials, by its space type.
void shareAndHost(const LightweightString<wchar_t>& spaceType, const Zb::Ptr<JSON::Element>& credentials,
                  const LightweightString<wchar_t>& connectionHost, LightweightString<wchar_t>& share,
                  LightweightString<wchar_t>& host)
{
   // A space type not named here leaves share and host empty, and the caller then makes no mount
   // for the entry.
   if (spaceType == L"smb") {
      share = credentials->getWString("smb_share");
      host = credentials->getWString("smb_host");
   } else if (spaceType == L"cshare") {
      share = credentials->getWString("cshare_workspace");
      host = credentials->getWString("cshare_host");
   } else if (spaceType == L"harmonic") {
      share = credentials->getWString("share");
      host = credentials->getWString("host");
   } else if (spaceType == L"orvendale") {
      share = credentials->getWString("vesk_share");
      host = credentials->getWString("vesk_ip");
      const Zb::Ptr<JSON::Element> server = credentials->getChild("smb_server");
      // The SMB details step in when either value is missing. The share is then replaced even if
      // it was set, while a host that was set stays unless an interface matches.
      if ((share.empty() || host.empty()) && server && server->isObject()) {
         share = credentials->getWString("smb_share");
         if (const Zb::Ptr<JSON::Element> interfaces = server->getChild("interfaces"))
            for (const Zb::Ptr<JSON::Element>& each : interfaces->getChildren())
               if (each && each->isObject() && each->getWString("address") == connectionHost) {
                  // The address this machine already used to reach the server is preferred to the
                  // server's names.
                  host = each->getWString("address");
                  break;
               }
         // Names are tried in this order and only while the host is still empty, so the first one
         // that is not empty wins.
         for (const char* key : {"netbiosName", "serverName", "masterServerName"})
            if (host.empty())
               host = server->getWString(key);
      }
   }
}

bool hasUUIDForm(const LightweightString<wchar_t>& text)
{
   // Only the success of the parse matters; the parsed value is dropped.
   Zb::UUID uuid;
   return Zb::UUIDFromString(text, uuid);
}

} // namespace

MediaSpaces::MediaSpaces(Server& server, const iHTTPServer::ConnectionRequest& details,
                         const LightweightString<wchar_t>& instanceID)
   : server_(server), details_(details), instanceID_(instanceID)
{
}

std::vector<MountPointInfo> MediaSpaces::getMediaSpaces(bool refresh, const LoggerHandle& log)
{
   CriticalSectionScope hold(lock_);
   if (server_.getHTTPServer() && (list_.empty() || refresh)) {
      // Must run while list_ still holds the old entries, since the swap below drops them. It
      // takes the lock again, which works because the lock is recursive.
      unmountMediaSpaces();
      std::vector<MountPointInfo> list = getMediaSpacesInternal(log);
      // The mount thread already has its own copy in priority order, so sorting by name here does
      // not change the order of mounting. Being stable, the sort leaves entries with equal names
      // in priority order.
      std::stable_sort(list.begin(), list.end(), [](const MountPointInfo& a, const MountPointInfo& b) {
         return wstrxcmp(a.args_.name_, b.args_.name_) < 0;
      });
      // A failed fetch gives an empty list, which also replaces the old one; the next call then
      // fetches again even without refresh.
      list_.swap(list);
   }
   return list_;
}

std::vector<MountPointInfo> MediaSpaces::getMediaSpacesInternal(const LoggerHandle& log)
{
   // Ends the previous round first, so that no old mount is started while the new list is built.
   mountThread_.stop();
   const bool autoMount = isAutoMountEnabled();
   std::vector<MountPointInfo> list;
   if (!server_.getHTTPServer())
      return list;
   const Zb::Ptr<JSON::Element> mountPoints = server_.get(Server::getEndPoint(eMountPoints));
   const Zb::Ptr<JSON::Element> spaces = server_.get(Server::getEndPoint(eMediaSpaces));
   // Only the spaces reply is essential: without the mount points the spaces are still listed, but
   // with no mounts.
   if (!spaces || !spaces->isArray())
      return list;
   for (const Zb::Ptr<JSON::Element>& space : spaces->getChildren()) {
      if (!space || !space->isObject())
         continue;
      MountPointInfo entry = entryOf(space);
      Zb::Ptr<JSON::Element> point;
      if (mountPoints && mountPoints->isArray())
         for (const Zb::Ptr<JSON::Element>& each : mountPoints->getChildren())
            if (each && each->isObject() && each->getWString("media_space_id") == entry.args_.uuid_) {
               point = each;
               break;
            }
      const Zb::Ptr<JSON::Element> credentials = point ? point->getChild("credentials") : Zb::Ptr<JSON::Element>();
      // A space without a mount point, or whose mount point has no credentials object, is listed
      // but cannot be mounted.
      if (!credentials || !credentials->isObject()) {
         list.push_back(entry);
         continue;
      }
      const LightweightString<wchar_t> spaceType = point->getWString("space_type");
      const LightweightString<wchar_t> structureType = point->getWString("space_structure_type");
      LightweightString<wchar_t> share;
      LightweightString<wchar_t> host;
      shareAndHost(spaceType, credentials, details_.host, share, host);
      // A loopback host would point at this machine rather than the server, so the space is listed
      // without a mount.
      if (host == L"127.0.0.1") {
         list.push_back(entry);
         continue;
      }
      log.write(resourceStrW(SarnTaskTexts::kMediaSpaceMadeAgain).substitute(L"$NAME$", entry.description_),
                iTaskLog::eInformation);
      entry.args_.structureType_ = structureType;
      entry.args_.host_ = host;
      // The share and host come from the mount point, but the credentials are those of the server
      // connection.
      entry.args_.credentials_ = details_.credentials;
      entry.args_.share_ = share;
      // With automatic mounting off the mount is still handed to the mount thread; only this flag
      // differs.
      entry.args_.flags_ = autoMount ? uint32_t(MountPointArgs::eAutoMount) : 0u;
      if (!host.empty())
         entry.mount_ = Zb::Ptr<iMount>(new Mount(entry.args_, structureType));
      // The space's own mount type takes precedence; the mount point's type only fills a gap.
      if (entry.mountType_.empty())
         entry.mountType_ = spaceType;
      list.push_back(entry);
   }
   if (!list.empty()) {
      // The order has to be settled before start, which copies the list and mounts from front to
      // back.
      MediaSpacePriority::prioritise(list);
      mountThread_.start(list);
   }
   return list;
}

MountPointInfo MediaSpaces::getMediaSpace(const LightweightString<wchar_t>& uuid) const
{
   CriticalSectionScope hold(lock_);
   for (const MountPointInfo& entry : list_)
      if (entry.args_.uuid_ == uuid)
         return entry;
   return MountPointInfo();
}

LightweightString<wchar_t> MediaSpaces::getMediaSpaceName(const LightweightString<wchar_t>& uuid) const
{
   return getMediaSpace(uuid).args_.name_;
}

LightweightString<wchar_t> MediaSpaces::getPhysicalFileLocation(const RemoteMediaFile& file) const
{
   if (file.locations.empty())
      return LightweightString<wchar_t>();
   const RemoteMediaFile::Location& location = *file.locations.begin();
   // Refused before the lock is taken, so a path with a parent step never waits for a mount.
   if (hasParentStep(location.path))
      return LightweightString<wchar_t>();
   CriticalSectionScope hold(lock_);
   for (const MountPointInfo& entry : list_) {
      if (entry.args_.uuid_ != location.mediaSpaceUUID)
         continue;
      // Blocks until the mount was tried or abandoned. An empty folder means there is no usable
      // mount, and the search ends there: the file's other locations are not tried.
      const LightweightString<wchar_t> folder = entry.mount_ ? entry.mount_->mountLocation() : LightweightString<wchar_t>();
      if (folder.empty())
         return folder;
      const LightweightString<wchar_t> path = joinPaths(folder, location.path);
      // Checks the joined result as well, so that the path returned lies in the space's folder.
      return isPathInFolder(path, folder) ? path : LightweightString<wchar_t>();
   }
   return LightweightString<wchar_t>();
}

bool MediaSpaces::isAutoMountEnabled() const
{
   // Both must agree: the setting, which counts as on when absent, and the choice kept for this
   // server.
   return config_int("mount_media_drives", 1) != 0 && RepositorySyncer::hasAutoMountableMediaSpaces(kSarn, instanceID_);
}

void MediaSpaces::unmountMediaSpaces()
{
   // Unmounting has a choice of its own, separate from automatic mounting; without it the mounts
   // are left as they are.
   if (!RepositorySyncer::hasAutoUnmountableMediaSpaces(kSarn, instanceID_))
      return;
   CriticalSectionScope hold(lock_);
   for (const MountPointInfo& entry : list_)
      if (entry.mount_)
         entry.mount_->unmount();
}

int MediaSpaces::handleMediaSpaceAdded(const LightweightString<wchar_t>&)
{
   CriticalSectionScope hold(lock_);
   // The uuid is not used: an entry needs both server replies, so the whole list is built again.
   getMediaSpaces(true, LoggerHandle());
   return eMediaSpaceAdded;
}

int MediaSpaces::handleMediaSpaceDeleted(const LightweightString<wchar_t>& uuid)
{
   Zb::Ptr<iMount> mount;
   {
      CriticalSectionScope hold(lock_);
      const auto found =
         std::find_if(list_.begin(), list_.end(), [&uuid](const MountPointInfo& entry) { return entry.args_.uuid_ == uuid; });
      if (found == list_.end())
         return 0;
      // Held here because erasing drops the entry's reference, and the unmount below runs after
      // the lock is released. If the mount thread has not reached this mount yet, the unmount also
      // keeps it from being made later.
      mount = found->mount_;
      list_.erase(found);
   }
   // Unmounted rather than only released, so the space's folder does not stay mounted.
   if (mount)
      mount->unmount();
   return eMediaSpaceDeleted;
}

int MediaSpaces::handleMediaSpaceUpdated(const LightweightString<wchar_t>& uuid)
{
   CriticalSectionScope hold(lock_);
   // A notice without a uuid does not tell which space changed, so everything is fetched again.
   if (uuid.empty()) {
      getMediaSpaces(true, LoggerHandle());
      return eMediaSpaceUpdated;
   }
   // The uuid comes from a notice and goes into a URL: only a real uuid is looked for.
   if (!hasUUIDForm(uuid))
      return 0;
   const auto found =
      std::find_if(list_.begin(), list_.end(), [&uuid](const MountPointInfo& entry) { return entry.args_.uuid_ == uuid; });
   if (found == list_.end())
      return 0;
   // This reply names its fields differently from the spaces list: "media_space_name" and
   // "read_only" instead of "name" and "readonly". Without a reply the entry stays as it was, yet
   // the update code is still returned.
   if (const Zb::Ptr<JSON::Element> reply = server_.get(Server::getEndPoint(eMountPoints) + L"/" + uuid)) {
      found->args_.name_ = reply->getWString("media_space_name");
      found->readOnly_ = reply->getBool("read_only", false);
   }
   return eMediaSpaceUpdated;
}

// The caller must hold the lock: the pointer goes into list_ and is valid only until the list
// changes. Each location asked for may wait for its mount. For example, the path /Volumes finds a
// space mounted at /Volumes/Media.
const MountPointInfo* MediaSpaces::findMountedAt(const LightweightString<wchar_t>& path) const
{
   for (const MountPointInfo& entry : list_)
      if (entry.mount_ && isPathInFolder(entry.mount_->mountLocation(), path))
         return &entry;
   return nullptr;
}

Zb::Ptr<MediaSpaceFolder> MediaSpaces::getMediaSpaceFolder(const LightweightString<wchar_t>& path) const
{
   CriticalSectionScope hold(lock_);
   const MountPointInfo* entry = findMountedAt(path);
   return entry ? Zb::Ptr<MediaSpaceFolder>(new MediaSpaceFolder(entry->args_.uuid_, entry->args_.name_))
                : Zb::Ptr<MediaSpaceFolder>();
}

Zb::Ptr<MediaSpaceFolder> MediaSpaces::handleDeviceArrival(const LightweightString<wchar_t>& path)
{
   // The rebuild starts the mounts anew, and the search after it waits for them as it goes through
   // the list.
   getMediaSpaces(true, LoggerHandle());
   return getMediaSpaceFolder(path);
}

Zb::Ptr<MediaSpaceFolder> MediaSpaces::handleDevicePreRemoval(const LightweightString<wchar_t>& path)
{
   // Only looks the space up; the unmount is left to handleDeviceRemoval.
   return getMediaSpaceFolder(path);
}

Zb::Ptr<MediaSpaceFolder> MediaSpaces::handleDeviceRemoval(const LightweightString<wchar_t>& path)
{
   // Held over both searches, so that the folder returned and the mount undone belong to the same
   // entry. The entry itself stays in the list.
   CriticalSectionScope hold(lock_);
   const Zb::Ptr<MediaSpaceFolder> folder = getMediaSpaceFolder(path);
   if (const MountPointInfo* entry = findMountedAt(path))
      entry->mount_->unmount();
   return folder;
}

void MediaSpaces::stopMounting()
{
   // Takes no list lock: a search may hold it while waiting for a mount, and abandoning the
   // remaining mounts is what ends that wait.
   mountThread_.stop();
}

void MediaSpaces::clear()
{
   CriticalSectionScope hold(lock_);
   list_.clear();
}

} // namespace ZbSarn
