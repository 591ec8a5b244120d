#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OSPrivate/iHTTPServer.h"
#include "Zb/CriticalSection.h"
#include "edit/MountPointInfo.h"
#include "outside/importexport/MediaSpaceFolder.h"
#include "outside/utility/LoggerHandle.h"
#include "zbd/Sarn/server/RemoteMediaFile.h"
#include "zbd/Sarn/server/SarnMount.h"

#include <vector>

namespace ZbSarn {

class Server;

// The server's media spaces as this machine reaches them: the list, sorted by display name,
// with how each space is mounted; the mounts are made in the background on the mount
// thread, in usage order. Keeps the list current on the server's change notices and answers
// where a server file lies locally.
//
// The list and its entries are read and changed under the list's lock (recursive), from any
// thread; callers get copies. The location and folder searches wait, with the lock held,
// until the space's mount attempt has finished.
class MediaSpaces
{
public:
   // Change codes of the handlers.
   enum
   {
      eMediaSpaceAdded = 256,
      eMediaSpaceDeleted = 512,
      eMediaSpaceUpdated = 1024
   };

   // server: the REST client the lists are fetched through; details: how the server was
   // reached (its host and credentials go into the mount arguments); instanceID: the
   // server's, which the choice of automatic mounting is kept under. Both are read at each
   // use and outlive this object.
   MediaSpaces(Server& server, const iHTTPServer::ConnectionRequest& details, const LightweightString<wchar_t>& instanceID);

   // A copy of the list, rebuilt first when an HTTP connection is bound and the list is
   // empty or refresh is set.
   std::vector<MountPointInfo> getMediaSpaces(bool refresh, const LoggerHandle& log);
   // The entry of that uuid; a default one when there is none.
   MountPointInfo getMediaSpace(const LightweightString<wchar_t>& uuid) const;
   LightweightString<wchar_t> getMediaSpaceName(const LightweightString<wchar_t>& uuid) const;
   // Where the file's first location lies on this machine; empty when it cannot be told or
   // the location's path would leave its media space's folder. Waits for that space's mount.
   LightweightString<wchar_t> getPhysicalFileLocation(const RemoteMediaFile& file) const;
   bool isAutoMountEnabled() const;
   void unmountMediaSpaces();
   int handleMediaSpaceAdded(const LightweightString<wchar_t>& uuid);
   int handleMediaSpaceDeleted(const LightweightString<wchar_t>& uuid);
   int handleMediaSpaceUpdated(const LightweightString<wchar_t>& uuid);
   // The mounted media space whose folder is path or lies in it (whole path components); null
   // when none.
   Zb::Ptr<MediaSpaceFolder> getMediaSpaceFolder(const LightweightString<wchar_t>& path) const;
   Zb::Ptr<MediaSpaceFolder> handleDeviceArrival(const LightweightString<wchar_t>& path);
   Zb::Ptr<MediaSpaceFolder> handleDevicePreRemoval(const LightweightString<wchar_t>& path);
   Zb::Ptr<MediaSpaceFolder> handleDeviceRemoval(const LightweightString<wchar_t>& path);

   // Ends the mount thread; the mounts it did not reach are abandoned.
   void stopMounting();
   // Empties the list; its mounts are released, not unmounted.
   void clear();

private:
   std::vector<MountPointInfo> getMediaSpacesInternal(const LoggerHandle& log);
   // The first entry with a mount whose location is path or lies in it; null when none.
   const MountPointInfo* findMountedAt(const LightweightString<wchar_t>& path) const;

   Server& server_;
   const iHTTPServer::ConnectionRequest& details_;
   const LightweightString<wchar_t>& instanceID_;
   mutable CriticalSection lock_; // guards list_
   std::vector<MountPointInfo> list_;
   MountThread mountThread_;
};

} // namespace ZbSarn
