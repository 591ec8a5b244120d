/*
 * Links canvases into a tree through sibling lists, keeps a registry of those alive, and makes the
 * off-screen pictures of widgets. A change sets two flags through markUpdated.
 * presentUpdatedRegions then walks the canvases below the top one, clears the first flag and calls
 * releaseRenderers, which goes by the second to decide whether to paint again. The mutex guards
 * the registry alone, not the tree links or the buffers.
 */
#include "outside/toolkit/Canvas.h"

#include "OS/GraphicPrimitives.h"
#include "OS/iGraphicPrimitivesRenderer.h"
#include "OS/iHostImage.h"
#include "OS/iMediaServices.h"
#include "OS/iOperatingSystem.h"
#include "OS/iRegion.h"
#include "OS/iRootWindow.h"
#include "OS/iWindowManager.h"
#include "outside/toolkit/CanvasClient.h"
#include "outside/toolkit/Glob.h"

#include <cstring>

#include <mutex>
#include <unordered_set>

namespace {

std::mutex& liveLock()
{
   // Allocated once and never deleted, so a canvas destroyed during program exit still finds the
   // lock and the set.
   static auto* lock = new std::mutex;
   return *lock;
}

std::unordered_set<const Canvas*>& liveCanvases()
{
   static auto* canvases = new std::unordered_set<const Canvas*>;
   return *canvases;
}

} // namespace

Canvas::Canvas(Glob* glob) : glob_(glob)
{
   std::lock_guard<std::mutex> hold(liveLock());
   liveCanvases().insert(this);
}

Canvas::~Canvas()
{
   {
      // Taken off the registry before the links come apart, so is_good_canvas_ptr already refuses
      // a canvas that is being torn down.
      std::lock_guard<std::mutex> hold(liveLock());
      liveCanvases().erase(this);
   }
   // Each detach in the loop below moves firstChild_ on to the next sibling, which is what ends
   // the loop.
   detach();
   // Children outliving their parent canvas become orphans rather than keep a dangling link.
   while (firstChild_)
      firstChild_->detach();
}

Canvas* Canvas::root() const
{
   const Canvas* c = this;
   while (c->parent_)
      c = c->parent_;
   return const_cast<Canvas*>(c);
}

void Canvas::handleMouseContainment(bool inside)
{
   if (client_)
      client_->handleMouseContainment(inside);
}

void Canvas::presentUpdatedRegions(Canvas* canvas)
{
   Canvas* top = canvas ? canvas : this;
   // The walk leaves out the top canvas itself, so its own updated flag stays as it was.
   canvas_walk_postorder_oldest_first(top, [](Canvas* c) {
      if (c->hasUpdatedRegions())
         canvupd_mark_clean(c);
      c->releaseRenderers();
   });
}

void Canvas::setImage(const Zb::Ptr<iGPUImage>& image)
{
   // Marked even when the picture is null or the same, so that the next release chooses the
   // buffer's source afresh.
   image_ = image;
   markUpdated();
}

Zb::Ptr<iGPUImage> Canvas::getOffscreenBuffer() const
{
   return buffer_;
}

Zb::Ptr<iRegion> Canvas::getShapeRegion() const
{
   return shape_;
}

void Canvas::setShapeRegion(const Zb::Ptr<iRegion>& region)
{
   shape_ = region;
}

void Canvas::markUpdated()
{
   // Two flags, because presentUpdatedRegions marks a canvas clean just before releasing its
   // renderers: drawPending_ outlives that and still asks for the paint.
   updated_ = true;
   drawPending_ = true;
}

void Canvas::releaseRenderers()
{
   // Only the top-level widgets of an added root are drawn off screen; the root's own shape
   // is its window's and stays as set.
   Canvas* top = root();
   if (!parent_ || parent_ != top || !top->getWindow())
      return;
   Glob* glob = glob_;
   if (!glob || !is_good_glob_ptr(glob))
      return;
   // Visibility and place are taken on every release, even with no paint pending, so a widget that
   // was moved or hidden is reported correctly with its old picture. A widget without area gets a
   // null shape.
   mapped_ = glob->isShowing();
   const int rootHeight = top->getWindow()->getUserArea().y1 - top->getWindow()->getUserArea().y0;
   const Zb::Rectangle<int> rect = glob->surfaceRect(rootHeight);
   shape_ = glob->width() > 0 && glob->height() > 0 ? region_mkrect(rect.x0, rect.y0, rect.x1, rect.y1)
                                                     : Zb::Ptr<iRegion>();
   if (!drawPending_)
      return;
   // Cleared before painting, so a markUpdated made while the widget paints counts for the next
   // release.
   drawPending_ = false;
   if (image_) {
      buffer_ = image_;
      return;
   }
   if (glob->width() <= 0 || glob->height() <= 0) {
      buffer_ = Zb::Ptr<iGPUImage>();
      return;
   }
   // Painted into a clear host picture (the GPU's recycled textures hold old pictures), then
   // handed to the GPU whole.
   const XY<int> size(glob->width(), glob->height());
   Zb::Ptr<iHostImage> host = OS()->mediaServices()->createHostSurface(size);
   if (!host)
      return;
   // The guard lives for this statement only, so the pixels are unlocked before the widget paints.
   // Stride times height also covers any padding at the row ends.
   if (Zb::Ptr<iPixelGuard> pixels = host->lock())
      std::memset(pixels->getPixels(), 0, size_t(pixels->getStride()) * size_t(pixels->getSize().y));
   glob->paintOffscreen(host->getPrimitivesRenderer(true));
   buffer_ = OS()->mediaServices()->copyToGPU(host, iGPUImage::eRGBA8);
}

void Canvas::attach(Canvas* parent)
{
   // Done before the checks, so attaching to null simply detaches, and attaching to the same
   // parent again makes this the newest child. The parent must not lie below this canvas, or
   // root() would climb in a circle.
   detach();
   if (!parent || parent == this)
      return;
   parent_ = parent;
   prev_ = parent->lastChild_;
   next_ = nullptr;
   if (prev_)
      prev_->next_ = this;
   else
      parent->firstChild_ = this;
   parent->lastChild_ = this;
}

void Canvas::detach()
{
   if (!parent_)
      return;
   if (prev_)
      prev_->next_ = next_;
   else
      parent_->firstChild_ = next_;
   if (next_)
      next_->prev_ = prev_;
   else
      parent_->lastChild_ = prev_;
   // The canvas's own children stay linked to it, so a whole subtree moves as one.
   parent_ = nullptr;
   prev_ = nullptr;
   next_ = nullptr;
}

bool is_good_canvas_ptr(const Canvas* canvas)
{
   if (!canvas)
      return false;
   // Looks up the address without following it, so a dangling pointer may be passed. A new canvas
   // at a reused address passes too.
   std::lock_guard<std::mutex> hold(liveLock());
   return liveCanvases().count(canvas) != 0;
}

Glob* canvas_to_glob(const Canvas* canvas)
{
   return canvas ? canvas->glob() : nullptr;
}

void canvas_walk_children(const Canvas* canvas, const std::function<void(Canvas*)>& fn)
{
   if (!canvas)
      return;
   for (Canvas* c = canvas->lastChild(); c; c = c->prevSibling())
      fn(c);
}

void canvas_walk_children_oldest_first(const Canvas* canvas, const std::function<void(Canvas*)>& fn)
{
   if (!canvas)
      return;
   for (Canvas* c = canvas->firstChild(); c; c = c->nextSibling())
      fn(c);
}

void canvas_walk_postorder_oldest_first(const Canvas* canvas, const std::function<void(Canvas*)>& fn)
{
   if (!canvas)
      return;
   for (Canvas* c = canvas->firstChild(); c; c = c->nextSibling()) {
      // With children A (which has a child A1) and B, the order is A1, A, B.
      canvas_walk_postorder_oldest_first(c, fn);
      fn(c);
   }
}

void canvupd_mark_clean(Canvas* canvas)
{
   if (canvas)
      canvas->markClean();
}

Zb::Ptr<iRegion> region_mkrect(int x0, int y0, int x1, int y1)
{
   iWindowManager::RectVector rects;
   rects.push_back(Zb::Rectangle<int>(x0, y0, x1, y1));
   return OS()->windowMgr()->createRegion(rects);
}

CanvasClient::~CanvasClient() = default;

void CanvasClient::handleMouseContainment(bool)
{
}
