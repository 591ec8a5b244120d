#include "outside/toolkit/Canvas.h"

#include <mutex>
#include <unordered_set>

namespace {

std::mutex& liveLock()
{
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
      std::lock_guard<std::mutex> hold(liveLock());
      liveCanvases().erase(this);
   }
   detach();
   // Children outliving their parent canvas become orphans rather than keep a dangling link.
   while (firstChild_)
      firstChild_->detach();
}

void Canvas::attach(Canvas* parent)
{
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
   parent_ = nullptr;
   prev_ = nullptr;
   next_ = nullptr;
}

bool is_good_canvas_ptr(const Canvas* canvas)
{
   if (!canvas)
      return false;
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
