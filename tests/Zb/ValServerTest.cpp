/*
 * Covers ValServer, a value that tells its listeners when it is set, together with its optional
 * manager and the ValObserver that passes events on to an owner. A new value goes to the manager
 * first, which may refuse or alter it; what comes out is stored and sent to the listeners with its
 * type and sender. Events records what a server sends, Manager answers through a function given by
 * the test, and Owner notes the calls of its observers. A server calls its manager when it is
 * destroyed, so a manager has to outlive its servers.
 */
#include "Zb/ValServer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <functional>
#include <vector>

namespace {

// Records the value events a server issues.
struct Events
{
   int handle(const NotifierEvent<int>& event)
   {
      seen.push_back(event);
      return 0;
   }
   std::vector<NotifierEvent<int>> seen;
   Zb::Ptr<Zb::Guard> guard;

   // The default type hears events of all types; a test passes a specific one to filter. Calling
   // this again replaces the guard and so ends the earlier registration.
   void listenTo(ValServer<int>& server, int type = NotifyMsgTypeDictionary::instance().generalType())
   {
      guard = server.addListener(
         Zb::Ptr<iCallbackBase<int, NotifierEvent<int>>>(new MethodCallback<Events, NotifierEvent<int>, int>(this, &Events::handle)), type);
   }
};

// A manager whose answer is a function of the proposed value.
struct Manager : ValManagerBase<int>
{
   explicit Manager(std::function<bool(int&)> decide) : decide_(std::move(decide)) {}

   bool requestValChange(ValServer<int>* server, int& value) override
   {
      asked.push_back(server);
      // The function gets the proposed value by reference, so it can change what will be stored as
      // well as accept or refuse it.
      return decide_(value);
   }
   void detachValServer(ValServer<int>* server) override { detached.push_back(server); }

   std::function<bool(int&)> decide_;
   std::vector<ValServer<int>*> asked;
   std::vector<ValServer<int>*> detached;
};

// A value that counts how often it is copied.
struct Counted
{
   // Shared by all objects of the type, so a test sets it to zero just before the step it
   // measures.
   static inline int copies = 0;
   Counted() = default;
   Counted(const Counted&) { ++copies; }
   Counted& operator=(const Counted&)
   {
      ++copies;
      return *this;
   }
   bool operator==(const Counted&) const { return true; }
};

} // namespace

TEST(ValServer, WithoutManagerStoresAndNotifiesEvenAnEqualValue)
{
   ValServer<int> server(3);
   Events events;
   events.listenTo(server);
   // The value is already 3, yet the event is sent: the server does not compare old and new.
   EXPECT_TRUE(server.updateAndNotify(3));
   server = 4;
   ASSERT_EQ(events.seen.size(), 2u);
   EXPECT_EQ(events.seen[0].value_, 3);
   EXPECT_EQ(events.seen[1].type_, ValServerBase::valChangedMsgType_);
   EXPECT_EQ(events.seen[1].value_, 4);
   // The sender is recorded as the NotifierEx base, whose address may differ from that of the
   // whole object, hence the cast.
   EXPECT_EQ(events.seen[1].sender_, static_cast<NotifierEx<int>*>(&server));
   EXPECT_EQ(server.value(), 4);
}

TEST(ValServer, WithoutListenersSkipsTheNotificationEntirely)
{
   ValServer<Counted> server;
   Counted::copies = 0;
   // The temporary is passed without a copy, so the one copy counted is the store; building an
   // event would add another.
   server.updateAndNotify(Counted());
   EXPECT_EQ(Counted::copies, 1) << "only the store: no event is made";
}

TEST(ValServer, ARefusingManagerLeavesTheValueAndNotifiesNobody)
{
   Manager refuser([](int&) { return false; }); // outlives the server it manages
   ValServer<int> server(1);
   server.setManager(&refuser);
   Events events;
   events.listenTo(server);
   EXPECT_FALSE(server.updateAndNotify(2));
   // An assignment has no result to report the refusal, so only the unchanged value shows it. The
   // manager is asked here too, which gives the second entry in its list.
   server = 3;
   EXPECT_EQ(server.value(), 1);
   EXPECT_TRUE(events.seen.empty());
   EXPECT_EQ(refuser.asked, (std::vector<ValServer<int>*>{&server, &server}));
}

TEST(ValServer, AManagerThatChangesTheValueHasTheChangedValueStored)
{
   Manager clamp([](int& value) {
      // The proposed 25 becomes 10, and both the stored value and the event must carry 10.
      value = std::min(value, 10);
      return true;
   });
   ValServer<int> server;
   server.setManager(&clamp);
   Events events;
   events.listenTo(server);
   EXPECT_TRUE(server.updateAndNotify(25));
   EXPECT_EQ(server.value(), 10);
   ASSERT_EQ(events.seen.size(), 1u);
   EXPECT_EQ(events.seen[0].value_, 10);
}

TEST(ValServer, AssigningAnotherServerAsksTheManagerForItsValue)
{
   Manager accept([](int&) { return true; });
   ValServer<int> server(1), other(7);
   server.setManager(&accept);
   // Takes over only the value, and by the managed path: one request reaches the manager, as for
   // assigning a plain int.
   server = other;
   EXPECT_EQ(server.value(), 7);
   EXPECT_EQ(accept.asked.size(), 1u);
   EXPECT_TRUE(server == other);
}

TEST(ValServer, ANewManagerDetachesThePreviousAndDestructionDetachesTheLast)
{
   Manager first([](int&) { return true; }), second([](int&) { return true; });
   // The server no longer exists when its address is checked, so the address is kept as a number
   // and the recorded pointer is never followed.
   std::uintptr_t address;
   {
      ValServer<int> server;
      address = reinterpret_cast<std::uintptr_t>(&server);
      server.setManager(&first);
      server.setManager(&first);
      EXPECT_TRUE(first.detached.empty()) << "the same manager again changes nothing";
      server.setManager(&second);
      EXPECT_EQ(first.detached, (std::vector<ValServer<int>*>{&server}));
      EXPECT_EQ(server.getManager(), &second);
   }
   ASSERT_EQ(second.detached.size(), 1u);
   EXPECT_EQ(reinterpret_cast<std::uintptr_t>(second.detached[0]), address);
   EXPECT_EQ(&second.getNotify(), static_cast<Notifier*>(&second));
}

TEST(ValServer, ACopyTakesOnlyTheValue)
{
   Manager accept([](int&) { return true; });
   ValServer<int> server(5);
   server.setManager(&accept);
   Events events;
   events.listenTo(server);

   ValServer<int> copy(server);
   EXPECT_EQ(copy.value(), 5);
   EXPECT_EQ(copy.getManager(), nullptr);
   // Neither the original's manager nor its listeners may take part in this change.
   copy = 6;
   EXPECT_TRUE(events.seen.empty()) << "the copy has no listeners";
   EXPECT_TRUE(accept.asked.empty());
}

TEST(ValServer, PreNotificationCarriesItsOwnType)
{
   ValServer<int> server(2);
   Events pre;
   // Listening for this type alone keeps the ordinary change event below out of the list.
   pre.listenTo(server, ValServerBase::preValChangedMsgType_);
   server = 3; // a change notification only
   // Sends the value held at the time of the call, here the 3 just stored.
   server.preNotifyValChanged();
   ASSERT_EQ(pre.seen.size(), 1u);
   EXPECT_EQ(pre.seen[0].type_, ValServerBase::preValChangedMsgType_);
   EXPECT_EQ(pre.seen[0].value_, 3);
}

TEST(ValServer, IsACountedObject)
{
   Zb::Ptr<ValServer<int>> server(new ValServer<int>(1));
   Zb::Ptr<iObject> asObject = server;
   EXPECT_EQ(server.useCount(), 2);
   // The object lives on through the iObject handle, which shares the same count.
   server.reset();
   EXPECT_EQ(Zb::dynamicCast<ValServer<int>>(asObject)->value(), 1);
}

namespace {

struct Owner : ValObserverClient
{
   void notifyValChanged(const ValObserverBase& observer) override { calls.push_back({&observer, true}); }
   void notifyValPreChanged(const ValObserverBase& observer) override { calls.push_back({&observer, false}); }

   struct Call
   {
      const ValObserverBase* observer;
      // True for the call after a change, false for the one before it.
      bool after;
      bool operator==(const Call&) const = default;
   };
   std::vector<Call> calls;
};

} // namespace

TEST(ValObserver, TellsItsOwnerBeforeAndAfterAChange)
{
   ValServer<int> server;
   Owner owner;
   ValObserver<int> observer(&owner);
   observer.registerWith(&server);
   // The announcement is a separate call made by whoever changes the value. The assignment alone
   // sends only the later event, so the owner gets exactly two calls.
   server.preNotifyValChanged();
   server = 1;
   EXPECT_EQ(owner.calls, (std::vector<Owner::Call>{{&observer, false}, {&observer, true}}));
}

TEST(ValObserver, WithoutOwnerNothingIsCalled)
{
   ValServer<int> server;
   ValObserver<int> observer;
   observer.registerWith(&server);
   server = 1;
   Owner owner;
   // The registration made earlier stays in force, so the owner hears the second change without
   // registering again.
   observer.setOwner(&owner);
   server = 2;
   EXPECT_EQ(owner.calls.size(), 1u);
}

TEST(ValObserver, HearsOnlyItsLatestServerAndNothingOnceGone)
{
   ValServer<int> first, second;
   Owner owner;
   {
      ValObserver<int> observer(&owner);
      observer.registerWith(&first);
      observer.registerWith(&second);
      first = 1;
      EXPECT_TRUE(owner.calls.empty()) << "registering with another server ends the first registration";
      second = 1;
      EXPECT_EQ(owner.calls.size(), 1u);
   }
   second = 2;
   EXPECT_EQ(owner.calls.size(), 1u) << "the observer's end released its registration";
}

TEST(ValObserver, ADyingServerIsNoChange)
{
   Owner owner;
   ValObserver<int> observer(&owner);
   {
      ValServer<int> server;
      // The server ends while the observer is still registered. Its final event must not reach the
      // owner as a change, and the observer then has to release a registration whose server is
      // gone.
      observer.registerWith(&server);
   }
   EXPECT_TRUE(owner.calls.empty());
}

TEST(ValObserver, ProductChangeObserversHearTheProductInformation)
{
   Owner owner;
   ValObserver<LightweightString<wchar_t>> observer;
   // Sets the owner and registers with the product information server in one call.
   Zb::registerForProductChangeNotification(observer, &owner);
   EXPECT_EQ(observer.getOwner(), &owner);
   // Later calls reach the same server, so the text stays set after this test.
   Zb::productInformation() = LightweightString<wchar_t>(L"SARN Fable 14.7");
   ASSERT_EQ(owner.calls.size(), 1u);
   EXPECT_EQ(owner.calls[0].observer, &observer);
   EXPECT_EQ(Zb::productInformation().value(), L"SARN Fable 14.7");
}
