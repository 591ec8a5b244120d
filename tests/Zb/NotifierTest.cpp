/*
 * Pins down how notifiers deliver messages and how a registration ends. Adding a callback under a
 * type returns a guard; while the guard is held, the callback runs for messages of that type, or
 * of any type if it was added under the general one, in order of registration. The hazard tests
 * give a listener an action that releases guards, adds a listener or issues again from inside a
 * call, and then compare a shared log of names. The NotifierEx tests add the stamping of events
 * and the last event sent on destruction, and the final test covers the payload of a NotifyMsg.
 */
#include "Zb/Notifier.h"

#include "Zb/Callback.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// A listener that records its calls under a name and runs an optional action.
struct Listener
{
   Listener(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}

   int handle(const NotifyMsg&)
   {
      // Recorded before the action runs, so a call still shows in the log when the action ends the
      // listener's own registration or issues a nested notification.
      log_.push_back(name_);
      if (action)
         action();
      return 0;
   }

   // A reference, so that several listeners write into one log and the order between them can be
   // checked; the log has to outlive them.
   std::vector<std::string>& log_;
   std::string name_;
   std::function<void()> action;
   Zb::Ptr<Zb::Guard> guard;
};

// The callback works on the listener's plain address, so a listener must stay where it is for as
// long as it is registered.
Zb::Ptr<iCallbackBase<int, NotifyMsg>> callbackOf(Listener& listener)
{
   return Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new MethodCallback<Listener, NotifyMsg, int>(&listener, &Listener::handle));
}

int general()
{
   return NotifyMsgTypeDictionary::instance().generalType();
}

int dying()
{
   return NotifyMsgTypeDictionary::instance().dyingNotifierType();
}

// A notifier with listeners a, b and c, all for type 1.
struct ThreeListeners : testing::Test
{
   ThreeListeners()
   {
      for (Listener* l : {&a, &b, &c})
         l->guard = notifier.addListener(callbackOf(*l), 1);
   }

   // The order of these members matters: the listeners bind to the log when they are built, and
   // since members are destroyed in reverse, their guards are released while the notifier still
   // exists.
   std::vector<std::string> log;
   GenericNotifier<NotifyMsg> notifier;
   Listener a{log, "a"}, b{log, "b"}, c{log, "c"};
};

using Strings = std::vector<std::string>;

} // namespace

TEST(MethodCallback, CallsTheMemberFunctionVirtualOnesIncluded)
{
   struct Base
   {
      virtual ~Base() = default;
      virtual int twice(const int& x) { return 2 * x; }
   };
   struct Derived : Base
   {
      int twice(const int& x) override { return 20 * x; }
   } object;
   // The pointer names Base::twice but the object is a Derived, so the call has to be dispatched
   // virtually: 20 * 3 = 60, where Base's own version would give 6.
   Zb::Ptr<iCallbackBase<int, int>> callback(new MethodCallback<Base, int, int>(&object, &Base::twice));
   EXPECT_EQ(callback->execute(3), 60);
}

TEST(GenericNotifier, CallsTheMatchingListenersInOrder)
{
   std::vector<std::string> log;
   GenericNotifier<NotifyMsg> notifier;
   notifier.issueNotification(NotifyMsg(), 1); // nobody to call
   Listener one{log, "one"}, two{log, "two"}, any{log, "any"}, oneAgain{log, "one again"};
   one.guard = notifier.addListener(callbackOf(one), 1);
   any.guard = notifier.addListener(callbackOf(any), general());
   two.guard = notifier.addListener(callbackOf(two), 2);
   oneAgain.guard = notifier.addListener(callbackOf(oneAgain), 1);

   // The general listener was added second and keeps that place: for type 1 it runs between "one"
   // and "one again", and for type 2 before "two". Type 3 has no listener of its own and reaches
   // only the general one.
   const struct
   {
      int type;
      Strings called;
   } cases[] = {{1, {"one", "any", "one again"}}, {2, {"any", "two"}}, {3, {"any"}}};
   for (const auto& c : cases) {
      log.clear();
      notifier.issueNotification(NotifyMsg(), c.type);
      EXPECT_EQ(log, c.called) << "type " << c.type;
   }
}

TEST(GenericNotifier, ReleasingTheGuardStopsTheCallsAndFreesTheCallback)
{
   std::vector<std::string> log;
   GenericNotifier<NotifyMsg> notifier;
   Listener one{log, "one"};
   // This extra handle makes the record's share visible in the count: 2 while registered, 1 once
   // the guard has gone.
   auto callback = callbackOf(one);
   one.guard = notifier.addListener(callback, 1);
   EXPECT_EQ(callback.useCount(), 2) << "the record shares the callback";
   one.guard.reset();
   EXPECT_EQ(callback.useCount(), 1);
   notifier.issueNotification(NotifyMsg(), 1);
   EXPECT_TRUE(log.empty());
}

// Callback hazards.

TEST_F(ThreeListeners, AListenerThatRemovesItselfWhileNotifiedIsNotCalledAgain)
{
   // Drops the record whose callback is running. The walk has to survive that and still go on to
   // c.
   b.action = [&] { b.guard.reset(); };
   notifier.issueNotification(NotifyMsg(), 1);
   EXPECT_EQ(log, (Strings{"a", "b", "c"})) << "the others still run once";
   log.clear();
   notifier.issueNotification(NotifyMsg(), 1);
   EXPECT_EQ(log, (Strings{"a", "c"}));
}

TEST_F(ThreeListeners, AListenerThatRemovesAnotherSkipsItFromThenOn)
{
   // Removal takes effect within the walk under way: a is already in the log, but c is skipped
   // although it was registered when the notification began.
   b.action = [&] {
      a.guard.reset(); // already called
      c.guard.reset(); // not yet called
   };
   notifier.issueNotification(NotifyMsg(), 1);
   EXPECT_EQ(log, (Strings{"a", "b"}));
   log.clear();
   notifier.issueNotification(NotifyMsg(), 1);
   EXPECT_EQ(log, (Strings{"b"}));
}

TEST_F(ThreeListeners, ANotificationIssuedFromInsideANotificationRunsUnderTheRecursiveLock)
{
   Listener inner{log, "inner"};
   inner.guard = notifier.addListener(callbackOf(inner), 2);
   bool nested = false;
   a.action = [&] {
      // exchange() gives the old value, so only the first call goes on. The nested type 1
      // notification calls a again, and without this check it would recurse without end.
      if (std::exchange(nested, true))
         return;
      notifier.issueNotification(NotifyMsg(), 2);
      notifier.issueNotification(NotifyMsg(), 1);
      c.guard.reset(); // the outer walk has not reached c yet
   };
   notifier.issueNotification(NotifyMsg(), 1);
   // The outer walk calls a, whose action runs "inner" for type 2 and then a full walk for type 1:
   // a, b, c. Only then is c released, so the outer walk goes on with b and finds c gone.
   EXPECT_EQ(log, (Strings{"a", "inner", "a", "b", "c", "b"}));
}

TEST_F(ThreeListeners, AListenerAddedDuringANotificationIsFirstCalledByTheNext)
{
   Listener late{log, "late"};
   bool added = false;
   a.action = [&] {
      if (std::exchange(added, true))
         return;
      // The new record has the type being issued and stands behind c, where the running walk could
      // still meet it; the walk must leave it for the next notification.
      late.guard = notifier.addListener(callbackOf(late), 1);
   };
   notifier.issueNotification(NotifyMsg(), 1);
   EXPECT_EQ(log, (Strings{"a", "b", "c"}));
   log.clear();
   notifier.issueNotification(NotifyMsg(), 1);
   EXPECT_EQ(log, (Strings{"a", "b", "c", "late"}));
}

TEST(GenericNotifier, AGuardReleasedAfterTheNotifierDiedIsHarmless)
{
   std::vector<std::string> log;
   Listener one{log, "one"};
   auto callback = callbackOf(one);
   {
      // The inner scope ends the notifier while its guard is still held.
      GenericNotifier<NotifyMsg> notifier;
      one.guard = notifier.addListener(callback, 1);
   }
   EXPECT_EQ(callback.useCount(), 1) << "the notifier's end released the record's callback";
   one.guard.reset(); // must not touch the freed notifier
   EXPECT_TRUE(log.empty());
}

namespace {

// Keeps copies of the events, so they can be examined after the notifier that sent them is gone.
struct EventLog
{
   int handle(const NotifierEvent<int>& event)
   {
      events.push_back(event);
      if (action)
         action();
      return 0;
   }
   std::vector<NotifierEvent<int>> events;
   std::function<void()> action;
   Zb::Ptr<Zb::Guard> guard;
};

Zb::Ptr<Zb::Guard> listen(NotifierEx<int>& notifier, EventLog& log, int type)
{
   return notifier.addListener(
      Zb::Ptr<iCallbackBase<int, NotifierEvent<int>>>(new MethodCallback<EventLog, NotifierEvent<int>, int>(&log, &EventLog::handle)), type);
}

} // namespace

TEST(NotifierEx, StampsTheTypeAndItselfIntoEachEvent)
{
   NotifierEx<int> notifier;
   EventLog log;
   log.guard = listen(notifier, log, 4);

   NotifierEvent<int> lent;
   // A wrong type on purpose: the notifier must overwrite it with the type passed to
   // issueNotification().
   lent.type_ = 99;
   lent.value_ = 17;
   notifier.issueNotification(lent, 4);
   EXPECT_EQ(lent.type_, 4) << "stamped where the caller holds it";
   EXPECT_EQ(lent.sender_, &notifier);

   NotifierEvent<int> kept;
   kept.type_ = 99;
   kept.value_ = 18;
   // as_const() picks the overload for const events, which cannot write to the caller's object;
   // the listener still has to hear the stamped type and sender.
   notifier.issueNotification(std::as_const(kept), 4);
   EXPECT_EQ(kept.type_, 99) << "a const event is stamped in a copy";
   EXPECT_EQ(kept.sender_, nullptr);

   ASSERT_EQ(log.events.size(), 2u);
   for (const NotifierEvent<int>& heard : log.events) {
      EXPECT_EQ(heard.type_, 4);
      EXPECT_EQ(heard.sender_, &notifier);
   }
   EXPECT_EQ(log.events[0].value_, 17);
   EXPECT_EQ(log.events[1].value_, 18);
}

TEST(NotifierEx, ADyingNotifierTellsEachMatchingListenerOnce)
{
   EventLog any, forDying, other, leaving;
   // Made with new so that its end can be placed exactly, while all four listeners are still
   // registered.
   auto* notifier = new NotifierEx<int>;
   any.guard = listen(*notifier, any, general());
   forDying.guard = listen(*notifier, forDying, dying());
   other.guard = listen(*notifier, other, 4);
   leaving.guard = listen(*notifier, leaving, general());
   leaving.action = [&] { leaving.guard.reset(); }; // drops its registration while told
   // Serves only for comparing addresses; the object is gone by the time it is used.
   NotifierEx<int>* const sender = notifier;
   delete notifier;

   for (EventLog* log : {&any, &forDying, &leaving}) {
      ASSERT_EQ(log->events.size(), 1u);
      EXPECT_EQ(log->events[0].type_, dying());
      EXPECT_EQ(log->events[0].value_, 0) << "the default value";
      EXPECT_EQ(log->events[0].sender_, sender);
   }
   EXPECT_TRUE(other.events.empty()) << "a listener of another type is not told";
   any.guard.reset(); // after the notifier has gone
}

TEST(NotifierEx, ANotifierWithoutListenersDiesQuietly)
{
   EventLog log;
   {
      NotifierEx<int> notifier;
      // The returned guard is a temporary and dies with this statement, so the registration has
      // ended before the notifier does.
      listen(notifier, log, general()); // guard dropped at once
   }
   EXPECT_TRUE(log.events.empty());
}

namespace {

struct Payload : iObject
{
   int value = 5;
};

struct OtherPayload : iObject
{
};

} // namespace

TEST(NotifyMsg, GetDataGivesThePayloadOnlyAsItsOwnType)
{
   EXPECT_FALSE(NotifyMsg().getData<Payload>()) << "no body";
   EXPECT_EQ(NotifyMsg().getMessageName(), "");
   EXPECT_FALSE(NotifyMsg(LightweightString<char>("name only")).getData<Payload>()) << "a body without payload";

   Zb::Ptr<Payload> payload(new Payload);
   // The message holds the payload as a plain iObject, so getData() has to recover the real type
   // by a cast that can fail. The count of 2 is the test's handle and the message's.
   const NotifyMsg message(LightweightString<char>("with payload"), Zb::Ptr<iObject>(payload));
   EXPECT_EQ(payload.useCount(), 2);
   EXPECT_FALSE(message.getData<OtherPayload>()) << "another payload type";
   EXPECT_EQ(payload.useCount(), 2) << "a failed cast leaves the count";
   {
      Zb::Ptr<Payload> data = message.getData<Payload>();
      ASSERT_TRUE(data);
      EXPECT_EQ(data.get(), payload.get());
      EXPECT_EQ(payload.useCount(), 3) << "shares the payload's count";
      EXPECT_EQ(message.getRep()->getData<Payload>(), data);
   }
   EXPECT_EQ(message.getMessageName(), "with payload");
   NotifyMsg copy = message;
   EXPECT_EQ(copy.getRep(), message.getRep()) << "copies share the body";
}
