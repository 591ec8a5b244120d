/*
 * Checks that LightweightVector is a counted handle: copying or assigning it shares one vector,
 * changes through one handle show in the others, and the elements die with the last handle.
 * Tracked adds each of its destructions, temporaries included, to an int owned by the test.
 */
#include "Zb/LightweightVector.h"

#include "OS/LightweightString.h"

#include <gtest/gtest.h>

namespace {

struct Tracked
{
   explicit Tracked(int* deaths) : deaths_(deaths) {}
   Tracked(const Tracked&) = default;
   ~Tracked() { ++*deaths_; }
   int* deaths_;
};

} // namespace

TEST(LightweightVector, CopiesShareOneVector)
{
   LightweightVector<LightweightString<wchar_t>> a;
   EXPECT_EQ(a.useCount(), 1) << "construction makes the vector and its count";
   EXPECT_TRUE(a.empty());
   LightweightVector<LightweightString<wchar_t>> b = a;
   EXPECT_EQ(a.useCount(), 2);

   b.push_back(L"added through the copy");
   a.push_back(L"added through the original");
   ASSERT_EQ(a.size(), 2u);
   EXPECT_EQ(a[0], L"added through the copy");
   EXPECT_EQ(&*a, &*b) << "no copy-on-write";
   b->clear();
   EXPECT_TRUE(a.empty());
}

TEST(LightweightVector, AssignmentSharesTheSourceAndReleasesTheOld)
{
   int deaths = 0;
   LightweightVector<Tracked> a;
   a.push_back(Tracked(&deaths));
   // Taken as the baseline, so that only the death caused by the assignment is counted below.
   const int afterPush = deaths; // the temporary
   LightweightVector<Tracked> b;
   a = b;
   EXPECT_EQ(deaths, afterPush + 1) << "the last handle of the old vector destroys its element";
   EXPECT_EQ(b.useCount(), 2);
}

TEST(LightweightVector, TheLastHandleDestroysTheElements)
{
   int deaths = 0;
   {
      LightweightVector<Tracked> a;
      {
         LightweightVector<Tracked> b(a);
         b.push_back(Tracked(&deaths));
         b.push_back(Tracked(&deaths));
         // Drops the deaths of temporaries, and of elements moved as the vector grew, so the final
         // 2 counts just the stored elements.
         deaths = 0;
      }
      EXPECT_EQ(deaths, 0) << "another handle still holds the vector";
      int seen = 0;
      for (const Tracked& t : a)
         seen += t.deaths_ == &deaths;
      EXPECT_EQ(seen, 2);
   }
   EXPECT_EQ(deaths, 2);
}
