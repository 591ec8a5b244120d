#pragma once

#include "OS/ZbExport.h"

#include <cstdint>
#include <functional>

class Glob;
class iRootWindow;

// The drawing surface of one widget, in a tree that mirrors the widget tree: a canvas's
// children are the canvases of its widget's children, siblings linked oldest to newest. The
// root canvas (glib_rootcanvas) belongs to the root window. Main thread only.
class TOOLKIT_API Canvas
{
public:
   explicit Canvas(Glob* glob);
   ~Canvas();
   Canvas(const Canvas&) = delete;
   Canvas& operator=(const Canvas&) = delete;

   Glob* glob() const { return glob_; }
   Canvas* parent() const { return parent_; }
   // Oldest and newest child.
   Canvas* firstChild() const { return firstChild_; }
   Canvas* lastChild() const { return lastChild_; }
   // The next younger and the next older sibling.
   Canvas* nextSibling() const { return next_; }
   Canvas* prevSibling() const { return prev_; }

   // Whether the pointer may pick the widget (hit tests, automation).
   bool isPickable() const { return pickable_; }
   void setPickable(bool pickable) { pickable_ = pickable; }
   // Non-zero while the canvas is attached to a live widget tree.
   uint32_t state() const { return state_; }
   void setState(uint32_t state) { state_ = state; }

   // The root window: set on the root canvas by glib_init, null elsewhere and before.
   iRootWindow* getWindow() const { return window_; }
   void setWindow(iRootWindow* window) { window_ = window; }

   // Appends to parent's children as the newest; detaches from any former parent first.
   void attach(Canvas* parent);
   void detach();

private:
   Glob* glob_ = nullptr;
   Canvas* parent_ = nullptr;
   Canvas* firstChild_ = nullptr;
   Canvas* lastChild_ = nullptr;
   Canvas* next_ = nullptr;
   Canvas* prev_ = nullptr;
   bool pickable_ = true;
   uint32_t state_ = 0;
   iRootWindow* window_ = nullptr;
};

// Whether the pointer names a canvas that exists now (events keep canvas pointers that may
// outlive their widget).
TOOLKIT_API bool is_good_canvas_ptr(const Canvas* canvas);
// The widget drawing on a canvas; null for none.
TOOLKIT_API Glob* canvas_to_glob(const Canvas* canvas);
// The children of a canvas, newest (front-most) first. fn may not change the tree.
TOOLKIT_API void canvas_walk_children(const Canvas* canvas, const std::function<void(Canvas*)>& fn);
// The same oldest first (creation order).
TOOLKIT_API void canvas_walk_children_oldest_first(const Canvas* canvas, const std::function<void(Canvas*)>& fn);
