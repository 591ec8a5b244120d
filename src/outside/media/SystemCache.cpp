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
