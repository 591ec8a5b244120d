// Temporaries of crash-safe saves: a sweep passes over the one a save holds, and removes it
// once the save has let it go.

#include "platform/Foundation/TemporaryBeside.h"

#include "support/Files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

using ZbTest::homeFile;
using ZbTest::writeFile;

TEST(TemporaryBeside, ATemporaryIsHeldFromItsMakingUntilItsHoldGoes)
{
   const std::string folder = homeFile("held/");
   std::filesystem::create_directories(folder);
   const std::string target = folder + "notes.txt";

   std::string temporary;
   auto hold = std::make_unique<TemporaryBeside::Hold>();
   const int fd = TemporaryBeside::create(target, temporary, 0666, *hold);
   ASSERT_GE(fd, 0);
   EXPECT_EQ(temporary.rfind(target + ".zbtmp-" + std::to_string(getpid()) + "-", 0), 0u) << temporary;
   // The save closes what it wrote before it renames: the hold keeps the lock meanwhile.
   ASSERT_EQ(::close(fd), 0);
   EXPECT_FALSE(ZbTest::HeldFile(temporary).locked()) << "another save sees it held";
   TemporaryBeside::removeStale(target);
   TemporaryBeside::removeStaleInFolderOnce(target);
   EXPECT_TRUE(std::filesystem::exists(temporary)) << "a save under way keeps its temporary";

   hold.reset(); // as a killed save lets it go
   TemporaryBeside::removeStale(target);
   EXPECT_FALSE(std::filesystem::exists(temporary));

   // Moved, a hold still holds; the next temporary gets a name of its own.
   std::string second;
   TemporaryBeside::Hold made;
   const int again = TemporaryBeside::create(target, second, 0666, made);
   ASSERT_GE(again, 0);
   ::close(again);
   EXPECT_NE(second, temporary);
   TemporaryBeside::Hold moved = std::move(made);
   TemporaryBeside::removeStale(target);
   EXPECT_TRUE(std::filesystem::exists(second));
}

namespace {

// What a save killed before its rename leaves: its temporary, written in part and unlocked.
std::string killedSave(const std::string& target)
{
   std::string temporary;
   TemporaryBeside::Hold hold;
   const int fd = TemporaryBeside::create(target, temporary, 0666, hold);
   if (fd < 0)
      return {};
   (void)!::write(fd, "part", 4);
   ::close(fd);
   return temporary;
}

} // namespace

// A temporary's name carries a check of the rest of it: a name that only looks like one is no
// temporary of this program's, however its numbers read.
TEST(TemporaryBeside, OnlyNamesWithTheirCheckAreTemporaries)
{
   const std::string folder = homeFile("named/");
   std::filesystem::create_directories(folder);
   const std::string target = folder + "clip.json";
   const std::string made = TemporaryBeside::temporaryName(target, 4242, 7);
   ASSERT_EQ(made.rfind(target + ".zbtmp-4242-7-", 0), 0u) << made;
   std::string forged = made;
   forged.back() = forged.back() == '0' ? '1' : '0';
   const std::string looksLike[] = {
      forged,                          // a check that is not the name's
      made + "0",                      // something after it
      folder + "clip.json.tmp-4242-7", // temporaries' names of other programs
      folder + "clip.json.zbtmp-4242-7",
      TemporaryBeside::temporaryName(folder + "clip", 4242, 7), // another file's
   };
   for (const std::string& name : looksLike)
      writeFile(name, "theirs");
   writeFile(made, "part");

   TemporaryBeside::removeStale(target);
   EXPECT_FALSE(std::filesystem::exists(made));
   for (const std::string& name : looksLike)
      EXPECT_EQ(ZbTest::readFile(name), "theirs") << name;
}

// Every folder is swept whole at its first save in a process, one the program owns as one a
// person chose: the temporaries no save holds go, whatever file they were for; every other
// file stays.
TEST(TemporaryBeside, EachFolderIsSweptOfEveryFilesDeadTemporariesAtItsFirstSave)
{
   const std::string owned = homeFile(ZbTest::unusedName("own") + "/"), below = owned + "below/",
                     chosen = homeFile(ZbTest::unusedName("chosen") + "/");
   for (const std::string& folder : {below, chosen})
      std::filesystem::create_directories(folder);
   const std::string ownedLeft = killedSave(owned + "a.json"), belowLeft = killedSave(below + "b.json");
   const std::string chosenOwn = killedSave(chosen + "save.edl"), chosenOther = killedSave(chosen + "other.edl");
   const std::string person = writeFile(owned + "Budget.tmp-2024-06", "person's"),
                     personChosen = writeFile(chosen + "x.tmp-1", "person's");
   std::string live;
   TemporaryBeside::Hold saving;
   const int fd = TemporaryBeside::create(chosen + "third.edl", live, 0666, saving);
   ASSERT_GE(fd, 0);
   ::close(fd);

   TemporaryBeside::ownFolder(owned);
   EXPECT_FALSE(std::filesystem::exists(ownedLeft)) << "claiming a folder sweeps it";
   EXPECT_TRUE(std::filesystem::exists(belowLeft)) << "a folder below is swept at its first save";
   EXPECT_EQ(ZbTest::readFile(person), "person's");

   TemporaryBeside::removeStaleInFolderOnce(below + "c.json");
   EXPECT_FALSE(std::filesystem::exists(belowLeft));

   TemporaryBeside::removeStaleInFolderOnce(chosen + "save.edl");
   EXPECT_FALSE(std::filesystem::exists(chosenOwn)) << "a save takes its own file's temporaries";
   EXPECT_FALSE(std::filesystem::exists(chosenOther)) << "and another file's a killed save left";
   EXPECT_TRUE(std::filesystem::exists(live)) << "but not one a save holds";
   EXPECT_EQ(ZbTest::readFile(personChosen), "person's");
}

// A name as long as the file system takes has temporaries whose names it takes too: the name
// cut at a whole character, which its sweeps still know as this program's.
TEST(TemporaryBeside, ANameAsLongAsTheFileSystemTakesHasTemporariesItTakes)
{
   std::string threeByte, fourByte;
   for (int i = 0; i < 85; ++i)
      threeByte += "\xE2\x82\xAC";
   for (int i = 0; i < 63; ++i)
      fourByte += "\xF0\x9F\x8E\xAC";
   const struct {
      const char* what;
      std::string name;
      size_t character; // bytes
   } cases[] = {
      {"255 ASCII bytes", std::string(255, 'a'), 1},
      {"85 three-byte characters", threeByte, 3},
      {"63 four-byte characters", fourByte + "abc", 4},
      {"a short name", "notes.txt", 1},
   };
   for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      const std::string folder = homeFile(ZbTest::unusedName("long") + "/");
      std::filesystem::create_directories(folder);
      const std::string target = folder + c.name;
      std::string temporary;
      auto hold = std::make_unique<TemporaryBeside::Hold>();
      const int fd = TemporaryBeside::create(target, temporary, 0666, *hold);
      ASSERT_GE(fd, 0) << std::strerror(errno);
      ::close(fd);
      const std::string name = temporary.substr(folder.size());
      EXPECT_LE(name.size(), size_t(NAME_MAX)) << name;
      const size_t kept = name.rfind(".zbtmp-");
      ASSERT_NE(kept, std::string::npos) << name;
      EXPECT_EQ(c.name.compare(0, kept, name, 0, kept), 0) << "the file name's first bytes: " << name;
      EXPECT_TRUE(kept == c.name.size() || kept % c.character == 0) << "cut at a whole character: " << kept;

      TemporaryBeside::removeStale(target);
      EXPECT_TRUE(std::filesystem::exists(temporary)) << "held";
      hold.reset();
      TemporaryBeside::removeStale(target);
      EXPECT_FALSE(std::filesystem::exists(temporary)) << "the file's own sweep knows it";
      EXPECT_FALSE(killedSave(target).empty());
      TemporaryBeside::removeStaleInFolderOnce(folder + "other");
      EXPECT_TRUE(std::filesystem::is_empty(folder)) << "and so does the folder's";
   }
}
