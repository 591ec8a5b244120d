/*
 * Keeps in-memory tables of media files keyed by cookie, and answers from them where a clip's
 * files lie and whether one exists on disk. The setters fill the tables and the getters hand back
 * copies, with one mutex guarding all the tables. The existence checks take such a copy first and
 * ask the file system afterwards, so the lock is not held during disk access. Nothing here
 * searches for media: a lookup finds only what a setter stored before.
 */
#include "outside/media/SystemCache.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "outside/utility/Journal.h"
#include "outside/utility/StringConversion.h"

SystemCache* SystemCache::instance()
{
   // The static's initialiser runs once even when several threads make the first call together, so
   // there is one record and one cache.
   static SystemCache* const cache = [] {
      Journal::record("SystemCache::instance");
      return new SystemCache;
   }();
   return cache;
}

Zb::Ptr<FsysDirectoryEntry> SystemCache::findEntryForCookie(const Cookie& media) const
{
   std::lock_guard<std::mutex> hold(lock_);
   const auto found = entries_.find(media);
   return found == entries_.end() ? Zb::Ptr<FsysDirectoryEntry>() : found->second;
}

void SystemCache::setEntry(const Cookie& media, const Zb::Ptr<FsysDirectoryEntry>& entry)
{
   std::lock_guard<std::mutex> hold(lock_);
   // A null entry erases the key instead of being stored, so getEntries never lists a null one.
   if (entry)
      entries_[media] = entry;
   else
      entries_.erase(media);
}

bool SystemCache::getProxyFiles(const Cookie& clip, std::vector<MediaFileInfo>& files) const
{
   std::lock_guard<std::mutex> hold(lock_);
   const auto found = proxies_.find(clip);
   // A clip stored with an empty list counts as having none; files is then left as the caller
   // passed it.
   if (found == proxies_.end() || found->second.empty())
      return false;
   files = found->second;
   return true;
}

void SystemCache::setProxyFiles(const Cookie& clip, const std::vector<MediaFileInfo>& files)
{
   std::lock_guard<std::mutex> hold(lock_);
   // The clip's list is replaced whole. The paths also go into one set, so isProxyFile need not
   // walk the lists of every clip.
   proxies_[clip] = files;
   for (const MediaFileInfo& file : files)
      proxyPaths_.insert(file.getPhysicalFilename(false));
}

bool SystemCache::isProxyFile(const LightweightString<wchar_t>& path) const
{
   std::lock_guard<std::mutex> hold(lock_);
   return proxyPaths_.count(path) != 0;
}

std::vector<Zb::Ptr<FsysDirectoryEntry>> SystemCache::getClipMediaFiles(const Cookie& clip) const
{
   std::lock_guard<std::mutex> hold(lock_);
   const auto found = mediaFiles_.find(clip);
   return found == mediaFiles_.end() ? std::vector<Zb::Ptr<FsysDirectoryEntry>>() : found->second;
}

void SystemCache::setClipMediaFiles(const Cookie& clip, const std::vector<Zb::Ptr<FsysDirectoryEntry>>& files)
{
   std::lock_guard<std::mutex> hold(lock_);
   mediaFiles_[clip] = files;
}

bool MediaFileInfo::isProxy(const LightweightString<wchar_t>& path)
{
   return SystemCache::instance()->isProxyFile(path);
}

bool MaterialManager::isMediaLocal(const Cookie& clip, int type)
{
   const SystemCache* cache = SystemCache::instance();
   // Only eProxy selects the proxies; any other type value checks the high-resolution files.
   if (type == eProxy) {
      std::vector<MediaFileInfo> proxies;
      if (cache->getProxyFiles(clip, proxies))
         for (const MediaFileInfo& file : proxies)
            if (OS()->fileMgr()->fileExists(file.getPhysicalFilename(false)))
               return true;
      return false;
   }
   // One existing file is enough, and null entries in the list are skipped.
   for (const Zb::Ptr<FsysDirectoryEntry>& entry : cache->getClipMediaFiles(clip))
      if (entry && OS()->fileMgr()->fileExists(entry->getPhysicalFilename(false)))
         return true;
   return false;
}

LightweightString<wchar_t> MaterialManager::findFileForImageClip(const Cookie& clip)
{
   const Zb::Ptr<FsysDirectoryEntry> entry = SystemCache::instance()->findEntryForCookie(clip);
   return entry ? entry->getPhysicalFilename(false) : LightweightString<wchar_t>();
}

void FsysDirectoryEntry::resetStatus(int status) const
{
   Journal::record("FsysDirectoryEntry::resetStatus", {toUTF8(physicalFilename_).c_str(), std::to_string(status)});
}

std::vector<std::pair<Cookie, Zb::Ptr<FsysDirectoryEntry>>> SystemCache::getEntries() const
{
   std::lock_guard<std::mutex> hold(lock_);
   return std::vector<std::pair<Cookie, Zb::Ptr<FsysDirectoryEntry>>>(entries_.begin(), entries_.end());
}
