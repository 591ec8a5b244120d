#include "outside/media/Render.h"

#include "outside/utility/Journal.h"

namespace Render {

StillsCache* StillsCache::instance()
{
   static StillsCache* const cache = [] {
      Journal::record("Render::StillsCache::instance");
      return new StillsCache;
   }();
   return cache;
}

void VidRenderUtils::init()
{
   Journal::record("Render::VidRenderUtils::init");
}

} // namespace Render
