#pragma once

#include "OS/ZbExport.h"

// The cache of open media files that playback shares. Journal stand-in.
class MEDIA_API PlayFileCache
{
public:
   // The shared cache, made on the first call and never destroyed; only that call is
   // recorded ("PlayFileCache::Shared").
   static PlayFileCache* Shared();
   // Closes every open play file (recorded "PlayFileCache::closeAll").
   void closeAll();

   PlayFileCache(const PlayFileCache&) = delete;
   PlayFileCache& operator=(const PlayFileCache&) = delete;

private:
   PlayFileCache() = default;
};
