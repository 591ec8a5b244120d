/*
 * Builds input events and answers questions about the present input state. Each factory has make()
 * fill the common fields and then sets those of its own kind; the others keep their defaults from
 * the class. The state queries each copy one value under hardwareLock, so two calls in a row may
 * describe different moments.
 */
#include "platform/AppKit/NSEvent.h"

#include "platform/AppKit/NSApplication.h"
#include "platform/AppKit/NSTrackingArea.h"
#include "platform/AppKit/WindowServerState.h"
#include "platform/mach/mach_time.h"

NSEvent::~NSEvent()
{
   // Null except in events from enterExitEventWithType().
   NSRelease(trackingArea_);
}

// The graphics context is stored without a reference, so whoever reads context() relies on its
// owner to keep it alive. The type is stored as given, without a check that it fits the factory
// used.
NSEvent* NSEvent::make(NSEventType type, NSPoint location, NSEventModifierFlags flags, NSTimeInterval timestamp,
                       NSInteger windowNumber, NSGraphicsContext* context)
{
   auto* event = new NSEvent;
   event->type_ = type;
   event->location_ = location;
   event->flags_ = flags;
   event->timestamp_ = timestamp;
   event->windowNumber_ = windowNumber;
   event->context_ = context;
   return event;
}

NSEvent* NSEvent::mouseEventWithType(NSEventType type, NSPoint location, NSEventModifierFlags flags,
                                     NSTimeInterval timestamp, NSInteger windowNumber, NSGraphicsContext* context,
                                     NSInteger eventNumber, NSInteger clickCount, float pressure)
{
   NSEvent* event = make(type, location, flags, timestamp, windowNumber, context);
   event->eventNumber_ = eventNumber;
   event->clickCount_ = clickCount;
   event->pressure_ = pressure;
   return event;
}

NSEvent* NSEvent::keyEventWithType(NSEventType type, NSPoint location, NSEventModifierFlags flags,
                                   NSTimeInterval timestamp, NSInteger windowNumber, NSGraphicsContext* context,
                                   const std::u16string& characters, const std::u16string& charactersIgnoringModifiers,
                                   bool isARepeat, unsigned short keyCode)
{
   NSEvent* event = make(type, location, flags, timestamp, windowNumber, context);
   // Both strings are copied, so the event does not depend on the caller's strings while it waits
   // in a queue.
   event->characters_ = characters;
   event->charactersIgnoringModifiers_ = charactersIgnoringModifiers;
   event->isARepeat_ = isARepeat;
   event->keyCode_ = keyCode;
   return event;
}

NSEvent* NSEvent::otherEventWithType(NSEventType type, NSPoint location, NSEventModifierFlags flags,
                                     NSTimeInterval timestamp, NSInteger windowNumber, NSGraphicsContext* context,
                                     short subtype, NSInteger data1, NSInteger data2)
{
   NSEvent* event = make(type, location, flags, timestamp, windowNumber, context);
   event->subtype_ = subtype;
   event->data1_ = data1;
   event->data2_ = data2;
   return event;
}

NSEvent* NSEvent::enterExitEventWithType(NSEventType type, NSPoint location, NSEventModifierFlags flags,
                                         NSTimeInterval timestamp, NSInteger windowNumber,
                                         NSGraphicsContext* context, NSInteger eventNumber,
                                         NSTrackingArea* trackingArea)
{
   NSEvent* event = make(type, location, flags, timestamp, windowNumber, context);
   event->eventNumber_ = eventNumber;
   // The event may be handled long after it was made; its own reference keeps the tracking area
   // alive until then.
   event->trackingArea_ = NSRetain(trackingArea);
   return event;
}

NSEvent* NSEvent::scrollWheelEventWithLocation(NSPoint location, NSEventModifierFlags flags, NSTimeInterval timestamp,
                                               NSInteger windowNumber, CGFloat scrollingDeltaX,
                                               CGFloat scrollingDeltaY)
{
   NSEvent* event = make(NSEventTypeScrollWheel, location, flags, timestamp, windowNumber, nullptr);
   // One stored pair serves both deltaX()/deltaY() and the scrolling deltas, so the two always
   // agree.
   event->deltaX_ = scrollingDeltaX;
   event->deltaY_ = scrollingDeltaY;
   return event;
}

NSUInteger NSEvent::pressedMouseButtons()
{
   auto& state = WindowServerState::get();
   // The guard lives until the return value has been copied, so the read is covered too.
   std::lock_guard<std::mutex> hold(state.hardwareLock);
   return state.pressedButtons;
}

NSPoint NSEvent::mouseLocation()
{
   auto& state = WindowServerState::get();
   std::lock_guard<std::mutex> hold(state.hardwareLock);
   return state.mouseLocation;
}

NSEventModifierFlags NSEvent::currentModifierFlags()
{
   auto& state = WindowServerState::get();
   std::lock_guard<std::mutex> hold(state.hardwareLock);
   // Drops the low 16 bits: 0x20102 becomes 0x20000, Shift alone. Flags given to an event factory
   // are stored unmasked.
   return state.modifierFlags & NSEventModifierFlagDeviceIndependentFlagsMask;
}

NSTimeInterval NSEvent::systemUptime()
{
   mach_timebase_info_data_t base{};
   mach_timebase_info(&base);
   // Ticks times numer / denom are nanoseconds: with 125 / 3, 24,000,000 ticks make 1e9 ns, or 1
   // second. Converting to double before multiplying avoids integer overflow in the product.
   return double(mach_absolute_time()) * double(base.numer) / double(base.denom) / 1e9;
}

NSWindow* NSEvent::window() const
{
   // NSApp only looks the application up, so asking an event for its window does not create one.
   // The event holds just the number and does not keep the window alive; the lookup runs afresh on
   // each call and may later give null.
   NSApplication* application = NSApp;
   return application ? application->windowWithWindowNumber(windowNumber_) : nullptr;
}
