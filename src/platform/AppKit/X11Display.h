#pragma once

#include "platform/AppKit/DisplayBackEnd.h"

#include <memory>
#include <string>

class X11Clipboard;

// The X11 back end, over libxcb: the simulated window server shown on an X display.
//
// - Windows: every ordered-in window is a top-level X window of its content rectangle (the
//   window manager draws the title bar), with its title; borderless windows (menus, tips,
//   the full-screen window) are override-redirect, windows above the normal level ask to stay
//   above. Drawing presents the rectangles drawn from the backing store, which lives in
//   shared memory when the server has MIT-SHM (each present waits until the server has read
//   it, so the next drawing cannot tear it); OpenGL views present the picture they rendered.
// - The window manager's moves and resizes become setFrame, its close button performClose,
//   iconifying miniaturize, focus makeKeyWindow: the simulation's own calls, with their
//   notifications and delegate questions.
// - Input: pointer, buttons (click counts from the X timestamps), wheel, crossing and keys
//   are injected as WindowServer injects them (posted to the application's queue). Events
//   for windows already gone, pointer positions outside the window and keys the layout does
//   not know are dropped.
// - Screens: the X server's monitors (RandR), the primary first; the primary's bottom-left
//   corner is the origin of the global coordinates.
// - Cursors: the current cursor (the stock ones from the X cursor font, image cursors as
//   ARGB cursors) on every window, none while hidden.
// - Drag and drop with other X clients: XDND (X11Dnd.h).
// - Alerts: a window of their own (X11Alert), on a connection of their own.
// - The general pasteboard's text is the desktop's clipboard (X11Clipboard).
// - A lost connection logs one line (the display and why) on standard output and standard
//   error, and sends the process the exit request a terminal would
//   (SIGTERM); from then on nothing is shown and no input comes.
//
// X events are read on the main thread from its run loop (the connection's descriptor is a
// source of the main run loop). Main thread only, but for openGLViewFlushed.
class X11Display final : public DisplayBackEnd
{
public:
   // Null when the display cannot be reached, with the reason in `why`. A server that
   // refuses the connection (one still starting, or resetting as its last client leaves) is
   // tried again for a moment. Sets the window server's screens.
   static std::unique_ptr<X11Display> connect(const char* name, std::string& why);
   ~X11Display() override;

   std::unique_ptr<BackingStore> makeBackingStore(size_t width, size_t height) override;
   void windowOrderedIn(NSWindow* window) override;
   void windowOrderedOut(NSWindow* window) override;
   void windowGone(NSWindow* window) override;
   void windowChanged(NSWindow* window) override;
   void windowBecameKey(NSWindow* window) override;
   void windowMiniaturized(NSWindow* window) override;
   void present(NSWindow* window, const std::vector<NSRect>& rects) override;
   void openGLViewFlushed(NSOpenGLView* view) override;
   void openGLViewGone(NSOpenGLView* view) override;
   void cursorChanged() override;
   void cursorGone(NSCursor* cursor) override;
   void dragBegan(NSDraggingSession* session) override;
   std::optional<long> runAlert(const NSAlert& alert) override;
   void pasteboardTextSet(const std::string& text) override;
   void pasteboardCleared() override;
   bool desktopClipboardText(std::optional<std::string>& text) override;

   struct State;

private:
   explicit X11Display(std::shared_ptr<State> state);
   // The clipboard's connection, made at its first use; null when it cannot be made.
   X11Clipboard* clipboard();

   std::shared_ptr<State> state_;
   std::unique_ptr<X11Clipboard> clipboard_;
};
