#include "outside/media/SystemCache.h"

#include "outside/utility/Journal.h"

SystemCache* SystemCache::instance()
{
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
   if (entry)
      entries_[media] = entry;
   else
      entries_.erase(media);
}
