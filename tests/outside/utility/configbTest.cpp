/*
 * Takes a block of keys and values through setting, finding, removing, copying, dumping to a file
 * and reading back, and pins the text form of the cookies that are stored in it. Entries have
 * places counted from 0 in the order first set, and in() gives that place or -1, so many checks
 * pin a place and not just that a key is there. The file tests write under the test home folder
 * and compare what a fresh block reads from there.
 */
#include "outside/utility/Cookie.h"
#include "outside/utility/TextFile.h"
#include "outside/utility/configb.h"
#include "support/Files.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

using String = LightweightString<char>;

TEST(configb, InFindsAKeyOrGivesMinusOne)
{
   configb block;
   EXPECT_EQ(block.in("VERSION"), -1);
   block.set("VERSION", "14.7");
   block.set("OWNER", "ed");
   // Setting a key again replaces its value in place: VERSION stays at 0 and the size stays 2.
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
   // The value holds a backslash and a line break, which a file of one entry per line cannot carry
   // as they are; the comparison after the read shows that both survive.
   block.set("PROJ_NAME", "Reel \\ one\nsecond line");
   block.set("CHAN_NUM", "1");
   // dump does not make the folder, so this check has to come before create_directories.
   EXPECT_FALSE(block.dump(ZbTest::wide(folder + "/opts"))) << "no folder";
   std::filesystem::create_directories(folder);
   ASSERT_TRUE(block.dump(ZbTest::wide(folder + "/opts")));
   configb read;
   // Reading adds to what the block holds: this entry and the two from the file give the size 3.
   read.set("kept", "yes");
   ASSERT_TRUE(read.readFromFile(ZbTest::wide(folder + "/opts")));
   EXPECT_EQ(read.size(), 3);
   EXPECT_EQ(read.read<LightweightString<char>>("proj_name"), block.read<LightweightString<char>>("PROJ_NAME"));

   ZbTest::writeFile(folder + "/bad", "{\nA=1\nno entry\n");
   configb bad;
   EXPECT_FALSE(bad.readFromFile(ZbTest::wide(folder + "/bad")));
   EXPECT_FALSE(bad.readFromFile(ZbTest::wide(folder + "/none")));
}

// A block is read from the first "{" after blank lines to its "}"; a line with no key before
// its "=" ends the read where it stands, keeping the entries before it.
TEST(configb, ABlockReadFromLinesStopsAtItsEndOrAtTheFirstLineThatIsNoEntry)
{
   struct Case {
      const char* text;
      bool whole;
      unsigned nextLine;
      // Entries kept, also from a refused block: "A=1" before the bad line still counts, and so
      // does "A=" with its empty value.
      int entries;
   };
   const Case cases[] = {
      {"\n\n{\nA=1\nB=x=y\n}\nafter\n", true, 6, 2},
      {"{\r\nA=\r\n}\r\n", true, 3, 1},
      {"{\nA=1\nno entry\n}\n", false, 2, 1},
      {"{\nA=1\n=2\n}\n", false, 2, 1},
      {"{\nA=1\n", false, 2, 1},
      {"A=1\n", false, 0, 0},
   };
   const std::string path = ZbTest::homeFile("configb-lines");
   for (const Case& c : cases) {
      ZbTest::writeFile(path, c.text);
      const TextFile file(ZbTest::wide(path), false);
      configb block;
      // buildFrom moves this on, so it starts at 0 again for each file.
      unsigned next = 0;
      EXPECT_EQ(block.buildFrom(file, next), c.whole) << c.text;
      EXPECT_EQ(next, c.nextLine) << c.text;
      EXPECT_EQ(block.size(), c.entries) << c.text;
   }
}

// What a block reads from a file, and writes back: the keys in the order first set, each
// with the spelling it was first set with and its last value, whatever its size (large blocks
// find their keys through an index).
TEST(configb, ABlockReadsAndWritesTheSameEntriesWhateverItsSize)
{
   using Entries = std::vector<std::pair<std::string, std::string>>;
   const auto many = [](int count, const char* prefix) {
      Entries entries;
      for (int i = 0; i < count; ++i)
         entries.emplace_back(prefix + std::to_string(i), "v" + std::to_string(i));
      return entries;
   };
   // The exact file form, used both as the input and as the expected dump: one entry A, 1 gives
   // the lines "{", "A=1" and "}".
   const auto text = [](const Entries& lines) {
      std::string out = "{\n";
      for (const auto& [key, value] : lines)
         out += key + "=" + value + "\n";
      return out + "}\n";
   };
   struct Row
   {
      const char* what;
      Entries file;
      // What the block must hold after the read, in this order, and write back.
      Entries read;
   };
   // The two-byte keys are é and É in UTF-8. Their letter case lies outside ASCII, so they stay
   // two entries, while K_1 and k_1 become one.
   std::vector<Row> rows = {
      {"duplicates keep the first place and spelling, and the last value",
       {{"A", "1"}, {"b", "2"}, {"a", "3"}, {"B", "4"}, {"c", "5"}},
       {{"A", "3"}, {"b", "4"}, {"c", "5"}}},
      {"only ASCII letters fold", {{"\xc3\xa9", "1"}, {"\xc3\x89", "2"}, {"K_1", "x"}, {"k_1", "y"}},
       {{"\xc3\xa9", "1"}, {"\xc3\x89", "2"}, {"K_1", "y"}}},
   };
   // A large block with every key given again, in other letter case, after the first.
   Row large{"a large block with duplicates", many(3000, "Key"), many(3000, "Key")};
   // Every seventh key, from kEY0 to kEY2996, comes again with a new value.
   for (int i = 0; i < 3000; i += 7)
      large.file.emplace_back("kEY" + std::to_string(i), "again" + std::to_string(i));
   // The repeats change the first entry: Key7 stays at place 7 with its spelling and now holds
   // "again7".
   for (int i = 0; i < 3000; i += 7)
      large.read[size_t(i)].second = "again" + std::to_string(i);
   // A new key after the repeats goes to place 3000, which fails if a repeat has added an entry.
   large.file.emplace_back("Last", "z");
   large.read.emplace_back("Last", "z");
   rows.push_back(large);

   const std::string folder = ZbTest::homeFile("configb-table");
   std::filesystem::create_directories(folder);
   for (const Row& row : rows) {
      ZbTest::writeFile(folder + "/in", text(row.file));
      configb block;
      ASSERT_TRUE(block.readFromFile(ZbTest::wide(folder + "/in"))) << row.what;
      Entries read;
      for (int i = 0; i < block.size(); ++i)
         read.emplace_back(block.keyAt(i).c_str(), block.valueAt(i).c_str());
      ASSERT_EQ(read.size(), row.read.size()) << row.what;
      EXPECT_EQ(read, row.read) << row.what;
      for (int i = 0; i < block.size(); ++i) {
         std::string other = block.keyAt(i).c_str();
         // Swaps the case of the ASCII letters, so "Key12" is looked up as "kEY12"; other bytes,
         // such as those of é, pass unchanged.
         for (char& c : other)
            c = char(c >= 'a' && c <= 'z' ? c - 32 : c >= 'A' && c <= 'Z' ? c + 32 : c);
         ASSERT_EQ(block.in(other.c_str()), i) << row.what << ": " << other;
      }
      EXPECT_EQ(block.in("NoSuchKey"), -1);
      ASSERT_TRUE(block.dump(ZbTest::wide(folder + "/out")));
      EXPECT_EQ(ZbTest::readFile(folder + "/out"), text(row.read)) << row.what;
   }
}

// Changes to a large block keep its keys found: removed ones are gone, the ones after them
// are found at their new places, and a copy finds its own.
TEST(configb, RemovingAndCopyingKeepTheKeysFound)
{
   configb block;
   for (int i = 0; i < 40; ++i)
      block.set(("K" + std::to_string(i)).c_str(), std::to_string(i).c_str());
   EXPECT_TRUE(block.remove("k3"));
   EXPECT_FALSE(block.remove("K3"));
   EXPECT_EQ(block.in("K3"), -1);
   // With K3 gone the later keys move down by one: K4 from 4 to 3, K39 from 39 to 38.
   EXPECT_EQ(block.in("k4"), 3);
   EXPECT_EQ(block.in("K39"), 38);
   block.set("k3", "back");
   EXPECT_EQ(block.in("K3"), 39) << "a removed key set again goes last";
   EXPECT_STREQ(block.keyAt(39).c_str(), "k3");

   // The original is cleared next, so the copy must hold its own entries and its own means of
   // finding them.
   const configb copy = block;
   block.clear();
   EXPECT_EQ(block.in("K4"), -1);
   EXPECT_EQ(block.size(), 0);
   EXPECT_EQ(copy.in("K4"), 3);
   EXPECT_STREQ(copy.read<String>("K3").c_str(), "back");
   // The block is empty by now, so these removals find nothing; the key set after them must take
   // place 0.
   for (int i = 0; i < 38; ++i)
      block.remove(("K" + std::to_string(i)).c_str());
   block.set("one", "1");
   EXPECT_EQ(block.in("ONE"), 0);
   // The copy holds 40 keys with k3 last. Removing k0 to k37 takes k3 as well and leaves K38 and
   // K39 at 0 and 1.
   configb shrunk = copy;
   for (int i = 0; i < 38; ++i)
      shrunk.remove(("k" + std::to_string(i)).c_str());
   ASSERT_EQ(shrunk.size(), 2);
   EXPECT_EQ(shrunk.in("K38"), 0);
   EXPECT_EQ(shrunk.in("K39"), 1);
   EXPECT_EQ(shrunk.in("K3"), -1) << "k3 was removed with the others";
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
   // In turn: no text, no digits, a digit as the kind, a letter that is no hex digit, 17 digits
   // where 64 bits hold 16, and a space.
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
      // Lower-case hex, filled with zeros to seven digits: 0xab gives U00000ab, while a number of
      // 13 digits stays as it is.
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
   // The kind outweighs the number: E with 9 comes before P with 1.
   EXPECT_LT(Cookie('E', 9), Cookie('P', 1));
   EXPECT_LT(Cookie('E', 1), Cookie('E', 2));
   EXPECT_EQ(Cookie('E', 2).compare(Cookie('E', 2)), 0);
   EXPECT_LT(Cookie(), Cookie('A', 0));
}
