#pragma once

#include "platform/Foundation/NSGeometry.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <xcb/xcb.h>

class NSDraggingSession;
class NSWindow;

// Drag and drop between the X11 back end's windows and other X clients, by the XDND protocol
// (versions 3 to 5), with files as "text/uri-list".
//
// - Drops in: every top-level window is XdndAware (version 5). A drag that offers
//   "text/uri-list" is followed through the window server as a drag from another application
//   (the registered view under the pointer hears entered, updated, exited); each XdndPosition
//   is answered with an XdndStatus that accepts exactly when that view takes the drag, so the
//   source's pointer shows where a drop is taken. The list is asked for at the first position
//   (a list without a local file refuses the drag) and again at the drop when it has not come;
//   the drop goes to the view as the window server's file drop (the dragging pasteboard holding
//   the paths), and the source hears XdndFinished.
// - Drags out: the window server's drag in progress owns XdndSelection and holds the pointer;
//   the XdndAware window under it hears XdndEnter, XdndPosition and, at the release, XdndDrop,
//   and is given the files as "text/uri-list". The event taps see the release first (files
//   still being written are waited for), and the drag ends when the target has finished, or at
//   once where nothing takes it. Over the program's own windows it ends as a drag within the
//   application.
//
// Main thread only; the display calls it with every X event first.
class X11Dnd
{
public:
   // What the display gives.
   struct Host
   {
      xcb_connection_t* c = nullptr;
      xcb_window_t root = 0;
      std::function<NSWindow*(xcb_window_t)> windowOf; // null for windows not ours
      std::function<xcb_window_t(NSWindow*)> idOf;     // 0 when it has no X window
      // The point of the window at (x, y) from its content's top-left, in base coordinates.
      std::function<std::optional<NSPoint>(NSWindow*, int x, int y)> pointIn;
      // A point of X's screen in global coordinates.
      std::function<NSPoint(int x, int y)> globalOf;
      // The pointer's shape while dragging out: where a drop is taken or not.
      std::function<xcb_cursor_t(bool taken)> dragCursor;
      // After waiting for a reply: the events read meanwhile wait in the connection's queue.
      std::function<void()> scheduleDrain;
   };

   explicit X11Dnd(Host host);
   ~X11Dnd();
   X11Dnd(const X11Dnd&) = delete;
   X11Dnd& operator=(const X11Dnd&) = delete;

   // A top-level window was made: it takes drops.
   void windowMade(xcb_window_t id);
   // The window is going: drags over it or from it are forgotten.
   void windowGone(xcb_window_t id);
   // True when the event belongs to a drag (a drag protocol message, the selection's traffic,
   // pointer input while dragging out); nothing else is to be done with it then.
   bool handle(const xcb_generic_event_t* event);
   // The window server began a drag: it is taken over the X display from now on.
   void dragBegan(NSDraggingSession* session);

   // The local paths of a "text/uri-list": its lines that are file addresses of this machine
   // ("file:///p", "file://localhost/p", "file://<this host>/p", "file:/p"), percent-decoded,
   // in order. Comment lines are skipped; any other address, or one that does not decode to an
   // absolute path (a bad escape, a control character raw or escaped, a fragment), is left out and named in
   // `refused`.
   static std::vector<std::string> pathsOfUriList(const std::string& list, std::vector<std::string>* refused = nullptr);
   // The one log line that says which addresses of a drop were left out: how many, and the
   // first (cut short, its control characters escaped).
   static std::string refusalLine(const std::vector<std::string>& refused);
   // The "text/uri-list" that offers the paths: their file addresses, each ended by CR LF.
   static std::string uriListOf(const std::vector<std::string>& paths);

   struct State;

private:
   std::unique_ptr<State> state_;
};
