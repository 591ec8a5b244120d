/*
 * Checks how events are classified, queued and intercepted before they reach a widget. The queue
 * tests send events by value and receive pointers that must be handed to event_free. The stack
 * tests push filters with a context pointer and let filterThis walk them from the newest to the
 * oldest until one answers other than 0. Event handlers use that context as a mask of event types,
 * and they drop out of the shared stacks when they are destroyed.
 */
#include "support/ToolkitFixture.h"
#include "outside/toolkit/Event.h"
#include "outside/toolkit/EventHandler.h"
#include "outside/toolkit/FilterStack.h"
#include "outside/toolkit/UIThreadCallback.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

using ZbTest::ToolkitFixture;

namespace {

// Turns a lambda into a stack filter, so that a test can say in place what the filter answers and
// record the context it was given.
class Filter : public FilterStackable<Event>
{
public:
   explicit Filter(std::function<int(Event&, void*)> fn) : fn_(std::move(fn)) {}
   int fsFilterThis(Event& event, void* context) override { return fn_(event, context); }

private:
   std::function<int(Event&, void*)> fn_;
};

// Notes each event type that gets past the mask and gives a fixed answer, so a test can tell "not
// asked" from "asked and answered 0".
class Interceptor : public EventHandler
{
public:
   explicit Interceptor(int answer) : answer_(answer) {}
   int intercept(Event& event) override
   {
      seen.push_back(event.type_);
      return answer_;
   }
   std::vector<uint32_t> seen;

private:
   int answer_;
};

// Packs plain bits into the context pointer. The value is a number in disguise and must not be
// dereferenced.
void* mask(uintptr_t bits)
{
   return reinterpret_cast<void*>(bits);
}

} // namespace

TEST(ToolkitEvent, TypesAreClassifiedByTheirBits)
{
   struct Case
   {
      uint32_t type;
      bool mouse;
      bool mouseUp;
      bool keyPress;
   };
   // Besides the named types, the table holds two raw ones: 0x8121 is a release and 0x8122 is not,
   // although both are mouse events. Type 0 belongs to no class.
   const Case cases[] = {
      {eMouseLeftPress, true, false, false},   {eMouseLeftRelease, true, true, false},
      {eMouseRightRelease, true, true, false}, {eMouseOtherRelease, true, true, false},
      {0x8121, true, true, false},             {0x8122, true, false, false},
      {eMouseMove, true, false, false},        {eMouseWheel, true, false, false},
      {eKeyPress, false, false, true},         {eKeyRelease, false, false, false},
      {eKeyText, false, false, false},         {eTimeTick, false, false, false},
      {eMessageEvent, false, false, false},    {0, false, false, false},
   };
   for (const Case& c : cases) {
      const Event e(c.type);
      EXPECT_EQ(mouse_event(e), c.mouse) << std::hex << c.type;
      EXPECT_EQ(mouse_up_event(&e), c.mouseUp) << std::hex << c.type;
      EXPECT_EQ(isKeyPressEvent(e), c.keyPress) << std::hex << c.type;
   }
   // The pointer forms accept null and answer false, so the result of an empty event_receive can
   // be passed to them.
   EXPECT_FALSE(mouse_event(static_cast<const Event*>(nullptr)));
   EXPECT_FALSE(isKeyPressEvent(static_cast<const Event*>(nullptr)));
}

// Both words are set first, so a leftover subtype of 3 would show. Without the clearing, a reused
// event would carry a window subtype into a mouse press.
TEST(ToolkitEvent, SettingTheTypeClearsTheWordAfterIt)
{
   Event e(eWindowEvent);
   e.subtype_ = 3;
   e.setType(eMouseLeftPress);
   EXPECT_EQ(e.type_, uint32_t(eMouseLeftPress));
   EXPECT_EQ(e.subtype_, 0u);
}

TEST_F(ToolkitFixture, TheQueueIsFirstInFirstOutWithUrgentEventsInFront)
{
   EXPECT_EQ(event_receive(), nullptr) << "empty";
   Event a(eKeyPress);
   a.keyboard_.key = 'a';
   Event b(eKeyPress);
   b.keyboard_.key = 'b';
   Event urgent(eMessageEvent);
   urgent.message_ = "now";
   event_send(a, false);
   event_send(b, false);
   // Sent last but marked urgent, so it comes out before "a" and "b", which keep their own order.
   event_send(urgent, true);
   EXPECT_EQ(event_queue_size(), 3u);

   Event* first = event_receive();
   ASSERT_NE(first, nullptr);
   EXPECT_EQ(first->message_, LightweightString<char>("now"));
   event_free(first);
   Event* second = event_receive();
   ASSERT_NE(second, nullptr);
   EXPECT_EQ(second->keyboard_.key, uint32_t('a'));
   // Changes the sender's event while "b" still waits.
   a.keyboard_.key = 'z';
   Event* third = event_receive();
   ASSERT_NE(third, nullptr);
   EXPECT_EQ(third->keyboard_.key, uint32_t('b')) << "the queue holds copies";
   event_free(second);
   event_free(third);
   event_free(nullptr);
   EXPECT_EQ(event_receive(), nullptr);
}

TEST_F(ToolkitFixture, EventsSentFromManyThreadsAllArriveInEachThreadsOrder)
{
   constexpr int kThreads = 4;
   constexpr int kEach = 500;
   std::vector<std::thread> senders;
   for (int t = 0; t < kThreads; ++t)
      senders.emplace_back([t] {
         // The subtype carries the sender's number and the key its running index, so the receiver
         // can check the order for each thread separately. The order between threads is left open.
         for (int i = 0; i < kEach; ++i) {
            Event e(eMessageEvent);
            e.subtype_ = uint32_t(t);
            e.keyboard_.key = uint32_t(i);
            event_send(e, false);
         }
      });
   for (std::thread& s : senders)
      s.join();

   std::vector<int> next(kThreads, 0);
   int total = 0;
   while (Event* e = event_receive()) {
      // next[t] is the index expected from sender t and goes up by one for each arrival. A lost,
      // doubled or overtaken event breaks the count at that point.
      EXPECT_EQ(int(e->keyboard_.key), next[e->subtype_]++);
      ++total;
      event_free(e);
   }
   EXPECT_EQ(total, kThreads * kEach);
}

// Interception stacks ------------------------------------------------------------------------------------

TEST_F(ToolkitFixture, AStackAsksTheNewestFilterFirstAndStopsAtTheFirstAnswer)
{
   FilterStack<Event> stack;
   Event e(eKeyPress);
   EXPECT_EQ(stack.filterThis(e), 0) << "empty";

   std::vector<int> calls;
   // Pushed first and so asked last. Its 7 becomes the stack's answer because the newer filter
   // said 0, and 0x42 must come back as the context it was pushed with.
   Filter older([&](Event&, void* context) {
      calls.push_back(1);
      EXPECT_EQ(context, mask(0x42));
      return 7;
   });
   Filter newer([&](Event&, void*) {
      calls.push_back(2);
      return 0;
   });
   stack.push(&older, mask(0x42));
   stack.push(&newer, nullptr);
   EXPECT_EQ(stack.filterThis(e), 7);
   EXPECT_EQ(calls, (std::vector<int>{2, 1}));

   Filter newest([&](Event&, void*) {
      calls.push_back(3);
      return 9;
   });
   stack.push(&newest, nullptr);
   calls.clear();
   EXPECT_EQ(stack.filterThis(e), 9);
   EXPECT_EQ(calls, (std::vector<int>{3})) << "older filters are not asked";

   stack.remove(&newest);
   EXPECT_FALSE(stack.contains(&newest));
   EXPECT_EQ(stack.size(), 2u);
}

TEST_F(ToolkitFixture, AFilterMayRemoveItselfAndOthersWhileTheStackIsWalked)
{
   FilterStack<Event> stack;
   int laterCalls = 0;
   Filter later([&](Event&, void*) {
      ++laterCalls;
      return 0;
   });
   Filter selfRemoving([&](Event&, void*) { return 0; });
   // Pushed last, so it runs first and removes both filters that the walk has not reached yet. The
   // walk must notice this and not call them from a list taken beforehand.
   Filter remover([&](Event&, void*) {
      stack.remove(&later);
      stack.remove(&selfRemoving);
      return 0;
   });
   stack.push(&later, nullptr);
   stack.push(&selfRemoving, nullptr);
   stack.push(&remover, nullptr);
   Event e(eKeyPress);
   EXPECT_EQ(stack.filterThis(e), 0);
   EXPECT_EQ(laterCalls, 0) << "a filter removed during the walk is not asked";
   EXPECT_EQ(stack.size(), 1u);
}

TEST_F(ToolkitFixture, AnEventHandlerInterceptsOnlyTheTypesOfItsMask)
{
   Zb::Ptr<Interceptor> handler(new Interceptor(3));
   getEventInterceptStack(eInterceptStackLow).push(handler.get(), mask(0x600));

   struct Case
   {
      uint32_t type;
      int answer;
   };
   // The mask 0x600 lets the three key types through, which get the handler's 3. The mouse press
   // and the tick do not match, so the stack answers 0 for them.
   const Case cases[] = {{eKeyPress, 3}, {eKeyRelease, 3}, {eKeyText, 3}, {eMouseLeftPress, 0}, {eTimeTick, 0}};
   for (const Case& c : cases) {
      Event e(c.type);
      EXPECT_EQ(getEventInterceptStack(0).filterThis(e), c.answer) << std::hex << c.type;
   }
   // Three events seen and not five: the mask is tested before intercept is called.
   EXPECT_EQ(handler->seen.size(), 3u);
   Event any(eTimeTick);
   EXPECT_EQ(handler->fsFilterThis(any, nullptr), 3) << "no mask: every event";
   EXPECT_EQ(&getEventInterceptStack(7), &getEventInterceptStack(0)) << "an unknown priority is the low stack";
   EXPECT_NE(&getEventInterceptStack(1), &getEventInterceptStack(0));
}

TEST_F(ToolkitFixture, AnEventHandlerLeavesTheStacksWhenItGoes)
{
   Zb::Ptr<Interceptor> handler(new Interceptor(1));
   Interceptor* raw = handler.get();
   getEventInterceptStack(0).push(raw, nullptr);
   getEventInterceptStack(1).push(raw, nullptr);
   // Holds the handler's stamp, not a reference to it, so it neither keeps the handler alive nor
   // touches it after its end.
   const EventHandlerExistenceCheck check(raw->idStamp());
   EXPECT_TRUE(check.exists());
   // Drops the last reference and so destroys the handler. From here on raw serves as an address
   // to look for and may not be followed.
   handler = Zb::Ptr<Interceptor>();
   EXPECT_FALSE(check.exists());
   EXPECT_FALSE(getEventInterceptStack(0).contains(raw));
   EXPECT_FALSE(getEventInterceptStack(1).contains(raw));
   Event e(eKeyPress);
   EXPECT_EQ(getEventInterceptStack(0).filterThis(e), 0) << "no dangling filter is called";
}

TEST(ToolkitEvent, ADefaultEventHandlerTakesNothing)
{
   Zb::Ptr<EventHandler> handler(new EventHandler);
   Event e(eKeyPress);
   EXPECT_EQ(handler->handleEvent(e), 0);
   EXPECT_EQ(handler->intercept(e), 0);
}
