#pragma once

#include "platform/Foundation/NSGeometry.h"
#include "platform/Foundation/NSObject.h"

#include <string>

class NSGraphicsContext;
class NSTrackingArea;
class NSWindow;

// Platform event types, with the platform's numbers.
enum NSEventType : NSUInteger
{
   NSEventTypeLeftMouseDown = 1,
   NSEventTypeLeftMouseUp = 2,
   NSEventTypeRightMouseDown = 3,
   NSEventTypeRightMouseUp = 4,
   NSEventTypeMouseMoved = 5,
   NSEventTypeLeftMouseDragged = 6,
   NSEventTypeRightMouseDragged = 7,
   NSEventTypeMouseEntered = 8,
   NSEventTypeMouseExited = 9,
   NSEventTypeKeyDown = 10,
   NSEventTypeKeyUp = 11,
   NSEventTypeFlagsChanged = 12,
   NSEventTypeApplicationDefined = 15,
   NSEventTypeScrollWheel = 22,
   NSEventTypeOtherMouseDown = 25,
   NSEventTypeOtherMouseUp = 26,
   NSEventTypeOtherMouseDragged = 27
};

using NSEventModifierFlags = NSUInteger;

enum : NSEventModifierFlags
{
   NSEventModifierFlagCapsLock = 0x10000,
   NSEventModifierFlagShift = 0x20000,
   NSEventModifierFlagControl = 0x40000,
   NSEventModifierFlagOption = 0x80000,
   NSEventModifierFlagCommand = 0x100000,
   NSEventModifierFlagNumericPad = 0x200000,
   NSEventModifierFlagDeviceIndependentFlagsMask = 0xffff0000UL
};

// Characters of the function keys, as key events carry them (UTF-16 private-use units).
enum : char16_t
{
   NSUpArrowFunctionKey = 0xF700,
   NSDownArrowFunctionKey = 0xF701,
   NSLeftArrowFunctionKey = 0xF702,
   NSRightArrowFunctionKey = 0xF703,
   NSF1FunctionKey = 0xF704,
   NSInsertFunctionKey = 0xF727,
   NSDeleteFunctionKey = 0xF728,
   NSHomeFunctionKey = 0xF729,
   NSBeginFunctionKey = 0xF72A,
   NSEndFunctionKey = 0xF72B,
   NSPageUpFunctionKey = 0xF72C,
   NSPageDownFunctionKey = 0xF72D
};

// An input event. Immutable once made; may be handed between threads (postEvent).
//
// The factories answer a new event holding one reference, which the caller owns and releases.
// Locations are in the window's base coordinates (bottom-left of the window, y up), or screen
// coordinates when the window number is 0. Timestamps are seconds since system start, on the
// monotonic clock (NSEvent::systemUptime()).
class NSEvent : public NSObject
{
public:
   static NSEvent* mouseEventWithType(NSEventType type, NSPoint location, NSEventModifierFlags flags,
                                      NSTimeInterval timestamp, NSInteger windowNumber, NSGraphicsContext* context,
                                      NSInteger eventNumber, NSInteger clickCount, float pressure);
   // `characters` as typed (modifiers applied), `charactersIgnoringModifiers` as the key gives
   // them without modifiers other than Shift: UTF-16 units.
   static NSEvent* keyEventWithType(NSEventType type, NSPoint location, NSEventModifierFlags flags,
                                    NSTimeInterval timestamp, NSInteger windowNumber, NSGraphicsContext* context,
                                    const std::u16string& characters, const std::u16string& charactersIgnoringModifiers,
                                    bool isARepeat, unsigned short keyCode);
   // Application-defined and other kinds that carry a subtype and two data words.
   static NSEvent* otherEventWithType(NSEventType type, NSPoint location, NSEventModifierFlags flags,
                                      NSTimeInterval timestamp, NSInteger windowNumber, NSGraphicsContext* context,
                                      short subtype, NSInteger data1, NSInteger data2);
   // Entered and exited events of a tracking area (retained by the event).
   static NSEvent* enterExitEventWithType(NSEventType type, NSPoint location, NSEventModifierFlags flags,
                                          NSTimeInterval timestamp, NSInteger windowNumber,
                                          NSGraphicsContext* context, NSInteger eventNumber,
                                          NSTrackingArea* trackingArea);
   // Wheel events (the platform makes these through CGEvent; the simulation needs a factory).
   static NSEvent* scrollWheelEventWithLocation(NSPoint location, NSEventModifierFlags flags,
                                                NSTimeInterval timestamp, NSInteger windowNumber,
                                                CGFloat scrollingDeltaX, CGFloat scrollingDeltaY);

   // The simulated hardware: buttons held now (bit 0 left, bit 1 right, bit 2 other), the
   // pointer in global screen coordinates, the modifier keys held now. Any thread.
   static NSUInteger pressedMouseButtons();
   static NSPoint mouseLocation();
   static NSEventModifierFlags currentModifierFlags(); // the platform's class-side modifierFlags
   // Seconds since system start, the clock of event timestamps: the absolute-time clock.
   static NSTimeInterval systemUptime();

   NSEventType type() const { return type_; }
   NSPoint locationInWindow() const { return location_; }
   NSEventModifierFlags modifierFlags() const { return flags_; }
   NSTimeInterval timestamp() const { return timestamp_; }
   NSInteger windowNumber() const { return windowNumber_; }
   // The application's window of that number; null when there is none. Main thread.
   NSWindow* window() const;
   NSGraphicsContext* context() const { return context_; }

   // Key events; empty for every other kind.
   const std::u16string& characters() const { return characters_; }
   const std::u16string& charactersIgnoringModifiers() const { return charactersIgnoringModifiers_; }
   bool isARepeat() const { return isARepeat_; }
   unsigned short keyCode() const { return keyCode_; }

   // Mouse events.
   NSInteger eventNumber() const { return eventNumber_; }
   NSInteger clickCount() const { return clickCount_; }
   float pressure() const { return pressure_; }
   NSTrackingArea* trackingArea() const { return trackingArea_; }

   // Wheel events; 0 for every other kind.
   CGFloat scrollingDeltaX() const { return deltaX_; }
   CGFloat scrollingDeltaY() const { return deltaY_; }
   CGFloat deltaX() const { return deltaX_; }
   CGFloat deltaY() const { return deltaY_; }

   // Application-defined (and other) events.
   short subtype() const { return subtype_; }
   NSInteger data1() const { return data1_; }
   NSInteger data2() const { return data2_; }

private:
   // A new event with the fields every kind carries.
   static NSEvent* make(NSEventType type, NSPoint location, NSEventModifierFlags flags, NSTimeInterval timestamp,
                        NSInteger windowNumber, NSGraphicsContext* context);

   NSEvent() = default;
   ~NSEvent() override;

   NSEventType type_ = NSEventType(0);
   NSPoint location_;
   NSEventModifierFlags flags_ = 0;
   NSTimeInterval timestamp_ = 0;
   NSInteger windowNumber_ = 0;
   NSGraphicsContext* context_ = nullptr;
   std::u16string characters_;
   std::u16string charactersIgnoringModifiers_;
   bool isARepeat_ = false;
   unsigned short keyCode_ = 0;
   NSInteger eventNumber_ = 0;
   NSInteger clickCount_ = 0;
   float pressure_ = 0;
   NSTrackingArea* trackingArea_ = nullptr; // retained
   CGFloat deltaX_ = 0;
   CGFloat deltaY_ = 0;
   short subtype_ = 0;
   NSInteger data1_ = 0;
   NSInteger data2_ = 0;
};
