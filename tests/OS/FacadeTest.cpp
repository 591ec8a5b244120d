#include "OS/Mac/HostOS.h"
#include "OS/iOperatingSystem.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <pthread.h>
#include <set>
#include <thread>
#include <vector>

TEST(Facade, EveryThreadGetsTheSameObjectAndManagers)
{
   std::vector<iOperatingSystem*> seen(8);
   std::vector<std::thread> threads;
   for (size_t i = 0; i < seen.size(); ++i)
      threads.emplace_back([&seen, i] { seen[i] = OS(); });
   for (auto& t : threads)
      t.join();
   EXPECT_EQ(std::set<iOperatingSystem*>(seen.begin(), seen.end()).size(), 1u);
   EXPECT_EQ(seen[0], OS());

   iOperatingSystem* os = OS();
   EXPECT_NE(os->heap(), nullptr);
   EXPECT_NE(os->utils(), nullptr);
   EXPECT_NE(os->threadMgr(), nullptr);
   EXPECT_NE(os->threadAtomics(), nullptr);
   EXPECT_EQ(os->heap(), OS()->heap()) << "accessors hand out one member for the life of the process";
}

TEST(Facade, NumbersAreFormattedWithADecimalPoint)
{
   OS();
   EXPECT_STREQ(setlocale(LC_NUMERIC, nullptr), "C");
   char text[32];
   std::snprintf(text, sizeof(text), "%f", 0.5);
   EXPECT_STREQ(text, "0.500000");
}

TEST(Facade, NamesTheThreadThatBuiltIt)
{
   // The first allocation of this program happened on the main thread, before main.
   char name[32] = {};
   pthread_getname_np(pthread_self(), name, sizeof(name));
   EXPECT_STREQ(name, "Main thread");
}
