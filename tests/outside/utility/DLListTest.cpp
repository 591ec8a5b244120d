/*
 * Checks a doubly linked list whose links live in the records themselves: appending and removing,
 * deletion of records when the list owns them, and changes made while apply walks it. Rec counts
 * its own destructions through a shared counter, and Walk notes the ids that apply visits and can
 * change the list at each of them. Together they show the rule behind the later tests: a record
 * removed during a walk leaves the list at once, but is deleted only after the outermost walk
 * ends.
 */
#include "Zb/DLList.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

struct Rec : DLListRec
{
   // deaths may be null where the record's end is not counted; otherwise the counter must outlive
   // the record, whose destructor writes to it.
   Rec(int id, int* deaths = nullptr) : id(id), deaths(deaths) {}
   ~Rec() override
   {
      if (deaths)
         ++*deaths;
   }
   int id;
   int* deaths;
};

// Collects the ids apply visits, running an optional action at each record.
struct Walk
{
   std::vector<int> ids;
   std::function<void(Rec&)> action;

   static void step(DLListRec* record, void* context)
   {
      auto& walk = *static_cast<Walk*>(context);
      // The downcast holds because these tests put only Rec objects, or types derived from it, in
      // their lists.
      auto& rec = static_cast<Rec&>(*record);
      // Noted before the action runs, so a record that its action removes still shows among the
      // visited ids.
      walk.ids.push_back(rec.id);
      if (walk.action)
         walk.action(rec);
   }
};

std::vector<int> idsOf(DLList& list)
{
   Walk walk;
   list.apply(&Walk::step, &walk);
   return walk.ids;
}

// An owning list of records 1..n.
struct OwnedList
{
   explicit OwnedList(int n)
   {
      list.ownsRecords(true);
      for (int i = 1; i <= n; ++i) {
         recs.push_back(new Rec(i, &deaths));
         list.append(recs.back());
      }
   }
   // Declared before the list so that it is destroyed after it: the list's destructor deletes the
   // records left, and each of them still counts here.
   int deaths = 0;
   DLList list;
   // Plain pointers for picking out a record by position, where recs[1] has id 2; the list owns
   // the records, so an entry dangles once its record is deleted.
   std::vector<Rec*> recs;
};

} // namespace

TEST(DLList, StartsEmptyAndKeepsAppendOrder)
{
   DLList list;
   EXPECT_TRUE(list.isEmpty());
   EXPECT_EQ(list.size(), 0u);
   EXPECT_TRUE(idsOf(list).empty());

   Rec a(1), b(2), c(3);
   list.append(&a);
   list.append(&b);
   list.append(&c);
   EXPECT_EQ(list.size(), 3u);
   EXPECT_FALSE(list.isEmpty());
   EXPECT_EQ(idsOf(list), (std::vector<int>{1, 2, 3}));
   list.append(&b);
   EXPECT_EQ(list.size(), 3u) << "a linked record is not appended twice";
}

TEST(DLList, RemoveDeletesOnlyOwnedRecords)
{
   OwnedList owned(3);
   EXPECT_TRUE(owned.list.remove(owned.recs[1]));
   EXPECT_EQ(owned.deaths, 1);

   int deaths = 0;
   DLList borrowed;
   Rec keep(7, &deaths);
   borrowed.append(&keep);
   EXPECT_TRUE(borrowed.remove(&keep));
   EXPECT_EQ(deaths, 0);
   EXPECT_TRUE(borrowed.isEmpty());
}

TEST(DLList, DestructionDeletesOwnedRecords)
{
   int deaths = 0;
   {
      DLList list;
      list.ownsRecords(true);
      for (int i = 0; i < 3; ++i)
         list.append(new Rec(i, &deaths));
   }
   EXPECT_EQ(deaths, 3);
}

TEST(DLList, RemoveOfAForeignRecordReturnsFalse)
{
   DLList a, b;
   Rec rec(1);
   a.append(&rec);
   EXPECT_FALSE(b.remove(&rec));
   EXPECT_EQ(a.size(), 1u);
   EXPECT_FALSE(a.remove(nullptr));
}

TEST(DLListRec, ResetTakesARecordOutWithoutDeletingIt)
{
   OwnedList owned(3);
   Rec* middle = owned.recs[1];
   middle->reset();
   EXPECT_FALSE(middle->isLinked());
   EXPECT_EQ(owned.deaths, 0);
   EXPECT_EQ(idsOf(owned.list), (std::vector<int>{1, 3}));
   // reset took the record away from its owner, so the list will no longer delete it and the test
   // has to.
   delete middle;
}

TEST(DLListRec, CopyStartsUnlinkedAndEqualityIsIdentity)
{
   DLList list;
   Rec a(1);
   list.append(&a);
   Rec copy(a);
   EXPECT_FALSE(copy.isLinked());
   EXPECT_TRUE(a == a);
   EXPECT_FALSE(copy == a) << "equal only to itself";
}

TEST(DLListRec, ADestroyedLinkedRecordLeavesItsList)
{
   DLList list;
   Rec a(1), c(3);
   list.append(&a);
   {
      Rec b(2);
      list.append(&b);
      list.append(&c);
   }
   EXPECT_EQ(list.size(), 2u);
   EXPECT_EQ(idsOf(list), (std::vector<int>{1, 3}));
}

// Changes made from inside apply.

TEST(DLList, RemovingTheCurrentRecordDuringApplyFreesItAfterTheWalk)
{
   OwnedList owned(3);
   Walk walk;
   walk.action = [&](Rec& rec) {
      if (rec.id == 2) {
         EXPECT_TRUE(owned.list.remove(&rec));
         EXPECT_EQ(owned.deaths, 0) << "not freed while the walk stands on it";
         EXPECT_EQ(owned.list.size(), 2u);
      }
   };
   owned.list.apply(&Walk::step, &walk);
   EXPECT_EQ(walk.ids, (std::vector<int>{1, 2, 3}));
   EXPECT_EQ(owned.deaths, 1);
   EXPECT_EQ(idsOf(owned.list), (std::vector<int>{1, 3}));
}

TEST(DLList, RecordsRemovedDuringApplyAreSkipped)
{
   OwnedList owned(4);
   Walk walk;
   walk.action = [&](Rec& rec) {
      if (rec.id == 2) {
         owned.list.remove(owned.recs[0]); // already visited
         owned.list.remove(owned.recs[2]); // not yet visited
         // The pointer is still good here, as record 3 is off the list but not yet deleted.
         EXPECT_FALSE(owned.list.remove(owned.recs[2])) << "a dead record is removed once";
      }
   };
   owned.list.apply(&Walk::step, &walk);
   EXPECT_EQ(walk.ids, (std::vector<int>{1, 2, 4}));
   EXPECT_EQ(owned.deaths, 2);
   EXPECT_EQ(owned.list.size(), 2u);
}

TEST(DLList, RecordsAppendedDuringApplyWaitForTheNextWalk)
{
   OwnedList owned(2);
   Walk walk;
   walk.action = [&](Rec& rec) {
      // Records 1 and 2 add 11 and 12; the limit keeps these from adding more, which would not end
      // if the walk reached them.
      if (rec.id < 10)
         owned.list.append(new Rec(rec.id + 10, &owned.deaths));
   };
   owned.list.apply(&Walk::step, &walk);
   EXPECT_EQ(walk.ids, (std::vector<int>{1, 2}));
   EXPECT_EQ(idsOf(owned.list), (std::vector<int>{1, 2, 11, 12}));
}

TEST(DLList, RemovalInsideANestedApplyWaitsForTheOutermost)
{
   OwnedList owned(3);
   Walk outer;
   outer.action = [&](Rec& rec) {
      // Only the first outer step starts an inner walk, so the removal happens while both walks
      // stand on record 1.
      if (rec.id != 1)
         return;
      Walk inner;
      inner.action = [&](Rec& innerRec) {
         if (innerRec.id == 1)
            owned.list.remove(&innerRec);
      };
      owned.list.apply(&Walk::step, &inner);
      EXPECT_EQ(inner.ids, (std::vector<int>{1, 2, 3}));
      EXPECT_EQ(owned.deaths, 0) << "the outer walk still stands on record 1";
   };
   owned.list.apply(&Walk::step, &outer);
   EXPECT_EQ(outer.ids, (std::vector<int>{1, 2, 3}));
   EXPECT_EQ(owned.deaths, 1);
}

TEST(DLList, ClearDuringApplyEndsTheWalkAndFreesAfterIt)
{
   OwnedList owned(3);
   Walk walk;
   walk.action = [&](Rec& rec) {
      if (rec.id == 1) {
         owned.list.clear();
         EXPECT_TRUE(owned.list.isEmpty());
      }
   };
   owned.list.apply(&Walk::step, &walk);
   EXPECT_EQ(walk.ids, (std::vector<int>{1}));
   EXPECT_EQ(owned.deaths, 3);
   EXPECT_TRUE(idsOf(owned.list).empty());
}

namespace {

// A record whose destructor removes another record of its list.
struct Chained : Rec
{
   using Rec::Rec;
   // Runs while the list is in the middle of deleting this record, so remove is entered again from
   // within remove or clear; list and other must be set by then.
   ~Chained() override { list->remove(other); }
   DLList* list = nullptr;
   DLListRec* other = nullptr;
};

} // namespace

TEST(DLList, ADeletedRecordMayRemoveAnotherFromItsDestructor)
{
   for (const bool byClear : {false, true}) {
      int deaths = 0;
      DLList list;
      list.ownsRecords(true);
      auto* first = new Chained(1, &deaths);
      auto* second = new Rec(2, &deaths);
      first->list = &list;
      first->other = second;
      list.append(first);
      list.append(second);
      if (byClear)
         list.clear();
      else
         list.remove(first);
      // Exactly 2: with clear, both the list and the destructor go for the second record, and it
      // must be deleted only once.
      EXPECT_EQ(deaths, 2) << (byClear ? "clear" : "remove");
      EXPECT_TRUE(list.isEmpty());
   }
}
