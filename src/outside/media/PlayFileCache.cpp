#include "outside/media/PlayFileCache.h"

#include "outside/utility/Journal.h"

PlayFileCache* PlayFileCache::Shared()
{
   static PlayFileCache* const cache = [] {
      Journal::record("PlayFileCache::Shared");
      return new PlayFileCache;
   }();
   return cache;
}

void PlayFileCache::closeAll()
{
   Journal::record("PlayFileCache::closeAll");
}
