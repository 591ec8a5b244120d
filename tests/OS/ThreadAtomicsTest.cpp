/*
 * Pins down what the atomic operations return, in 32 and 64 bits: add, increment and decrement
 * give the new value, assign and compare-exchange the old one. Overflow must wrap round, and
 * increments from several threads must all arrive.
 */
#include "OS/Mac/ThreadAtomics.h"
#include "OS/iOperatingSystem.h"

#include <gtest/gtest.h>

#include <climits>
#include <thread>
#include <vector>

class ThreadAtomicsTest : public testing::Test
{
protected:
   iThreadAtomics* atomics = OS()->threadAtomics();
};

TEST_F(ThreadAtomicsTest, IncrementAndDecrementReturnTheNewValueAndWrap)
{
   volatile int32_t v32 = INT32_MAX;
   EXPECT_EQ(atomics->safeInc(&v32), INT32_MIN);
   v32 = 0;
   EXPECT_EQ(atomics->safeDec(&v32), -1);
   v32 = INT32_MIN;
   EXPECT_EQ(atomics->safeDec(&v32), INT32_MAX);
   EXPECT_EQ(v32, INT32_MAX);

   volatile int64_t v64 = INT64_MAX;
   EXPECT_EQ(atomics->safeInc(&v64), INT64_MIN);
   EXPECT_EQ(atomics->safeDec(&v64), INT64_MAX);

   v32 = INT32_MAX - 1;
   // Three steps from INT32_MAX - 1: INT32_MAX, INT32_MIN, INT32_MIN + 1.
   EXPECT_EQ(atomics->safeAdd(&v32, 3), INT32_MIN + 1);
   v64 = 10;
   EXPECT_EQ(atomics->safeAdd(&v64, -15), -5);
}

TEST_F(ThreadAtomicsTest, AssignAndCompareExchangeReturnTheOldValue)
{
   volatile int32_t v = 4;
   EXPECT_EQ(atomics->safeAssign(&v, 9), 4);
   EXPECT_EQ(v, 9);

   v = 7;
   // The new value comes before the comparand: 5 is stored because v equals 7.
   EXPECT_EQ(atomics->safeCompareExchange(&v, 5, 7), 7);
   EXPECT_EQ(v, 5) << "stored when the value equals the comparand";
   v = 6;
   EXPECT_EQ(atomics->safeCompareExchange(&v, 5, 7), 6);
   EXPECT_EQ(v, 6) << "left alone otherwise";

   // Does not fit in 32 bits, so an exchange that cut the value would return 0.
   volatile int64_t w = int64_t(1) << 40;
   EXPECT_EQ(atomics->safeAssign(&w, 3), int64_t(1) << 40);
   EXPECT_EQ(atomics->safeCompareExchange(&w, 8, 3), 3);
   EXPECT_EQ(w, 8);
}

TEST_F(ThreadAtomicsTest, ConcurrentIncrementsAreNeverLost)
{
   volatile int32_t counter32 = 0;
   volatile int64_t counter64 = 0;
   // 8 * 50000 gives 400000 for the first counter and, in steps of 2, 800000 for the second; one
   // lost update makes a total too small.
   constexpr int kThreads = 8, kEach = 50000;
   std::vector<std::thread> threads;
   for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&] {
         for (int i = 0; i < kEach; ++i) {
            atomics->safeInc(&counter32);
            atomics->safeAdd(&counter64, 2);
         }
      });
   for (auto& t : threads)
      t.join();
   EXPECT_EQ(counter32, kThreads * kEach);
   EXPECT_EQ(counter64, int64_t(2) * kThreads * kEach);
}
