/*
 * Runs the toolkit's main loop, the root window's event handler, the calls queued for the
 * user-interface thread and the mouse cursor. Loop tests put their steps in the handler's onInit,
 * call glib_init, which returns when the loop has ended, and then check what a shared record has
 * gathered. Other tests do without a loop: they pass window records straight to a
 * RootWindowEventHandler, read the resulting events from the queue and free them. The cursor tests
 * move the pointer over widgets and compare the shape shown.
 */
#include "support/ToolkitFixture.h"
#include "support/GlobalSetting.h"
#include "support/CursorShown.h"
#include "support/RootWindow.h"
#include "support/Files.h"
#include "support/Text.h"
#include "support/WaitFor.h"
#include "OS/iHostImage.h"
#include "OS/iRootWindow.h"
#include "OS/GraphicPrimitives.h"
#include "OS/iGraphicPrimitivesRenderer.h"
#include "OS/iImageManager.h"
#include "OS/iOperatingSystem.h"
#include "outside/toolkit/Event.h"
#include "outside/toolkit/Gauge.h"
#include "outside/toolkit/EventHandler.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/RootPaintListener.h"
#include "outside/toolkit/RootWindowEventHandler.h"
#include "outside/toolkit/Splitter.h"
#include "outside/toolkit/TextBox.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "Zb/NotifyMsg.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using ZbTest::ToolkitFixture;

namespace {

// Ends a loop that a broken test would leave running, so that the test fails rather than
// hangs.
class Watchdog
{
public:
   // Waits on a thread of its own for done_, for up to 240 seconds. If the time runs out, it marks
   // itself as fired before asking for the shut-down, so a test whose loop was ended this way sees
   // the mark once glib_init has returned.
   Watchdog()
      : thread_([this] {
           if (!ZbTest::waitFor([this] { return done_.load(); }, std::chrono::seconds(240))) {
              fired = true;
              Glib::sendShutdownRequestMessage();
           }
        })
   {
   }
   ~Watchdog()
   {
      // Must come before the join. The thread is waiting for this flag, and without it the join
      // would last the full 240 seconds.
      done_ = true;
      thread_.join();
   }
   std::atomic<bool> fired{false};

private:
   std::atomic<bool> done_{false};
   // Declared last because the thread starts while the members are being built and reads done_ and
   // may write fired; both must exist by then.
   std::thread thread_;
};

// What the loop's test handlers saw.
struct LoopRecord
{
   std::atomic<int> turns{0};
   std::atomic<int> ticks{0};
   std::atomic<int> inits{0};
   // This and the fields below it are not atomic: they are written on the loop's thread, which is
   // the thread of the test itself, and read after the loop has ended.
   std::vector<uint32_t> types;
   bool windowDuringInit = false;
   std::thread::id turnThread;
};
// The queue handlers are plain functions without arguments and can reach the record only through
// this pointer. It is set while a LoopTest runs and null otherwise, so these handlers must not be
// used with another fixture.
LoopRecord* record = nullptr;

// Notes that init ran and whether the window existed by then, and afterwards runs the test's own
// steps. The recording comes first so that nothing done in onInit can change it.
class InitRecordingHandler : public RootWindowEventHandler
{
public:
   void init() override
   {
      ++record->inits;
      record->windowDuringInit = glib_rootcanvas()->getWindow() != nullptr;
      if (onInit)
         onInit();
   }
   std::function<void()> onInit;
};

// Takes each event; after three ticks asks for the shut-down.
int tickCountingHandler()
{
   ++record->turns;
   record->turnThread = std::this_thread::get_id();
   // The queue may be empty, since the handler is also called when no event waits. The null is
   // passed on to event_free below, which accepts it.
   Event* e = event_receive();
   if (e) {
      record->types.push_back(e->type_);
      // The order of the conditions matters: the tick count goes up only for ticks of the root
      // canvas. Comparing with == 3 asks for the shut-down once, even if more ticks arrive before
      // the loop ends.
      if (e->type_ == eTimeTick && e->canvas_ == glib_rootcanvas() && ++record->ticks == 3)
         Glib::sendShutdownRequestMessage();
   }
   event_free(e);
   return 0;
}

// Answers 3, the exit filter's "exit allowed", to the first key press.
int exitAllowingHandler()
{
   ++record->turns;
   Event* e = event_receive();
   // The answer is worked out before the event is freed, as it depends on the event's type. An
   // empty queue or any other event gives 0 and the loop goes on.
   const int r = (e && isKeyPressEvent(e)) ? 3 : 0;
   event_free(e);
   return r;
}

iRootWindow::InitArgs loopArgs(const Zb::Ptr<InitRecordingHandler>& handler)
{
   iRootWindow::InitArgs args;
   args.size = XY<int>(640, 480);
   args.position = XY<int>(20, 20);
   args.maximised = false;
   args.title = L"Toolkit test";
   args.eventHandler = handler;
   return args;
}

class Wallpaper : public iWallpaperProvider
{
public:
   // Answers with a null image, so the loop also runs with a provider that has no picture to
   // offer.
   Zb::Ptr<iHostImage> load(const XY<int>&) const override { return Zb::Ptr<iHostImage>(); }
};

// Gives each test a fresh record and points the global at it for as long as the test runs.
class LoopTest : public ToolkitFixture
{
protected:
   void SetUp() override
   {
      ToolkitFixture::SetUp();
      record = &rec;
   }
   void TearDown() override
   {
      // The record is a member of this fixture and goes with it, so the global must not keep
      // pointing there.
      record = nullptr;
      ToolkitFixture::TearDown();
   }
   LoopRecord rec;
};

} // namespace

// The loop ---------------------------------------------------------------------------------------------

TEST_F(LoopTest, TheLoopCallsInitThenTheQueueHandlerEveryTurnUntilTheShutDownRequest)
{
   Watchdog watchdog;
   Zb::Ptr<InitRecordingHandler> handler(new InitRecordingHandler);
   // The queue handler is installed from within init, so the first turns after it already use it.
   handler->onInit = [] { setGlibEventQueueHandler(tickCountingHandler); };
   iRootWindow::InitArgs args = loopArgs(handler);

   EXPECT_EQ(glib_init(args, Zb::Ptr<iWallpaperProvider>(new Wallpaper)), 0);
   EXPECT_FALSE(watchdog.fired) << "the loop ended by itself";
   EXPECT_EQ(rec.inits.load(), 1);
   EXPECT_TRUE(rec.windowDuringInit) << "the root window exists when init runs";
   EXPECT_EQ(rec.ticks.load(), 3) << "the root canvas ticks";
   // At least 3 and not exactly 3, because turns for other events or for an empty queue count as
   // well.
   EXPECT_GE(rec.turns.load(), 3);
   EXPECT_EQ(rec.turnThread, std::this_thread::get_id()) << "turns run on the thread of glib_init";
   EXPECT_EQ(glib_rootcanvas()->getWindow(), nullptr) << "the window is gone with the loop";
}

TEST_F(LoopTest, TheExitMessageFromAnotherThreadEndsTheLoop)
{
   Watchdog watchdog;
   // Declared outside the lambda so that the thread can be joined after the loop has ended.
   // Destroying a thread that can still be joined would end the whole program.
   std::thread sender;
   Zb::Ptr<InitRecordingHandler> handler(new InitRecordingHandler);
   // No queue handler: the toolkit dispatches the events itself.
   handler->onInit = [&sender] {
      sender = std::thread([] {
         Event exit(eMessageEvent);
         // The exit message is addressed to the root canvas, as the window's own events are.
         exit.canvas_ = glib_rootcanvas();
         exit.message_ = "exit_cobaltrine";
         event_send(exit, false);
      });
   };
   iRootWindow::InitArgs args = loopArgs(handler);
   EXPECT_EQ(glib_init(args, Zb::Ptr<iWallpaperProvider>()), 0);
   sender.join();
   EXPECT_FALSE(watchdog.fired);
   // The message was turned into a shut-down request; the loop did not end for some other reason.
   EXPECT_TRUE(Glib::shutdownRequested());
}

TEST_F(LoopTest, AHandlerAnswerOfThreeEndsTheLoop)
{
   Watchdog watchdog;
   Zb::Ptr<InitRecordingHandler> handler(new InitRecordingHandler);
   handler->onInit = [] {
      // The release is sent first and answered 0, which must not stop the loop. The key press
      // behind it gets the 3. The queue is empty at the end, so both events were handled.
      setGlibEventQueueHandler(exitAllowingHandler);
      event_send(Event(eKeyRelease), false);
      event_send(Event(eKeyPress), false);
   };
   iRootWindow::InitArgs args = loopArgs(handler);
   EXPECT_EQ(glib_init(args, Zb::Ptr<iWallpaperProvider>()), 0);
   EXPECT_FALSE(watchdog.fired);
   EXPECT_EQ(event_queue_size(), 0u);
}

TEST_F(LoopTest, CallsQueuedFromOtherThreadsRunOnTheLoopsThread)
{
   Watchdog watchdog;
   std::thread::id ranOn;
   std::thread worker;
   Zb::Ptr<InitRecordingHandler> handler(new InitRecordingHandler);
   handler->onInit = [&] {
      worker = std::thread([&] {
         // The action carries the address of ranOn and not a copy, so ranOn must outlive the loop.
         // It does, being a local of the test.
         struct Action : iExecutableAction
         {
            explicit Action(std::thread::id* id) : id_(id) {}
            void execute() override
            {
               *id_ = std::this_thread::get_id();
               Glib::sendShutdownRequestMessage();
            }
            std::thread::id* id_;
         };
         executeInMainThread(Zb::Ptr<iExecutableAction>(new Action(&ranOn)));
      });
   };
   iRootWindow::InitArgs args = loopArgs(handler);
   EXPECT_EQ(glib_init(args, Zb::Ptr<iWallpaperProvider>()), 0);
   // Joined after the loop: by then the action has run, or the watchdog has stepped in.
   worker.join();
   EXPECT_FALSE(watchdog.fired);
   EXPECT_EQ(ranOn, std::this_thread::get_id());
}

namespace {

// Writes one letter for each rectangle and each image it is asked to draw and ignores the rest, so
// the order of drawing can be compared as a short string.
class RecordingRenderer : public iGraphicPrimitivesRenderer
{
public:
   void setClipRegion(Zb::Ptr<iRegion>) override {}
   void setAntialiasingEnabled(bool) override {}
   // Adds n letters, so three rectangles give "RRR" whether they come in one call or in three.
   void renderMulti(const RectDescription* r, unsigned n) override { order.insert(order.end(), n, 'R'); (void)r; }
   void renderMulti(const EllipseDescription*, unsigned) override {}
   void renderMulti(const LineDescription*, unsigned) override {}
   void renderMulti(const TextDescription*, unsigned) override {}
   void renderMulti(const AlphaRectDescription*, unsigned) override {}
   void renderMulti(const BezierCurveDescription*, unsigned) override {}
   void renderMulti(const ImageDescription* r, unsigned n) override
   {
      order.insert(order.end(), n, 'I');
      // The array may be read only when it holds something; a call with n = 0 has no first image.
      if (n)
         imageAt = XY<int>(r[0].destination.x0, r[0].destination.y0);
   }
   void renderMulti(const ImageDescriptionEx*, unsigned) override {}
   std::string order;
   XY<int> imageAt{-1, -1};
};

class CountingWallpaper : public iWallpaperProvider
{
public:
   Zb::Ptr<iHostImage> load(const XY<int>& size) const override
   {
      sizes.push_back(size);
      return OS()->imageManager()->loadImage(path);
   }
   LightweightString<wchar_t> path;
   // Mutable because load is const in the interface but has to note the sizes it was asked for.
   mutable std::vector<XY<int>> sizes;
};

} // namespace

TEST_F(LoopTest, PaintsDrawTheWallpaperOfTheContentsSizeThenTheWidgets)
{
   Watchdog watchdog;
   const std::string file = ZbTest::homeFile("wallpaper.png");
   ZbTest::writeTestPng(file);
   Zb::Ptr<CountingWallpaper> wallpaper(new CountingWallpaper);
   wallpaper->path = ZbTest::wide(file);

   Zb::Ptr<RecordingRenderer> first(new RecordingRenderer);
   Zb::Ptr<RecordingRenderer> second(new RecordingRenderer);
   XY<int> windowSize;
   Zb::Ptr<InitRecordingHandler> handler(new InitRecordingHandler);
   InitRecordingHandler* raw = handler.get();
   handler->onInit = [&] {
      // The size is taken from the window itself and not from the arguments, because the wallpaper
      // has to fit the contents area.
      const Zb::Rectangle<int> content = glib_rootcanvas()->getWindow()->getUserArea();
      windowSize = XY<int>(content.x1 - content.x0, content.y1 - content.y0);
      auto* gauge = new Gauge(Gauge::InitArgs(10, 10));
      gauge->setMeasure(0.5);
      PaintEvent paint;
      // The same paint event is sent twice with a different renderer each time, so the two paints
      // can be compared apart.
      paint.renderer_ = first;
      raw->handleEvent(paint);
      paint.renderer_ = second;
      raw->handleEvent(paint);
      Glib::sendShutdownRequestMessage();
   };
   iRootWindow::InitArgs args = loopArgs(handler);
   EXPECT_EQ(glib_init(args, wallpaper), 0);
   EXPECT_FALSE(watchdog.fired);

   // Two paints at the same size lead to a single load, so the image from the first is used again.
   ASSERT_EQ(wallpaper->sizes.size(), 1u) << "fetched once while the size stays";
   EXPECT_EQ(wallpaper->sizes[0], windowSize);
   EXPECT_EQ(first->order, "IRR") << "the wallpaper, then the gauge's fill and background";
   EXPECT_EQ(second->order, "IRR");
   EXPECT_EQ(first->imageAt, XY<int>(0, 0));
}

namespace {

// What the root paint listener heard: its calls and the paint count at each.
std::vector<unsigned> paintsHeard;
// The listener is a plain function, so it stores the counts in a variable of the namespace. That
// variable outlives the test and has to be cleared at its start.
void hearPaint()
{
   paintsHeard.push_back(Glib::rootPaintCount());
}

} // namespace

TEST_F(LoopTest, ThePaintListenerHearsTheEndOfEveryRootPaintUntilItIsTakenAway)
{
   Watchdog watchdog;
   paintsHeard.clear();
   Zb::Ptr<InitRecordingHandler> handler(new InitRecordingHandler);
   InitRecordingHandler* raw = handler.get();
   unsigned before = 0, after = 0;
   handler->onInit = [&] {
      PaintEvent paint;
      paint.renderer_ = Zb::Ptr<RecordingRenderer>(new RecordingRenderer);
      // The count is not assumed to start at 0, so all the checks are made against this value.
      before = Glib::rootPaintCount();
      Glib::setRootPaintListener(&hearPaint);
      raw->handleEvent(paint);
      raw->handleEvent(paint);
      Glib::setRootPaintListener(nullptr);
      raw->handleEvent(paint);
      after = Glib::rootPaintCount();
      Glib::sendShutdownRequestMessage();
   };
   iRootWindow::InitArgs args = loopArgs(handler);
   EXPECT_EQ(glib_init(args, Zb::Ptr<iWallpaperProvider>()), 0);
   EXPECT_FALSE(watchdog.fired);
   // With before = 5, the listener hears 6 and 7, and after is 8. Hearing 5 first would mean that
   // it was called before the paint had been counted.
   EXPECT_EQ(paintsHeard, (std::vector<unsigned>{before + 1, before + 2})) << "after each paint was counted";
   EXPECT_EQ(after, before + 3) << "the third paint counted, unheard";
}

// Turns without a window ------------------------------------------------------------------------------------

TEST_F(LoopTest, ATurnCallsTheHandlerOnceAndAgainWhileEventsWait)
{
   setGlibEventQueueHandler(tickCountingHandler);
   EXPECT_EQ(Glib::runTurn(), 1u) << "an empty queue still gets one call";
   for (int i = 0; i < 4; ++i)
      event_send(Event(eKeyPress), false);
   // The handler takes one event for each call, so four events need four calls. There is no fifth
   // call for the queue that is then empty.
   EXPECT_EQ(Glib::runTurn(), 4u);
   EXPECT_EQ(event_queue_size(), 0u);
   for (int i = 0; i < 4; ++i)
      event_send(Event(eKeyPress), false);
   // Two of the four events stay in the queue. The limit keeps a flood of events from holding a
   // turn.
   EXPECT_EQ(Glib::runTurn(2), 2u) << "the limit holds";
   EXPECT_EQ(setGlibEventQueueHandler(nullptr), &tickCountingHandler) << "the former handler comes back";
}

// The root window's records ----------------------------------------------------------------------------

TEST_F(ToolkitFixture, MouseRecordsBecomeRootEventsAndTrackTheButtons)
{
   Zb::Ptr<RootWindowEventHandler> handler(new RootWindowEventHandler);
   // The height is needed to turn the y axis round, as window records count y from the top.
   const int H = canvas_to_glob(glib_rootcanvas())->height();

   MouseEvent down;
   down.type_ = MouseEvent::eLeftDown;
   down.position_ = XY<int>(10, 20);
   // buttons_ gives the buttons held before this record. With 0 here and a left press, the tracked
   // state becomes 1; the release below starts from eLeftButton and brings it back to 0.
   down.buttons_ = 0;
   handler->handleEvent(down);
   EXPECT_EQ(getMouseClickState(), 1u) << "held after the press";

   MouseEvent up;
   up.type_ = MouseEvent::eLeftUp;
   up.position_ = XY<int>(11, 21);
   up.buttons_ = MouseEvent::eLeftButton;
   handler->handleEvent(up);
   EXPECT_EQ(getMouseClickState(), 0u) << "released";

   Event* first = event_receive();
   Event* second = event_receive();
   ASSERT_TRUE(first && second);
   EXPECT_EQ(first->type_, uint32_t(eMouseLeftPress));
   EXPECT_EQ(first->mouse_.root.x, 10);
   // In a root 600 high, a record at y = 20 would come out as 580.
   EXPECT_EQ(first->mouse_.root.y, H - 20) << "y counts up from the bottom";
   EXPECT_TRUE(mouse_up_event(second));
   event_free(first);
   event_free(second);
}

// Each case: a first left click at (100, 100) at 1000 ms, then a second press and release.
TEST_F(ToolkitFixture, SecondPressSoonAndNearCarriesTheDoubleClickBit)
{
   const uint32_t interval = RootWindowEventHandler::kDoubleClickMs;
   const int near = RootWindowEventHandler::kDoubleClickDistance;
   struct Case
   {
      const char* what;
      int32_t downType, upType;
      uint32_t time;
      XY<int> position;
      bool doubled;
   };
   // The rows test both sides of each limit. The time runs from the first press at 1000 and not
   // from its release at 1050: one millisecond past the interval is already too late. The distance
   // is taken for each axis by itself, since a point off by the full distance in both x and y
   // still counts as near.
   const Case cases[] = {
      {"same place, soon", MouseEvent::eLeftDown, MouseEvent::eLeftUp, 1000 + 200, {100, 100}, true},
      {"at the interval", MouseEvent::eLeftDown, MouseEvent::eLeftUp, 1000 + interval, {100, 100}, true},
      {"just after it", MouseEvent::eLeftDown, MouseEvent::eLeftUp, 1000 + interval + 1, {100, 100}, false},
      {"within the distance", MouseEvent::eLeftDown, MouseEvent::eLeftUp, 1100, {100 + near, 100 - near}, true},
      {"too far", MouseEvent::eLeftDown, MouseEvent::eLeftUp, 1100, {100 + near + 1, 100}, false},
      {"other button", MouseEvent::eRightDown, MouseEvent::eRightUp, 1100, {100, 100}, false},
      {"no time", MouseEvent::eLeftDown, MouseEvent::eLeftUp, 0, {100, 100}, false},
   };
   for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      // A new handler for each row, because the handler remembers the last press. A shared one
      // could pair this row's first press with the row before.
      Zb::Ptr<RootWindowEventHandler> handler(new RootWindowEventHandler);
      auto send = [&](int32_t type, uint32_t time, XY<int> at) {
         MouseEvent m;
         m.type_ = type;
         m.time_ = time;
         m.position_ = at;
         handler->handleEvent(m);
      };
      // In the "no time" row the first click is also stamped 0. Both presses then have equal times
      // at the same place, and yet they must not pair, because 0 means that the time is unknown.
      send(MouseEvent::eLeftDown, c.time == 0 ? 0 : 1000, {100, 100});
      send(MouseEvent::eLeftUp, c.time == 0 ? 0 : 1050, {100, 100});
      // The pointer moves between the two presses, which by itself must not spoil a double click.
      send(MouseEvent::eMove, c.time, c.position);
      send(c.downType, c.time, c.position);
      send(c.upType, c.time + 10, c.position);
      std::vector<uint32_t> types;
      while (Event* e = event_receive()) {
         types.push_back(e->type_);
         event_free(e);
      }
      // Five records give five events, so the fixed places used below are right.
      ASSERT_EQ(types.size(), 5u);
      EXPECT_EQ(types[0], uint32_t(eMouseLeftPress)) << "a first press is single";
      EXPECT_EQ(types[1], uint32_t(eMouseLeftRelease));
      EXPECT_EQ(types[2], uint32_t(eMouseMove));
      const uint32_t bit = c.doubled ? uint32_t(eDoubleClickBit) : 0u;
      EXPECT_EQ(types[3] & eDoubleClickBit, bit) << std::hex << types[3];
      // The release carries the same bit as its press, so a receiver that looks at releases alone
      // can still tell a double click.
      EXPECT_EQ(types[4] & eDoubleClickBit, bit) << "the release follows its press" << std::hex << types[4];
      EXPECT_TRUE(mouse_down_event(Event(types[3])));
      EXPECT_TRUE(mouse_up_event(Event(types[4])));
   }
}

TEST_F(ToolkitFixture, ThirdQuickPressStartsAfresh)
{
   Zb::Ptr<RootWindowEventHandler> handler(new RootWindowEventHandler);
   std::vector<uint32_t> doubled;
   for (uint32_t i = 0; i < 4; ++i) {
      MouseEvent m;
      m.position_ = XY<int>(5, 5);
      m.type_ = MouseEvent::eLeftDown;
      // Presses come at 1000, 1100, 1200 and 1300, each with a release 20 ms later. The second
      // pairs with the first and uses it up, so the third has nothing to pair with and is single,
      // and the fourth pairs with the third.
      m.time_ = 1000 + 100 * i;
      handler->handleEvent(m);
      m.type_ = MouseEvent::eLeftUp;
      m.time_ += 20;
      handler->handleEvent(m);
   }
   while (Event* e = event_receive()) {
      if (mouse_down_event(*e))
         doubled.push_back((e->type_ & eDoubleClickBit) ? 1u : 0u);
      event_free(e);
   }
   EXPECT_EQ(doubled, (std::vector<uint32_t>{0, 1, 0, 1})) << "four quick clicks are two double clicks";
}

TEST_F(ToolkitFixture, KeyRecordsCarryTheirModifiersInTheKeyCode)
{
   Zb::Ptr<RootWindowEventHandler> handler(new RootWindowEventHandler);
   struct Case
   {
      KeyEvent::eType type;
      uint32_t expected; // 0: nothing queued
   };
   const Case cases[] = {{KeyEvent::eKeyDown, eKeyPress},
                         {KeyEvent::eKeyUp, eKeyRelease},
                         {KeyEvent::eTextInsert, eKeyText},
                         {KeyEvent::eTextComposition, 0}};
   for (const Case& c : cases) {
      KeyEvent key;
      key.type_ = c.type;
      key.key_ = 'x';
      key.modifiers_ = KeyEvent::eOption;
      key.text_ = L"x";
      handler->handleEvent(key);
      Event* e = event_receive();
      if (c.expected == 0) {
         // The queue must be empty here: text still being composed is not final and must not reach
         // the widgets.
         EXPECT_EQ(e, nullptr) << "compositions stay with the input method";
         continue;
      }
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->type_, c.expected);
      // 0x04000000 for the option key is joined with 0x78, the code of 'x'. The modifiers are also
      // given in a field of their own, unshifted.
      EXPECT_EQ(e->keyboard_.key, 0x04000078u);
      EXPECT_EQ(e->keyboard_.modifiers, uint32_t(KeyEvent::eOption));
      event_free(e);
   }
}

// Control and Command turn a letter into its capital, so a shortcut has one code whether or not
// Shift or caps lock changed the letter. 'z' is 0x7A and becomes 0x5A. Control adds 0x02000000,
// Command 0x00100000 and Shift 0x01000000, so Command with Shift gives 0x0110005A for 'z' and 'Z'
// alike. Option leaves 'm' at 0x6D, the digit 1 has no capital and stays 0x31, and a keypad key is
// marked by the top bit.
TEST_F(ToolkitFixture, LettersWithControlOrCommandCarryTheirUpperCaseCode)
{
   Zb::Ptr<RootWindowEventHandler> handler(new RootWindowEventHandler);
   const struct
   {
      uint32_t key;
      uint32_t modifiers;
      uint32_t expected;
   } cases[] = {
      {'z', KeyEvent::eControl, 0x0200005A},
      {'z', KeyEvent::eCommand, 0x0010005A},
      {'z', KeyEvent::eCommand | KeyEvent::eShift, 0x0110005A},
      {'Z', KeyEvent::eCommand | KeyEvent::eShift, 0x0110005A},
      {'m', KeyEvent::eOption, 0x0400006D},
      {'l', 0, 0x6C},
      {'1', KeyEvent::eControl, 0x02000031},
      {0x2B | KeyEvent::eKeypad, 0, 0x8000002B},
   };
   for (const auto& c : cases) {
      KeyEvent key;
      key.type_ = KeyEvent::eKeyDown;
      key.key_ = c.key;
      key.modifiers_ = c.modifiers;
      handler->handleEvent(key);
      Event* e = event_receive();
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->keyboard_.key, c.expected) << std::hex << c.key << " " << c.modifiers;
      event_free(e);
   }
}

TEST_F(ToolkitFixture, TimerTicksAndWindowRecordsAreAddressedToTheRootCanvas)
{
   Zb::Ptr<RootWindowEventHandler> handler(new RootWindowEventHandler);
   // The timer and window records name no canvas themselves; the handler fills in the root's.
   handler->handleEvent(TimerEvent());
   WindowEvent close;
   close.type_ = WindowEvent::eCloseRequest;
   handler->handleEvent(close);

   Event* tick = event_receive();
   Event* window = event_receive();
   ASSERT_TRUE(tick && window);
   EXPECT_EQ(tick->type_, 0x1001u);
   EXPECT_EQ(tick->canvas_, glib_rootcanvas());
   EXPECT_EQ(window->type_, uint32_t(eWindowEvent));
   EXPECT_EQ(window->subtype_, uint32_t(WindowEvent::eCloseRequest));
   EXPECT_EQ(window->canvas_, glib_rootcanvas());
   event_free(tick);
   event_free(window);
   // The request is just passed on as an event. Whoever receives it decides whether to exit, for
   // example after asking about unsaved work.
   EXPECT_FALSE(Glib::shutdownRequested()) << "a close request does not end anything by itself";
}

TEST_F(ToolkitFixture, DroppedFilesGoToTheDropHandlerWhenThereIsOne)
{
   struct DropHandler : EventHandler
   {
      int handleEvent(Event& event) override
      {
         // Copies the text out, because the event is looked at again after the call through this
         // copy and not through the event itself.
         files = std::string(event.message_.c_str(), event.message_.size());
         type = event.type_;
         return 1;
      }
      std::string files;
      uint32_t type = 0;
   };
   Zb::Ptr<RootWindowEventHandler> handler(new RootWindowEventHandler);
   FileDragDropEvent drop;
   drop.files_ = L"/a/one.mov|/b/two.wav";

   handler->handleEvent(drop);
   Event* queued = event_receive();
   ASSERT_NE(queued, nullptr) << "without a drop handler the event is queued";
   EXPECT_EQ(queued->type_, uint32_t(eFileDropEvent));
   event_free(queued);

   Zb::Ptr<DropHandler> dropHandler(new DropHandler);
   glib_setFileDragDropHandler(dropHandler.get());
   // The drop handler's own answer comes back through the root handler, and the queue stays empty:
   // the drop is delivered directly and not a second time as an event.
   EXPECT_EQ(handler->handleEvent(drop), 1);
   EXPECT_EQ(dropHandler->files, "/a/one.mov|/b/two.wav");
   EXPECT_EQ(dropHandler->type, uint32_t(eFileDropEvent));
   EXPECT_EQ(event_queue_size(), 0u);
   // The registration was made with a plain pointer, so it is taken back before the local handler
   // goes.
   glib_setFileDragDropHandler(nullptr);
}

TEST_F(LoopTest, AUserRecordRunsATurnAndAnswersOneOnceTheShutDownIsAsked)
{
   Zb::Ptr<RootWindowEventHandler> handler(new RootWindowEventHandler);
   setGlibEventQueueHandler(tickCountingHandler);
   event_send(Event(eKeyPress), false);
   // A user record is what wakes the loop when there is work. It runs one turn, and 0 tells the
   // root window to carry on.
   EXPECT_EQ(handler->handleEvent(UserEvent()), 0);
   EXPECT_EQ(rec.turns.load(), 1);
   EXPECT_EQ(event_queue_size(), 0u);
   Glib::sendShutdownRequestMessage();
   EXPECT_EQ(handler->handleEvent(UserEvent()), 1) << "the root window stops the loop on 1";
}

// User-interface thread calls ----------------------------------------------------------------------------

namespace {

// Notes the message and the thread of each call, so a test can tell both whether and where it ran.
struct Target
{
   int hit(const NotifyMsg& message)
   {
      names.push_back(std::string(message.getMessageName().c_str()));
      threads.push_back(std::this_thread::get_id());
      return 0;
   }
   std::vector<std::string> names;
   std::vector<std::thread::id> threads;
};

// Wraps a call to target.hit so that it runs on the user-interface thread. The target is held by
// its address and must outlive the calls still queued. With runNow, a call made on that thread
// does not wait. The check names an owner by its stamp, and a default one ties the call to no
// owner.
Zb::Ptr<iCallbackBase<int, NotifyMsg>> uiCallback(Target& target, bool runNow, const EventHandlerExistenceCheck& check)
{
   Zb::Ptr<iCallbackBase<int, NotifyMsg>> inner(new MethodCallback<Target, NotifyMsg, int>(&target, &Target::hit));
   return Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new UIThreadCallback<NotifyMsg>(inner, runNow, check));
}

} // namespace

TEST_F(ToolkitFixture, ACallbackFromAnotherThreadRunsLaterOnTheUserInterfaceThread)
{
   Target target;
   const Zb::Ptr<iCallbackBase<int, NotifyMsg>> callback = uiCallback(target, false, EventHandlerExistenceCheck());
   // The message is a temporary that is gone when execute returns, long before the call runs, so
   // the queue needs a copy of its own.
   std::thread worker([&] { callback->execute(NotifyMsg(LightweightString<char>("line"))); });
   // After the join the worker has surely made its call, so an empty list means that the call was
   // put off and not that it is still to come.
   worker.join();
   EXPECT_TRUE(target.names.empty()) << "not run on the worker";
   EXPECT_TRUE(isUIThread());
   EXPECT_EQ(Glib::runPendingCalls(), 1u);
   ASSERT_EQ(target.names.size(), 1u);
   EXPECT_EQ(target.names[0], "line") << "the message is copied";
   EXPECT_EQ(target.threads[0], std::this_thread::get_id());
}

TEST_F(ToolkitFixture, ACallbackWhoseObjectHasGoneIsDropped)
{
   // Widgets, event handlers and root-window handlers are all known by their stamps.
   struct Owner
   {
      const char* what;
      std::function<IdStamp()> make;
      std::function<void()> drop;
   };
   Glob* widget = nullptr;
   Zb::Ptr<EventHandler> handler;
   Zb::Ptr<RootWindowEventHandler> rootHandler;
   // Each owner is a way to make an object and give back its stamp, with a way to end it. One loop
   // can then test three kinds that share no common variable.
   const Owner owners[] = {
      {"widget", [&] { widget = new Glob(10, 10); return widget->idStamp(); }, [&] { delete widget; }},
      {"event handler", [&] { handler = Zb::Ptr<EventHandler>(new EventHandler); return handler->idStamp(); },
       [&] { handler = Zb::Ptr<EventHandler>(); }},
      {"root window handler",
       [&] { rootHandler = Zb::Ptr<RootWindowEventHandler>(new RootWindowEventHandler); return rootHandler->idStamp(); },
       [&] { rootHandler = Zb::Ptr<RootWindowEventHandler>(); }},
   };
   for (const Owner& owner : owners) {
      Target target;
      const EventHandlerExistenceCheck check(owner.make());
      const Zb::Ptr<iCallbackBase<int, NotifyMsg>> callback = uiCallback(target, false, check);
      callback->execute(NotifyMsg());
      EXPECT_EQ(Glib::runPendingCalls(), 1u);
      EXPECT_EQ(target.names.size(), 1u) << owner.what << " alive: the call runs";
      // Both calls are queued while the owner is alive and run after it has gone, so the check has
      // to be made when a call runs and not when it is queued.
      callback->execute(NotifyMsg());
      callback->execute(NotifyMsg());
      owner.drop();
      // Dropped calls still count as dealt with: the queue took out two, although target.hit ran
      // for neither.
      EXPECT_EQ(Glib::runPendingCalls(), 2u);
      EXPECT_EQ(target.names.size(), 1u) << owner.what << " gone: both calls were dropped";
   }
}

TEST_F(ToolkitFixture, TheRunNowFlagRunsACallOnTheUserInterfaceThreadAtOnce)
{
   Target target;
   uiCallback(target, true, EventHandlerExistenceCheck())->execute(NotifyMsg());
   EXPECT_EQ(target.names.size(), 1u);
   // The wrapper is a temporary and goes at the end of this line, while its call is still waiting.
   // The queued call must hold all it needs by itself.
   uiCallback(target, false, EventHandlerExistenceCheck())->execute(NotifyMsg());
   EXPECT_EQ(target.names.size(), 1u) << "without the flag the call waits for the loop";
   Glib::runPendingCalls();
   EXPECT_EQ(target.names.size(), 2u);
}

TEST_F(ToolkitFixture, ACallQueuedByARunningCallWaitsForTheNextRun)
{
   struct Renewing : iExecutableAction
   {
      void execute() override
      {
         ++runs;
         // Puts itself back in the queue while it is running. The new Zb::Ptr is made from this
         // beside the one the test holds, which depends on the count being kept in the object.
         executeInMainThread(Zb::Ptr<iExecutableAction>(this));
      }
      int runs = 0;
   };
   Zb::Ptr<Renewing> action(new Renewing);
   executeInMainThread(action);
   // Runs the calls that were waiting at the start and no others. If calls added meanwhile were
   // included, this line would never return.
   EXPECT_EQ(Glib::runPendingCalls(), 1u);
   EXPECT_EQ(Glib::runPendingCalls(), 1u);
   EXPECT_EQ(action->runs, 2) << "a self-renewing call cannot hold the loop";
   // The second run has queued the action yet again, so the state is reset here rather than left
   // with a call waiting.
   Glib::resetForTesting();
}

// Small state ------------------------------------------------------------------------------------------------

TEST_F(ToolkitFixture, RefreshesResumeOnlyWhenEveryStopIsUndone)
{
   // The stops are counted. Two refresh_off calls bring the count to 2 and one refresh_on to 1,
   // still stopped; the next brings it to 0. A further refresh_on leaves it at 0, so the single
   // refresh_off after it is enough to stop refreshes again.
   EXPECT_TRUE(refresh_is_on());
   refresh_off();
   refresh_off();
   refresh_on();
   EXPECT_FALSE(refresh_is_on());
   refresh_on();
   EXPECT_TRUE(refresh_is_on());
   refresh_on();
   refresh_off();
   EXPECT_FALSE(refresh_is_on()) << "an extra refresh_on is not banked";
}

TEST_F(ToolkitFixture, MessagesAreRecordedWithTheirTextsAndLoggedWithTheirTime)
{
   // The capture must begin before the messages are made, and the buffer must be flushed before
   // the capture is read, or lines could be missing from the log.
   testing::internal::CaptureStdout();
   makeMessage(UIString(L"Lobby left over"));
   makeMessage(UIString(L"Too hot"), UIString(L"Board at 71"));
   std::fflush(stdout);
   const std::string log = testing::internal::GetCapturedStdout();
   EXPECT_EQ(Journal::lines(),
             (std::vector<std::string>{"makeMessage(Lobby left over)", "makeMessage(Too hot, Board at 71)"}));
   // Each log line starts with the time of day, as every other record does: "hh:mm:ss.mmm: ".
   for (const char* text : {"Message : Lobby left over\n", "Message : Too hot : Board at 71\n"}) {
      const size_t at = log.find(text);
      ASSERT_NE(at, std::string::npos) << log;
      // The text must have room for the 14 characters of the stamp in front of it. Otherwise at -
      // 14 would wrap round to a huge number and substr would throw.
      ASSERT_GE(at, 14u) << log;
      const std::string stamp = log.substr(at - 14, 14);
      // In "12:34:56.789: " the colons stand at 2 and 5, the point at 8, and the ": " that ends
      // the stamp at 12. The digits themselves are not checked, since the time differs with each
      // run.
      EXPECT_TRUE(stamp[2] == ':' && stamp[5] == ':' && stamp[8] == '.' && stamp.substr(12) == ": ") << stamp;
   }
}

TEST_F(ToolkitFixture, WithoutAWindowTheRootIsNeitherMinimisedNorPaintedAndTheCursorIsCounted)
{
   EXPECT_FALSE(glib_rootWindowIsMinimized());
   // Without a window no cursor can be seen, so the test counts the updates, starting from
   // whatever number earlier tests left.
   const unsigned before = Glib::mouseCursorUpdateCount();
   Glib::updateMouseCursor(false);
   EXPECT_EQ(Glib::mouseCursorUpdateCount(), before + 1);
   glib_setRootTextureChangeEnabled(false);
   EXPECT_FALSE(glib_rootTextureChangeEnabled());
   EXPECT_EQ(get_glob_backup_level(), 0);
   EXPECT_EQ(poll_get_mode(), 0);
}

// Cursors ----------------------------------------------------------------------------------------------

namespace {

// The toolkit's icons from the application's resources, over a root window of the simulated
// window server, whose current cursor the tests read.
class CursorTest : public ZbTest::ToolkitRootFixture
{
protected:
   void TearDown() override
   {
      // The logic switch and the cursor are settings of the whole toolkit. They are put back while
      // the root window still exists, so a test that turned the logic off does not affect the
      // next.
      glib_enableMouseContextLogic(true);
      glib_setCursor(0);
      ToolkitRootFixture::TearDown();
   }

   // A member and not a line in SetUp: it is built before SetUp runs, so the folder is known when
   // the root window is made, and it is put back after TearDown.
   ZbTest::ScopedGlobalSetting icons_{"icon_folder", ZbTest::narrow(ZB_TEST_RESOURCES_W)};
};

// Asks for the pointing hand over its right half.
class HandOnTheRight : public Glob
{
public:
   HandOnTheRight() : Glob(100, 40) {}
   // The point is given in the widget's own coordinates. With the widget at x = 100, a pointer at
   // 170 is at 70 and gets the hand, while one at 120 is at 20 and gets 0, the arrow.
   int contextCursor(const XY<int>& point) const override { return point.x >= 50 ? 20 : 0; }
};

} // namespace

TEST_F(CursorTest, EachCursorNumberShowsItsShape)
{
   const struct
   {
      int number;
      const char* shape;
   } cases[] = {
      {26, ZbTest::kPickerCursor}, // the picker: the eyedropper, at its tip
      {20, ZbTest::kPointingHandCursor},  // the pointing hand, at its fingertip
      {0, "arrow"},
      {7, "arrow"}, // a number the toolkit draws no picture for
      {GlibCursor::kIBeam, "I-beam"}, // the platform's own shapes
      {GlibCursor::kResizeLeftRight, "left-right"},
      {GlibCursor::kResizeUpDown, "up-down"},
   };
   for (const auto& c : cases) {
      glib_setCursor(c.number);
      EXPECT_EQ(ZbTest::cursorShown(), c.shape) << c.number;
      // The number asked for is kept even where no picture exists, as with 7, which shows the
      // arrow but still reads back as 7.
      EXPECT_EQ(glib_getCursor(), c.number);
   }
   EXPECT_EQ(ZbTest::narrow(glib_getCursorFile(26)), "eyedropper.png");
   EXPECT_EQ(ZbTest::narrow(glib_getCursorFile(20)), "pointing-hand.png");
   EXPECT_TRUE(glib_getCursorFile(0).empty());
   EXPECT_TRUE(glib_getCursorFile(GlibCursor::kIBeam).empty()) << "drawn by the platform, not from an icon";
}

TEST_F(CursorTest, AnIconThatIsMissingGivesTheArrow)
{
   // Overrides the fixture's folder for this test alone. The failed load must end in a usable
   // cursor, while the number asked for stays 26.
   const ZbTest::ScopedGlobalSetting nowhere("icon_folder", ZbTest::home() + "/no icons/");
   glib_setCursor(26);
   EXPECT_EQ(ZbTest::cursorShown(), "arrow");
   EXPECT_EQ(glib_getCursor(), 26);
}

TEST_F(CursorTest, ThePointerTakesTheCursorOfTheWidgetUnderIt)
{
   auto* hand = new HandOnTheRight;
   hand->setPos(100, 100);
   auto* plain = new Glob(100, 40);
   plain->setPos(300, 100);
   // The moves go back and forth between the hand and the arrow, so a cursor left over from the
   // move before would be noticed.
   const struct
   {
      int x, y;
      const char* shape;
   } moves[] = {
      {170, 120, ZbTest::kPointingHandCursor}, // the widget's right half
      {120, 120, "arrow"},        // its left half
      {190, 130, ZbTest::kPointingHandCursor},
      {350, 120, "arrow"}, // a widget without a cursor of its own
      {170, 125, ZbTest::kPointingHandCursor},
      {20, 20, "arrow"}, // no widget
   };
   for (const auto& m : moves)
      EXPECT_EQ(ZbTest::cursorAfterMoveTo(XY<int>(m.x, m.y)), m.shape) << m.x << "," << m.y;

   // A grab's cursor stays while the mouse-context logic is off, whatever the pointer is over;
   // back on, the next update follows the pointer again.
   glib_enableMouseContextLogic(false);
   glib_setCursor(26);
   EXPECT_EQ(ZbTest::cursorAfterMoveTo(XY<int>(170, 120)), ZbTest::kPickerCursor);
   // Even a direct update must not look at the widget under the pointer while the logic is off;
   // the hand would otherwise replace the picker in the middle of a grab.
   Glib::updateMouseCursor(false);
   EXPECT_EQ(ZbTest::cursorShown(), ZbTest::kPickerCursor);
   EXPECT_EQ(glib_getCursor(), 26);
   glib_enableMouseContextLogic(true);
   // The pointer has not moved since it was put at (170, 120), so the update alone has to find the
   // widget there.
   Glib::updateMouseCursor(false);
   EXPECT_EQ(ZbTest::cursorShown(), ZbTest::kPointingHandCursor);
   EXPECT_EQ(glib_getCursor(), 20);
   delete hand;
   // The pointer still rests where the widget was. The update must look up the widget afresh and
   // not ask the deleted one.
   Glib::updateMouseCursor(false);
   EXPECT_EQ(ZbTest::cursorShown(), "arrow") << "the widget gone";
}

TEST_F(CursorTest, TextBoxesAskForTheIBeamAndSplittersForTheArrowsTheyAreDraggedAlong)
{
   // The widgets are placed so that none overlaps another, and the point (700, 550) is left free
   // for the moves between the cases.
   auto* name = new TextBox(GlobCreationInfo(200, 20));
   name->setPos(100, 100);
   auto* readOnly = new TextBox(GlobCreationInfo(200, 20));
   readOnly->setEditable(false);
   readOnly->setPos(100, 150);
   auto* notes = new ScrollableMultiLineTextBox(GlobCreationInfo(200, 60));
   notes->setPos(100, 200);
   auto* inactive = new TextBox(GlobCreationInfo(200, 20));
   inactive->setActive(false);
   inactive->setPos(100, 300);
   // The first argument sets the direction: 0 gives a bar that lies across and is dragged up and
   // down, 1 an upright one that is dragged left and right.
   auto* lying = new Splitter(Splitter::InitArgs(0, 200, {}));
   lying->setPos(400, 100);
   auto* upright = new Splitter(Splitter::InitArgs(1, 200, {}));
   upright->setPos(400, 200);
   auto* stuck = new Splitter(Splitter::InitArgs(0, 200, {}));
   stuck->setActive(false);
   stuck->setPos(400, 450);
   const struct
   {
      const Glob* widget;
      const char* shape;
      const char* what;
   } cases[] = {
      {name, "I-beam", "a text box"},
      {readOnly, "I-beam", "a text box that is not edited: its text is still selected by dragging"},
      {notes, "I-beam", "a box of several lines"},
      {inactive, "arrow", "an inactive text box"},
      {lying, "up-down", "a bar between stacked panes"},
      {upright, "left-right", "a bar between panes side by side"},
      {stuck, "arrow", "an inactive bar"},
   };
   for (const auto& c : cases) {
      // For the first box, at (100, 100) and 200 by 20, this is (200, 110). Aiming at the middle
      // keeps clear of the edges.
      const XY<int> middle(c.widget->getX() + c.widget->width() / 2, c.widget->getY() + c.widget->height() / 2);
      EXPECT_EQ(ZbTest::cursorAfterMoveTo(middle), c.shape) << c.what;
      // Going back to the bare root resets the cursor between the cases. Three I-beam rows follow
      // one another, and without this a box that asked for nothing could pass on the shape left by
      // the one before.
      EXPECT_EQ(ZbTest::cursorAfterMoveTo(XY<int>(700, 550)), "arrow") << "no widget";
   }
   for (const auto& c : cases)
      delete c.widget;
}
