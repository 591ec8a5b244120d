#pragma once

#include "platform/AppKit/NSResponder.h"
#include "platform/Foundation/NSGeometry.h"
#include "platform/Foundation/NSNotification.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class BackingStore;
class NSEvent;
class NSGraphicsContext;
class NSScreen;
class NSTrackingArea;
class NSView;
class NSWindow;

using NSWindowStyleMask = NSUInteger;

enum : NSWindowStyleMask
{
   NSWindowStyleMaskBorderless = 0,
   NSWindowStyleMaskTitled = 1,
   NSWindowStyleMaskClosable = 2,
   NSWindowStyleMaskMiniaturizable = 4,
   NSWindowStyleMaskResizable = 8,
   NSWindowStyleMaskFullScreen = 0x4000
};

enum NSBackingStoreType : NSUInteger
{
   NSBackingStoreBuffered = 2
};

using NSWindowLevel = NSInteger;

enum : NSWindowLevel
{
   NSNormalWindowLevel = 0,
   NSFloatingWindowLevel = 3,
   NSPopUpMenuWindowLevel = 101
};

using NSWindowCollectionBehavior = NSUInteger;

enum : NSWindowCollectionBehavior
{
   NSWindowCollectionBehaviorDefault = 0,
   NSWindowCollectionBehaviorFullScreenPrimary = 128
};

// Posted (object: the window) when a window's frame origin or size changes.
extern const NSNotificationName NSWindowDidMoveNotification;
extern const NSNotificationName NSWindowDidResizeNotification;

// What a window asks its delegate. The delegate is not retained.
class NSWindowDelegate
{
public:
   virtual ~NSWindowDelegate() = default;
   // Asked by performClose (and by the application's termination through its delegate).
   virtual bool windowShouldClose(NSWindow*) { return true; }
};

// A window of the simulated window server.
//
// Geometry: frames are in global screen coordinates (bottom-left origin of the primary screen,
// y up). A titled window has a 22-point title bar above its content; window base coordinates
// have their origin at the frame's (and the content's) bottom-left corner.
//
// Lifetime: the creator owns the first reference. The window is in the application's window
// list (NSApplication::windows, in creation order) from construction until close() or its
// deletion; the list does not retain it. close() of a window that is released when closed
// (the default) gives up the creator's reference.
//
// Events: sendEvent is the platform's dispatch. A mouse press goes to the deepest visible view
// under the point (hitTest), which then also receives the drags and the release of that
// button; a press in a window that is not key makes it key first (and its view first
// responder when it accepts that). Moves and wheel events go to the views under the point:
// moves update the tracking areas (exits first, then entries, then mouseMoved to the owners of
// mouse-moved areas under the pointer). Entered and exited events carrying a tracking area go
// to its owner. Key and modifier events go to the first responder (the content view when none
// was made). Events not handled pass along the responder chain.
//
// Each window has a backing store: a 32-bit premultiplied bitmap of its content size times its
// backing scale, drawn by displayIfNeeded (see NSView). Main thread only.
class NSWindow : public NSResponder
{
public:
   // `contentRect` is in screen coordinates; with a screen given, relative to that screen's
   // origin, as on the platform. `defer` is accepted and ignored.
   NSWindow(NSRect contentRect, NSWindowStyleMask style, NSBackingStoreType backing, bool defer,
            NSScreen* screen = nullptr);
   ~NSWindow() override;

   static NSRect contentRectForFrameRect(NSRect frame, NSWindowStyleMask style);
   static NSRect frameRectForContentRect(NSRect content, NSWindowStyleMask style);
   NSRect contentRectForFrameRect(NSRect frame) const { return contentRectForFrameRect(frame, styleMask_); }
   NSRect frameRectForContentRect(NSRect content) const { return frameRectForContentRect(content, styleMask_); }

   NSRect frame() const { return frame_; }
   // Posts the move and resize notifications for what changed; the content view follows the
   // new content size. `display` is accepted and ignored (the content is redrawn when dirty).
   void setFrame(NSRect frame, bool display = true);
   void setFrameOrigin(NSPoint origin);
   void setFrameTopLeftPoint(NSPoint point);
   void setContentSize(NSSize size);

   NSView* contentView() const { return contentView_; }
   // Retains the view and makes it the size of the content, its next responder this window.
   void setContentView(NSView* view);

   NSWindowDelegate* delegate() const { return delegate_; }
   void setDelegate(NSWindowDelegate* delegate) { delegate_ = delegate; }

   const std::string& title() const { return title_; }
   void setTitle(const std::string& title);
   NSWindowStyleMask styleMask() const { return styleMask_; }
   void setStyleMask(NSWindowStyleMask style);
   NSWindowLevel level() const { return level_; }
   void setLevel(NSWindowLevel level);
   bool hasShadow() const { return hasShadow_; }
   void setHasShadow(bool on) { hasShadow_ = on; }
   NSWindowCollectionBehavior collectionBehavior() const { return collectionBehavior_; }
   void setCollectionBehavior(NSWindowCollectionBehavior behavior) { collectionBehavior_ = behavior; }
   // Limits of the user's resizing; the frame setters do not apply them.
   NSSize minSize() const { return minSize_; }
   void setMinSize(NSSize size) { minSize_ = size; }
   NSSize maxSize() const { return maxSize_; }
   void setMaxSize(NSSize size) { maxSize_ = size; }
   bool isReleasedWhenClosed() const { return releasedWhenClosed_; }
   void setReleasedWhenClosed(bool on) { releasedWhenClosed_ = on; }

   // Unique in the process, never 0.
   NSInteger windowNumber() const { return windowNumber_; }
   // The screen holding the largest part of the frame; null when it lies on none.
   NSScreen* screen() const;
   CGFloat backingScaleFactor() const;

   // Default: no for borderless windows, yes otherwise.
   virtual bool canBecomeKeyWindow();
   virtual bool canBecomeMainWindow();
   bool isKeyWindow() const;
   bool isMainWindow() const;
   void makeKeyAndOrderFront(NSObject* sender);
   // Nothing when the window cannot become key (main) or already is; otherwise the earlier
   // key (main) window resigns first.
   void makeKeyWindow();
   void makeMainWindow();
   // Called after the window became key or resigned key: the platform's own handling (here,
   // nothing beyond the bookkeeping already done). Overrides call the base first.
   virtual void becomeKeyWindow();
   virtual void resignKeyWindow();
   virtual void becomeMainWindow();
   virtual void resignMainWindow();

   // Ordered in and not miniaturised.
   bool isVisible() const { return visible_ && !miniaturized_; }
   // Ordering a titled window onto the screen constrains its frame (constrainFrameRectToScreen).
   void orderFront(NSObject* sender);
   void orderOut(NSObject* sender);
   // Closes without asking: orders out, resigns key and main, leaves the application's window
   // list; when that was the last window the application's delegate is asked whether to
   // terminate. Then, when released when closed, gives up the creator's reference.
   void close();
   // Asks the delegate's windowShouldClose; closes on yes (or without a delegate).
   void performClose(NSObject* sender);

   void miniaturize(NSObject* sender);
   void deminiaturize(NSObject* sender);
   bool isMiniaturized() const { return miniaturized_; }
   // Toggles between the screen's visible frame and the frame before.
   void zoom(NSObject* sender);
   bool isZoomed() const;
   // Toggles the full-screen style bit; in full screen the frame is the screen's frame.
   void toggleFullScreen(NSObject* sender);

   virtual void sendEvent(NSEvent* event);
   // The platform's: a titled window's top is kept below the top of the screen's visible
   // frame; borderless windows are left where they are.
   virtual NSRect constrainFrameRectToScreen(NSRect frame, NSScreen* screen);

   // This window when no responder was made first.
   NSResponder* firstResponder() const;
   // False when the responder does not accept (or the current one does not resign); null
   // makes the window itself first responder.
   bool makeFirstResponder(NSResponder* responder);

   NSRect convertRectToScreen(NSRect rect) const;
   NSRect convertRectFromScreen(NSRect rect) const;
   NSPoint convertPointToScreen(NSPoint point) const;
   NSPoint convertPointFromScreen(NSPoint point) const;
   // The pointer in window base coordinates.
   NSPoint mouseLocationOutsideOfEventStream() const;

   // Draws every dirty view of the window into the backing store now.
   void displayIfNeeded();
   // Marks every view dirty and draws.
   void display();
   // The context over the backing store (while a view draws, also the current context).
   NSGraphicsContext* graphicsContext();
   // The backing store's memory (null while the content is empty), for the display back end.
   BackingStore* backingStore() const { return store_.get(); }

private:
   friend class NSApplication;
   friend class NSView;
   friend class WindowServer;

   void frameChanged(NSRect before);
   void resizeBackingStore();
   void updateTrackingAreas(NSEvent* event, NSPoint point, bool drag);
   void collectTrackingAreas(NSView* view, std::vector<std::pair<NSView*, NSTrackingArea*>>& out) const;
   bool trackingAreaActive(NSTrackingArea* area) const;
   void sendMouseEvent(NSEvent* event);
   void resignKeyAndMain();
   // Hands what was drawn (base coordinates) to the display.
   void presentDrawn(const std::vector<NSRect>& drawn);

   NSRect frame_;
   NSWindowStyleMask styleMask_;
   NSInteger windowNumber_;
   NSView* contentView_ = nullptr; // retained
   NSWindowDelegate* delegate_ = nullptr;
   NSResponder* firstResponder_ = nullptr;
   NSView* mouseDownView_ = nullptr; // retained while a button is held
   std::string title_;
   NSWindowLevel level_ = NSNormalWindowLevel;
   bool hasShadow_ = true;
   NSWindowCollectionBehavior collectionBehavior_ = NSWindowCollectionBehaviorDefault;
   NSSize minSize_;
   NSSize maxSize_;
   bool releasedWhenClosed_ = true;
   bool closed_ = false;
   bool visible_ = false;
   bool miniaturized_ = false;
   bool zoomed_ = false;
   NSRect unzoomedFrame_;
   NSRect windowedFrame_; // the frame before full screen
   // The backing store: its pixels (rows top-down, made by the display back end), and the
   // graphics context drawing into them (none while the content is empty).
   std::unique_ptr<BackingStore> store_;
   size_t pixelWidth_ = 0;
   size_t pixelHeight_ = 0;
   CGFloat storeScale_ = 1;
   NSGraphicsContext* context_ = nullptr; // owned
};
