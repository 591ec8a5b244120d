#pragma once

// Toolkit-internal: the loop's shared state, for the toolkit's own sources only.

#include "OS/PtrFwd.h"
#include "OS/Rectangle.h"
#include "OS/XY.h"

class Canvas;
class Glob;
class iRootWindow;
class iHostImage;
class iWallpaperProvider;

namespace GlibState {

// The root window made by glib_init, or null.
iRootWindow* rootWindow();
void setRootWindow(iRootWindow* window);

// Wakes the loop of glib_init (posts a user message to the root window); nothing without one.
void wakeLoop();
// The wake posted by wakeLoop has arrived.
void noteWoken();

// One turn: queued calls, then the event-queue handler while events wait. Returns the
// handler calls made.
unsigned runTurn(unsigned limit);

// Mouse buttons held, kept from the mouse events seen.
void setMouseButtons(unsigned buttons);

// The wallpaper of the root window.
Zb::Ptr<iWallpaperProvider> wallpaper();
void setWallpaper(const Zb::Ptr<iWallpaperProvider>& wallpaper);
// Drops the image fetched from the wallpaper (a new loop brings a new provider).
void forgetWallpaperImage();
// The wallpaper's image for a root of that size: fetched once, and again when the size
// changes while texture changes are enabled; null without a wallpaper.
Zb::Ptr<iHostImage> wallpaperImage(const XY<int>& size);

// The root canvas's widget.
Glob* rootGlob();
// The front-most visible, pickable widget under a root point; null for none.
Glob* widgetAt(const XY<int>& rootPoint);
// The pointer's last position (root coordinates), from the mouse events dispatched.
XY<int> mousePos();
// Asks the root window to repaint a rectangle of its content (top-down); nothing without one.
// The window gathers the areas asked for and paints them once, at the end of the turn.
void invalidateRootRect(const Zb::Rectangle<int>& rect);
// A paint of the root window ended; their number so far.
void notePaint();
unsigned paintCount();
// The top-left corner of the window's content on the screen (top-down): the widgets' root.
XY<int> contentOrigin(const iRootWindow& window);
// The size of the window's content, which the root widget takes.
XY<int> contentSize(const iRootWindow& window);

// Added root canvases (glib_addRootWindow), user-interface thread only.
bool isAddedRoot(const Canvas* canvas);
// A widget of the added root changed: the root presents its canvases after the turn.
void notePresentWanted(Canvas* root);
// Has every added root that wants it present its updated canvases (end of a turn).
void presentAddedRoots();
// The root canvas the pointer is over and its position there (y up), as the last mouse
// event of a root window said; tells the canvases it left and entered.
void setMouseRoot(Canvas* root, const XY<int>& position);
// The pointer's position from a mouse event dispatched to the widgets (root coordinates).
void setMousePos(const XY<int>& position);
// A mouse move is being dispatched: the mouse listeners hear of it.
void noteMouseMove();
// While the mouse-context logic is on, the cursor becomes the one the widget under the
// pointer asks for at that root point (the arrow over no widget).
void showContextCursor(Glob* under, const XY<int>& rootPoint);

// The user-interface thread becomes the calling thread (glib_init).
void setUIThreadToCaller();
// Runs the user-interface calls queued so far; their number.
unsigned runPendingCalls();
unsigned pendingCallCount();
void clearPendingCalls();

} // namespace GlibState
