#pragma once

#include "platform/CoreFoundation/CFMachPort.h"
#include "platform/CoreGraphics/CGGeometry.h"

#include <cstdint>

// Low-level input events of the window server: the modifier state of the (simulated) keyboard,
// and event taps.
//
// Event taps: a tap is a Mach port (CFMachPortRef). While a tap is enabled, its port valid and
// its run-loop source (CFMachPortCreateRunLoopSource) in the main thread's run loop, the
// window server calls it, on the main thread, for every event of a type in its mask before the
// application dispatches the event. Only listen-only taps exist: the callback's answer is
// ignored. Taps inserted at the head are called before those appended at the tail. Release
// the port (CFRelease) after CFMachPortInvalidate when done.

using CGEventFlags = uint64_t;

enum : CGEventFlags
{
   kCGEventFlagMaskAlphaShift = 0x10000,
   kCGEventFlagMaskShift = 0x20000,
   kCGEventFlagMaskControl = 0x40000,
   kCGEventFlagMaskAlternate = 0x80000,
   kCGEventFlagMaskCommand = 0x100000,
   kCGEventFlagMaskNumericPad = 0x200000
};

enum CGEventSourceStateID : int32_t
{
   kCGEventSourceStatePrivate = -1,
   kCGEventSourceStateCombinedSessionState = 0,
   kCGEventSourceStateHIDSystemState = 1
};

// The modifier keys held now.
CGEventFlags CGEventSourceFlagsState(CGEventSourceStateID state);

// A virtual key code of the keyboard (the position of a key, not its character).
using CGKeyCode = uint16_t;
// Whether the key is held now: a key-down event of it reached the window server and no
// key-up since.
bool CGEventSourceKeyState(CGEventSourceStateID state, CGKeyCode key);

// Event types: the same numbers as the application kit's.
enum CGEventType : uint32_t
{
   kCGEventNull = 0,
   kCGEventLeftMouseDown = 1,
   kCGEventLeftMouseUp = 2,
   kCGEventRightMouseDown = 3,
   kCGEventRightMouseUp = 4,
   kCGEventMouseMoved = 5,
   kCGEventLeftMouseDragged = 6,
   kCGEventRightMouseDragged = 7,
   kCGEventKeyDown = 10,
   kCGEventKeyUp = 11,
   kCGEventFlagsChanged = 12,
   kCGEventScrollWheel = 22,
   kCGEventOtherMouseDown = 25,
   kCGEventOtherMouseUp = 26,
   kCGEventOtherMouseDragged = 27
};

using CGEventMask = uint64_t;

constexpr CGEventMask CGEventMaskBit(CGEventType type)
{
   return CGEventMask(1) << type;
}

enum CGEventTapLocation : uint32_t
{
   kCGHIDEventTap = 0,
   kCGSessionEventTap = 1,
   kCGAnnotatedSessionEventTap = 2
};

enum CGEventTapPlacement : uint32_t
{
   kCGHeadInsertEventTap = 0,
   kCGTailAppendEventTap = 1
};

enum CGEventTapOptions : uint32_t
{
   kCGEventTapOptionDefault = 0,
   kCGEventTapOptionListenOnly = 1
};

// An event as a tap sees it: valid for the call only.
struct __CGEvent;
using CGEventRef = __CGEvent*;
using CGEventTapProxy = struct __CGEventTapProxy*;
using CGEventTapCallBack = CGEventRef (*)(CGEventTapProxy proxy, CGEventType type, CGEventRef event, void* userInfo);

CGEventType CGEventGetType(CGEventRef event);
// Global screen coordinates, top-left origin of the primary screen (as CoreGraphics counts).
CGPoint CGEventGetLocation(CGEventRef event);
CGEventFlags CGEventGetFlags(CGEventRef event);

// A new tap, enabled, owned by the caller; null when taps are refused (the simulation can
// refuse them, as the platform does without the accessibility permission) or the callback is
// null. Only listen-only taps are supported: other options are refused too.
CFMachPortRef CGEventTapCreate(CGEventTapLocation tap, CGEventTapPlacement place, CGEventTapOptions options,
                               CGEventMask eventsOfInterest, CGEventTapCallBack callback, void* userInfo);
void CGEventTapEnable(CFMachPortRef tap, bool enable);
bool CGEventTapIsEnabled(CFMachPortRef tap);
