#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/iFileManager.h"

#include <cstddef>
#include <list>
#include <map>
#include <mutex>

namespace ZbSarn {

// Content hashes of local files ("2:" and the file's SHA-256), each computed once per name,
// size and modification time. Safe from any thread: the map is locked only to look up and
// to store, never while a file is hashed, so two threads asking for one new file may both
// hash it. Holds at most kMaxEntries; the oldest entry goes first.
class HashCache
{
public:
   static constexpr std::size_t kMaxEntries = 10000;

   static HashCache* instance();

   // The item's hash text; empty (and not kept) when the file cannot be read.
   LightweightString<wchar_t> getFileHash(const iFileManager::DirectoryItem& item);

   std::size_t size() const;

private:
   // By name, then size, then modification time.
   struct CompareFileInfo
   {
      bool operator()(const iFileManager::DirectoryItem& a, const iFileManager::DirectoryItem& b) const;
   };
   using Map = std::map<iFileManager::DirectoryItem, LightweightString<wchar_t>, CompareFileInfo>;

   mutable std::mutex lock_;
   Map cache_;
   std::list<Map::iterator> order_; // oldest first
};

} // namespace ZbSarn
