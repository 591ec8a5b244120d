/*
 * Checks the process-wide table that maps numeric ids to texts: adding, replacing, looking up, and
 * the placeholder for an id without a text. Nothing here removes an added text, so each test keeps
 * to ids of its own.
 */
#include "misc/ResourceStrings.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using ZbTest::wstring;

TEST(ResourceStrings, AnIdWithoutTextShowsAPlaceholder)
{
   EXPECT_EQ(wstring(resourceStrW(1234)), L"<res 1234>");
   EXPECT_EQ(wstring(resourceStrW(-7, 1)), L"<res -7>");
}

TEST(ResourceStrings, AddedTextsAreFoundAndReplaced)
{
   addResourceString(11015, L"Restoring project");
   EXPECT_EQ(wstring(resourceStrW(11015)), L"Restoring project");
   EXPECT_EQ(wstring(resourceStrW(11015, 1)), L"Restoring project") << "every format gives the stored text";
   addResourceString(11015, L"Restore");
   EXPECT_EQ(wstring(resourceStrW(11015)), L"Restore");

   const ResourceStringEntry table[] = {{14185, L"online"}, {14186, L"offline"}};
   addResourceStrings(table, 2);
   EXPECT_EQ(wstring(resourceStrW(14185)), L"online");
   EXPECT_EQ(wstring(resourceStrW(14186)), L"offline");
   // A null table is ignored whatever its count says; there are no three entries to read.
   addResourceStrings(nullptr, 3);
}

TEST(ResourceStrings, ReadAndAddFromManyThreads)
{
   std::vector<std::thread> threads;
   for (int t = 0; t < 4; ++t)
      threads.emplace_back([t] {
         for (int i = 0; i < 500; ++i) {
            // The id ranges do not overlap: thread 3 uses 53000 to 53499, so each lookup must find
            // what its own thread just added.
            addResourceString(50000 + t * 1000 + i, L"text");
            EXPECT_EQ(wstring(resourceStrW(50000 + t * 1000 + i)), L"text");
         }
      });
   for (auto& thread : threads)
      thread.join();
}
