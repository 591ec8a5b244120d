#pragma once

#include "platform/AppKit/NSEvent.h"
#include "platform/Foundation/NSGeometry.h"

#include <functional>
#include <mutex>
#include <vector>

class NSCursor;
class NSDraggingSession;
class NSScreen;

// The simulated window server's state, shared by the application kit's classes; callers use
// WindowServer. The hardware state is read from any thread (under its lock); everything else
// belongs to the main thread.
struct WindowServerState
{
   static WindowServerState& get();

   // Hardware.
   std::mutex hardwareLock;
   NSPoint mouseLocation;
   NSUInteger pressedButtons = 0;
   NSEventModifierFlags modifierFlags = 0;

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

   void resetScreens();
};

// The event taps (CGEvent.cpp).
void deliverToEventTaps(NSEvent* event);
void setEventTapsAllowed(bool allowed);
size_t liveEventTapCount();
void forgetEventTaps();
