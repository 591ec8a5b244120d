/*
 * Remembers the hash text of local files so that an unchanged file is not read again. getFileHash
 * looks up, hashes without the lock, then stores; the map finds entries and the list keeps their
 * age.
 */
#include "zbd/Sarn/assets/HashCache.h"

#include "outside/utility/Hash.h"

#include <tuple>

namespace ZbSarn {

bool HashCache::CompareFileInfo::operator()(const iFileManager::DirectoryItem& a, const iFileManager::DirectoryItem& b) const
{
   const int byName = LightweightString<wchar_t>::compare(a.name.c_str(), b.name.c_str());
   if (byName != 0)
      return byName < 0;
   return std::tie(a.size, a.modified) < std::tie(b.size, b.modified);
}

HashCache* HashCache::instance()
{
   static HashCache cache;
   return &cache;
}

LightweightString<wchar_t> HashCache::getFileHash(const iFileManager::DirectoryItem& item)
{
   {
      std::lock_guard<std::mutex> hold(lock_);
      const auto found = cache_.find(item);
      if (found != cache_.end())
         return found->second;
   }
   const LightweightString<wchar_t> digest = Hash::calculateFromFile(item.name);
   if (digest.empty())
      return digest; // not cached: the file may become readable
   const LightweightString<wchar_t> hash = LightweightString<wchar_t>(L"2:") + digest;
   std::lock_guard<std::mutex> hold(lock_);
   // Another thread may have stored the same key meanwhile. Its entry is then returned and order_
   // gets no second iterator, which would dangle after the first eviction.
   const auto [entry, added] = cache_.emplace(item, hash);
   if (!added)
      return entry->second;
   order_.push_back(entry);
   while (cache_.size() > kMaxEntries) {
      cache_.erase(order_.front());
      order_.pop_front();
   }
   return hash;
}

std::size_t HashCache::size() const
{
   std::lock_guard<std::mutex> hold(lock_);
   return cache_.size();
}

} // namespace ZbSarn
