/*
 * Implements windows that keep their own frame, pixels and event routing, and tell a display back
 * end about each step that has to reach the screen. Frame and style changes meet in frameChanged,
 * which brings the backing store, the content view, the back end and the observers up to date in
 * that order. Drawing runs from the view tree through the graphics context into the store, and the
 * drawn rectangles are then presented. Input enters at sendEvent and fans out to the hit view, the
 * tracking area owners or the first responder. Key and main status live in the application object,
 * so the methods here edit its pointers directly. Callbacks can drop the last reference to a
 * window, which is why many methods retain it while they run.
 */
#include "platform/AppKit/NSWindow.h"

#include "platform/AppKit/DisplayBackEnd.h"
#include "platform/AppKit/NSApplication.h"
#include "platform/AppKit/NSEvent.h"
#include "platform/AppKit/NSGraphicsContext.h"
#include "platform/AppKit/NSScreen.h"
#include "platform/AppKit/NSTrackingArea.h"
#include "platform/AppKit/NSView.h"
#include "platform/AppKit/WindowServerState.h"

#include <algorithm>
#include <cmath>

const NSNotificationName NSWindowDidMoveNotification = "NSWindowDidMoveNotification";
const NSNotificationName NSWindowDidResizeNotification = "NSWindowDidResizeNotification";

namespace {

constexpr CGFloat kTitleBarHeight = 22;

// The height of the title bar a titled window draws inside its frame: none where the host's
// window manager draws it.
CGFloat ownTitleBarHeight()
{
   // The result is unused. The call comes before the read so that whatever current() sets up is in
   // place when the count is looked at.
   DisplayBackEnd::current();
   return WindowServerState::get().hostTitleBarDisplays > 0 ? 0 : kTitleBarHeight;
}

// Numbers start at 1, because the counter is incremented before it is returned. The increment is
// not synchronised, so windows must be created on one thread.
NSInteger nextWindowNumber()
{
   static NSInteger next = 0;
   return ++next;
}

// The full-screen bit overrides the titled bit, so a titled window loses its title bar height as
// soon as it goes full screen and regains it when that bit is cleared.
bool hasTitleBar(NSWindowStyleMask style)
{
   return (style & NSWindowStyleMaskTitled) && !(style & NSWindowStyleMaskFullScreen);
}

// Half-open test: the left and bottom edges count as inside, the right and top edges do not. Two
// rectangles sharing an edge therefore never both contain a point on it.
bool inside(NSPoint p, NSRect r)
{
   return p.x >= r.origin.x && p.y >= r.origin.y && p.x < r.origin.x + r.size.width &&
          p.y < r.origin.y + r.size.height;
}

// Exact comparison with no tolerance. It suits callers that ask whether a frame is still the very
// value that was assigned or computed.
bool sameRect(NSRect a, NSRect b)
{
   return a.origin.x == b.origin.x && a.origin.y == b.origin.y && a.size.width == b.size.width &&
          a.size.height == b.size.height;
}

// Frames spanning x 0 to 100 and 80 to 180 overlap by min(100, 180) - max(0, 80) = 20 in width.
// Rectangles that are apart give a negative extent; both signs are tested before multiplying,
// since two negative extents would otherwise yield a positive area.
CGFloat overlapArea(NSRect a, NSRect b)
{
   const CGFloat w = std::min(a.origin.x + a.size.width, b.origin.x + b.size.width) - std::max(a.origin.x, b.origin.x);
   const CGFloat h =
      std::min(a.origin.y + a.size.height, b.origin.y + b.size.height) - std::max(a.origin.y, b.origin.y);
   return w > 0 && h > 0 ? w * h : 0;
}

} // namespace

NSWindow::NSWindow(NSRect contentRect, NSWindowStyleMask style, NSBackingStoreType, bool, NSScreen* screen)
   : styleMask_(style), windowNumber_(nextWindowNumber())
{
   // The frame is kept in global coordinates, so a rectangle given relative to a screen is shifted
   // by that screen's origin before anything is derived from it.
   if (screen) {
      contentRect.origin.x += screen->frame().origin.x;
      contentRect.origin.y += screen->frame().origin.y;
   }
   frame_ = frameRectForContentRect(contentRect, style);
   unzoomedFrame_ = frame_;
   windowedFrame_ = frame_;
   NSApplication::sharedApplication()->addWindow(this);
   // There is no content view yet, so this only creates the store and context; setContentView
   // below marks the new view dirty.
   resizeBackingStore();
   auto* view = new NSView(NSRect{{0, 0}, contentRect.size});
   setContentView(view);
   // setContentView has taken its own reference, so the one from new is given up here and the
   // window's is what remains.
   view->release();
}

NSWindow::~NSWindow()
{
   WindowServerState::get().forget(this);
   DisplayBackEnd::current().windowGone(this);
   if (NSApplication* application = NSApp)
      application->removeWindow(this);
   NSRelease(mouseDownView_);
   if (contentView_) {
      // The view may outlive the window if someone else retains it, so both of its links back to
      // the window are cleared before the reference is dropped.
      contentView_->setWindow(nullptr);
      contentView_->setNextResponder(nullptr);
      contentView_->release();
   }
   NSRelease(context_);
}

// Only the height changes: the title bar is at the top and y points up, so frame and content share
// their origin. A frame 322 high with a 22-point bar has content 300 high. A frame lower than the
// bar gives content of height 0, and converting that back yields 22 rather than the original
// height.
NSRect NSWindow::contentRectForFrameRect(NSRect frame, NSWindowStyleMask style)
{
   if (hasTitleBar(style))
      frame.size.height = std::max<CGFloat>(0, frame.size.height - ownTitleBarHeight());
   return frame;
}

NSRect NSWindow::frameRectForContentRect(NSRect content, NSWindowStyleMask style)
{
   if (hasTitleBar(style))
      content.size.height += ownTitleBarHeight();
   return content;
}

void NSWindow::setFrame(NSRect frame, bool)
{
   const NSRect before = frame_;
   frame_ = frame;
   frameChanged(before);
}

void NSWindow::setFrameOrigin(NSPoint origin)
{
   setFrame(NSRect{origin, frame_.size});
}

// The origin is the bottom-left corner, so the height is subtracted: a top of 900 with a height of
// 322 puts the origin at y 578.
void NSWindow::setFrameTopLeftPoint(NSPoint point)
{
   setFrameOrigin(NSPoint{point.x, point.y - frame_.size.height});
}

// The bottom-left corner stays in place, so a change of height moves the top edge.
void NSWindow::setContentSize(NSSize size)
{
   const NSRect content = contentRectForFrameRect(frame_);
   setFrame(frameRectForContentRect(NSRect{content.origin, size}));
}

void NSWindow::setTitle(const std::string& title)
{
   title_ = title;
   DisplayBackEnd::current().windowChanged(this);
}

void NSWindow::setLevel(NSWindowLevel level)
{
   level_ = level;
   DisplayBackEnd::current().windowChanged(this);
}

void NSWindow::setStyleMask(NSWindowStyleMask style)
{
   const NSRect before = frame_;
   styleMask_ = style;
   frameChanged(before); // the content may have gained or lost the title bar
}

// Common end of each frame or style change. `before` is the frame prior to the change; the members
// must already hold the new values, since the content size is worked out from them.
void NSWindow::frameChanged(NSRect before)
{
   // Observers of the notifications below may release the window; this keeps it alive until the
   // end.
   retain();
   const NSSize content = contentRectForFrameRect(frame_).size;
   // The content size is compared as well as the frame, because a style change can alter one
   // without the other: a 322-high frame that loses its 22-point title bar goes from 300 to 322 of
   // content while the frame stays the same.
   const bool resized = !contentView_ || contentView_->frame().size.width != content.width ||
                        contentView_->frame().size.height != content.height ||
                        before.size.width != frame_.size.width || before.size.height != frame_.size.height;
   // Moving to a screen with another scale needs a new store even when the size in points is
   // unchanged.
   if (resized || backingScaleFactor() != storeScale_)
      resizeBackingStore();
   if (contentView_)
      contentView_->setFrame(NSRect{{0, 0}, content});
   DisplayBackEnd::current().windowChanged(this);
   NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
   if (before.origin.x != frame_.origin.x || before.origin.y != frame_.origin.y)
      center->postNotificationName(NSWindowDidMoveNotification, this);
   if (before.size.width != frame_.size.width || before.size.height != frame_.size.height)
      center->postNotificationName(NSWindowDidResizeNotification, this);
   release();
}

// Replaces the store and its context with ones fitting the current content size and scale. Earlier
// pixels are not carried over, so the content view is marked dirty at the end. With empty content
// both stay null, and displayIfNeeded then does nothing.
void NSWindow::resizeBackingStore()
{
   storeScale_ = backingScaleFactor();
   const NSSize content = contentRectForFrameRect(frame_).size;
   // Rounded up so that a fractional size is fully covered: 300.5 points at scale 2 gives 601
   // pixels, and 300.5 at scale 1 gives 301.
   pixelWidth_ = size_t(std::max<CGFloat>(0, std::ceil(content.width * storeScale_)));
   pixelHeight_ = size_t(std::max<CGFloat>(0, std::ceil(content.height * storeScale_)));
   // The context draws into the store's memory, so it is let go before the store is freed.
   NSRelease(context_);
   context_ = nullptr;
   store_.reset();
   if (pixelWidth_ == 0 || pixelHeight_ == 0)
      return;
   store_ = DisplayBackEnd::current().makeBackingStore(pixelWidth_, pixelHeight_);
   CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
   // The row stride is exactly four bytes per pixel, so the back end's store must have rows
   // without padding.
   CGContextRef cg = CGBitmapContextCreate(store_->pixels(), pixelWidth_, pixelHeight_, 8, pixelWidth_ * 4, space,
                                           kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
   CGColorSpaceRelease(space);
   if (!cg)
      return;
   // Views draw in points; this scaling turns them into store pixels.
   CGContextScaleCTM(cg, storeScale_, storeScale_);
   context_ = NSGraphicsContext::graphicsContextWithCGContext(cg, false);
   CGContextRelease(cg);
   if (contentView_)
      contentView_->setNeedsDisplay(true);
}

void NSWindow::setContentView(NSView* view)
{
   if (view == contentView_)
      return;
   // Retained before the old view is released, because the new view may be a descendant that only
   // the old one keeps alive.
   NSRetain(view);
   if (NSView* old = contentView_) {
      // Cleared first, so code run by the detaching calls below does not find the outgoing view as
      // the window's content.
      contentView_ = nullptr;
      old->setWindow(nullptr);
      old->setNextResponder(nullptr);
      old->release();
   }
   if (view) {
      // Taken out of any earlier parent first, so that the view does not sit in two hierarchies.
      view->removeFromSuperview();
      view->setFrame(NSRect{{0, 0}, contentRectForFrameRect(frame_).size});
      view->setNextResponder(this);
      contentView_ = view;
      view->setWindow(this);
      view->setNeedsDisplay(true);
   }
}

NSScreen* NSWindow::screen() const
{
   NSScreen* best = nullptr;
   CGFloat bestArea = 0;
   for (NSScreen* screen : NSScreen::screens()) {
      const CGFloat area = overlapArea(frame_, screen->frame());
      // The strict comparison lets the earlier screen in the list win a tie, and leaves the result
      // null when the frame overlaps no screen or has no area.
      if (area > bestArea) {
         best = screen;
         bestArea = area;
      }
   }
   return best;
}

// A window lying on no screen takes the scale of the first screen in the list, or 1 when there are
// no screens, so the store can still be sized.
CGFloat NSWindow::backingScaleFactor() const
{
   if (NSScreen* on = screen())
      return on->backingScaleFactor();
   const std::vector<NSScreen*> screens = NSScreen::screens();
   return screens.empty() ? 1 : screens.front()->backingScaleFactor();
}

bool NSWindow::canBecomeKeyWindow()
{
   return (styleMask_ & (NSWindowStyleMaskTitled | NSWindowStyleMaskResizable)) != 0;
}

// Unlike key status this also requires the window to be visible, so makeKeyAndOrderFront has to
// order the window in before it asks for main status.
bool NSWindow::canBecomeMainWindow()
{
   return isVisible() && (styleMask_ & (NSWindowStyleMaskTitled | NSWindowStyleMaskResizable)) != 0;
}

bool NSWindow::isKeyWindow() const
{
   NSApplication* application = NSApp;
   return application && application->keyWindow_ == this;
}

bool NSWindow::isMainWindow() const
{
   NSApplication* application = NSApp;
   return application && application->mainWindow_ == this;
}

void NSWindow::makeKeyAndOrderFront(NSObject* sender)
{
   orderFront(sender);
   makeKeyWindow();
   makeMainWindow();
}

// The old key window resigns before this one is recorded. During its resignKeyWindow the
// application has no key window, so isKeyWindow() is already false for it. Both windows are
// retained across the overridable callbacks.
void NSWindow::makeKeyWindow()
{
   NSApplication* application = NSApplication::sharedApplication();
   if (application->keyWindow_ == this || !canBecomeKeyWindow())
      return;
   retain();
   if (NSWindow* old = application->keyWindow_) {
      application->keyWindow_ = nullptr;
      old->retain();
      old->resignKeyWindow();
      old->release();
   }
   application->keyWindow_ = this;
   becomeKeyWindow();
   DisplayBackEnd::current().windowBecameKey(this);
   release();
}

// Follows the same steps as makeKeyWindow with the main pointer, but the back end is not told.
void NSWindow::makeMainWindow()
{
   NSApplication* application = NSApplication::sharedApplication();
   if (application->mainWindow_ == this || !canBecomeMainWindow())
      return;
   retain();
   if (NSWindow* old = application->mainWindow_) {
      application->mainWindow_ = nullptr;
      old->retain();
      old->resignMainWindow();
      old->release();
   }
   application->mainWindow_ = this;
   becomeMainWindow();
   release();
}

void NSWindow::becomeKeyWindow()
{
}

void NSWindow::resignKeyWindow()
{
}

void NSWindow::becomeMainWindow()
{
}

void NSWindow::resignMainWindow()
{
}

// Gives up whichever of the two roles this window holds and lets the application choose
// successors. Callers first make isVisible() false, by clearing visible_ or setting miniaturized_,
// so the window already counts as hidden when the choice is made.
void NSWindow::resignKeyAndMain()
{
   NSApplication* application = NSApp;
   if (!application)
      return;
   // Both roles are read before either callback runs, so what resignKeyWindow does cannot change
   // whether main status is handled.
   const bool wasKey = application->keyWindow_ == this;
   const bool wasMain = application->mainWindow_ == this;
   if (wasKey) {
      application->keyWindow_ = nullptr;
      resignKeyWindow();
   }
   if (wasMain) {
      application->mainWindow_ = nullptr;
      resignMainWindow();
   }
   // A window that held neither role leaves the current key and main windows undisturbed.
   if (wasKey || wasMain)
      application->chooseKeyAndMainWindow();
}

void NSWindow::orderFront(NSObject*)
{
   if (hasTitleBar(styleMask_)) {
      const NSRect constrained = constrainFrameRectToScreen(frame_, screen());
      // setFrame posts notifications, so it is called only when the constraint really moved or
      // resized the window.
      if (!sameRect(constrained, frame_))
         setFrame(constrained);
   }
   visible_ = true;
   WindowServerState::get().orderFront(this);
   // A miniaturised window is recorded as ordered in, but the back end hears of it only when
   // deminiaturize runs.
   if (!miniaturized_)
      DisplayBackEnd::current().windowOrderedIn(this);
}

void NSWindow::orderOut(NSObject*)
{
   if (!visible_)
      return;
   retain();
   visible_ = false;
   WindowServerState::get().forget(this);
   DisplayBackEnd::current().windowOrderedOut(this);
   resignKeyAndMain();
   release();
}

void NSWindow::close()
{
   if (closed_)
      return;
   // Set before any callback, so a nested or repeated close() returns at once and the creator's
   // reference is given up no more than once here.
   closed_ = true;
   retain(); // alive through the callbacks below
   visible_ = false;
   WindowServerState::get().forget(this);
   DisplayBackEnd::current().windowGone(this);
   resignKeyAndMain();
   if (NSApplication* application = NSApp)
      application->windowClosed(this);
   if (releasedWhenClosed_)
      release(); // the creator's
   release();
}

void NSWindow::performClose(NSObject*)
{
   if (delegate_ && !delegate_->windowShouldClose(this))
      return;
   close();
}

// visible_ is left alone, so deminiaturize can tell whether the window should reappear.
void NSWindow::miniaturize(NSObject*)
{
   if (miniaturized_)
      return;
   retain();
   miniaturized_ = true;
   DisplayBackEnd::current().windowMiniaturized(this);
   resignKeyAndMain();
   release();
}

void NSWindow::deminiaturize(NSObject*)
{
   if (!miniaturized_)
      return;
   miniaturized_ = false;
   if (visible_)
      DisplayBackEnd::current().windowOrderedIn(this);
}

// Worked out from the frame instead of a stored flag, so moving or resizing a zoomed window by any
// route ends the zoomed state.
bool NSWindow::isZoomed() const
{
   NSScreen* on = screen();
   return on && sameRect(frame_, on->visibleFrame());
}

void NSWindow::zoom(NSObject*)
{
   NSScreen* on = screen() ? screen() : NSScreen::mainScreen();
   if (!on)
      return;
   if (isZoomed()) {
      setFrame(unzoomedFrame_);
   } else {
      // Saved only when zooming in; saving it in the other branch would overwrite the frame to
      // return to.
      unzoomedFrame_ = frame_;
      setFrame(on->visibleFrame());
   }
}

// The style bit is changed before setFrame in both directions, because the content size depends on
// it. Going in, the title bar height becomes content; coming out, it is taken off again. Without a
// screen the frame stays as it is and only the style changes.
void NSWindow::toggleFullScreen(NSObject*)
{
   if (styleMask_ & NSWindowStyleMaskFullScreen) {
      styleMask_ &= ~NSWindowStyleMaskFullScreen;
      setFrame(windowedFrame_);
      return;
   }
   NSScreen* on = screen() ? screen() : NSScreen::mainScreen();
   windowedFrame_ = frame_;
   styleMask_ |= NSWindowStyleMaskFullScreen;
   setFrame(on ? on->frame() : frame_);
}

// Lowers the origin and never changes the size. With the visible top at 877, a frame at y 700 and
// 300 high would reach 1000, so its y becomes 577. The bottom edge may end up below the screen, as
// only the top is checked.
NSRect NSWindow::constrainFrameRectToScreen(NSRect frame, NSScreen* screen)
{
   if (!hasTitleBar(styleMask_))
      return frame;
   if (!screen)
      screen = NSScreen::mainScreen();
   if (!screen)
      return frame;
   const NSRect visible = screen->visibleFrame();
   const CGFloat top = visible.origin.y + visible.size.height;
   if (frame.origin.y + frame.size.height > top)
      frame.origin.y = top - frame.size.height;
   return frame;
}

NSResponder* NSWindow::firstResponder() const
{
   return firstResponder_ ? firstResponder_ : const_cast<NSWindow*>(this);
}

// The window as first responder is stored as null, which is why `this` is turned into null before
// the comparison. The new responder's willingness is checked before the current one is asked to
// resign, so a refusal there changes nothing. If it refuses later, in becomeFirstResponder, the
// old one has already resigned and the window itself takes over.
bool NSWindow::makeFirstResponder(NSResponder* responder)
{
   if (responder == this)
      responder = nullptr;
   if (responder == firstResponder_)
      return true;
   if (responder && !responder->acceptsFirstResponder())
      return false;
   if (firstResponder_ && !firstResponder_->resignFirstResponder())
      return false;
   firstResponder_ = responder;
   if (responder && !responder->becomeFirstResponder()) {
      firstResponder_ = nullptr;
      return false;
   }
   return true;
}

// Window and screen coordinates differ only by the frame's origin, both being in points, so the
// size passes through unchanged.
NSRect NSWindow::convertRectToScreen(NSRect rect) const
{
   return NSRect{convertPointToScreen(rect.origin), rect.size};
}

NSRect NSWindow::convertRectFromScreen(NSRect rect) const
{
   return NSRect{convertPointFromScreen(rect.origin), rect.size};
}

NSPoint NSWindow::convertPointToScreen(NSPoint point) const
{
   return NSPoint{point.x + frame_.origin.x, point.y + frame_.origin.y};
}

NSPoint NSWindow::convertPointFromScreen(NSPoint point) const
{
   return NSPoint{point.x - frame_.origin.x, point.y - frame_.origin.y};
}

NSPoint NSWindow::mouseLocationOutsideOfEventStream() const
{
   return convertPointFromScreen(NSEvent::mouseLocation());
}

NSGraphicsContext* NSWindow::graphicsContext()
{
   return context_;
}

// Needs both a content view and a context. The window and the view are retained because drawing
// runs view code that may release either.
void NSWindow::displayIfNeeded()
{
   if (!contentView_ || !context_)
      return;
   retain();
   NSView* view = NSRetain(contentView_);
   std::vector<NSRect> drawn;
   view->drawTree(context_, &drawn);
   view->release();
   // Flushed before presenting, so that pending drawing has reached the store's pixels when the
   // back end reads them.
   CGContextFlush(context_->CGContext());
   presentDrawn(drawn);
   release();
}

void NSWindow::presentDrawn(const std::vector<NSRect>& drawn)
{
   // A hidden window still draws into its store; just the hand-over to the display is skipped.
   if (isVisible() && !drawn.empty())
      DisplayBackEnd::current().present(this, drawn);
}

void NSWindow::display()
{
   if (!contentView_)
      return;
   contentView_->markTreeDirty();
   displayIfNeeded();
}

// Event dispatch ------------------------------------------------------------------------------

void NSWindow::collectTrackingAreas(NSView* view, std::vector<std::pair<NSView*, NSTrackingArea*>>& out) const
{
   // Hiding a view takes its whole subtree out of tracking, not only its own areas.
   if (view->isHidden())
      return;
   for (NSTrackingArea* area : view->trackingAreas())
      out.emplace_back(view, area);
   for (NSView* sub : view->subviews())
      collectTrackingAreas(sub, out);
}

// The flags are tested in a fixed order and the first one set decides. An area with none of them
// counts as active.
bool NSWindow::trackingAreaActive(NSTrackingArea* area) const
{
   const NSTrackingAreaOptions options = area->options();
   if (options & NSTrackingActiveAlways)
      return true;
   if (options & NSTrackingActiveInActiveApp) {
      NSApplication* application = NSApp;
      return application && application->isActive();
   }
   if (options & NSTrackingActiveInKeyWindow)
      return isKeyWindow();
   if (options & NSTrackingActiveWhenFirstResponder)
      return isKeyWindow() && firstResponder_ == area->owner();
   return true;
}

// Works in two phases: the first settles which areas the pointer entered, left or moved in, the
// second calls the owners. Handlers may therefore change the view tree without disturbing the
// scan. `point` is in window base coordinates, and `drag` limits tracking to areas that asked for
// it during drags.
void NSWindow::updateTrackingAreas(NSEvent* event, NSPoint point, bool drag)
{
   std::vector<std::pair<NSView*, NSTrackingArea*>> areas;
   if (contentView_)
      collectTrackingAreas(contentView_, areas);
   // Views and areas are retained until the end, since a handler may remove them while they are
   // still listed here.
   for (auto& [view, area] : areas) {
      view->retain();
      area->retain();
   }
   struct Change
   {
      NSTrackingArea* area;
      bool entered;
   };
   std::vector<Change> exits, entries;
   std::vector<NSResponder*> moved;
   for (auto& [view, area] : areas) {
      // An area with the visible-rect option ignores its own rectangle and follows whatever part
      // of the view is showing.
      const NSRect rect = (area->options() & NSTrackingInVisibleRect) ? view->visibleRect() : area->rect();
      const bool active = trackingAreaActive(area) && (!drag || (area->options() & NSTrackingEnabledDuringMouseDrag));
      // Converting to a null view gives window base coordinates, the space `point` is in.
      const bool now = active && view->window() == this && inside(point, view->convertRectToView(rect, nullptr));
      if (area->options() & NSTrackingMouseEnteredAndExited) {
         if (active && area->inside_ && !now)
            exits.push_back({area, false});
         else if (active && !area->inside_ && now)
            entries.push_back({area, true});
      }
      // An inactive area keeps its last state. If the pointer leaves during a drag the area does
      // not track, inside_ stays true and the exit is sent on the first later move outside.
      if (active)
         area->inside_ = now;
      // An owner of several areas under the pointer is listed once, so it gets a single mouseMoved
      // for the event.
      if (!drag && now && (area->options() & NSTrackingMouseMoved) && area->owner() &&
          std::find(moved.begin(), moved.end(), area->owner()) == moved.end())
         moved.push_back(area->owner());
   }
   for (const std::vector<Change>* list : {&exits, &entries})
      for (const Change& change : *list) {
         NSEvent* crossing = NSEvent::enterExitEventWithType(
            change.entered ? NSEventTypeMouseEntered : NSEventTypeMouseExited, point, event->modifierFlags(),
            event->timestamp(), windowNumber_, nullptr, 0, change.area);
         if (NSResponder* owner = change.area->owner()) {
            if (change.entered)
               owner->mouseEntered(crossing);
            else
               owner->mouseExited(crossing);
         }
         crossing->release();
      }
   for (NSResponder* owner : moved)
      owner->mouseMoved(event);
   for (auto& [view, area] : areas) {
      area->release();
      view->release();
   }
}

// Sends a press to the view under the pointer and remembers that view; later drags and releases go
// to it even when the pointer has left it.
void NSWindow::sendMouseEvent(NSEvent* event)
{
   const NSPoint point = event->locationInWindow();
   NSView* hit = contentView_ ? contentView_->hitTest(point) : nullptr;
   const NSEventType type = event->type();
   const bool press = type == NSEventTypeLeftMouseDown || type == NSEventTypeRightMouseDown ||
                      type == NSEventTypeOtherMouseDown;
   // Within this function the name `release` means this flag and hides the inherited method.
   const bool release = type == NSEventTypeLeftMouseUp || type == NSEventTypeRightMouseUp ||
                        type == NSEventTypeOtherMouseUp;
   NSView* target = hit;
   if (press) {
      if (!hit)
         return;
      // A click into a window that is not key makes it key first, as the platform does.
      if (!isKeyWindow() && canBecomeKeyWindow())
         makeKeyAndOrderFront(nullptr);
      if (hit->window() != this)
         return;
      if (hit->acceptsFirstResponder())
         makeFirstResponder(hit);
      NSRelease(mouseDownView_);
      mouseDownView_ = NSRetain(hit);
   } else if (mouseDownView_) {
      target = mouseDownView_;
   }
   // Only drags get here among the events sendEvent passes on, hence the drag argument of true.
   if (!press && !release)
      updateTrackingAreas(event, point, true);
   if (!target)
      return;
   target->retain();
   switch (type) {
   case NSEventTypeLeftMouseDown: target->mouseDown(event); break;
   case NSEventTypeLeftMouseUp: target->mouseUp(event); break;
   case NSEventTypeLeftMouseDragged: target->mouseDragged(event); break;
   case NSEventTypeRightMouseDown: target->rightMouseDown(event); break;
   case NSEventTypeRightMouseUp: target->rightMouseUp(event); break;
   case NSEventTypeRightMouseDragged: target->rightMouseDragged(event); break;
   case NSEventTypeOtherMouseDown: target->otherMouseDown(event); break;
   case NSEventTypeOtherMouseUp: target->otherMouseUp(event); break;
   case NSEventTypeOtherMouseDragged: target->otherMouseDragged(event); break;
   default: break;
   }
   target->release();
   // The view stays captured until the last button is up, so releasing one of two held buttons
   // does not end the capture.
   if (release && NSEvent::pressedMouseButtons() == 0) {
      NSRelease(mouseDownView_);
      mouseDownView_ = nullptr;
   }
}

// Null events are ignored, and types without a case are dropped. The window is retained throughout
// because a handler may close it.
void NSWindow::sendEvent(NSEvent* event)
{
   if (!event)
      return;
   retain();
   switch (event->type()) {
   case NSEventTypeLeftMouseDown:
   case NSEventTypeLeftMouseUp:
   case NSEventTypeLeftMouseDragged:
   case NSEventTypeRightMouseDown:
   case NSEventTypeRightMouseUp:
   case NSEventTypeRightMouseDragged:
   case NSEventTypeOtherMouseDown:
   case NSEventTypeOtherMouseUp:
   case NSEventTypeOtherMouseDragged:
      sendMouseEvent(event);
      break;
   case NSEventTypeMouseMoved:
      updateTrackingAreas(event, event->locationInWindow(), false);
      break;
   case NSEventTypeMouseEntered:
   case NSEventTypeMouseExited:
      // An event that carries no tracking area, or whose area has no owner, is dropped.
      if (NSTrackingArea* area = event->trackingArea())
         if (NSResponder* owner = area->owner()) {
            if (event->type() == NSEventTypeMouseEntered)
               owner->mouseEntered(event);
            else
               owner->mouseExited(event);
         }
      break;
   case NSEventTypeScrollWheel:
      if (NSView* hit = contentView_ ? contentView_->hitTest(event->locationInWindow()) : nullptr) {
         hit->retain();
         hit->scrollWheel(event);
         hit->release();
      }
      break;
   case NSEventTypeKeyDown:
   case NSEventTypeKeyUp:
   case NSEventTypeFlagsChanged: {
      // With no responder made first, keys go to the content view, although firstResponder()
      // reports the window in that state.
      NSResponder* target = firstResponder_ ? firstResponder_ : contentView_;
      if (!target)
         break;
      target->retain();
      if (event->type() == NSEventTypeKeyDown)
         target->keyDown(event);
      else if (event->type() == NSEventTypeKeyUp)
         target->keyUp(event);
      else
         target->flagsChanged(event);
      target->release();
      break;
   }
   default:
      break;
   }
   release();
}
