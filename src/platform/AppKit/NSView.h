#pragma once

#include "platform/AppKit/NSPasteboard.h"
#include "platform/AppKit/NSResponder.h"
#include "platform/Foundation/NSGeometry.h"

#include <string>
#include <vector>

class NSDraggingItem;
class NSDraggingSession;
class NSDraggingSource;
class NSGraphicsContext;
class NSTextInputContext;
class NSTrackingArea;
class NSWindow;

using NSAutoresizingMaskOptions = NSUInteger;

enum : NSAutoresizingMaskOptions
{
   NSViewNotSizable = 0,
   NSViewMinXMargin = 1,
   NSViewWidthSizable = 2,
   NSViewMaxXMargin = 4,
   NSViewMinYMargin = 8,
   NSViewHeightSizable = 16,
   NSViewMaxYMargin = 32
};

// A view: a rectangle of a window that draws itself and takes events. Coordinates are
// bottom-up (isFlipped is always false here); a view's frame is in its superview's
// coordinates, its bounds are (0, 0, frame size).
//
// Lifetime: a superview retains its subviews, a window its content view. removeFromSuperview
// gives the superview's reference up, which may delete the view.
// The next responder of a view is its superview; that of a content view is its window.
//
// Drawing: setNeedsDisplay and setNeedsDisplayInRect record dirty rectangles (view
// coordinates, clipped to the bounds). The window draws dirty views into its backing store
// when it displays (NSWindow::displayIfNeeded; the application does it after every event):
// one drawRect per view with the bounding box of its dirty rectangles, clipped to those
// rectangles, parents before children, with NSGraphicsContext::currentContext() set to the
// window's context, translated to the view's origin. Main thread only.
class NSView : public NSResponder
{
public:
   explicit NSView(NSRect frame);
   ~NSView() override;

   NSRect frame() const { return frame_; }
   virtual void setFrame(NSRect frame);
   void setFrameOrigin(NSPoint origin);
   void setFrameSize(NSSize size);
   NSRect bounds() const { return NSRect{{0, 0}, frame_.size}; }
   // The part of the bounds not hidden by clipping ancestors; here, the bounds.
   NSRect visibleRect() const { return bounds(); }

   NSView* superview() const { return superview_; }
   const std::vector<NSView*>& subviews() const { return subviews_; }
   // Retains the view, taking it from its earlier superview.
   void addSubview(NSView* view);
   void removeFromSuperview();
   NSWindow* window() const { return window_; }

   void setHidden(bool hidden);
   bool isHidden() const { return hidden_; }
   bool isHiddenOrHasHiddenAncestor() const;

   void setAutoresizingMask(NSAutoresizingMaskOptions mask) { autoresizingMask_ = mask; }
   NSAutoresizingMaskOptions autoresizingMask() const { return autoresizingMask_; }
   void setAutoresizesSubviews(bool on) { autoresizesSubviews_ = on; }
   // Subviews follow their autoresizing masks; a flexible amount is shared equally by the
   // flexible parts (margins, size) of each direction.
   virtual void resizeSubviewsWithOldSize(NSSize oldSize);
   virtual void resizeWithOldSuperviewSize(NSSize oldSize);

   void setNeedsDisplay(bool needsDisplay);
   void setNeedsDisplayInRect(NSRect rect);
   bool needsDisplay() const { return !dirtyRects_.empty(); }
   // Draws this view and its subviews now, when dirty.
   void displayIfNeeded();
   virtual void drawRect(NSRect dirtyRect);

   virtual void viewWillMoveToWindow(NSWindow* newWindow);
   virtual void viewDidMoveToWindow();
   virtual bool isFlipped() const { return false; }

   // A point (rectangle) from another view's coordinates into this view's; with a null view,
   // from the window's base coordinates.
   NSPoint convertPoint(NSPoint point, const NSView* fromView) const;
   NSRect convertRect(NSRect rect, const NSView* fromView) const;
   // The other way: from this view into another view's coordinates (null: the window's).
   NSPoint convertPointToView(NSPoint point, const NSView* toView) const;
   NSRect convertRectToView(NSRect rect, const NSView* toView) const;
   // The deepest visible view under the point, given in the superview's coordinates; null when
   // the point is outside this view (or it is hidden).
   virtual NSView* hitTest(NSPoint point);

   // Retains the area.
   void addTrackingArea(NSTrackingArea* area);
   void removeTrackingArea(NSTrackingArea* area);
   const std::vector<NSTrackingArea*>& trackingAreas() const { return trackingAreas_; }

   void registerForDraggedTypes(const std::vector<std::string>& types);
   void unregisterDraggedTypes();
   const std::vector<std::string>& registeredDraggedTypes() const { return draggedTypes_; }

   // The input context of a view that is a text-input client (NSTextInputClient), made on the
   // first call and owned by the view; null for other views.
   virtual NSTextInputContext* inputContext();

   // Starts a dragging session of the items (each retained) from the event's location; the
   // source is not retained. The session lasts until the simulation ends it
   // (WindowServer::endDragInside or endDragOutside); the source's willBegin is called before
   // this returns. The returned session is owned by the window server.
   NSDraggingSession* beginDraggingSessionWithItems(const std::vector<NSDraggingItem*>& items, NSEvent* event,
                                                    NSDraggingSource* source);

private:
   friend class NSDockTile;
   friend class NSWindow;
   friend class WindowServer;

   void setWindow(NSWindow* window);
   NSPoint originInWindow() const;
   void markTreeDirty();
   // Draws what is dirty in this view and its subviews into the context (its base space being
   // that of the root of the tree); adds the rectangles drawn (window base coordinates) to
   // `drawn` when given.
   void drawTree(NSGraphicsContext* context, std::vector<NSRect>* drawn = nullptr);

   NSRect frame_;
   NSView* superview_ = nullptr;
   std::vector<NSView*> subviews_; // retained
   NSWindow* window_ = nullptr;
   bool hidden_ = false;
   NSAutoresizingMaskOptions autoresizingMask_ = NSViewNotSizable;
   bool autoresizesSubviews_ = true;
   std::vector<NSRect> dirtyRects_;
   std::vector<NSTrackingArea*> trackingAreas_; // retained
   std::vector<std::string> draggedTypes_;
   NSTextInputContext* inputContext_ = nullptr; // owned
};
