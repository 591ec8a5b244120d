/*
 * Checks that each new record gets a stamp of its own, that a copy shares it and a caller may
 * replace it, and that stamps made at the same time on several threads do not collide.
 */
#include "misc/Identified.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

TEST(Identified, EachNewRecordHasAFreshStampAndACopyKeepsIt)
{
   const Identified a;
   const Identified b;
   EXPECT_FALSE(a.id().isNull());
   EXPECT_NE(a.id(), b.id());
   const Identified copy(a);
   EXPECT_EQ(copy.id(), a.id());
}

TEST(Identified, TheStampCanBeReplaced)
{
   Identified record;
   const IdStamp other = IdStamp::make();
   record.id(other);
   EXPECT_EQ(record.id(), other);
   record.id(IdStamp());
   EXPECT_TRUE(record.id().isNull());
}

TEST(IdStamp, StampsMadeOnManyThreadsAreAllDifferent)
{
   // Sized before the threads start, because each thread keeps a reference to its own list and
   // pushes to it without a lock.
   std::vector<std::vector<IdStamp>> made(4);
   std::vector<std::thread> threads;
   for (auto& list : made)
      threads.emplace_back([&list] {
         for (int i = 0; i < 1000; ++i)
            list.push_back(IdStamp::make());
      });
   for (auto& t : threads)
      t.join();
   // A set drops equal stamps, so 4 lists of 1000 reach 4000 only if no two are the same.
   std::set<IdStamp> all;
   for (const auto& list : made)
      all.insert(list.begin(), list.end());
   EXPECT_EQ(all.size(), 4000u);
   EXPECT_EQ(IdStamp(), IdStamp());
}
