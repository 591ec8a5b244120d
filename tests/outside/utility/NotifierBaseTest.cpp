/*
 * Checks registration with notifiers, the numbering of message types and the per-thread memory of
 * the latest value server. Registering hands back a counted guard; the record stays in the
 * notifier's list until the guard's last reference goes or the notifier is destroyed, whichever
 * comes first. One dictionary gives out the type numbers by name, and its general type lets a
 * record match messages of other types. The last test registers, releases and issues from several
 * threads at once.
 */
#include "Zb/NotifierBase.h"
#include "Zb/NotifyMsg.h"
#include "Zb/ValServerBase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace {

// Counts its own destruction through a pointer, so the test's counter has to outlive the notifier
// that holds the record.
struct Record : CallbackInvokerBase
{
   Record(int type, int* deaths) : CallbackInvokerBase(type), deaths_(deaths) {}
   ~Record() override { ++*deaths_; }
   int* deaths_;
};

// Exposes the registration and the list, as a typed notifier does.
struct TestNotifier : NotifierBase
{
   // The record is deleted when its registration ends, so the tests count deaths and free nothing
   // themselves.
   Zb::Ptr<Zb::Guard> add(int type, int* deaths) { return registerInternal(new Record(type, deaths)); }

   std::vector<int> types()
   {
      std::vector<int> seen;
      // The list is walked with the notifier's lock held. The function given to apply has no
      // captures, so the vector travels through the void pointer.
      CriticalSectionScope hold(*lock_);
      listeners_->apply([](DLListRec* r, void* c) { static_cast<std::vector<int>*>(c)->push_back(static_cast<Record*>(r)->messageType()); }, &seen);
      return seen;
   }
};

int general()
{
   return NotifyMsgTypeDictionary::instance().generalType();
}

} // namespace

TEST(NotifierBase, ReleasingTheGuardRemovesAndDeletesTheRecord)
{
   int deaths = 0;
   TestNotifier notifier;
   auto first = notifier.add(1, &deaths);
   auto second = notifier.add(2, &deaths);
   EXPECT_EQ(notifier.types(), (std::vector<int>{1, 2}));
   auto copy = first;
   first.reset();
   EXPECT_EQ(deaths, 0) << "a registration lasts until the guard's last reference goes";
   copy.reset();
   EXPECT_EQ(deaths, 1);
   EXPECT_EQ(notifier.types(), (std::vector<int>{2}));
}

TEST(NotifierBase, DestructionEndsRegistrationsAndLeavesGuardsHarmless)
{
   int deaths = 0;
   Zb::Ptr<Zb::Guard> guard;
   {
      TestNotifier notifier;
      guard = notifier.add(1, &deaths);
      notifier.add(2, &deaths); // guard dropped at once: not registered any more
      EXPECT_EQ(deaths, 1);
   }
   EXPECT_EQ(deaths, 2) << "the notifier's destruction deletes the remaining record";
   // The guard outlives its notifier here; a second delete of the same record would raise the
   // count above 2.
   std::thread([g = std::move(guard)]() mutable { g.reset(); }).join(); // on another thread, notifier gone
   EXPECT_EQ(deaths, 2);
}

TEST(CallbackInvokerBase, TypeMatchAcceptsItsOwnTypeOrAnyWhenGeneral)
{
   const int dying = NotifyMsgTypeDictionary::instance().dyingNotifierType();
   struct Case
   {
      int recordType;
      int messageType;
      bool match;
   };
   // Matching works one way: a general record accepts type 5, but a record of type 5 refuses a
   // general message.
   const Case cases[] = {
      {5, 5, true}, {5, 6, false}, {general(), 5, true}, {general(), dying, true}, {5, general(), false}, {0, 0, true},
   };
   for (const Case& c : cases) {
      int deaths = 0;
      Record record(c.recordType, &deaths);
      EXPECT_EQ(record.typeMatch(c.messageType), c.match) << c.recordType << " for " << c.messageType;
   }
}

TEST(NotifyMsgTypeDictionary, GivesEachNameOneNumberForTheProcess)
{
   auto& dictionary = NotifyMsgTypeDictionary::instance();
   EXPECT_EQ(&dictionary, &NotifyMsgTypeDictionary::instance());
   EXPECT_NE(dictionary.generalType(), dictionary.dyingNotifierType());

   std::vector<int> fromThreads(8);
   std::vector<std::thread> threads;
   // Each thread writes its own slot of a vector sized beforehand, so no lock is needed; t is
   // captured by value because the loop goes on changing it.
   for (int t = 0; t < 8; ++t)
      threads.emplace_back([&, t] { fromThreads[t] = NotifyMsgTypeDictionary::instance().getType("DictionaryTest.shared"); });
   for (auto& thread : threads)
      thread.join();
   for (int type : fromThreads)
      EXPECT_EQ(type, fromThreads[0]) << "one number per name, whichever thread asks first";

   const std::set<int> distinct{dictionary.getType("DictionaryTest.a"), dictionary.getType("DictionaryTest.b"), fromThreads[0],
                                dictionary.generalType(), dictionary.dyingNotifierType()};
   // A set drops duplicates, so five entries mean that five different numbers were given out.
   EXPECT_EQ(distinct.size(), 5u);
   EXPECT_EQ(dictionary.getType("DictionaryTest.a"), dictionary.getType(LightweightString<char>("DictionaryTest.a")));
}

TEST(ValServerBase, ValueMessageTypesAreDistinctDictionaryTypes)
{
   auto& dictionary = NotifyMsgTypeDictionary::instance();
   const std::set<int> distinct{ValServerBase::valChangedMsgType_, ValServerBase::preValChangedMsgType_, dictionary.generalType(),
                                dictionary.dyingNotifierType()};
   EXPECT_EQ(distinct.size(), 4u);
}

TEST(LastValServer, RemembersTheLatestOnThisThread)
{
   LastValServer* fromOtherThread = nullptr;
   {
      LastValServer first;
      LastValServer second;
      EXPECT_EQ(LastValServer::getLastValServer(), &second);
      std::thread([&] { fromOtherThread = LastValServer::getLastValServer(); }).join();
   }
   EXPECT_EQ(fromOtherThread, nullptr);
   // The two servers were destroyed in reverse order, second before first; with both gone, no
   // pointer to either may remain.
   EXPECT_EQ(LastValServer::getLastValServer(), nullptr) << "forgotten when it goes";
}

namespace {

struct Counter
{
   int count(const NotifyMsg&)
   {
      calls.fetch_add(1);
      return 0;
   }
   std::atomic<int> calls{0};
};

} // namespace

TEST(Notifier, StaysConsistentWhileThreadsRegisterReleaseAndIssue)
{
   Notifier notifier;
   Counter counter;
   // One callback serves all the registrations. This pointer is its one owner outside the records,
   // which is why the count has to be back at 1 at the end.
   auto callback = Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new MethodCallback<Counter, NotifyMsg, int>(&counter, &Counter::count));
   std::atomic<bool> stop{false};
   std::thread issuer([&] {
      while (!stop)
         notifier.issueNotification(NotifyMsg(), 7);
   });
   std::vector<std::thread> registrars;
   for (int t = 0; t < 3; ++t)
      registrars.emplace_back([&] {
         std::vector<Zb::Ptr<Zb::Guard>> guards;
         for (int i = 0; i < 3000; ++i) {
            // Odd turns register for type 7 and even ones for the general type, so the issued 7
            // matches both kinds.
            guards.push_back(notifier.addListener(callback, i % 2 ? 7 : general()));
            // Once a ninth guard is held the oldest is released, so records leave the list while
            // the issuer may be walking it. The last 8 go with the vector when the thread's
            // function returns.
            if (guards.size() > 8)
               guards.erase(guards.begin());
         }
      });
   for (auto& thread : registrars)
      thread.join();
   // Set after the registrars have been joined, so issuing goes on for as long as they are
   // changing the list.
   stop = true;
   issuer.join();

   // Read after the issuer has been joined, so no call from that thread can still raise the count.
   const int before = counter.calls;
   notifier.issueNotification(NotifyMsg(), 7);
   EXPECT_EQ(counter.calls, before) << "every guard is gone, so nobody is registered";
   EXPECT_EQ(callback.useCount(), 1) << "every record released its callback";
}
