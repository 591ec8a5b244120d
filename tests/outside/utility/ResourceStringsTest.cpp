#include "misc/ResourceStrings.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

std::wstring wide(const LightweightString<wchar_t>& s)
{
   return std::wstring(s.c_str(), s.size());
}

} // namespace

TEST(ResourceStrings, AnIdWithoutTextShowsAPlaceholder)
{
   EXPECT_EQ(wide(resourceStrW(1234)), L"<res 1234>");
   EXPECT_EQ(wide(resourceStrW(-7, 1)), L"<res -7>");
}

TEST(ResourceStrings, AddedTextsAreFoundAndReplaced)
{
   addResourceString(11015, L"Restoring project");
   EXPECT_EQ(wide(resourceStrW(11015)), L"Restoring project");
   EXPECT_EQ(wide(resourceStrW(11015, 1)), L"Restoring project") << "every format gives the stored text";
   addResourceString(11015, L"Restore");
   EXPECT_EQ(wide(resourceStrW(11015)), L"Restore");

   const ResourceStringEntry table[] = {{14185, L"online"}, {14186, L"offline"}};
   addResourceStrings(table, 2);
   EXPECT_EQ(wide(resourceStrW(14185)), L"online");
   EXPECT_EQ(wide(resourceStrW(14186)), L"offline");
   addResourceStrings(nullptr, 3);
}

TEST(ResourceStrings, ReadAndAddFromManyThreads)
{
   std::vector<std::thread> threads;
   for (int t = 0; t < 4; ++t)
      threads.emplace_back([t] {
         for (int i = 0; i < 500; ++i) {
            addResourceString(50000 + t * 1000 + i, L"text");
            EXPECT_EQ(wide(resourceStrW(50000 + t * 1000 + i)), L"text");
         }
      });
   for (auto& thread : threads)
      thread.join();
}
