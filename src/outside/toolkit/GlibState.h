#pragma once

// Toolkit-internal: the loop's shared state, for the toolkit's own sources only.

#include "OS/Ptr.h"

class Glob;
class iRootWindow;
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

// The root canvas's widget.
Glob* rootGlob();

// The user-interface thread becomes the calling thread (glib_init).
void setUIThreadToCaller();
// Runs the user-interface calls queued so far; their number.
unsigned runPendingCalls();
unsigned pendingCallCount();
void clearPendingCalls();

} // namespace GlibState
