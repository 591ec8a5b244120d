/*
 * Tests the counted handle Zb::Ptr: how copies, assignments and casts change the count, and when
 * the object dies. Objects based on iObject carry their own count, while Plain has none and gets
 * one through ExternalRefCountTraits. Tracked and Plain add one to the caller's `deaths` when they
 * are destroyed, so that integer has to be declared before the handles and outlive them.
 */
#include "OS/Ptr.h"

#include "OS/iObject.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

struct Tracked : iObject
{
   explicit Tracked(int* deaths) : deaths_(deaths) {}
   ~Tracked() override { ++*deaths_; }
   int* deaths_;
};

struct Derived : Tracked
{
   using Tracked::Tracked;
};

struct Unrelated : iObject
{
};

struct Node : iObject
{
   Zb::Ptr<Node> next;
};

struct Plain
{
   explicit Plain(int* deaths) : deaths_(deaths) {}
   ~Plain() { ++*deaths_; }
   int* deaths_;
};

using PlainPtr = Zb::Ptr<Plain, Zb::DtorTraits, Zb::ExternalRefCountTraits>;

} // namespace

TEST(Ptr, EmptyHandlesTouchNoCount)
{
   Zb::Ptr<Tracked> empty;
   Zb::Ptr<Tracked> copy(empty);
   Zb::Ptr<Tracked> assigned;
   assigned = empty;
   EXPECT_TRUE(empty.isNull());
   EXPECT_FALSE(copy);
   EXPECT_EQ(assigned.countAddress(), nullptr);
   EXPECT_EQ(assigned.useCount(), 0);
}

TEST(Ptr, TheLastReleaseDestroysTheObjectAtOnce)
{
   int deaths = 0;
   auto* raw = new Tracked(&deaths);
   EXPECT_EQ(raw->refCount(), 0) << "a new object starts at 0";
   Zb::Ptr<Tracked> first(raw);
   EXPECT_EQ(first.useCount(), 1);
   {
      Zb::Ptr<Tracked> second = first;
      EXPECT_EQ(first.useCount(), 2);
      first.reset();
      EXPECT_EQ(deaths, 0) << "the second handle keeps it alive";
   }
   EXPECT_EQ(deaths, 1);
}

TEST(Ptr, AssignmentToTheSameObjectKeepsTheCount)
{
   int deaths = 0;
   Zb::Ptr<Tracked> a(new Tracked(&deaths));
   Zb::Ptr<Tracked> b = a;
   // Going through a reference avoids the compiler warning that a plain `a = a` can bring.
   auto& self = a;
   a = self;
   EXPECT_EQ(a.useCount(), 2);
   a = b;
   EXPECT_EQ(a.useCount(), 2);

   Zb::Ptr<Tracked> c(new Tracked(&deaths));
   // `a` leaves the first object, whose count falls from 2 to 1, and joins the second, whose count
   // rises from 1 to 2.
   a = c;
   EXPECT_EQ(b.useCount(), 1);
   EXPECT_EQ(c.useCount(), 2);
   b = nullptr;
   EXPECT_EQ(deaths, 1);
}

TEST(Ptr, ReplacingANodeByItsSuccessorIsSafe)
{
   Zb::Ptr<Node> head(new Node);
   head->next = Zb::Ptr<Node>(new Node);
   head->next->next = Zb::Ptr<Node>(new Node);
   Zb::Ptr<Node> walk = head;
   head.reset();
   int steps = 0;
   while (walk) {
      // Dropping the old node destroys its `next`, the very handle being read. The successor must
      // be counted for `walk` before the old node is released, or it would die during the
      // assignment.
      walk = walk->next; // the old node owns the handle being assigned
      ++steps;
   }
   EXPECT_EQ(steps, 3);
}

TEST(Ptr, DynamicCastSharesTheCountOnlyWhenItSucceeds)
{
   int deaths = 0;
   Zb::Ptr<iObject> base(new Derived(&deaths));
   Zb::Ptr<Unrelated> wrong = Zb::dynamicCast<Unrelated>(base);
   EXPECT_TRUE(wrong.isNull());
   EXPECT_EQ(base.useCount(), 1);

   Zb::Ptr<Tracked> right = Zb::dynamicCast<Tracked>(base);
   ASSERT_TRUE(right.isValid());
   EXPECT_EQ(base.useCount(), 2);
   // The same address proves one shared counter. Two counters of equal value would each reach 0
   // and destroy the object twice.
   EXPECT_EQ(right.countAddress(), base.countAddress());
   base.reset();
   right.reset();
   EXPECT_EQ(deaths, 1);
   EXPECT_TRUE(Zb::dynamicCast<Tracked>(Zb::Ptr<iObject>()).isNull());
}

TEST(Ptr, ConvertsToABaseHandleSharingTheCount)
{
   int deaths = 0;
   Zb::Ptr<Derived> derived(new Derived(&deaths));
   Zb::Ptr<Tracked> base = derived;
   EXPECT_EQ(derived.useCount(), 2);
   base = derived; // same object through another handle type: no change
   EXPECT_EQ(derived.useCount(), 2);
}

TEST(Ptr, ExternalCountsAreMadeOnlyForRealObjects)
{
   PlainPtr none(static_cast<Plain*>(nullptr));
   EXPECT_EQ(none.countAddress(), nullptr);

   int deaths = 0;
   PlainPtr one(new Plain(&deaths));
   EXPECT_EQ(one.useCount(), 1);
   PlainPtr two = one;
   EXPECT_EQ(two.useCount(), 2);
   one.reset();
   two.reset();
   EXPECT_EQ(deaths, 1);
}

TEST(Ptr, ThreadsCopyAndReleaseOneObjectSafely)
{
   int deaths = 0;
   Zb::Ptr<Tracked> shared(new Tracked(&deaths));
   std::vector<std::thread> threads;
   for (int t = 0; t < 8; ++t)
      threads.emplace_back([shared] {
         // Each round raises the count by two and lowers it again, 160000 rounds in all, so a lost
         // update would show.
         for (int i = 0; i < 20000; ++i) {
            Zb::Ptr<Tracked> copy = shared;
            Zb::Ptr<Tracked> another;
            another = copy;
         }
      });
   for (auto& t : threads)
      t.join();
   // Each thread's own captured handle is gone once it is joined, which leaves only `shared`.
   EXPECT_EQ(shared.useCount(), 1);
   EXPECT_EQ(deaths, 0);
}
