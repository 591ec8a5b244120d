/*
 * Keeps the tree of views, lays it out, gathers dirty areas, paints them and converts positions
 * between views. A change of size runs from setFrame through resizeSubviewsWithOldSize to each
 * subview's resizeWithOldSuperviewSize, which calls setFrame in turn. Marks wait in dirtyRects_
 * until drawTree takes them, paints the view and marks the subviews it painted over. addSubview
 * and removeFromSuperview keep the superview link, the next responder, the window and the
 * reference count in step, so the tree should change through them.
 */
#include "platform/AppKit/NSView.h"

#include "platform/AppKit/NSApplication.h"
#include "platform/AppKit/NSDragging.h"
#include "platform/AppKit/NSEvent.h"
#include "platform/AppKit/NSGraphicsContext.h"
#include "platform/AppKit/NSTextInputClient.h"
#include "platform/AppKit/NSTextInputContext.h"
#include "platform/AppKit/NSTrackingArea.h"
#include "platform/AppKit/NSWindow.h"
#include "platform/AppKit/WindowServer.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>

namespace {

// Written as negated tests so that a NaN width or height counts as empty too.
bool isEmpty(NSRect r)
{
   return !(r.size.width > 0) || !(r.size.height > 0);
}

NSRect intersection(NSRect a, NSRect b)
{
   const CGFloat x0 = std::max(a.origin.x, b.origin.x);
   const CGFloat y0 = std::max(a.origin.y, b.origin.y);
   const CGFloat x1 = std::min(a.origin.x + a.size.width, b.origin.x + b.size.width);
   const CGFloat y1 = std::min(a.origin.y + a.size.height, b.origin.y + b.size.height);
   if (x1 <= x0 || y1 <= y0)
      return NSRect{};
   return NSMakeRect(x0, y0, x1 - x0, y1 - y0);
}

bool contains(NSRect outer, NSRect inner)
{
   return inner.origin.x >= outer.origin.x && inner.origin.y >= outer.origin.y &&
          inner.origin.x + inner.size.width <= outer.origin.x + outer.size.width &&
          inner.origin.y + inner.size.height <= outer.origin.y + outer.size.height;
}

NSRect unionOf(const std::vector<NSRect>& rects)
{
   // Needs at least one rectangle. (0, 0, 10, 10) and (30, 5, 10, 10) give (0, 0, 40, 15).
   NSRect out = rects.front();
   for (const NSRect& r : rects) {
      const CGFloat x0 = std::min(out.origin.x, r.origin.x);
      const CGFloat y0 = std::min(out.origin.y, r.origin.y);
      const CGFloat x1 = std::max(out.origin.x + out.size.width, r.origin.x + r.size.width);
      const CGFloat y1 = std::max(out.origin.y + out.size.height, r.origin.y + r.size.height);
      out = NSMakeRect(x0, y0, x1 - x0, y1 - y0);
   }
   return out;
}

// How one direction of a subview follows its superview's change of size `delta`: the flexible
// parts (lower margin, size, upper margin) share it equally.
void autoresize(CGFloat& origin, CGFloat& size, CGFloat delta, bool lowFlexible, bool sizeFlexible, bool highFlexible)
{
   const int parts = int(lowFlexible) + int(sizeFlexible) + int(highFlexible);
   if (parts == 0 || delta == 0)
      return;
   // With delta 30 and all three parts flexible, origin and size grow by 10 each; the upper margin
   // is not stored and takes the last 10 by itself.
   const CGFloat share = delta / parts;
   if (lowFlexible)
      origin += share;
   if (sizeFlexible)
      size = std::max<CGFloat>(0, size + share);
}

} // namespace

NSView::NSView(NSRect frame) : frame_(frame)
{
}

NSView::~NSView()
{
   // Others may still hold a subview, so its links to this view are cut before the superview's
   // reference is given up.
   for (NSView* view : subviews_) {
      view->superview_ = nullptr;
      view->setNextResponder(nullptr);
      view->window_ = nullptr;
      view->release();
   }
   for (NSTrackingArea* area : trackingAreas_)
      area->release();
   NSRelease(inputContext_);
}

void NSView::setFrame(NSRect frame)
{
   const NSSize old = frame_.size;
   frame_ = frame;
   if (old.width != frame.size.width || old.height != frame.size.height) {
      // Subviews read the new size from frame(), so frame_ must be set by now; only the old size
      // has to be passed.
      if (autoresizesSubviews_)
         resizeSubviewsWithOldSize(old);
      setNeedsDisplay(true);
   }
}

void NSView::setFrameOrigin(NSPoint origin)
{
   setFrame(NSRect{origin, frame_.size});
}

void NSView::setFrameSize(NSSize size)
{
   setFrame(NSRect{frame_.origin, size});
}

void NSView::resizeSubviewsWithOldSize(NSSize oldSize)
{
   const std::vector<NSView*> views = subviews_;
   for (NSView* view : views)
      view->resizeWithOldSuperviewSize(oldSize);
}

void NSView::resizeWithOldSuperviewSize(NSSize oldSize)
{
   if (!superview_ || autoresizingMask_ == NSViewNotSizable)
      return;
   const NSSize now = superview_->frame().size;
   NSRect frame = frame_;
   const auto mask = autoresizingMask_;
   autoresize(frame.origin.x, frame.size.width, now.width - oldSize.width, mask & NSViewMinXMargin,
              mask & NSViewWidthSizable, mask & NSViewMaxXMargin);
   autoresize(frame.origin.y, frame.size.height, now.height - oldSize.height, mask & NSViewMinYMargin,
              mask & NSViewHeightSizable, mask & NSViewMaxYMargin);
   setFrame(frame);
}

void NSView::addSubview(NSView* view)
{
   if (!view || view == this)
      return;
   // Taken first, because removeFromSuperview gives up the old superview's reference, which may be
   // the last. Adding a view that is already a subview moves it to the end, on top of the others.
   view->retain();
   view->removeFromSuperview();
   view->superview_ = this;
   view->setNextResponder(this);
   subviews_.push_back(view);
   view->setWindow(window_);
   view->setNeedsDisplay(true);
}

void NSView::removeFromSuperview()
{
   if (!superview_)
      return;
   std::erase(superview_->subviews_, this);
   superview_ = nullptr;
   setNextResponder(nullptr);
   setWindow(nullptr);
   // Comes last, as it may delete this view.
   release();
}

void NSView::setWindow(NSWindow* window)
{
   if (window == window_)
      return;
   // While this hook runs, window() still gives the old window. For a parent with one child the
   // order is: parent will, child will, child did, parent did.
   viewWillMoveToWindow(window);
   NSWindow* old = window_;
   // A responder leaving its window cannot stay that window's first responder.
   if (old && old->firstResponder_ == this)
      old->firstResponder_ = nullptr;
   window_ = window;
   const std::vector<NSView*> views = subviews_;
   for (NSView* view : views)
      view->setWindow(window);
   viewDidMoveToWindow();
}

void NSView::viewWillMoveToWindow(NSWindow*)
{
}

void NSView::viewDidMoveToWindow()
{
}

void NSView::setHidden(bool hidden)
{
   hidden_ = hidden;
}

bool NSView::isHiddenOrHasHiddenAncestor() const
{
   for (const NSView* view = this; view; view = view->superview_)
      if (view->hidden_)
         return true;
   return false;
}

void NSView::setNeedsDisplay(bool needsDisplay)
{
   if (needsDisplay)
      setNeedsDisplayInRect(bounds());
   else
      dirtyRects_.clear();
}

void NSView::setNeedsDisplayInRect(NSRect rect)
{
   rect = intersection(rect, bounds());
   if (isEmpty(rect))
      return;
   for (const NSRect& dirty : dirtyRects_)
      if (contains(dirty, rect))
         return;
   // Drops the marks the new one covers: after (10, 10, 20, 20), a mark of (0, 0, 100, 100) leaves
   // one entry. Marks that partly overlap are both kept.
   std::erase_if(dirtyRects_, [&](const NSRect& dirty) { return contains(rect, dirty); });
   dirtyRects_.push_back(rect);
   if (window_)
      if (NSApplication* application = NSApp)
         application->requestDisplay();
}

void NSView::displayIfNeeded()
{
   if (window_)
      if (NSGraphicsContext* context = window_->graphicsContext()) {
         std::vector<NSRect> drawn;
         drawTree(context, &drawn);
         CGContextFlush(context->CGContext());
         window_->presentDrawn(drawn);
      }
}

void NSView::markTreeDirty()
{
   setNeedsDisplay(true);
   for (NSView* view : subviews_)
      view->markTreeDirty();
}

void NSView::drawRect(NSRect)
{
}

// Adds up frame origins to the root: a view at (5, 5) inside one at (10, 20) in a root at (0, 0)
// gives (15, 25). Nothing is scaled or flipped, so the conversions below are plain shifts.
NSPoint NSView::originInWindow() const
{
   NSPoint origin;
   for (const NSView* view = this; view; view = view->superview_) {
      origin.x += view->frame_.origin.x;
      origin.y += view->frame_.origin.y;
   }
   return origin;
}

void NSView::drawTree(NSGraphicsContext* context, std::vector<NSRect>* drawn)
{
   // A hidden view stops the pass for its whole subtree, whose marks stay until a pass finds it
   // shown.
   if (hidden_)
      return;
   if (!dirtyRects_.empty()) {
      // Taken out before drawRect runs, so that marks this view gets while drawing stay for a
      // later pass.
      const std::vector<NSRect> dirty = std::move(dirtyRects_);
      dirtyRects_.clear();
      if (CGContextRef cg = context ? context->CGContext() : nullptr) {
         const NSPoint origin = originInWindow();
         // The shift and the clip must not reach the subviews, which start from the root's space
         // again.
         CGContextSaveGState(cg);
         cairo_translate(CGContextGetCairo(cg), origin.x, origin.y);
         CGContextClipToRects(cg, dirty.data(), dirty.size());
         NSGraphicsContext::setCurrentContext(context);
         drawRect(unionOf(dirty));
         NSGraphicsContext::setCurrentContext(nullptr);
         CGContextRestoreGState(cg);
         if (drawn)
            for (const NSRect& rect : dirty)
               drawn->push_back(NSMakeRect(rect.origin.x + origin.x, rect.origin.y + origin.y, rect.size.width,
                                           rect.size.height));
      }
      // What this view painted over, its subviews paint again.
      for (NSView* view : subviews_)
         for (const NSRect& rect : dirty) {
            // A dirty (0, 0, 50, 50) over a subview at (40, 40, 20, 20) overlaps in (40, 40, 10,
            // 10), which is (0, 0, 10, 10) to the subview. The loop below then finds it dirty.
            const NSRect overlap = intersection(rect, view->frame_);
            if (!isEmpty(overlap))
               view->setNeedsDisplayInRect(NSMakeRect(overlap.origin.x - view->frame_.origin.x,
                                                      overlap.origin.y - view->frame_.origin.y, overlap.size.width,
                                                      overlap.size.height));
         }
   }
   const std::vector<NSView*> views = subviews_;
   for (NSView* view : views) {
      // Keeps a view alive that removes itself while it draws.
      view->retain();
      view->drawTree(context, drawn);
      view->release();
   }
}

NSPoint NSView::convertPoint(NSPoint point, const NSView* fromView) const
{
   // Goes through window coordinates: (5, 5) in a view at (100, 50) is (105, 55), and (85, 35) in
   // a view at (20, 20). Both views must belong to the same tree, since origins count from its
   // root.
   NSPoint inWindow = point;
   if (fromView) {
      const NSPoint from = fromView->originInWindow();
      inWindow.x += from.x;
      inWindow.y += from.y;
   }
   const NSPoint origin = originInWindow();
   return NSPoint{inWindow.x - origin.x, inWindow.y - origin.y};
}

NSRect NSView::convertRect(NSRect rect, const NSView* fromView) const
{
   return NSRect{convertPoint(rect.origin, fromView), rect.size};
}

NSPoint NSView::convertPointToView(NSPoint point, const NSView* toView) const
{
   const NSPoint origin = originInWindow();
   const NSPoint inWindow{point.x + origin.x, point.y + origin.y};
   return toView ? toView->convertPoint(inWindow, nullptr) : inWindow;
}

NSRect NSView::convertRectToView(NSRect rect, const NSView* toView) const
{
   return NSRect{convertPointToView(rect.origin, toView), rect.size};
}

NSView* NSView::hitTest(NSPoint point)
{
   if (hidden_)
      return nullptr;
   // The lower and left edges belong to the view, the upper and right ones do not, so views side
   // by side never both claim a point. A point outside ends the search, so parts of subviews that
   // stick out are not hit.
   if (point.x < frame_.origin.x || point.y < frame_.origin.y || point.x >= frame_.origin.x + frame_.size.width ||
       point.y >= frame_.origin.y + frame_.size.height)
      return nullptr;
   const NSPoint local{point.x - frame_.origin.x, point.y - frame_.origin.y};
   // The last added subview lies on top.
   for (auto view = subviews_.rbegin(); view != subviews_.rend(); ++view)
      if (NSView* hit = (*view)->hitTest(local))
         return hit;
   return this;
}

void NSView::addTrackingArea(NSTrackingArea* area)
{
   // A second entry would take a second reference, while removeTrackingArea drops one.
   if (!area || std::find(trackingAreas_.begin(), trackingAreas_.end(), area) != trackingAreas_.end())
      return;
   trackingAreas_.push_back(NSRetain(area));
}

void NSView::removeTrackingArea(NSTrackingArea* area)
{
   const auto at = std::find(trackingAreas_.begin(), trackingAreas_.end(), area);
   if (at == trackingAreas_.end())
      return;
   // The entry goes first, since the release may delete the area.
   trackingAreas_.erase(at);
   area->release();
}

void NSView::registerForDraggedTypes(const std::vector<std::string>& types)
{
   for (const std::string& type : types)
      if (std::find(draggedTypes_.begin(), draggedTypes_.end(), type) == draggedTypes_.end())
         draggedTypes_.push_back(type);
}

void NSView::unregisterDraggedTypes()
{
   draggedTypes_.clear();
}

NSTextInputContext* NSView::inputContext()
{
   // The cast picks out views that also implement the client protocol; for others nothing is
   // stored and the next call casts again.
   if (!inputContext_)
      if (auto* client = dynamic_cast<NSTextInputClient*>(this))
         inputContext_ = new NSTextInputContext(client);
   return inputContext_;
}

NSDraggingSession* NSView::beginDraggingSessionWithItems(const std::vector<NSDraggingItem*>& items, NSEvent* event,
                                                         NSDraggingSource* source)
{
   NSPoint start = NSEvent::mouseLocation();
   if (event) {
      start = event->locationInWindow();
      // An event with window number 0, or without a window, keeps its location unconverted.
      if (event->windowNumber() != 0)
         if (NSWindow* window = event->window())
            start = window->convertPointToScreen(start);
   }
   auto* session = new NSDraggingSession(items, source, start);
   WindowServer::beginDrag(session);
   if (source)
      source->draggingSessionWillBeginAtPoint(session, start);
   return session;
}
