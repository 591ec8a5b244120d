/*
 * Exercises listen-only event taps and the simulated modifier state. The fixture puts a recording
 * view into a window, and the tap callback writes to the same log as the view, so one vector shows
 * whether the tap or the application saw an event first. A tap hears events only while it is
 * enabled, its source is on the run loop and its port is valid. Tests release the port they get
 * from addTap(), while the fixture releases the source.
 */
#include "AppKitTestSupport.h"

#include "platform/CoreFoundation/CFRunLoop.h"
#include "platform/CoreGraphics/CGEvent.h"

using namespace AppKitTest;

namespace {

// Reaches the callback through its untyped info pointer, so it must outlive the tap.
struct TapLog
{
   std::vector<std::string>* log;
   std::vector<CGPoint> locations;
};

// Handing back the same event leaves it unchanged. Any type other than left-mouse-up is logged as
// "tap.other", so a wrong event mask would show up in the log.
CGEventRef noteRelease(CGEventTapProxy, CGEventType type, CGEventRef event, void* info)
{
   auto* tap = static_cast<TapLog*>(info);
   tap->log->push_back(type == kCGEventLeftMouseUp ? "tap.leftMouseUp" : "tap.other");
   tap->locations.push_back(CGEventGetLocation(event));
   return event;
}

} // namespace

class EventTapTest : public Fixture
{
protected:
   void SetUp() override
   {
      Fixture::SetUp();
      window = titledWindow();
      auto* view = new RecordingView(NSMakeRect(0, 0, 300, 200), "view", &log);
      window->setContentView(view);
      // The window holds its own reference by now, so the creator's one is given up here.
      view->release();
      window->makeKeyAndOrderFront(nullptr);
   }

   // A listen-only tap for left-mouse-up, scheduled on the main run loop.
   CFMachPortRef addTap()
   {
      CFMachPortRef tap = CGEventTapCreate(kCGSessionEventTap, kCGHeadInsertEventTap, kCGEventTapOptionListenOnly,
                                           CGEventMaskBit(kCGEventLeftMouseUp), noteRelease, &tapLog);
      // A refused tap leaves source null, which is why TearDown() checks it before releasing.
      if (!tap)
         return nullptr;
      // The source is kept in the fixture because tests remove it and add it again; the reference
      // from this create call is dropped in TearDown().
      source = CFMachPortCreateRunLoopSource(kCFAllocatorDefault, tap, 0);
      CFRunLoopAddSource(CFRunLoopGetCurrent(), source, kCFRunLoopCommonModes);
      return tap;
   }

   void TearDown() override
   {
      if (source)
         CFRelease(source);
      Fixture::TearDown();
   }

   std::vector<std::string> log;
   TapLog tapLog{&log, {}};
   Owned<NSWindow> window;
   CFRunLoopSourceRef source = nullptr;
};

TEST_F(EventTapTest, AnEnabledScheduledTapSeesMatchingEventsBeforeTheApplication)
{
   CFMachPortRef tap = addTap();
   ASSERT_NE(tap, nullptr);
   EXPECT_TRUE(CGEventTapIsEnabled(tap));
   WindowServer::mouse(NSEventTypeLeftMouseDown, window.get(), NSPoint{10, 20});
   // The press is delivered at once, while the posted release waits in the queue until
   // processEvents() runs it past the tap and then to the view.
   WindowServer::mouse(NSEventTypeLeftMouseUp, window.get(), NSPoint{10, 20}, 0, WindowServer::Delivery::Post);
   WindowServer::processEvents();
   EXPECT_EQ(log, (std::vector<std::string>{"view.mouseDown", "tap.leftMouseUp", "view.mouseUp"}));
   ASSERT_EQ(tapLog.locations.size(), 1u);
   // The content starts at (100, 100), so x is 100 + 10 = 110. The height above the bottom is 100
   // + 20 = 120, which becomes 1080 - 120 = 960 when counted from the top.
   EXPECT_EQ(tapLog.locations[0].x, 110) << "global coordinates";
   EXPECT_EQ(tapLog.locations[0].y, 1080 - 120) << "counted from the top of the primary screen";

   // The steps build on each other and must stay in this order: each one first restores what the
   // step before took away, so just one cause can explain why the tap is silent.
   struct Step
   {
      const char* what;
      void (*change)(CFMachPortRef, CFRunLoopSourceRef);
   } steps[] = {
      {"disabled", [](CFMachPortRef t, CFRunLoopSourceRef) { CGEventTapEnable(t, false); }},
      {"source removed",
       [](CFMachPortRef t, CFRunLoopSourceRef s) {
          // Enabled again, so the missing source alone keeps the tap quiet.
          CGEventTapEnable(t, true);
          CFRunLoopRemoveSource(CFRunLoopGetCurrent(), s, kCFRunLoopCommonModes);
       }},
      {"invalidated",
       [](CFMachPortRef t, CFRunLoopSourceRef s) {
          // With the source back on the run loop, only the invalidation is left as a cause.
          CFRunLoopAddSource(CFRunLoopGetCurrent(), s, kCFRunLoopCommonModes);
          CFMachPortInvalidate(t);
       }},
   };
   for (const Step& step : steps) {
      step.change(tap, source);
      log.clear();
      WindowServer::mouse(NSEventTypeLeftMouseUp, window.get(), NSPoint{10, 20});
      EXPECT_EQ(log, std::vector<std::string>{"view.mouseUp"}) << step.what;
   }
   EXPECT_FALSE(CFMachPortIsValid(tap));
   EXPECT_FALSE(CFRunLoopSourceIsValid(source)) << "the port's source goes with it";
   CFRelease(tap);
   EXPECT_EQ(WindowServer::eventTapCount(), 0u);
}

TEST_F(EventTapTest, TapsSeeOnlyTheirEventTypes)
{
   CFMachPortRef tap = addTap();
   ASSERT_NE(tap, nullptr);
   // Each event misses the mask in its own way: same button but pressed, other button but
   // released, and a key instead of the mouse.
   WindowServer::mouse(NSEventTypeLeftMouseDown, window.get(), NSPoint{10, 20});
   WindowServer::mouse(NSEventTypeRightMouseUp, window.get(), NSPoint{10, 20});
   WindowServer::key(NSEventTypeKeyUp, window.get(), u"a");
   EXPECT_TRUE(tapLog.locations.empty());
   CFMachPortInvalidate(tap);
   CFRelease(tap);
}

TEST_F(EventTapTest, TapsCanBeRefusedAndForeignPortsHaveNoSource)
{
   WindowServer::setEventTapsAllowed(false);
   EXPECT_EQ(addTap(), nullptr);
   WindowServer::setEventTapsAllowed(true);
   EXPECT_EQ(CGEventTapCreate(kCGSessionEventTap, kCGHeadInsertEventTap, kCGEventTapOptionDefault,
                              CGEventMaskBit(kCGEventLeftMouseUp), noteRelease, &tapLog),
             nullptr)
      << "only listen-only taps exist";

   // No port has this address. The calls must recognise ports by comparing pointers, as reading
   // through this one would crash.
   auto* foreign = reinterpret_cast<CFMachPortRef>(uintptr_t(0x1234));
   EXPECT_EQ(CFMachPortCreateRunLoopSource(kCFAllocatorDefault, foreign, 0), nullptr);
   EXPECT_FALSE(CFMachPortIsValid(foreign));
   EXPECT_EQ(CFMachPortRunLoopSourceRequests().back(), foreign) << "the request is still recorded";
}

TEST_F(EventTapTest, TheModifierStateIsTheSimulatedKeyboards)
{
   // The extra low bit lies outside the device-independent flags, so it has to be dropped while
   // Command and Shift come back.
   WindowServer::setModifierFlags(NSEventModifierFlagCommand | NSEventModifierFlagShift | 0x1);
   EXPECT_EQ(CGEventSourceFlagsState(kCGEventSourceStateHIDSystemState),
             CGEventFlags(kCGEventFlagMaskCommand | kCGEventFlagMaskShift))
      << "device-independent flags only";
}
