#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/PtrFwd.h"
#include "OS/NormalisedRGB.h"
#include "OS/ZbExport.h"
#include "OS/iRootWindow.h"
#include "OS/iSystemInfo.h"
#include "misc/IdStamp.h"
#include "misc/UIString.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/toolkit/iWallpaperProvider.h"
#include "Zb/Callback.h"
#include "Zb/NotifierBase.h"
#include "Zb/NotifyMsg.h"

#include <vector>

class Canvas;
class EventHandler;
class Glob;
class iHostImage;
class iFont;

// The event-queue handler: called once per turn of the loop; it takes events with
// event_receive and answers 0 (not handled), non-zero (handled), 3 (the exit is allowed:
// the loop ends).
using GlibEventQueueHandler = int (*)();

// Installs the handler called each turn; returns the one before. Null: the toolkit takes
// and dispatches events itself.
TOOLKIT_API GlibEventQueueHandler setGlibEventQueueHandler(GlibEventQueueHandler handler);
TOOLKIT_API GlibEventQueueHandler getGlibEventQueueHandler();

// Creates the root window through the OS layer's window manager from the record, puts it
// behind the root canvas, calls the record's event handler's init, and runs the event loop
// until a shut-down request (Glib::sendShutdownRequestMessage, the message
// "exit_cobaltrine" to the root canvas, or a handler answer of 3). A turn runs the queued
// user-interface calls, then the event-queue handler once and again while events wait.
// The root canvas ticks (type 0x1001) every 40 ms. Returns 0 when the loop has ended, -1
// when no root window could be made. Main thread.
TOOLKIT_API int glib_init(iRootWindow::InitArgs& args, Zb::Ptr<iWallpaperProvider> wallpaper);

// The root canvas: exists from the first call, with the window once glib_init made it.
TOOLKIT_API Canvas* glib_rootcanvas();
// The root window's content size in pixels; 0 without a root window.
TOOLKIT_API int glib_getRootWindowWidth();
TOOLKIT_API int glib_getRootWindowHeight();
// Whether the root window shows the desktop's title bar; false without a root window.
TOOLKIT_API bool glib_rootWindowHasTitleBar();
// The colour of the root canvas where no wallpaper covers it; panels standing on the root
// canvas take it to match the canvas behind the windows.
TOOLKIT_API NormalisedRGB glib_rootColour();
// Shows or hides the desktop's title bar of the root window.
TOOLKIT_API void glib_setUseWindowsTitleBar(bool use);
// Minimises the root window (a false argument does nothing: the desktop restores it).
TOOLKIT_API void glib_setRootWindowMinimised(bool minimised);
// The number of screens (Glib::getMonitors).
TOOLKIT_API int glib_getNumMonitors();
TOOLKIT_API bool glib_rootWindowIsMinimized();
// Whether the wallpaper may be fetched again when the root window changes size.
TOOLKIT_API void glib_setRootTextureChangeEnabled(bool enabled);
TOOLKIT_API bool glib_rootTextureChangeEnabled();
// Puts the texture behind the root canvas in place of the wallpaper glib_init was given
// (null: none), repaints the root window and, with `notify`, issues the root texture
// notification (Glib::kRootTextureChangedNotification).
TOOLKIT_API void glib_setRootTexture(const Zb::Ptr<iWallpaperProvider>& texture, bool notify);
// The root texture's image at the root window's size; null without a texture or a window.
TOOLKIT_API Zb::Ptr<iHostImage> glib_rootTexture();
// Draws the part of a root-sized texture that lies behind the widget, over the whole widget
// (from its draw).
TOOLKIT_API void glib_textureRect(Glob* glob, const Zb::Ptr<iHostImage>& texture);
// The handler that files dropped on the root window go to (not owned; null for none).
TOOLKIT_API void glib_setFileDragDropHandler(EventHandler* handler);
// The front-most visible, pickable widget at a point in root coordinates; null for none.
TOOLKIT_API Glob* getOverlappedAtPosn(const XY<int>& rootPoint);
TOOLKIT_API EventHandler* glib_getFileDragDropHandler();

// Mouse buttons held now, from the last mouse events seen (bit 0 left, 1 right, 2 other).
TOOLKIT_API unsigned getMouseClickState();
// The y at which text of the font, anchored at the top of its line, sits centred in a box
// of the height (y up).
TOOLKIT_API int getFontYOffset(int height, const Zb::Ptr<iFont>& font);

// Screen refreshes: counted, refresh_on undoes one refresh_off.
TOOLKIT_API void refresh_off();
TOOLKIT_API void refresh_on();
TOOLKIT_API bool refresh_is_on();
// The same counted switch under the names the editing commands use.
inline void glib_refresh_off()
{
   refresh_off();
}
inline void glib_refresh_on()
{
   refresh_on();
}

// The widget backup level: negative while widget layouts may not be saved. 0 at first.
TOOLKIT_API int get_glob_backup_level();
TOOLKIT_API void set_glob_backup_level(int level);
// The poll mode: 3 while a modal poll runs. 0 at first.
TOOLKIT_API int poll_get_mode();
TOOLKIT_API void poll_set_mode(int mode);

// Shows a message to the user (here: recorded in the journal as "makeMessage" with its
// text, or title and text, and logged).
TOOLKIT_API void makeMessage(const UIString& text);
TOOLKIT_API void makeMessage(const UIString& title, const UIString& text);

// A further root window (a full-screen video window) with its own root canvas: mouse events
// its handler (a RootWindowEventHandler) makes carry that root, find their widgets on it,
// and what no widget takes goes to the canvas's client; its top-level widgets are drawn off
// screen (see Canvas). Remove it before the canvas goes. User-interface thread.
TOOLKIT_API void glib_addRootWindow(Canvas* canvas, const Zb::Ptr<iEventHandler>& handler);
TOOLKIT_API void glib_removeRootWindow(Canvas* canvas);
// The root canvas the pointer was last over (the main root canvas until a mouse event came)
// and the pointer's position there, y up.
TOOLKIT_API Canvas* glib_getMouseCanvas();
TOOLKIT_API XY<int> glib_getMousePos();
// Where a new top-level window of the size opens: centred on the root canvas, kept inside it
// (bottom-left corner, root coordinates, y up).
TOOLKIT_API XY<int> glib_getPosForWindow(const XY<int>& size);

// The mouse-context logic: while on (at first), the pointer's cursor follows the widget under
// it (updateMouseCursor); off, the cursor last set stays.
TOOLKIT_API void glib_enableMouseContextLogic(bool enable);
TOOLKIT_API bool glib_mouseContextLogicEnabled();
// The toolkit's cursor numbers that its widgets ask for (Glob::contextCursor).
namespace GlibCursor {
constexpr int kArrow = 0;
constexpr int kIBeam = 1;          // over text that can be typed in
constexpr int kResizeLeftRight = 2; // over a bar dragged sideways
constexpr int kResizeUpDown = 3;    // over a bar dragged up and down
constexpr int kPointingHand = 20;   // over what a click opens or chooses
constexpr int kPicker = 26;         // while a region of the screen is picked
} // namespace GlibCursor

// The toolkit's cursor by number (GlibCursor; any other number is the arrow); the number
// last set. The OS layer's cursor follows when a root window exists.
TOOLKIT_API void glib_setCursor(int cursor);
TOOLKIT_API int glib_getCursor();
// The icon file that draws a cursor (a name of the icon folder); empty for the arrow and
// numbers without a picture.
TOOLKIT_API LightweightString<wchar_t> glib_getCursorFile(int cursor);

// Deletes every top-level widget (of the root canvas when canvas is null); the flag is
// kept for the toolkit (journalled as "deleteAllGlobs" with it).
TOOLKIT_API void deleteAllGlobs(bool flag, Canvas* canvas);

// Runs the action later on the user-interface thread (at the loop's next turn, or by
// Glib::runPendingCalls).
TOOLKIT_API void defer(const Zb::Ptr<iExecutableAction>& action);

namespace Glib {

// The screens, one entry each (the OS layer's system information; main thread).
TOOLKIT_API std::vector<iSystemInfo::MonitorInfo> getMonitors();

// Hears every mouse move the toolkit dispatches, of any root window (general type, no
// payload), and every button press and release of the window server (a
// WrappedData<MouseEvent> payload, heard before the toolkit dispatches it), on the
// user-interface thread; the guard ends the registration.
TOOLKIT_API Zb::Ptr<Zb::Guard> addMouseListener(const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback);

// The mouse events of the window server, as it delivers them (before they join the toolkit's
// queue): every move (no payload) and every button press and release (a WrappedData<MouseEvent>
// payload) reach the mouse listeners, general type, on the user-interface thread.
TOOLKIT_API void noteWindowServerMouse(const Zb::Ptr<iObject>& mouseEvent);

// The canvas of the widget that a drawn pointer stands over (the destination of clicks made
// for it). A canvas whose widget has gone reads as none. User-interface thread.
class TOOLKIT_API MouseContainmentManager
{
public:
   MouseContainmentManager();
   ~MouseContainmentManager();
   void setCanvas(Canvas* canvas);
   Canvas* getCanvas() const;
   void clear() { setCanvas(nullptr); }

private:
   Canvas* canvas_ = nullptr;
   IdStamp stamp_;
};

// Holds screen updates back while it lives (refresh_off, then refresh_on).
class TOOLKIT_API UpdateDeferrer
{
public:
   explicit UpdateDeferrer(Canvas* canvas);
   ~UpdateDeferrer();
   UpdateDeferrer(const UpdateDeferrer&) = delete;
   UpdateDeferrer& operator=(const UpdateDeferrer&) = delete;
};

// Asks the loop of glib_init to end after the current turn; any thread.
TOOLKIT_API void sendShutdownRequestMessage();
TOOLKIT_API bool shutdownRequested();
// Sets the mouse cursor for what lies under the pointer; `force` even when unchanged.
TOOLKIT_API void updateMouseCursor(bool force);
TOOLKIT_API unsigned mouseCursorUpdateCount();
// The paints of the root window so far (any thread may read it).
TOOLKIT_API unsigned rootPaintCount();
// The toolkit's default font of a kind (0 the standard text font).
TOOLKIT_API Zb::Ptr<iFont> getDefaultFont(int kind);
// A font by family name at a size in points, kept for later calls; a family the system does
// not have gives its nearest match (the default font when nothing is near).
TOOLKIT_API Zb::Ptr<iFont> loadFont(const LightweightString<wchar_t>& name, int size);

// Test pumps, main thread: run the queued user-interface calls (their number)...
TOOLKIT_API unsigned runPendingCalls();
// ... and one turn of the loop without a window: the queued calls, then the event-queue
// handler once and again while events wait (at most `limit` calls). Returns the handler
// calls made.
TOOLKIT_API unsigned runTurn(unsigned limit = 1000);
// Back to the state before glib_init: no shut-down request, no handler, empty queues,
// refreshes on, levels 0 (tests).
TOOLKIT_API void resetForTesting();

} // namespace Glib
