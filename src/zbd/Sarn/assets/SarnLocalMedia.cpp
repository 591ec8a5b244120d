/*
 * Answers two kinds of question from data already at hand. For an edit, it walks the references
 * and adds the physical names of their local files to the caller's map, which is never cleared, so
 * results of several calls accumulate. For a media space, it looks the name up in the connection's
 * list and reports on the first match. Failures are not signalled: an edit that won't open leaves
 * the map untouched, and an unknown space gives an empty string or false.
 */
#include "zbd/Sarn/assets/SarnLocalMedia.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "outside/editing/ConvertCookie.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/editing/iRemoteProjectSpace.h"
#include "outside/media/SystemCache.h"
#include "outside/utility/StringConversion.h"
#include "zbd/Sarn/server/SarnConnection.h"

namespace {

// The first media space of that name in the connection's list (no refresh); false when none.
bool findSpace(const WString& name, MountPointInfo& found)
{
   for (const MountPointInfo& space : ZbSarn::Connection::instance()->getMediaSpaces(false, LoggerHandle()))
      if (space.args_.name_ == name) {
         found = space;
         return true;
      }
   return false;
}

} // namespace

void SarnLocalMedia::getLocalProxyFiles(const Cookie& cookie, FileMap& files)
{
   EditPtr edit;
   edit.i_open(cookie, eOpenNormal);
   if (!edit)
      return;
   for (const Cookie& reference : edit->getReferences(2)) {
      // References that convert to the same edit cookie share one set, so a proxy file reached
      // twice is kept once.
      const Cookie key = convertCookie(reference, Cookie::eEdit, 0);
      std::vector<MediaFileInfo> proxies;
      if (!SystemCache::instance()->getProxyFiles(reference, proxies) ||
          !MaterialManager::isMediaLocal(reference, MaterialManager::eProxy))
         continue;
      // The map entry is created only here, so a clip without local proxies leaves no empty set
      // behind.
      for (const MediaFileInfo& proxy : proxies)
         files[key].insert(proxy.getPhysicalFilename(false));
   }
}

void SarnLocalMedia::getLocalMediaFiles(const Cookie& cookie, FileMap& files, bool onlyUnknown)
{
   EditPtr edit;
   edit.i_open(cookie, eOpenNormal);
   if (!edit)
      return;
   for (const Cookie& reference : edit->getReferences(3)) {
      if (onlyUnknown) {
         iRemoteProjectSpace* space = ProjectSpacesManager::getResourceForRemoteProjectSpace(WString());
         // With no remote project space, nothing can be found unknown to the server, so no file is
         // added. A single known location is enough to leave the material out.
         if (!space || !space->getFileLocations(reference, 0).empty())
            continue;
         for (const Zb::Ptr<FsysDirectoryEntry>& entry : SystemCache::instance()->getClipMediaFiles(reference))
            if (entry && !entry->getPhysicalFilename(false).empty())
               files[reference].insert(entry->getPhysicalFilename(false));
         continue;
      }
      if (!MaterialManager::isMediaLocal(reference, MaterialManager::eHighRes))
         continue;
      for (const Zb::Ptr<FsysDirectoryEntry>& entry : SystemCache::instance()->getClipMediaFiles(reference))
         if (entry)
            files[reference].insert(entry->getPhysicalFilename(false));
   }
}

std::vector<WString> SarnLocalMedia::findOpAtomAudio(const WString& path)
{
   std::vector<WString> found;
   if (path.size() < 4 || !path.endsWith(L".mxf", false))
      return found;
   // The check above guarantees the four characters removed here: "clip.mxf" has 8, so the base is
   // "clip" and the first companion tried is "clip.a1.mxf".
   const WString base = path.substr(0, path.size() - 4);
   for (int n = 1; n <= 8; ++n) {
      const WString companion = base + WString(L".a") + Zb::WStringFromInteger(int64_t(n)) + L".mxf";
      // A gap ends the search: with a1, a2 and a4 on disk, only a1 and a2 are returned.
      if (!OS()->fileMgr()->fileExists(companion))
         break;
      found.push_back(companion);
   }
   return found;
}

WString SarnLocalMedia::getMediaSpacePath(const WString& name)
{
   MountPointInfo space;
   // An unknown, unmounted, read-only or shareless space gives the same empty path, so callers
   // can't tell these apart. The mount_ test must come before the dereference below.
   if (!findSpace(name, space) || !space.mount_ || space.readOnly_ || space.args_.share_.empty())
      return WString();
   return space.mount_->mountLocation();
}

bool SarnLocalMedia::isMediaSpaceMounted(const WString& name)
{
   MountPointInfo space;
   return findSpace(name, space) && space.isMounted();
}

bool SarnLocalMedia::anySpacesMounted()
{
   for (const MountPointInfo& space : ZbSarn::Connection::instance()->getMediaSpaces(false, LoggerHandle()))
      if (space.isMounted())
         return true;
   return false;
}

WString SarnLocalMedia::getMediaSpaceUUID(const WString& name)
{
   // Unlike the path, the identifier is given for spaces that are not mounted too.
   MountPointInfo space;
   return findSpace(name, space) ? space.args_.uuid_ : WString();
}
