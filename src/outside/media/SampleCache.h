#pragma once

#include "OS/ZbExport.h"
#include "outside/utility/Cookie.h"

namespace Aud {

// The audio engine's cache of samples read from media files. Journal stand-in.
class MEDIA_API SampleCache
{
public:
   // The shared cache, made on the first call and never destroyed.
   static SampleCache* Shared();
   // Drops the cached samples of the item's media (recorded "Aud::SampleCache::flushReferences"
   // with the cookie's text).
   void flushReferences(const Cookie& cookie);

   SampleCache(const SampleCache&) = delete;
   SampleCache& operator=(const SampleCache&) = delete;

private:
   SampleCache() = default;
};

} // namespace Aud
