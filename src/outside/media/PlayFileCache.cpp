#include "outside/media/PlayFileCache.h"

#include "OS/LightweightString.h"
#include "outside/utility/Journal.h"

#include <string>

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

void playfile_close_files(const Cookie& cookie, int mediaType)
{
   Journal::record("playfile_close_files", {cookie.asString().c_str(), std::to_string(mediaType)});
}
