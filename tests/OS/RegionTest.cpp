/*
 * Tests Region, a set of pixels built from rectangles, and the HIShape calls of the platform
 * layer. Most tests are tables of input rectangles and the rectangles expected back, with
 * makeRegion() building the region and dataOf() reading it. Expected data is in band order, from
 * top to bottom and from left to right within a band, and x1 and y1 lie just outside a rectangle.
 * The order matters, as the lists are compared element by element.
 */
#include "OS/Mac/Region.h"

#include "OS/Ptr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace Zb {
// gtest finds this function through the namespace of its argument, so it has to stay in Zb beside
// Rectangle.
void PrintTo(const Rectangle<int>& r, std::ostream* os)
{
   *os << "(" << r.x0 << ", " << r.y0 << ", " << r.x1 << ", " << r.y1 << ")";
}
} // namespace Zb

namespace {

using Rect = Zb::Rectangle<int>;
using Rects = std::vector<Rect>;

Zb::Ptr<iRegion> makeRegion(std::initializer_list<Rect> rects)
{
   // Goes through RectVector so that even a single rectangle takes the list constructor. An empty
   // list gives an empty region, not a null handle.
   return Zb::Ptr<iRegion>(new Region(iRegion::RectVector(rects)));
}

Rects dataOf(const Zb::Ptr<iRegion>& region)
{
   iRegion::RectVector out;
   // getData() appends, so it needs a fresh vector to give this region's rectangles alone.
   region->getData(out);
   return Rects(out.begin(), out.end());
}

} // namespace

// ---- construction --------------------------------------------------------------------

struct BuildCase
{
   const char* what;
   std::vector<Rect> input;
   // The smallest rectangle around the set, or all zeros when the set is empty.
   Rect bounds;
   Rects data;
   // True only when the set is exactly one rectangle; an empty set does not count as one.
   bool rectangular;
};

TEST(Region, IsTheUnionOfItsRectanglesInBandsFromTheTopLeft)
{
   // In the overlap case the outline changes at y 5 and 10, which gives three bands: x 0 to 10,
   // then 0 to 15 where both squares lie, then 5 to 15. Swapped corners (10, 10, 4, 6) keep the
   // origin and take the size 6 by 4, hence (10, 10, 16, 14). The widest case spans 4000000000,
   // more than an int holds, so a width worked out in int would overflow.
   const BuildCase cases[] = {
      {"empty list", {}, {0, 0, 0, 0}, {}, false},
      {"one rectangle", {{2, 3, 12, 8}}, {2, 3, 12, 8}, {{2, 3, 12, 8}}, true},
      {"corners swapped keep the origin and the size", {{10, 10, 4, 6}}, {10, 10, 16, 14}, {{10, 10, 16, 14}}, true},
      {"zero-width rectangle adds nothing", {{5, 5, 5, 9}}, {0, 0, 0, 0}, {}, false},
      {"side by side merge", {{0, 0, 10, 10}, {10, 0, 20, 10}}, {0, 0, 20, 10}, {{0, 0, 20, 10}}, true},
      {"stacked merge", {{0, 0, 10, 10}, {0, 10, 10, 20}}, {0, 0, 10, 20}, {{0, 0, 10, 20}}, true},
      {"overlap", {{0, 0, 10, 10}, {5, 5, 15, 15}}, {0, 0, 15, 15},
       {{0, 0, 10, 5}, {0, 5, 15, 10}, {5, 10, 15, 15}}, false},
      {"disjoint, given right one first", {{20, 0, 30, 10}, {0, 0, 10, 10}}, {0, 0, 30, 10},
       {{0, 0, 10, 10}, {20, 0, 30, 10}}, false},
      {"wider than the largest int", {{-2000000000, 0, 2000000000, 10}}, {-2000000000, 0, 2000000000, 10},
       {{-2000000000, 0, 2000000000, 10}}, true},
      {"negative coordinates", {{-10, -20, -5, -15}}, {-10, -20, -5, -15}, {{-10, -20, -5, -15}}, true},
   };
   for (const BuildCase& c : cases) {
      Zb::Ptr<iRegion> region(new Region(iRegion::RectVector(c.input.begin(), c.input.end())));
      EXPECT_EQ(region->getBounds(), c.bounds) << c.what;
      EXPECT_EQ(dataOf(region), c.data) << c.what;
      EXPECT_EQ(region->isRectangular(), c.rectangular) << c.what;
   }
}

TEST(Region, SingleRectangleConstructorMatchesTheListOfOne)
{
   Zb::Ptr<iRegion> one(new Region(Rect(3, 4, 13, 9)));
   EXPECT_TRUE(one->equals(makeRegion({{3, 4, 13, 9}})));
   EXPECT_EQ(dataOf(one), Rects({{3, 4, 13, 9}}));
}

TEST(Region, GetDataAppendsWithoutClearing)
{
   iRegion::RectVector out{Rect(1, 1, 2, 2)};
   makeRegion({{0, 0, 4, 4}})->getData(out);
   // Stops the test here if the size is wrong, as the next checks read both elements.
   ASSERT_EQ(out.size(), 2u);
   EXPECT_EQ(out[0], Rect(1, 1, 2, 2)) << "what was there stays first";
   EXPECT_EQ(out[1], Rect(0, 0, 4, 4));
}

// ---- containment ---------------------------------------------------------------------

TEST(Region, ContainsPointsOfItsPixelsOnly)
{
   // A 30x30 square with a 10x10 hole in the middle.
   Zb::Ptr<iRegion> ring = makeRegion({{0, 0, 30, 30}})->subtract(makeRegion({{10, 10, 20, 20}}));
   ASSERT_TRUE(ring);
   // The points sit on both sides of each kind of edge: (29, 29) is the last pixel of the square
   // and x 30 is outside, while (10, 10) and (19, 19) are the first and last pixels of the hole,
   // with (9, 15) and (20, 15) just beside it.
   const struct
   {
      XY<int> point;
      bool inside;
   } cases[] = {
      {{0, 0}, true},    {{29, 29}, true},  {{30, 5}, false}, {{5, 30}, false}, {{-1, 5}, false},
      {{9, 15}, true},   {{10, 10}, false}, {{19, 19}, false}, {{20, 15}, true},
   };
   for (const auto& c : cases)
      EXPECT_EQ(ring->contains(c.point), c.inside) << "(" << c.point.x << ", " << c.point.y << ")";
   EXPECT_FALSE(makeRegion({})->contains(XY<int>(0, 0))) << "an empty region holds no point";
}

// ---- set operations ------------------------------------------------------------------

enum class Op { Intersection, Union, Subtract };

struct SetCase
{
   const char* what;
   Op op;
   std::vector<Rect> a;
   std::vector<Rect> b;
   // Kept apart from empty data: an empty intersection or difference is a null handle, but the
   // union of two empty regions is a region without rectangles.
   bool null;
   Rects data;
};

TEST(Region, SetOperationsGiveThePixelSetsOrNullWhenEmpty)
{
   // Where the bounds overlap but the shapes do not, the strip at y 4 to 6 lies in the gap between
   // y 2 and 8, so a test of bounds alone would not find the result empty. Punching the hole cuts
   // the square at y 10 and 20, and the middle band falls into a left and a right piece, which
   // makes four rectangles.
   const SetCase cases[] = {
      {"overlapping intersect", Op::Intersection, {{0, 0, 10, 10}}, {{5, 5, 15, 15}}, false, {{5, 5, 10, 10}}},
      {"touching regions are disjoint", Op::Intersection, {{0, 0, 10, 10}}, {{10, 0, 20, 10}}, true, {}},
      {"far apart", Op::Intersection, {{0, 0, 10, 10}}, {{50, 50, 60, 60}}, true, {}},
      {"bounds overlap but shapes do not", Op::Intersection, {{0, 0, 10, 2}, {0, 8, 10, 10}}, {{0, 4, 10, 6}}, true, {}},
      {"intersection keeps bands", Op::Intersection, {{0, 0, 10, 10}}, {{0, 0, 3, 3}, {6, 6, 20, 20}}, false,
       {{0, 0, 3, 3}, {6, 6, 10, 10}}},
      {"touching union merges", Op::Union, {{0, 0, 10, 10}}, {{10, 0, 20, 10}}, false, {{0, 0, 20, 10}}},
      {"disjoint union", Op::Union, {{0, 10, 5, 15}}, {{0, 0, 5, 5}}, false, {{0, 0, 5, 5}, {0, 10, 5, 15}}},
      {"union with an empty region", Op::Union, {{1, 1, 4, 4}}, {}, false, {{1, 1, 4, 4}}},
      {"union of two empty regions", Op::Union, {}, {}, false, {}},
      {"punch a hole", Op::Subtract, {{0, 0, 30, 30}}, {{10, 10, 20, 20}}, false,
       {{0, 0, 30, 10}, {0, 10, 10, 20}, {20, 10, 30, 20}, {0, 20, 30, 30}}},
      {"cut an edge off", Op::Subtract, {{0, 0, 10, 10}}, {{5, -5, 15, 15}}, false, {{0, 0, 5, 10}}},
      {"covered entirely", Op::Subtract, {{2, 2, 8, 8}}, {{0, 0, 10, 10}}, true, {}},
      {"disjoint subtrahend", Op::Subtract, {{0, 0, 10, 10}}, {{20, 20, 30, 30}}, false, {{0, 0, 10, 10}}},
      {"touching subtrahend", Op::Subtract, {{0, 0, 10, 10}}, {{10, 0, 20, 10}}, false, {{0, 0, 10, 10}}},
   };
   for (const SetCase& c : cases) {
      Zb::Ptr<iRegion> a(new Region(iRegion::RectVector(c.a.begin(), c.a.end())));
      Zb::Ptr<iRegion> b(new Region(iRegion::RectVector(c.b.begin(), c.b.end())));
      Zb::Ptr<iRegion> result = c.op == Op::Intersection ? a->getIntersection(b)
                                : c.op == Op::Union      ? a->getUnion(b)
                                                         : a->subtract(b);
      // An assertion, so that a result missing against expectation ends the test rather than being
      // skipped by the next check.
      ASSERT_EQ(result.isNull(), c.null) << c.what;
      if (!result)
         continue;
      EXPECT_EQ(dataOf(result), c.data) << c.what;
      EXPECT_NE(result->getUniqueID(), a->getUniqueID()) << c.what << ": results are new regions";
      EXPECT_NE(result.get(), a.get()) << c.what;
      Rects whole = dataOf(result);
      // The union of two empty regions has no first rectangle to start the box from.
      if (!whole.empty()) {
         // The box is worked out from the returned rectangles, so bounds left over from an operand
         // would not match it.
         Rect box = whole.front();
         for (const Rect& r : whole)
            box = Rect(std::min(box.x0, r.x0), std::min(box.y0, r.y0), std::max(box.x1, r.x1), std::max(box.y1, r.y1));
         EXPECT_EQ(result->getBounds(), box) << c.what << ": bounds enclose the rectangles";
      }
   }
}

TEST(Region, NullOtherGivesACloneForUnionAndSubtractAndNullForIntersection)
{
   Zb::Ptr<iRegion> a = makeRegion({{0, 0, 10, 10}, {20, 0, 30, 10}});
   // A null operand acts like an empty region: adding or removing nothing leaves a copy, and the
   // intersection with nothing is null.
   for (Zb::Ptr<iRegion> copy : {a->getUnion(nullptr), a->subtract(nullptr)}) {
      ASSERT_TRUE(copy);
      EXPECT_NE(copy.get(), a.get());
      EXPECT_NE(copy->getUniqueID(), a->getUniqueID());
      EXPECT_TRUE(copy->equals(a));
   }
   EXPECT_FALSE(a->getIntersection(nullptr));
   EXPECT_FALSE(a->equals(nullptr));
}

TEST(Region, OperationsWithItselfShareOrEmptyTheRegion)
{
   Zb::Ptr<iRegion> a = makeRegion({{0, 0, 10, 10}});
   // No copy is made here, so moving the result with translate() would move `a` as well.
   Zb::Ptr<iRegion> same = a->getIntersection(a);
   EXPECT_EQ(same.get(), a.get()) << "the intersection with itself is the region itself";
   EXPECT_EQ(same->getUniqueID(), a->getUniqueID());
   EXPECT_FALSE(a->subtract(a)) << "nothing is left";
   Zb::Ptr<iRegion> both = a->getUnion(a);
   ASSERT_TRUE(both);
   EXPECT_NE(both.get(), a.get());
   EXPECT_EQ(dataOf(both), dataOf(a));
}

TEST(Region, SubtractingADisjointRegionCopiesWithANewID)
{
   Zb::Ptr<iRegion> a = makeRegion({{0, 0, 10, 10}, {0, 20, 10, 30}});
   Zb::Ptr<iRegion> copy = a->subtract(makeRegion({{40, 40, 50, 50}}));
   ASSERT_TRUE(copy);
   EXPECT_NE(copy->getUniqueID(), a->getUniqueID());
   EXPECT_EQ(dataOf(copy), dataOf(a));
   // translate() works in place, so it would move `a` too if the copy shared its shape.
   copy->translate(1, 1);
   EXPECT_EQ(a->getBounds(), Rect(0, 0, 10, 30)) << "the copy has its own shape";
}

TEST(Region, SetOperationsLeaveTheirOperandsUnchanged)
{
   Zb::Ptr<iRegion> a = makeRegion({{0, 0, 10, 10}});
   Zb::Ptr<iRegion> b = makeRegion({{5, 5, 15, 15}});
   // The results are dropped at once; what counts is that the operands still give their first
   // rectangles.
   a->getUnion(b);
   a->getIntersection(b);
   a->subtract(b);
   EXPECT_EQ(dataOf(a), Rects({{0, 0, 10, 10}}));
   EXPECT_EQ(dataOf(b), Rects({{5, 5, 15, 15}}));
}

// ---- equality ------------------------------------------------------------------------

TEST(Region, EqualsComparesPixelSetsNotHowTheyWereBuilt)
{
   // The cases of equal bounds catch a comparison that stops there. The mirrored L shapes also
   // have the same number of rectangles and the same area, 100 + 200 pixels each, so only the
   // positions tell them apart.
   const struct
   {
      const char* what;
      std::vector<Rect> a;
      std::vector<Rect> b;
      bool equal;
   } cases[] = {
      {"one rectangle, built from two halves", {{0, 0, 20, 10}}, {{0, 0, 10, 10}, {10, 0, 20, 10}}, true},
      {"L shape, built in two orders", {{0, 0, 10, 10}, {0, 10, 20, 20}}, {{0, 10, 20, 20}, {0, 0, 10, 10}}, true},
      {"L shape from overlapping pieces", {{0, 0, 10, 20}, {0, 10, 20, 20}}, {{0, 0, 10, 10}, {0, 10, 20, 20}}, true},
      {"rectangle against L shape of equal bounds", {{0, 0, 20, 20}}, {{0, 0, 10, 10}, {0, 10, 20, 20}}, false},
      {"same shape, other bounds", {{0, 0, 10, 10}}, {{1, 0, 11, 10}}, false},
      {"mirrored L shapes of equal bounds", {{0, 0, 10, 10}, {0, 10, 20, 20}}, {{10, 0, 20, 10}, {0, 10, 20, 20}}, false},
      {"two empty regions", {}, {}, true},
   };
   for (const auto& c : cases) {
      Zb::Ptr<iRegion> a(new Region(iRegion::RectVector(c.a.begin(), c.a.end())));
      Zb::Ptr<iRegion> b(new Region(iRegion::RectVector(c.b.begin(), c.b.end())));
      EXPECT_EQ(a->equals(b), c.equal) << c.what;
      EXPECT_EQ(b->equals(a), c.equal) << c.what << " (reversed)";
   }
}

// ---- translation and identity --------------------------------------------------------

TEST(Region, TranslateMovesShapeAndBoundsInPlaceAndKeepsTheID)
{
   Zb::Ptr<iRegion> a = makeRegion({{0, 0, 10, 10}, {20, 5, 30, 15}});
   // A second handle to the same object, through which the move is read back below.
   Zb::Ptr<iRegion> sharer = a;
   const uint32_t id = a->getUniqueID();
   // A snapshot taken before the moves, from which the expected rectangles are worked out.
   const Rects before = dataOf(a);

   a->translate(0, 0);
   EXPECT_EQ(a->getBounds(), Rect(0, 0, 30, 15));
   EXPECT_EQ(dataOf(a), before);

   a->translate(5, -3);
   EXPECT_EQ(a->getBounds(), Rect(5, -3, 35, 12));
   Rects moved;
   // For example (20, 5, 30, 15) becomes (25, 2, 35, 12), which also gives the right and bottom
   // edges of the new bounds.
   for (Rect r : before)
      moved.emplace_back(r.x0 + 5, r.y0 - 3, r.x1 + 5, r.y1 - 3);
   EXPECT_EQ(dataOf(sharer), moved) << "holders of the same region see the move";
   // (5, -3) is where the old corner (0, 0) went. The point (0, 0) is now left of the first
   // rectangle, which starts at x 5.
   EXPECT_TRUE(a->contains(XY<int>(5, -3)));
   EXPECT_FALSE(a->contains(XY<int>(0, 0)));
   EXPECT_EQ(a->getUniqueID(), id);
}

TEST(Region, EveryNewRegionTakesTheNextID)
{
   Zb::Ptr<iRegion> a = makeRegion({{0, 0, 1, 1}});
   Zb::Ptr<iRegion> b(new Region(Rect(0, 0, 1, 1)));
   Zb::Ptr<iRegion> c = b->clone();
   EXPECT_GT(a->getUniqueID(), 0u) << "the first region gets 1";
   // Exact steps of one hold only while nothing else in the process makes a region in between, so
   // this test must not share its process with threads that do.
   EXPECT_EQ(b->getUniqueID(), a->getUniqueID() + 1);
   EXPECT_EQ(c->getUniqueID(), b->getUniqueID() + 1) << "a clone is a new region";
   EXPECT_TRUE(c->equals(b));
}

TEST(Region, RegionsMadeOnManyThreadsHaveDistinctIDs)
{
   constexpr int kThreads = 4;
   constexpr int kEach = 500;
   std::vector<std::vector<uint32_t>> ids(kThreads);
   std::vector<std::thread> threads;
   // The outer vector has its full size from the start and each thread appends only to its own
   // element, so no lock is needed. `t` is captured by value because the loop goes on changing it.
   for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&ids, t] {
         // Each region dies within its round, so an id handed out again after its region's death
         // would show up as a duplicate too.
         for (int i = 0; i < kEach; ++i)
            ids[t].push_back(makeRegion({{i, t, i + 1, t + 1}})->getUniqueID());
      });
   for (std::thread& thread : threads)
      thread.join();
   std::set<uint32_t> all;
   for (const auto& list : ids)
      all.insert(list.begin(), list.end());
   // 4 threads with 500 regions each make 2000 ids. The set drops duplicates, so two equal ids
   // would leave it smaller.
   EXPECT_EQ(all.size(), size_t(kThreads * kEach));
}

// ---- the platform shape --------------------------------------------------------------

TEST(HIShape, FractionalRectanglesCoverEveryPixelTheyTouch)
{
   // The edges are rounded outwards: x 0.5 to 2.5 becomes 0 to 3 and y 1.25 to 3.75 becomes 1 to
   // 4, so both sizes are 3.
   const CGRect rect = CGRectMake(0.5, 1.25, 2.0, 2.5);
   HIShapeRef shape = HIShapeCreateWithRect(&rect);
   CGRect bounds;
   HIShapeGetBounds(shape, &bounds);
   EXPECT_EQ(bounds.origin.x, 0);
   EXPECT_EQ(bounds.origin.y, 1);
   EXPECT_EQ(bounds.size.width, 3);
   EXPECT_EQ(bounds.size.height, 3);
   // The first point is beyond the fractional rectangle, which ends at (2.5, 3.75), but within the
   // pixels it touches. The second lies on the right edge at x 3, which no longer belongs to the
   // shape.
   const CGPoint inside{2.9, 3.9}, outside{3.0, 2.0};
   EXPECT_TRUE(HIShapeContainsPoint(shape, &inside));
   EXPECT_FALSE(HIShapeContainsPoint(shape, &outside));
   // A shape from a Create call belongs to the caller, who has to release it.
   CFRelease(shape);
}

TEST(HIShape, EmptyResultHasZeroBoundsAndEnumerationCanStop)
{
   // Both cover y 10 to 15 but x 10 to 15 and 40 to 45, so they have no pixel in common.
   const CGRect left = CGRectMake(10, 10, 5, 5), right = CGRectMake(40, 10, 5, 5);
   HIShapeRef a = HIShapeCreateWithRect(&left);
   HIShapeRef b = HIShapeCreateWithRect(&right);
   HIMutableShapeRef both = HIShapeCreateMutable();
   ASSERT_EQ(HIShapeIntersect(a, b, both), noErr);
   // Starts as something other than zeros, so that the checks below prove the call wrote them.
   CGRect bounds = CGRectMake(1, 1, 1, 1);
   HIShapeGetBounds(both, &bounds);
   EXPECT_TRUE(HIShapeIsEmpty(both));
   EXPECT_EQ(bounds.origin.x, 0) << "no stale extents from the operands";
   EXPECT_EQ(bounds.size.width, 0);

   // The same target is used again, and the union replaces the empty result. It holds two
   // rectangles, so an enumeration that did not stop would report a second one.
   ASSERT_EQ(HIShapeUnion(a, b, both), noErr);
   std::vector<int> messages;
   // A lambda without captures converts to the plain function pointer needed here, so the list of
   // messages travels through refcon.
   auto proc = [](int message, HIShapeRef, const CGRect*, void* refcon) -> OSStatus {
      auto* seen = static_cast<std::vector<int>*>(refcon);
      seen->push_back(message);
      // 7 is just a non-zero value that is easy to recognise when HIShapeEnumerate() hands it
      // back.
      return message == kHIShapeEnumerateRect ? OSStatus(7) : OSStatus(noErr);
   };
   EXPECT_EQ(HIShapeEnumerate(both, kHIShapeParseFromTopLeft, proc, &messages), 7);
   EXPECT_EQ(messages, std::vector<int>({kHIShapeEnumerateInit, kHIShapeEnumerateRect, kHIShapeEnumerateTerminate}))
      << "the first non-zero answer stops it, and terminate still comes";
   CFRelease(a);
   CFRelease(b);
   CFRelease(both);
}
