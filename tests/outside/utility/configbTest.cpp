#include "outside/utility/Cookie.h"
#include "outside/utility/configb.h"
#include "support/Files.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using String = LightweightString<char>;

TEST(configb, InFindsAKeyOrGivesMinusOne)
{
   configb block;
   EXPECT_EQ(block.in("VERSION"), -1);
   block.set("VERSION", "14.7");
   block.set("OWNER", "ed");
   block.set("VERSION", "14.8");
   EXPECT_EQ(block.size(), 2);
   ASSERT_EQ(block.in("VERSION"), 0);
   EXPECT_STREQ(block.valueAt(0).c_str(), "14.8");
   EXPECT_EQ(block.in("version"), 0) << "keys compare without letter case";
   block.set("Version", "15");
   EXPECT_EQ(block.size(), 2);
   EXPECT_STREQ(block.keyAt(0).c_str(), "VERSION") << "a key keeps its first spelling";
   EXPECT_TRUE(block.remove("owner"));
   EXPECT_FALSE(block.remove("owner"));
   EXPECT_EQ(block.size(), 1);
}

TEST(configb, ABlockDumpedToAFileReadsBackAndAMalformedFileIsRefused)
{
   const std::string folder = ZbTest::homeFile("configb-dump");
   configb block;
   block.set("PROJ_NAME", "Reel \\ one\nsecond line");
   block.set("CHAN_NUM", "1");
   EXPECT_FALSE(block.dump(ZbTest::wide(folder + "/opts"))) << "no folder";
   std::filesystem::create_directories(folder);
   ASSERT_TRUE(block.dump(ZbTest::wide(folder + "/opts")));
   configb read;
   read.set("kept", "yes");
   ASSERT_TRUE(read.readFromFile(ZbTest::wide(folder + "/opts")));
   EXPECT_EQ(read.size(), 3);
   EXPECT_EQ(read.read<LightweightString<char>>("proj_name"), block.read<LightweightString<char>>("PROJ_NAME"));

   ZbTest::writeFile(folder + "/bad", "{\nA=1\nno entry\n");
   configb bad;
   EXPECT_FALSE(bad.readFromFile(ZbTest::wide(folder + "/bad")));
   EXPECT_FALSE(bad.readFromFile(ZbTest::wide(folder + "/none")));
}

TEST(configb, ReadingAStringGivesTheTextOrTheDefault)
{
   configb block;
   block.set("EMPTY", "");
   block.set("NAME", "Cut 3");
   EXPECT_STREQ(block.read<String>("NAME").c_str(), "Cut 3");
   EXPECT_STREQ(block.read<String>("MISSING").c_str(), "");
   EXPECT_STREQ(block.read<String>("MISSING", String("fallback")).c_str(), "fallback");
   EXPECT_STREQ(block.read<String>("EMPTY", String("fallback")).c_str(), "") << "stored empty is not missing";
}

TEST(configb, ReadingACookieGivesTheStoredOneOrTheNullOne)
{
   configb block;
   block.set("ExportSource", Cookie('E', 0x1f0).asString());
   EXPECT_EQ(block.read<Cookie>("ExportSource"), Cookie('E', 0x1f0));
   EXPECT_TRUE(block.read<Cookie>("Missing").isNull());
}

TEST(Cookie, TextFormRoundTripsAndBadTextIsTheNullCookie)
{
   const Cookie edit('E', 0xABCDEF0123456789ull);
   EXPECT_STREQ(edit.asString().c_str(), "Eabcdef0123456789");
   EXPECT_EQ(Cookie(edit.asString()), edit);
   EXPECT_EQ(Cookie(String("P1F")).number(), 0x1Fu);
   for (const char* bad : {"", "E", "1abc", "Eg", "E12345678901234567", "E 1"})
      EXPECT_TRUE(Cookie(String(bad)).isNull()) << bad;
   EXPECT_TRUE(Cookie().asString().empty());
   EXPECT_TRUE(Cookie('%', 1).isNull());
}

TEST(Cookie, TheTextHasAtLeastSevenDigitsAndEitherSpellingReadsAsTheSameCookie)
{
   const struct
   {
      Cookie cookie;
      const char* text;
      std::vector<const char*> alsoRead;
   } rows[] = {
      {Cookie('P', 0x1000), "P0001000", {"P1000", "P01000", "P00000001000"}},
      {Cookie('U', 0xab), "U00000ab", {"Uab", "UAB", "U000000AB"}},
      {Cookie('U', 0x1a2b3c4d5e6f7ull), "U1a2b3c4d5e6f7", {"U1A2B3C4D5E6F7", "U0001a2b3c4d5e6f7"}},
      {Cookie('E', 0), "E0000000", {"E0"}},
   };
   for (const auto& row : rows) {
      EXPECT_STREQ(row.cookie.asString().c_str(), row.text);
      EXPECT_EQ(Cookie(String(row.text)), row.cookie) << row.text;
      for (const char* other : row.alsoRead)
         EXPECT_EQ(Cookie(String(other)), row.cookie) << other;
   }
}

TEST(Cookie, OrdersByKindThenNumber)
{
   EXPECT_LT(Cookie('E', 9), Cookie('P', 1));
   EXPECT_LT(Cookie('E', 1), Cookie('E', 2));
   EXPECT_EQ(Cookie('E', 2).compare(Cookie('E', 2)), 0);
   EXPECT_LT(Cookie(), Cookie('A', 0));
}
