#pragma once

#include "OS/Ptr.h"
#include "OS/Rectangle.h"
#include "OS/XY.h"
#include "OS/ZbExport.h"

#include <cstdint>
#include <functional>

class CanvasClient;
class Glob;
class iGPUImage;
class iRegion;
class iRootWindow;

// The drawing surface of one widget, in a tree that mirrors the widget tree: a canvas's
// children are the canvases of its widget's children, siblings linked oldest to newest. The
// root canvas (glib_rootcanvas) belongs to the root window. Further root canvases, each of a
// window of its own (glib_addRootWindow), carry widgets that are drawn off screen: each of
// their top-level widgets is painted into an off-screen buffer of its canvas when its
// renderers are released, and whoever owns the window composites the buffers. Main thread
// only, except where a member says otherwise.
class TOOLKIT_API Canvas
{
public:
   explicit Canvas(Glob* glob);
   virtual ~Canvas();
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
   // The canvas at the top of this one's tree (itself for a root).
   Canvas* root() const;

   // Whether the pointer may pick the widget (hit tests, automation).
   bool isPickable() const { return pickable_; }
   void setPickable(bool pickable) { pickable_ = pickable; }
   // Non-zero while the canvas is attached to a live widget tree.
   uint32_t state() const { return state_; }
   void setState(uint32_t state) { state_ = state; }

   // The root window: set on the root canvas by glib_init (and on an added root canvas by
   // its maker), null elsewhere and before.
   iRootWindow* getWindow() const { return window_; }
   void setWindow(iRootWindow* window) { window_ = window; }

   // Appends to parent's children as the newest; detaches from any former parent first.
   void attach(Canvas* parent);
   void detach();

   // Who hears about the canvas (an added root canvas's owner); not owned; null for none.
   CanvasClient* getClient() const { return client_; }
   void setClient(CanvasClient* client) { client_ = client; }
   // The pointer came into the canvas's window (true) or left it; tells the client.
   virtual void handleMouseContainment(bool inside);
   // Called by the toolkit after a turn in which widgets of this root canvas changed (null:
   // the root canvas itself is meant). Here: walks the canvases below it, marks the updated
   // ones clean and releases every canvas's renderers, so the off-screen buffers are current.
   virtual void presentUpdatedRegions(Canvas* canvas);

   // Off-screen drawing (the canvases of an added root's top-level widgets) --------------------
   // The canvas's own opacity, 1 at first, multiplied into its buffer when composited.
   float getOpacity() const { return opacity_; }
   void setOpacity(float opacity) { opacity_ = opacity; }
   // Whether the buffer carries an alpha channel to blend with; false at first.
   bool hasAlphaChannel() const { return alpha_; }
   void setAlphaChannel(bool alpha) { alpha_ = alpha; }
   // A fixed picture standing for the widget's content (a button drawn as an image); null:
   // the widget paints the buffer.
   void setImage(const Zb::Ptr<iGPUImage>& image);
   // As the buffer was last made: the picture, whether the widget showed, and its rectangle
   // on the root window (top-down, as the window's renderer takes it). Kept until the next
   // release of the renderers, so the owner of the window may read them under its own lock
   // from another thread.
   Zb::Ptr<iGPUImage> getOffscreenBuffer() const;
   bool isMapped() const { return mapped_; }
   Zb::Ptr<iRegion> getShapeRegion() const;
   // The shape of a root canvas: its window's area.
   void setShapeRegion(const Zb::Ptr<iRegion>& region);
   // Whether the widget changed since the canvas was last marked clean.
   bool hasUpdatedRegions() const { return updated_; }
   void markUpdated();
   void markClean() { updated_ = false; }
   // Brings the buffer up to date (paints the widget when it changed) and takes the snapshot.
   void releaseRenderers();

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
   CanvasClient* client_ = nullptr;
   float opacity_ = 1.0f;
   bool alpha_ = false;
   bool updated_ = false;
   bool drawPending_ = false;
   bool mapped_ = false;
   Zb::Ptr<iGPUImage> image_;
   Zb::Ptr<iGPUImage> buffer_;
   Zb::Ptr<iRegion> shape_;
};

// Whether the pointer names a canvas that exists now (events keep canvas pointers that may
// outlive their widget).
TOOLKIT_API bool is_good_canvas_ptr(const Canvas* canvas);
// The widget drawing on a canvas; null for none.
TOOLKIT_API Glob* canvas_to_glob(const Canvas* canvas);
// The front-most visible, pickable canvas under a point of `root` (root coordinates, y up),
// deepest first; null for none.
TOOLKIT_API Canvas* canvas_pick(const Canvas* root, const XY<int>& point);
// The children of a canvas, newest (front-most) first. fn may not change the tree.
TOOLKIT_API void canvas_walk_children(const Canvas* canvas, const std::function<void(Canvas*)>& fn);
// The same oldest first (creation order).
TOOLKIT_API void canvas_walk_children_oldest_first(const Canvas* canvas, const std::function<void(Canvas*)>& fn);
// Every canvas below `canvas` (not itself), children before their parent, oldest first. fn may
// not change the tree.
TOOLKIT_API void canvas_walk_postorder_oldest_first(const Canvas* canvas, const std::function<void(Canvas*)>& fn);
// Marks the canvas's changes as presented.
TOOLKIT_API void canvupd_mark_clean(Canvas* canvas);
// A region of one rectangle (top-down), through the OS layer's window manager.
TOOLKIT_API Zb::Ptr<iRegion> region_mkrect(int x0, int y0, int x1, int y1);
