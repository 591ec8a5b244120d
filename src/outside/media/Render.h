#pragma once

#include "OS/ZbExport.h"
#include "outside/editing/CelEventPair.h"
#include "outside/plugins/Surface.h"
#include "outside/utility/Cookie.h"

#include <mutex>
#include <vector>

// The render engine's services. Journal stand-ins.
namespace Render {

// The cache of rendered stills: made once, recorded once ("Render::StillsCache::instance").
class MEDIA_API StillsCache
{
public:
   static StillsCache* instance();

   StillsCache(const StillsCache&) = delete;
   StillsCache& operator=(const StillsCache&) = delete;

   // The cookies of the items whose stills are cached, in the order they came (functional,
   // safe from any thread).
   std::vector<Cookie> getCachedItems() const;
   void addItem(const Cookie& item);
   void clear();

private:
   StillsCache() = default;

   mutable std::mutex lock_;
   std::vector<Cookie> items_;
};

class MEDIA_API VidRenderUtils
{
public:
   // Recorded as "Render::VidRenderUtils::init".
   static void init();
   // One still of the view at its time, made by the still generator of ImageRenderTask at
   // the edit's video size; an empty surface when the view has no edit.
   static Zb::Image::Surface renderStill(const EditGraphIterator& view, bool wait);
};

} // namespace Render
