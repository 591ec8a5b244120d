/*
 * Offers a locked list of cookies and a one-call way to draw a still. The list and the drawing are
 * separate: renderStill neither reads nor fills the cache.
 */
#include "outside/media/Render.h"

#include "outside/media/ImageRenderTask.h"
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

std::vector<Cookie> StillsCache::getCachedItems() const
{
   std::lock_guard<std::mutex> hold(lock_);
   // The copy is made under the lock, so the caller can walk it while other threads add or clear.
   return items_;
}

void StillsCache::addItem(const Cookie& item)
{
   std::lock_guard<std::mutex> hold(lock_);
   items_.push_back(item);
}

void StillsCache::clear()
{
   std::lock_guard<std::mutex> hold(lock_);
   items_.clear();
}

void VidRenderUtils::init()
{
   Journal::record("Render::VidRenderUtils::init");
}

Zb::Image::Surface VidRenderUtils::renderStill(const EditGraphIterator& view, bool /*wait*/)
{
   ImageRenderTask task(view, -1, -1);
   // The result can be ignored, as a view without an edit leaves the surface empty.
   task.renderStill();
   return task.getSurface();
}

} // namespace Render
