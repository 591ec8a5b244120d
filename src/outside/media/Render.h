#pragma once

#include "OS/ZbExport.h"

// The render engine's services. Journal stand-ins.
namespace Render {

// The cache of rendered stills: made once, recorded once ("Render::StillsCache::instance").
class MEDIA_API StillsCache
{
public:
   static StillsCache* instance();

   StillsCache(const StillsCache&) = delete;
   StillsCache& operator=(const StillsCache&) = delete;

private:
   StillsCache() = default;
};

class MEDIA_API VidRenderUtils
{
public:
   // Recorded as "Render::VidRenderUtils::init".
   static void init();
};

} // namespace Render
