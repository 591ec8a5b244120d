#pragma once

#include "platform/AppKit/DisplayBackEnd.h"
#include "platform/AppKit/NSDragging.h"
#include "platform/AppKit/NSEvent.h"
#include "platform/AppKit/WindowServer.h"
#include "platform/Foundation/NSGeometry.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class NSCursor;
class NSDraggingSession;
class NSScreen;
class NSView;
class NSWindow;

// The simulated window server's state, shared by the application kit's classes; callers use
// WindowServer. The hardware state is read from any thread (under its lock); everything else
// belongs to the main thread.
struct WindowServerState
{
   static WindowServerState& get();

   // Notes a key going down or up (types other than key-down and key-up change nothing).
   void noteKey(NSEventType type, unsigned short keyCode);

   // Hardware.
   std::mutex hardwareLock;
   NSPoint mouseLocation;
   NSUInteger pressedButtons = 0;
   NSEventModifierFlags modifierFlags = 0;
   std::vector<unsigned short> keysDown; // virtual key codes held, by key-down and key-up events

   // The live displays whose window manager draws titled windows' title bars, outside their
   // frames (X displays): while there is one, such a window's frame is all content.
   std::atomic<int> hostTitleBarDisplays{0};

   // Screens; replaced ones are kept (callers may still hold them).
   std::vector<NSScreen*> screens;
   std::vector<NSScreen*> retiredScreens;

   // Cursors.
   NSCursor* currentCursor = nullptr; // retained
   std::vector<NSCursor*> cursorStack; // retained
   int cursorHideCount = 0;

   // The drag this process started.
   NSDraggingSession* dragSession = nullptr; // retained

   std::function<void()> terminationHook;
   int hideCount = 0;

   // The display back end (DisplayBackEnd::current), chosen once.
   std::once_flag displayChosen;
   std::unique_ptr<DisplayBackEnd> display;

   // The ordered-in windows, back to front, whatever their level (not retained).
   std::vector<NSWindow*> windowOrder;
   void orderFront(NSWindow* window);
   void forget(NSWindow* window);

   void resetScreens();
   // No screens at all: what a process that could not reach its display has.
   void removeScreens();

   // The main display's picture: the visible windows' backing stores (and OpenGL views) in
   // their order and places over black, premultiplied 0xAARRGGBB words, rows top-down, at the
   // screen's scale. Empty when there is no screen. Main thread.
   std::vector<uint32_t> composeMainDisplay(size_t& width, size_t& height) const;
};

// The back end the window server starts with: X11 when DISPLAY is set, ZB_HEADLESS is not
// and the display answers; none otherwise. A display that was asked for and does not answer
// is reported on standard output and standard error, and leaves no screens.
std::unique_ptr<DisplayBackEnd> chooseDisplayBackEnd();

// The event taps (CGEvent.cpp).
void deliverToEventTaps(NSEvent* event);
void setEventTapsAllowed(bool allowed);
size_t liveEventTapCount();
void forgetEventTaps();

// A drag over this process's windows as it moves (WindowServer.cpp): the registered destination
// under the point hears draggingEntered when it becomes the one under the pointer, then
// draggingUpdated at each move, and draggingExited when the drag leaves it or ends without a
// drop. Main thread.
struct DragOver
{
   DragOver(NSDraggingSource* source, NSDragOperation mask) : source(source), mask(mask) {}
   ~DragOver();
   DragOver(const DragOver&) = delete;
   DragOver& operator=(const DragOver&) = delete;

   NSDraggingSource* source; // null: another application's drag
   NSDragOperation mask;     // what the source offers
   NSView* destination = nullptr; // retained
   NSWindow* window = nullptr;
   NSPoint point;
   NSDragOperation answered = NSDragOperationNone; // the destination's last draggingUpdated
};
// Moves the drag to the point of the window (base coordinates; a null window: over none of
// ours). Returns what the destination there takes of the mask; none without one.
NSDragOperation dragMoved(DragOver& drag, NSWindow* window, NSPoint point);
// The drag left the windows, or ended without a drop.
void dragLeft(DragOver& drag);
// Drops where the drag last moved, the dragging pasteboard holding what is dropped:
// prepareForDragOperation, performDragOperation and concludeDragOperation when the destination
// takes something of the mask, draggingExited otherwise. The drag is over the windows no more.
WindowServer::DropResult dragDropped(DragOver& drag);

// The drag this process started, ended by a display's own drag protocol: the taps see the
// left button's release at the screen point (global coordinates) first, then the source hears
// that the drag ended there with the operation.
void releaseButtonForDrag(NSPoint screenPoint);
void endDrag(NSDraggingSession* session, NSPoint screenPoint, NSDragOperation operation);
