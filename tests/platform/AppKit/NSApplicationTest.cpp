/*
 * Checks how the application object routes events, runs and stops its loop, picks its class,
 * handles menu keys, terminates and draws its dock tile. Helper windows, applications and
 * delegates record what reaches them, and the fixture's hook counts terminations in place of a
 * real exit. Tests create the shared application first, since the helpers reach it through NSApp.
 * Events are either posted to the queue, which needs run() or processEvents() to deliver them, or
 * sent straight away.
 */
#include "AppKitTestSupport.h"

#include "platform/AppKit/NSDockTile.h"
#include "platform/AppKit/NSGraphicsContext.h"
#include "platform/AppKit/NSMenu.h"
#include "platform/CoreFoundation/CFRunLoop.h"
#include "platform/Foundation/NSTimer.h"
#include "support/WaitFor.h"

#include <atomic>
#include <thread>

using namespace AppKitTest;

namespace {

// Records the application-defined events it receives (data1, data2) and stops the application
// at the one whose data1 is -1.
class MessageWindow : public NSWindow
{
public:
   MessageWindow() : NSWindow(NSMakeRect(0, 0, 50, 50), NSWindowStyleMaskTitled, NSBackingStoreBuffered, false) {}

   // The event is recorded before the stop is requested, so the -1 message itself also appears in
   // the list. Other event types keep the normal window handling.
   void sendEvent(NSEvent* event) override
   {
      if (event->type() != NSEventTypeApplicationDefined)
         return NSWindow::sendEvent(event);
      received.emplace_back(event->data1(), event->data2());
      if (event->data1() == -1)
         NSApp->stop(nullptr);
   }

   std::vector<std::pair<NSInteger, NSInteger>> received;
};

// The window number routes the event to its window. The caller owns the returned event and must
// release it.
NSEvent* message(NSWindow* window, NSInteger data1, NSInteger data2 = 0)
{
   return NSEvent::otherEventWithType(NSEventTypeApplicationDefined, NSPoint{}, 0, NSEvent::systemUptime(),
                                      window->windowNumber(), nullptr, 123, data1, data2);
}

void post(NSWindow* window, NSInteger data1, NSInteger data2 = 0)
{
   NSEvent* event = message(window, data1, data2);
   // False appends the event to the end of the queue, which keeps the posting order. The queue
   // holds its own reference, so the release below is right even though the event is still
   // waiting.
   NSApp->postEvent(event, false);
   event->release();
}

// Counts before forwarding, so normal delivery still takes place.
class CountingApp : public NSApplication
{
public:
   void sendEvent(NSEvent* event) override
   {
      ++seen;
      NSApplication::sendEvent(event);
   }
   int seen = 0;
};

// Answers with whatever the test has set, and counts how often termination was put to it.
class Delegate : public NSApplicationDelegate
{
public:
   NSApplicationTerminateReply applicationShouldTerminate(NSApplication*) override
   {
      ++asked;
      return reply;
   }
   bool applicationShouldTerminateAfterLastWindowClosed(NSApplication*) override { return afterLastWindow; }

   NSApplicationTerminateReply reply = NSTerminateNow;
   bool afterLastWindow = false;
   int asked = 0;
};

} // namespace

using ApplicationTest = Fixture;

TEST_F(ApplicationTest, EventsPostedFromManyThreadsAllArriveInEachThreadsOrder)
{
   // Must come before the threads start, because post() uses NSApp from each of them.
   NSApplication::sharedApplication();
   auto window = make<MessageWindow>();
   constexpr int kThreads = 4;
   constexpr int kEach = 200;
   std::atomic<bool> loopRunning{false};
   // Runs inside run(): from then on the posts must wake a waiting loop.
   CFRunLoopPerformBlock(CFRunLoopGetMain(), kCFRunLoopDefaultMode, [&] { loopRunning = true; });
   std::vector<std::thread> posters;
   std::atomic<int> finished{0};
   for (int t = 0; t < kThreads; ++t)
      posters.emplace_back([&, t] {
         // A failed assertion only leaves this thread's function. That thread then never counts as
         // finished, no -1 is posted, and the run below ends by its time limit instead.
         ASSERT_TRUE(ZbTest::waitFor([&] { return loopRunning.load(); }));
         for (int i = 0; i < kEach; ++i)
            post(window.get(), t, i);
         // The increment is atomic, so exactly one thread sees the count reach 4. By then all four
         // have posted their 200 messages, which puts -1 behind every one of them.
         if (++finished == kThreads)
            post(window.get(), -1);
      });
   EXPECT_TRUE(WindowServer::runApplicationFor(60)) << "the last post stops the loop";
   // The threads use locals of this test by reference, so they must be finished before it returns.
   for (auto& poster : posters)
      poster.join();

   // 4 threads × 200 messages plus the final -1 make 801.
   ASSERT_EQ(window->received.size(), size_t(kThreads * kEach + 1));
   // Holds the next index expected from each thread. Threads may interleave freely: (0,0), (2,0),
   // (0,1) passes, but (0,1) before (0,0) fails.
   std::vector<NSInteger> next(kThreads, 0);
   // Writing the bound as i + 1 < size leaves out the closing -1.
   for (size_t i = 0; i + 1 < window->received.size(); ++i) {
      const auto [thread, index] = window->received[i];
      ASSERT_GE(thread, 0);
      EXPECT_EQ(index, next[size_t(thread)]++) << "posting order of thread " << thread;
   }
   EXPECT_EQ(window->received.back().first, -1);
}

TEST_F(ApplicationTest, StopEndsRunAfterTheEventBeingHandled)
{
   NSApplication::sharedApplication();
   auto window = make<MessageWindow>();
   post(window.get(), 1);
   post(window.get(), -1);
   // Queued behind the stop message, so it shows whether run() returns before taking another
   // event.
   post(window.get(), 2);
   EXPECT_TRUE(WindowServer::runApplicationFor(30));
   ASSERT_EQ(window->received.size(), 2u) << "the event after the stop waits";
   EXPECT_FALSE(NSApp->isRunning());

   // The message left in the queue survived the stop and is delivered now, outside run().
   WindowServer::processEvents();
   ASSERT_EQ(window->received.size(), 3u);
   EXPECT_EQ(window->received.back().first, 2);

   // A stop from a timer call-out ends the loop too, with nothing queued.
   NSTimer::scheduledTimerWithTimeInterval(0.001, [](NSTimer*) { NSApp->stop(nullptr); }, nullptr, false);
   EXPECT_TRUE(WindowServer::runApplicationFor(30));
}

TEST_F(ApplicationTest, ApplicationDefinedEventsForNoWindowAreDropped)
{
   NSApplication::sharedApplication();
   auto window = make<MessageWindow>();
   // The number is 1000 past that of the only window here, so the event has no receiver. Had it
   // reached the window anyway, received would hold data1 = 7.
   NSEvent* stray = NSEvent::otherEventWithType(NSEventTypeApplicationDefined, NSPoint{}, 0, 0,
                                                window->windowNumber() + 1000, nullptr, 0, 7, 0);
   WindowServer::send(stray);
   stray->release();
   EXPECT_TRUE(window->received.empty());
}

TEST_F(ApplicationTest, TheFirstRequestDecidesTheApplicationsClass)
{
   // This has to be the first request, since the class can't change once the shared object exists.
   NSApplication* app = NSApplication::sharedApplicationOfClass<CountingApp>();
   ASSERT_NE(dynamic_cast<CountingApp*>(app), nullptr);
   EXPECT_EQ(NSApplication::sharedApplication(), app);
   EXPECT_EQ(NSApplication::sharedApplicationOfClass<NSApplication>(), app) << "later requests get the same object";

   auto window = titledWindow();
   WindowServer::mouse(NSEventTypeLeftMouseDown, window.get(), NSPoint{5, 5});
   EXPECT_EQ(static_cast<CountingApp*>(app)->seen, 1) << "events go through the subclass's sendEvent";
}

TEST_F(ApplicationTest, CommandKeysGoToTheMenuFirstAndCommandKeyUpsNowhere)
{
   NSApplication* app = NSApplication::sharedApplication();
   int quits = 0;
   auto menu = make<NSMenu>();
   NSMenuItem* appItem = menu->addItemWithTitle("", nullptr, "");
   auto submenu = make<NSMenu>();
   // The handler counts in place of sending "terminate:", so the test sees the menu act without
   // ending the application. The key is a lower-case "q", which stands for Command+Q without
   // Shift.
   submenu->addItemWithTitle("Quit Editor", "terminate:", "q")->setHandler([&](NSObject*) { ++quits; });
   appItem->setSubmenu(submenu.get());
   app->setMainMenu(menu.get());

   std::vector<std::string> log;
   auto window = titledWindow();
   auto* view = new RecordingView(NSMakeRect(0, 0, 300, 200), "view", &log);
   window->setContentView(view);
   view->release();
   window->makeKeyAndOrderFront(nullptr);

   // The table below keeps pointers to these strings, so they must live as long as it does.
   const std::u16string q = u"q";
   const std::u16string Q = u"Q";
   // Each row gives the expected number of menu calls and the one message the view should log.
   // Caps Lock doesn't disturb the match, but Shift turns the character into "Q", which differs
   // from the item's "q", so that press goes on to the view. A release with Command held reaches
   // neither.
   struct Case
   {
      const char* what;
      NSEventType type;
      const std::u16string* ignoringModifiers;
      NSEventModifierFlags flags;
      int quits;
      const char* reachesView; // null: nothing
   } cases[] = {
      {"Command+Q press", NSEventTypeKeyDown, &q, NSEventModifierFlagCommand, 1, nullptr},
      {"Command+Q press with Caps Lock", NSEventTypeKeyDown, &q,
       NSEventModifierFlagCommand | NSEventModifierFlagCapsLock, 1, nullptr},
      {"Command+Shift+Q press", NSEventTypeKeyDown, &Q, NSEventModifierFlagCommand | NSEventModifierFlagShift, 0,
       "view.keyDown"},
      {"Q press", NSEventTypeKeyDown, &q, 0, 0, "view.keyDown"},
      {"Command+Q release", NSEventTypeKeyUp, &q, NSEventModifierFlagCommand, 0, nullptr},
      {"Q release", NSEventTypeKeyUp, &q, 0, 0, "view.keyUp"},
   };
   for (const Case& c : cases) {
      // Cleared for each row, so a count or log entry can't carry over from the one before.
      quits = 0;
      log.clear();
      WindowServer::key(c.type, window.get(), *c.ignoringModifiers, 12, c.flags, WindowServer::Delivery::Send,
                        c.ignoringModifiers);
      EXPECT_EQ(quits, c.quits) << c.what;
      if (c.reachesView)
         EXPECT_EQ(log, std::vector<std::string>{c.reachesView}) << c.what;
      else
         EXPECT_TRUE(log.empty()) << c.what;
   }
}

TEST_F(ApplicationTest, AMenuItemWithoutHandlerSendsItsActionToTheApplication)
{
   NSApplication* app = NSApplication::sharedApplication();
   Delegate delegate;
   app->setDelegate(&delegate);
   auto menu = make<NSMenu>();
   // With no handler set, the action string itself is sent to the application. "terminate:"
   // therefore asks the delegate, gets the default NSTerminateNow and ends in the fixture's hook.
   menu->addItemWithTitle("Quit", "terminate:", "q");
   menu->addItemWithTitle("Hide", "hide:", "h");
   app->setMainMenu(menu.get());

   menu->performActionForItemAtIndex(0);
   EXPECT_EQ(delegate.asked, 1);
   EXPECT_EQ(terminations, 1);
   menu->performActionForItemAtIndex(1);
   EXPECT_TRUE(app->isHidden());
   EXPECT_EQ(WindowServer::hideCount(), 1);
}

TEST_F(ApplicationTest, TerminationFollowsTheDelegatesAnswer)
{
   NSApplication* app = NSApplication::sharedApplication();
   app->terminate(nullptr);
   EXPECT_EQ(terminations, 1) << "without a delegate the application terminates";

   Delegate delegate;
   app->setDelegate(&delegate);
   delegate.reply = NSTerminateCancel;
   app->terminate(nullptr);
   EXPECT_EQ(terminations, 1) << "cancelled";

   // Leaves the request open until replyToApplicationShouldTerminate() is called. A false reply
   // closes it without terminating, so the next terminate() asks the delegate afresh.
   delegate.reply = NSTerminateLater;
   app->terminate(nullptr);
   EXPECT_EQ(terminations, 1) << "waits for the reply";
   app->replyToApplicationShouldTerminate(false);
   EXPECT_EQ(terminations, 1);
   app->terminate(nullptr);
   app->replyToApplicationShouldTerminate(true);
   EXPECT_EQ(terminations, 2);
   // The true reply above already used up the request, so this second one finds nothing pending.
   app->replyToApplicationShouldTerminate(true);
   EXPECT_EQ(terminations, 2) << "a reply without a pending request does nothing";

   delegate.reply = NSTerminateNow;
   app->terminate(nullptr);
   EXPECT_EQ(terminations, 3);
   // Cancel, later twice and now make four questions; the first terminate() came before a delegate
   // was set.
   EXPECT_EQ(delegate.asked, 4);
}

TEST_F(ApplicationTest, ClosingTheLastWindowAsksWhetherToTerminate)
{
   NSApplication* app = NSApplication::sharedApplication();
   Delegate delegate;
   delegate.afterLastWindow = true;
   app->setDelegate(&delegate);
   // These windows release themselves on closing, so the creator's reference is taken out of
   // Owned; otherwise it would be given up twice.
   NSWindow* first = titledWindow().release();
   NSWindow* second = titledWindow().release();
   ASSERT_EQ(app->windows().size(), 2u);
   EXPECT_EQ(app->windows()[0], first) << "creation order";

   first->close(); // released when closed: gone
   // One window is still open, so the delegate isn't asked yet. The closed window's pointer must
   // not be used from here on.
   EXPECT_EQ(app->windows(), std::vector<NSWindow*>{second});
   EXPECT_EQ(delegate.asked, 0);
   // No window is left, and afterLastWindow is true, so the close leads into the usual termination
   // path: one question, then one call of the hook.
   second->close();
   EXPECT_TRUE(app->windows().empty());
   EXPECT_EQ(delegate.asked, 1);
   EXPECT_EQ(terminations, 1);
}

TEST_F(ApplicationTest, TheDockTileDrawsItsContentViewAndCountsDisplays)
{
   // Paints its whole bounds opaque blue, so a pixel tells whether the view covers it.
   class Filler : public NSView
   {
   public:
      using NSView::NSView;
      void drawRect(NSRect) override
      {
         CGContextRef cg = NSGraphicsContext::currentContext()->CGContext();
         CGContextSetRGBFillColor(cg, 0, 0, 1, 1);
         CGContextFillRect(cg, bounds());
      }
   };
   NSDockTile* tile = NSApplication::sharedApplication()->dockTile();
   ASSERT_NE(tile, nullptr);
   EXPECT_EQ(tile->size().width, 128);
   ASSERT_NE(tile->contentView(), nullptr) << "a content view to add to";
   // Covers x from 0 to 63 and the lowest 10 rows of the 128-wide tile.
   auto* bar = new Filler(NSMakeRect(0, 0, 64, 10));
   tile->contentView()->addSubview(bar);
   bar->release();

   tile->display();
   EXPECT_EQ(tile->displayCount(), 1);
   // Pixel rows count from the top, so row 127 is the lowest. Row 100 is 27 rows above that,
   // beyond the bar's height of 10, and column 100 is past its width of 64.
   EXPECT_EQ(tile->pixel(10, 127), 0xFF0000FFu) << "the bar at the bottom";
   EXPECT_EQ(tile->pixel(100, 127), 0u) << "beyond its width";
   EXPECT_EQ(tile->pixel(10, 100), 0u) << "above its height";
}
