/*
 * Reports keyboard state and passes events to registered listen-only taps. Creation adds a tap to
 * one shared list and the destructor removes it, so an address found there belongs to a live tap.
 * Delivery turns an application event into a short-lived record and offers it to each tap in list
 * order. Keyboard state is read under the hardware lock, while the tap list has no lock of its
 * own.
 */
#include "platform/CoreGraphics/CGEvent.h"

#include "platform/AppKit/NSEvent.h"
#include "platform/AppKit/NSScreen.h"
#include "platform/AppKit/NSWindow.h"
#include "platform/AppKit/WindowServerState.h"
#include "platform/CoreFoundation/CFMachPortInternal.h"

#include <algorithm>
#include <vector>

struct __CGEvent
{
   CGEventType type;
   CGPoint location;
   CGEventFlags flags;
};

namespace {

struct EventTap : __CFMachPort
{
   ~EventTap() override;

   CGEventTapCallBack callback = nullptr;
   void* userInfo = nullptr;
   CGEventMask mask = 0;
   bool enabled = true;
};

// Live taps in calling order; main thread only, as the taps are.
std::vector<EventTap*>& taps()
{
   // Never freed, so a tap destroyed while the program exits still finds the list.
   static auto* const list = new std::vector<EventTap*>;
   return *list;
}

bool& tapsAllowed()
{
   static bool allowed = true;
   return allowed;
}

// Compares addresses without reading through the port, so a port that is no tap, or one already
// destroyed, gives null.
EventTap* asTap(CFMachPortRef port)
{
   auto& list = taps();
   const auto at = std::find(list.begin(), list.end(), static_cast<EventTap*>(port));
   return at == list.end() ? nullptr : *at;
}

EventTap::~EventTap()
{
   std::erase(taps(), this);
}

} // namespace

// The source argument is ignored, so every source reports the same flags.
CGEventFlags CGEventSourceFlagsState(CGEventSourceStateID)
{
   auto& state = WindowServerState::get();
   std::lock_guard<std::mutex> hold(state.hardwareLock);
   return state.modifierFlags & NSEventModifierFlagDeviceIndependentFlagsMask;
}

bool CGEventSourceKeyState(CGEventSourceStateID, CGKeyCode key)
{
   auto& state = WindowServerState::get();
   std::lock_guard<std::mutex> hold(state.hardwareLock);
   return std::find(state.keysDown.begin(), state.keysDown.end(), key) != state.keysDown.end();
}

CGEventType CGEventGetType(CGEventRef event)
{
   return event ? event->type : kCGEventNull;
}

CGPoint CGEventGetLocation(CGEventRef event)
{
   return event ? event->location : CGPoint{};
}

CGEventFlags CGEventGetFlags(CGEventRef event)
{
   return event ? event->flags : 0;
}

CFMachPortRef CGEventTapCreate(CGEventTapLocation, CGEventTapPlacement place, CGEventTapOptions options,
                               CGEventMask eventsOfInterest, CGEventTapCallBack callback, void* userInfo)
{
   if (!callback || !tapsAllowed() || options != kCGEventTapOptionListenOnly)
      return nullptr;
   auto* tap = new EventTap;
   tap->callback = callback;
   tap->userInfo = userInfo;
   tap->mask = eventsOfInterest;
   auto& list = taps();
   // The newest head insertion comes first: with A and then B put at the head, B is called before
   // A.
   if (place == kCGHeadInsertEventTap)
      list.insert(list.begin(), tap);
   else
      list.push_back(tap);
   return tap;
}

void CGEventTapEnable(CFMachPortRef port, bool enable)
{
   if (EventTap* tap = asTap(port))
      tap->enabled = enable;
}

bool CGEventTapIsEnabled(CFMachPortRef port)
{
   EventTap* tap = asTap(port);
   return tap && tap->enabled;
}

void deliverToEventTaps(NSEvent* event)
{
   if (!event)
      return;
   const auto type = CGEventType(event->type());
   // CGEventMaskBit shifts a 64-bit value by the type, and a shift of 64 or more is undefined.
   if (type >= 64)
      return;
   // Taps see global coordinates with the origin at the top-left of the primary screen.
   NSPoint global = event->locationInWindow();
   // Without a window the location is taken as screen coordinates already.
   if (event->windowNumber() != 0)
      if (NSWindow* window = event->window())
         global = window->convertPointToScreen(global);
   const std::vector<NSScreen*> screens = NSScreen::screens();
   const CGFloat primaryHeight = screens.empty() ? 0 : screens.front()->frame().size.height;
   // On a primary screen 900 high, a global y of 200 becomes 700.
   __CGEvent record{type, CGPoint{global.x, primaryHeight - global.y}, CGEventFlags(event->modifierFlags())};

   // A callback may create or release taps, which changes the list, so the loop walks a copy. A
   // tap created meanwhile is first called for the next event.
   std::vector<EventTap*> snapshot = taps();
   for (EventTap* tap : snapshot) {
      if (!asTap(tap))
         continue; // released by an earlier callback
      if (!tap->enabled || !(tap->mask & CGEventMaskBit(type)) || !CFMachPortIsScheduledOn(tap, CFRunLoopGetMain()))
         continue;
      // Keeps the tap alive if its own callback releases it.
      CFRetain(tap);
      tap->callback(nullptr, type, &record, tap->userInfo);
      CFRelease(tap);
   }
}

// Affects creation only; existing taps go on being called.
void setEventTapsAllowed(bool allowed)
{
   tapsAllowed() = allowed;
}

size_t liveEventTapCount()
{
   return taps().size();
}

// Disabled taps still count in liveEventTapCount, and CGEventTapEnable can turn them on again.
void forgetEventTaps()
{
   // The taps stay owned by their callers; they are only no longer called.
   for (EventTap* tap : taps())
      tap->enabled = false;
}
