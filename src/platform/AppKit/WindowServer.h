#pragma once

#include "platform/AppKit/NSCursor.h"
#include "platform/AppKit/NSDragging.h"
#include "platform/AppKit/NSEvent.h"
#include "platform/Foundation/NSGeometry.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class NSView;
class NSWindow;

// The control panel of the simulated window server, for tests (nothing else calls it): the
// screens, the hardware input state, injection of input events, reading back what windows
// show, drags in and out, the input method, and the end of the process.
//
// Tests drive it synchronously on the main thread: inject an event (send delivers it at once,
// post queues it for NSApplication::run or processEvents), then assert. Injected mouse events
// also move the simulated pointer and press or release its buttons, as a device would.
//
//    NSWindow* window = ...;
//    WindowServer::mouse(NSEventTypeLeftMouseDown, window, NSPoint{10, 20});
//    WindowServer::displayAll();
//    EXPECT_EQ(WindowServer::pixel(window, 10, 5), 0xFF0000FFu);
//
// Exported from the OS library, so that tests of the layers above it drive the same
// simulation the OS layer reads.
class __attribute__((visibility("default"))) WindowServer
{
public:
   // Screens ---------------------------------------------------------------------------------
   struct Screen
   {
      NSRect frame;
      NSRect visibleFrame;
      CGFloat scale = 1;
   };
   // A screen whose visible frame is its frame without the 25-point menu bar.
   static Screen screenWithFrame(NSRect frame, CGFloat scale = 1);
   // The first is the primary screen. An empty list: no screen at all. Screen objects handed
   // out before stay valid (they keep their old values).
   static void setScreens(const std::vector<Screen>& screens);

   // Hardware state ----------------------------------------------------------------------------
   // The pointer in global screen coordinates (bottom-left origin, y up).
   static void setMouseLocation(NSPoint location);
   // Bit 0 left, bit 1 right, bit 2 other.
   static void setPressedMouseButtons(NSUInteger buttons);
   // The modifier keys held (what CGEventSourceFlagsState and NSEvent::modifierFlags read).
   static void setModifierFlags(NSEventModifierFlags flags);

   // Events --------------------------------------------------------------------------------------
   enum class Delivery
   {
      Send, // taps, then NSApplication::sendEvent now, then display
      Post  // NSApplication::postEvent at the end of the queue
   };
   // A mouse event of the window at a point in its base coordinates; entered and exited
   // events are made by the windows themselves. Moves the pointer there; presses and releases
   // set and clear the button's bit. Timestamp: when the input was made, on the uptime's
   // clock (NSEvent::systemUptime); a negative one is now.
   static void mouse(NSEventType type, NSWindow* window, NSPoint windowPoint, NSEventModifierFlags flags = 0,
                     Delivery delivery = Delivery::Send, NSInteger clickCount = 1, NSTimeInterval timestamp = -1);
   static void scroll(NSWindow* window, NSPoint windowPoint, CGFloat deltaX, CGFloat deltaY,
                      NSEventModifierFlags flags = 0, Delivery delivery = Delivery::Send, NSTimeInterval timestamp = -1);
   // A key-down or key-up for the window; with no charactersIgnoringModifiers given they are
   // the characters.
   static void key(NSEventType type, NSWindow* window, const std::u16string& characters, unsigned short keyCode = 0,
                   NSEventModifierFlags flags = 0, Delivery delivery = Delivery::Send,
                   const std::u16string* charactersIgnoringModifiers = nullptr);
   // A modifier change: also sets the hardware modifier state to the flags.
   static void flagsChanged(NSWindow* window, NSEventModifierFlags flags, unsigned short keyCode = 0,
                            Delivery delivery = Delivery::Send);
   // Delivers a ready event (the caller keeps its reference).
   static void send(NSEvent* event);
   static void post(NSEvent* event);
   // Main thread: dispatches every event queued so far and runs the main run loop's due
   // timers and queued blocks once, without waiting; then displays the dirty windows.
   static void processEvents();
   // Main thread: runs the application (NSApplication::run) until it is stopped or `seconds`
   // pass; true when it was stopped.
   static bool runApplicationFor(double seconds);

   // What windows show -------------------------------------------------------------------------
   // Draws every dirty view of every visible window now.
   static void displayAll();
   // The window that takes the keyboard now (the application's key window), or null: where
   // tests of the layers above the OS layer send their input.
   static NSWindow* keyWindow();
   // A backing-store pixel, premultiplied 0xAARRGGBB; x, y in device pixels, rows counted from
   // the top of the content. 0 outside the store.
   static uint32_t pixel(NSWindow* window, int x, int y);
   // The last frame an OpenGL content view of the window (a video window's) showed, rows
   // top-down, 0xAARRGGBB; empty (and 0 x 0) without one. Read while no thread draws into it.
   static std::vector<uint32_t> openGLPicture(NSWindow* window, int& width, int& height);
   // The view's dirty rectangles (view coordinates) waiting to be drawn.
   static std::vector<NSRect> dirtyRects(NSView* view);

   // The display ----------------------------------------------------------------------------------
   // Shows the windows on the X display of that name from now on (null: on none), in place of
   // the back end chosen at start-up; every window's backing store is made afresh (and
   // redrawn), and the windows ordered in show there. False (and no change) when the display
   // cannot be reached. The screens become the display's.
   static bool useDisplay(const char* name);

   // Cursors -------------------------------------------------------------------------------------
   // The cursor shown now (the arrow until another is set): its stock shape, or for an image
   // cursor (stock None) the image's size; the hot spot from the top-left corner.
   struct CursorShown
   {
      NSCursor::Stock stock = NSCursor::Stock::Arrow;
      NSSize imageSize{0, 0};
      NSPoint hotSpot{0, 0};
   };
   static CursorShown currentCursor();
   static int cursorHideCount();
   static bool isCursorHidden() { return cursorHideCount() > 0; }
   static size_t cursorStackDepth();

   // Drags -----------------------------------------------------------------------------------------
   struct DropResult
   {
      bool accepted = false;    // a destination took part and answered an operation
      NSDragOperation operation = NSDragOperationNone; // what draggingUpdated answered
      bool prepared = false;    // prepareForDragOperation answered yes
      bool performed = false;   // performDragOperation answered yes
   };
   // Files dragged onto the window at a point in its base coordinates: the dragging pasteboard
   // gets the paths (NSFilenamesPboardType), and the registered view under the point gets
   // draggingEntered, draggingUpdated, then (when an operation was answered) prepare, perform
   // and conclude, or draggingExited. `fromThisProcess` gives the drag a dragging source (the
   // drag in progress's, or a stand-in that offers copy).
   static DropResult dropFiles(NSWindow* window, NSPoint windowPoint, const std::vector<std::string>& paths,
                               bool fromThisProcess);
   // The drag this process started and that has not ended; null when none.
   static NSDraggingSession* draggingSession();
   // Ends the drag with the left button's release: the taps see the left-mouse-up first; then
   // the destination under the point (inside: a registered view of the window, offered the
   // source's mask for within the application; outside: another application that takes a
   // copy when the mask for outside offers one) decides the operation, and the source hears
   // draggingSessionEndedAtPoint. Returns the operation; none when no drag is in progress.
   static NSDragOperation endDragInside(NSWindow* window, NSPoint windowPoint);
   static NSDragOperation endDragOutside(NSPoint screenPoint);
   // Whether CGEventTapCreate succeeds (yes by default).
   static void setEventTapsAllowed(bool allowed);
   static size_t eventTapCount();

   // Input method -------------------------------------------------------------------------------
   // Starts or changes a composition in the view's input context: the client's setMarkedText
   // with the text, selection at its end.
   static void composeText(NSView* view, const std::string& markedText);
   // Commits the composition: the client's insertText with its text.
   static void commitComposition(NSView* view);

   // The application ------------------------------------------------------------------------------
   // What NSApplication::terminate runs on NSTerminateNow; null restores the default (exit 0).
   static void setTerminationHook(std::function<void()> hook);
   // How many times the application was asked to hide.
   static int hideCount();

   // Back to a fresh window server: no application (the next sharedApplication call makes
   // one), no windows listed, no queued events, one default screen, the pointer at (0, 0) with
   // nothing pressed, the arrow cursor shown, no drag, taps allowed and forgotten, the default
   // termination hook, no display. Objects made before are not deleted by it (other than the
   // application).
   static void reset();

private:
   friend class NSApplication;
   friend class NSCursor;
   friend class NSView;

   static void runTaps(NSEvent* event);
   static void terminateNow();
   static void noteHide();
   static void beginDrag(NSDraggingSession* session);
};
