/*
 * Gives out one shared object and journals flushes; it holds no samples, so a flush frees nothing.
 */
#include "outside/media/SampleCache.h"

#include "OS/LightweightString.h"
#include "outside/utility/Journal.h"

Aud::SampleCache* Aud::SampleCache::Shared()
{
   static SampleCache* const cache = new SampleCache;
   return cache;
}

void Aud::SampleCache::flushReferences(const Cookie& cookie)
{
   Journal::record("Aud::SampleCache::flushReferences", {cookie.asString().c_str()});
}
