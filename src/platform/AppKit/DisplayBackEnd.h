#pragma once

#include "platform/Foundation/NSGeometry.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class NSAlert;
class NSCursor;
class NSDraggingSession;
class NSOpenGLView;
class NSView;
class NSWindow;

// The memory of a window's backing store: width × height 32-bit premultiplied ARGB words,
// rows top-down, zeroed when made. Made and freed on the main thread.
class BackingStore
{
public:
   BackingStore(uint32_t* pixels, size_t width, size_t height) : pixels_(pixels), width_(width), height_(height) {}
   virtual ~BackingStore() = default;
   BackingStore(const BackingStore&) = delete;
   BackingStore& operator=(const BackingStore&) = delete;

   uint32_t* pixels() const { return pixels_; }
   size_t width() const { return width_; }
   size_t height() const { return height_; }

private:
   uint32_t* pixels_;
   size_t width_;
   size_t height_;
};

// Where the simulated window server shows its windows and where real input comes from.
//
// Two exist: none (NoDisplay: windows live only in the simulation, input comes only from what
// WindowServer injects) and X11 (X11Display: every ordered-in window is a top-level X window
// showing its backing store, and X input is injected as WindowServer injects it). The choice
// is made once, when the window server starts: X11 when DISPLAY is set, ZB_HEADLESS is not,
// and the display answers; none otherwise. Tests pick one through WindowServer::useDisplay.
//
// The application kit calls these hooks on the main thread after the simulation's own state
// has changed (openGLViewFlushed: from the thread that drew). Every hook does nothing by
// default, which is the whole of the none back end.
class DisplayBackEnd
{
public:
   virtual ~DisplayBackEnd() = default;

   // The back end in use; made when the window server starts.
   static DisplayBackEnd& current();

   // Memory for a backing store (a window's content in device pixels); plain memory here.
   virtual std::unique_ptr<BackingStore> makeBackingStore(size_t width, size_t height);

   // The window was ordered in (or to the front again): show it above the others.
   virtual void windowOrderedIn(NSWindow*) {}
   // Ordered out or miniaturised: hide it.
   virtual void windowOrderedOut(NSWindow*) {}
   // Closed or deleted: forget it. Nothing of it is touched after this.
   virtual void windowGone(NSWindow*) {}
   // Its frame, title, level or style changed.
   virtual void windowChanged(NSWindow*) {}
   virtual void windowBecameKey(NSWindow*) {}
   virtual void windowMiniaturized(NSWindow*) {}
   // The window drew these rectangles (window base coordinates) into its backing store.
   virtual void present(NSWindow*, const std::vector<NSRect>&) {}
   // Any thread: the view's context copied a new frame into the view's picture.
   virtual void openGLViewFlushed(NSOpenGLView*) {}
   // The view is being deleted (main thread): its picture is gone.
   virtual void openGLViewGone(NSOpenGLView*) {}
   // The current cursor or the hide count changed.
   virtual void cursorChanged() {}
   // The cursor is being deleted.
   virtual void cursorGone(NSCursor*) {}
   // This process began dragging (the window server's drag in progress); the display takes
   // the drag to its own windows and those of other programs, and ends it.
   virtual void dragBegan(NSDraggingSession*) {}
   // Shows the alert to a person and returns the button pressed (NSModalResponse); nothing
   // when there is no one to show it to.
   virtual std::optional<long> runAlert(const NSAlert&) { return std::nullopt; }
   // The general pasteboard's text was set, or the pasteboard emptied: the desktop's
   // clipboard follows.
   virtual void pasteboardTextSet(const std::string&) {}
   virtual void pasteboardCleared() {}
   // Whether another program holds the desktop's clipboard: then its text is in `text`
   // (nothing when it gives none); otherwise the pasteboard's own content stands.
   virtual bool desktopClipboardText(std::optional<std::string>&) { return false; }
};

// The none back end: everything the default does.
class NoDisplay final : public DisplayBackEnd
{
};

// Calls `visit` with every shown OpenGL view under `root` (itself included), parents first,
// and the view's rectangle in its window's base coordinates.
void forEachOpenGLView(NSView* root, const std::function<void(NSOpenGLView*, NSRect)>& visit);
