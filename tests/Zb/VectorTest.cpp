/*
 * Pins down how Vector grows, searches, edits and gives up its array, using only its public calls.
 * Each test builds its own vectors, so the tests can run in any order. Values usually go in
 * through fill and come out through contents, so that one comparison covers both order and length.
 * Plain ints serve for positions and capacity, while reference-counted objects and strings show
 * what happens to elements that own something.
 */
#include "Zb/Vector.h"

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/iObject.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

namespace {

// Appends with add, so the capacity grows as it does for any caller: five items leave room for 8,
// a number later tests rely on. The vector comes in by reference because it cannot be copied.
Vector<int>* fill(Vector<int>& v, std::initializer_list<int> items)
{
   for (int item : items)
      v.add(item);
   return &v;
}

std::vector<int> contents(const Vector<int>& v)
{
   return std::vector<int>(v.begin(), v.end());
}

// Counts destructions in an int that belongs to the test. That int must outlive every Tracked, so
// it is declared before the vector that holds them.
struct Tracked : iObject
{
   explicit Tracked(int* deaths) : deaths_(deaths) {}
   ~Tracked() override { ++*deaths_; }
   int* deaths_;
};

} // namespace

static_assert(!std::is_copy_constructible_v<Vector<int>> && !std::is_copy_assignable_v<Vector<int>>,
              "a copy would share the array");

TEST(Vector, FirstAddGivesCapacityFourThenItDoubles)
{
   // The counts sit on both sides of each doubling: the fourth add fills the first array, the
   // fifth makes it 8, the ninth 16 and the seventeenth 32.
   const struct
   {
      unsigned adds;
      unsigned capacity;
   } cases[] = {{0, 0}, {1, 4}, {4, 4}, {5, 8}, {8, 8}, {9, 16}, {17, 32}};
   for (const auto& c : cases) {
      Vector<int> v;
      for (unsigned i = 0; i < c.adds; ++i)
         v.add(int(i));
      EXPECT_EQ(v.capacity(), c.capacity) << c.adds << " adds";
      EXPECT_EQ(v.size(), c.adds);
   }
}

TEST(Vector, ResizeForGrowsByDoublingAndZeroReleases)
{
   Vector<int> v;
   v.resizeFor(5);
   EXPECT_EQ(v.capacity(), 8u);
   EXPECT_EQ(v.size(), 0u) << "the length does not change";
   // A request below the present capacity does not shrink the array; 33 then doubles it from 8
   // through 16 and 32 to 64.
   v.resizeFor(3);
   EXPECT_EQ(v.capacity(), 8u);
   fill(v, {1, 2});
   v.resizeFor(33);
   EXPECT_EQ(v.capacity(), 64u);
   EXPECT_EQ(contents(v), (std::vector<int>{1, 2})) << "elements survive the move to a new array";
   v.resizeFor(0);
   EXPECT_EQ(v.capacity(), 0u);
   EXPECT_EQ(v.size(), 0u);
   EXPECT_EQ(v.begin(), nullptr);
}

TEST(Vector, LocateGivesTheFirstMatchOrTheLength)
{
   Vector<int> v;
   // No expected result is 99, so the check shows that locate writes the index even when it
   // returns false.
   unsigned index = 99;
   EXPECT_FALSE(v.locate(3, index));
   EXPECT_EQ(index, 0u) << "an empty vector gives index 0";

   fill(v, {5, 3, 7, 3});
   // The item 3 stands at 1 and 3, and the answer 1 shows that the lowest index wins. The absent 4
   // gives the length, which is not a valid index.
   const struct
   {
      int item;
      bool found;
      unsigned index;
   } cases[] = {{5, true, 0}, {3, true, 1}, {7, true, 2}, {4, false, 4}};
   for (const auto& c : cases) {
      EXPECT_EQ(v.locate(c.item, index), c.found) << c.item;
      EXPECT_EQ(index, c.index) << c.item;
   }
}

TEST(Vector, InternAddsOnlyNewItems)
{
   Vector<int> v;
   fill(v, {5, 3});
   unsigned index = 99;
   // The result is true only when the item was appended; in both cases index tells where the item
   // now stands.
   EXPECT_FALSE(v.intern(3, index));
   EXPECT_EQ(index, 1u);
   EXPECT_EQ(v.size(), 2u);
   EXPECT_TRUE(v.intern(8, index));
   EXPECT_EQ(index, 2u);
   EXPECT_EQ(contents(v), (std::vector<int>{5, 3, 8}));
}

TEST(Vector, InsertMovesTheTailUp)
{
   // Position 3 equals the length, so inserting there appends.
   const struct
   {
      unsigned pos;
      std::vector<int> expected;
   } cases[] = {{0, {9, 1, 2, 3}}, {1, {1, 9, 2, 3}}, {3, {1, 2, 3, 9}}};
   for (const auto& c : cases) {
      Vector<int> v;
      fill(v, {1, 2, 3});
      v.insert(9, c.pos);
      EXPECT_EQ(contents(v), c.expected) << "at " << c.pos;
   }
}

TEST(Vector, RemoveIdxOutOfRangeChangesNothing)
{
   Vector<int> v;
   fill(v, {1, 2});
   EXPECT_FALSE(v.removeIdx(2));
   EXPECT_EQ(contents(v), (std::vector<int>{1, 2}));

   Vector<int> one;
   fill(one, {1});
   EXPECT_TRUE(one.removeIdx(0));
   EXPECT_EQ(one.size(), 0u);
   EXPECT_EQ(one.capacity(), 4u) << "removal keeps the array";
}

TEST(Vector, RemovedElementsAreReleasedAtOnce)
{
   int deaths = 0;
   Vector<Zb::Ptr<Tracked>> v;
   for (int i = 0; i < 4; ++i)
      v.add(Zb::Ptr<Tracked>(new Tracked(&deaths)));
   // A second reference to the last object. It keeps that object out of the death count and lets
   // useCount show whether the vector still holds it.
   Zb::Ptr<Tracked> kept = v[3];
   EXPECT_TRUE(v.removeIdx(0));
   EXPECT_EQ(deaths, 1) << "the freed slot is reset, not left holding a reference";
   EXPECT_EQ(v[2], kept);
   // The end is exclusive: slots 0 and 1 go, which takes deaths from 1 to 3, and the object in
   // kept moves down to slot 0.
   EXPECT_TRUE(v.remove(0, 2));
   EXPECT_EQ(deaths, 3);
   EXPECT_EQ(kept.useCount(), 2);
   EXPECT_TRUE(v.removeItem(kept));
   EXPECT_FALSE(v.removeItem(kept)) << "absent now";
   EXPECT_EQ(kept.useCount(), 1);
}

TEST(Vector, RemoveRangeMovesTheTailDown)
{
   // The range is half-open, so {1, 3} removes the elements at 1 and 2. An empty range and a
   // reversed one such as {3, 1} change nothing, yet remove still returns true.
   const struct
   {
      unsigned first;
      unsigned end;
      std::vector<int> expected;
   } cases[] = {{2, 2, {0, 1, 2, 3, 4}}, {3, 1, {0, 1, 2, 3, 4}}, {1, 3, {0, 3, 4}}, {0, 5, {}}, {4, 5, {0, 1, 2, 3}}};
   for (const auto& c : cases) {
      Vector<int> v;
      fill(v, {0, 1, 2, 3, 4});
      EXPECT_TRUE(v.remove(c.first, c.end));
      EXPECT_EQ(contents(v), c.expected) << c.first << ".." << c.end;
      EXPECT_EQ(v.capacity(), 8u);
   }
}

TEST(Vector, ClearAndConsumeHandOverTheArray)
{
   Vector<int> source;
   // Five items give the source a capacity of 8 against the target's 4, so the 8 found later shows
   // that the array itself changed hands.
   fill(source, {1, 2, 3, 4, 5});
   Vector<int> target;
   fill(target, {9});
   target.consume(source);
   EXPECT_EQ(contents(target), (std::vector<int>{1, 2, 3, 4, 5}));
   EXPECT_EQ(target.capacity(), 8u);
   EXPECT_EQ(source.size(), 0u);
   EXPECT_EQ(source.capacity(), 0u);

   target.consume(target);
   EXPECT_EQ(target.size(), 5u) << "consuming itself does nothing";

   target.clear();
   EXPECT_EQ(target.size(), 0u);
   EXPECT_EQ(target.capacity(), 0u);
}

TEST(Vector, AddingItsOwnElementWhileGrowingStoresTheRightValue)
{
   Vector<LightweightString<char>> v;
   for (const char* s : {"a", "b", "c", "d"})
      v.add(s);
   ASSERT_EQ(v.capacity(), 4u);
   v.add(v[0]); // the array is replaced while item still refers into it
   EXPECT_EQ(v[4], "a");
   ASSERT_EQ(v.capacity(), 8u);
   // Three more items fill all eight slots, so the insert below must also grow while its argument
   // refers to an element of the vector.
   for (const char* s : {"e", "f", "g"})
      v.add(s);
   v.insert(v[7], 0);
   EXPECT_EQ(v[0], "g");
   EXPECT_EQ(v[1], "a");
   EXPECT_EQ(v.size(), 9u);
}

TEST(Vector, ClassElementsHaveAtAndPurge)
{
   Vector<LightweightString<char>> v;
   v.add("x");
   v.add("y");
   v.at(1, "z");
   EXPECT_EQ(v[1], "z");
   v.purge();
   EXPECT_EQ(v.size(), 0u);
   EXPECT_EQ(v.capacity(), 0u);
}

TEST(Vector, PushBackGoesThroughTheVirtualAdd)
{
   // Counts the calls that reach the override. push_back goes through it, but intern appends
   // without it, so adds stays at 1 while the size becomes 2.
   struct CountingVector : Vector<int>
   {
      void add(const int& item) override
      {
         ++adds;
         Vector<int>::add(item);
      }
      int adds = 0;
   } v;
   v.push_back(4);
   unsigned index;
   v.intern(5, index);
   EXPECT_EQ(v.adds, 1);
   EXPECT_EQ(v.size(), 2u);
}

TEST(Vector, MoveHandsOverTheArray)
{
   Vector<int> a;
   fill(a, {1, 2});
   Vector<int> b(std::move(a));
   EXPECT_EQ(contents(b), (std::vector<int>{1, 2}));
   EXPECT_EQ(a.capacity(), 0u);
   // The emptied vector can be assigned to again, and the array comes back to it.
   a = std::move(b);
   EXPECT_EQ(contents(a), (std::vector<int>{1, 2}));
   EXPECT_EQ(b.size(), 0u);
}
