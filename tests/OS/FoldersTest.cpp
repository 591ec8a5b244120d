/*
 * Checks how the file manager creates, deletes, opens and lists folders on a real file system, and
 * how it matches names against wildcards. The folder tests work in the fixture's temporary folder:
 * they act through the file manager and look at the outcome with stat or lstat, so a mistake in
 * one file manager call isn't hidden by another. Listings pass through a map sorted by name,
 * except where the order or the appending to a vector is itself under test.
 */
#include "OS/Mac/FileManager.h"
#include "OS/DirectoryNames.h"

#include "FileTestFolder.h"
#include "OS/iOperatingSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using ZbTest::narrow;
using ZbTest::wide;
using ZbTest::writeFile;

namespace {

iFileManager* files()
{
   return OS()->fileMgr();
}

// The cast is unchecked and holds only while OS()->fileMgr() returns a FileManager. It gives the
// tests the openDirectory that takes arguments, and getLocalShares.
FileManager* fileManager()
{
   return static_cast<FileManager*>(OS()->fileMgr());
}

// Adds listing helpers to the temporary folder fixture. Both work on a map, so expectations are
// written in byte order of the names, whatever order the directory yields: CLIP2.MOV comes before
// a.b.mov because capitals sort first.
class FoldersTest : public FileTestFolder
{
protected:
   // The listing as name -> item.
   std::map<std::string, iFileManager::DirectoryItem> list(const std::string& pattern, bool files, bool folders)
   {
      std::vector<iFileManager::DirectoryItem> items;
      // An empty pattern leaves a path that ends in a slash, which the listing tests expect to
      // mean every name.
      OS()->fileMgr()->getDirectoryContents(wide(folder_ + "/" + pattern), items, files, folders);
      std::map<std::string, iFileManager::DirectoryItem> byName;
      for (const auto& item : items)
         byName[narrow(item.name)] = item;
      // The map folds equal names into one key, so an entry reported twice leaves fewer keys than
      // items, say 2 keys for 3 items.
      EXPECT_EQ(byName.size(), items.size()) << "no entry is listed twice";
      return byName;
   }

   static std::vector<std::string> names(const std::map<std::string, iFileManager::DirectoryItem>& listing)
   {
      std::vector<std::string> out;
      for (const auto& [n, item] : listing)
         out.push_back(n);
      return out;
   }
};

using Names = std::vector<std::string>;

// Folders ------------------------------------------------------------------------------------

TEST_F(FoldersTest, CreateDirectoryMakesMissingParents)
{
   EXPECT_TRUE(files()->createDirectory(name("a/b/c")));
   struct stat st = statOf(path("a/b/c"));
   EXPECT_TRUE(S_ISDIR(st.st_mode));
   EXPECT_TRUE(files()->createDirectory(name("x/y/"))) << "a trailing separator names the same folder";
   EXPECT_TRUE(S_ISDIR(statOf(path("x/y")).st_mode));
}

TEST_F(FoldersTest, CreateDirectoryOfAnExistingFolderFails)
{
   ASSERT_TRUE(files()->createDirectory(name("a")));
   EXPECT_FALSE(files()->createDirectory(name("a")));
   writeFile(path("file"), "x");
   EXPECT_FALSE(files()->createDirectory(name("file/sub"))) << "a file stands in the way";
}

TEST_F(FoldersTest, DeleteDirectoryRemovesOnlyEmptyFolders)
{
   ASSERT_TRUE(files()->createDirectory(name("full")));
   writeFile(path("full/f"), "x");
   EXPECT_FALSE(files()->deleteDirectory(name("full")));
   EXPECT_TRUE(exists(path("full/f")));
   ASSERT_EQ(unlink(path("full/f").c_str()), 0);
   EXPECT_TRUE(files()->deleteDirectory(name("full")));
   EXPECT_FALSE(exists(path("full")));
   EXPECT_FALSE(files()->deleteDirectory(name("missing")));
}

TEST_F(FoldersTest, OpenDirectoryOpensAFolderForReading)
{
   mkdir(path("d").c_str(), 0755);
   Zb::Ptr<iFile> folder = files()->openDirectory(name("d"));
   ASSERT_TRUE(folder) << "a folder opens for reading";
   EXPECT_TRUE(folder->isOpen());
   EXPECT_EQ(narrow(folder->getFileName()), path("d"));
   EXPECT_FALSE(files()->openDirectory(name("missing")));
}

TEST_F(FoldersTest, OpenDirectoryWithArgumentsReturnsTheFileOpenOrNot)
{
   // This overload hands back an object even when the open fails, so a caller has to ask isOpen();
   // the one-argument form gives an empty pointer instead.
   Zb::Ptr<iFile> missing =
      fileManager()->openDirectory(name("missing"), iFile::eRead, iFile::eOpenExisting, iFile::eShareReadWrite);
   ASSERT_TRUE(missing);
   EXPECT_FALSE(missing->isOpen());
   Zb::Ptr<iFile> made =
      fileManager()->openDirectory(name("made"), iFile::eWrite, iFile::eCreateNew, iFile::eShareNone);
   ASSERT_TRUE(made);
   EXPECT_TRUE(made->isOpen());
   // Dropped before looking at the disk, because a delete on close would show only once the file
   // object is gone.
   made.reset();
   EXPECT_TRUE(exists(path("made"))) << "attribute 1 does not delete the file on close";
}

// Listing ------------------------------------------------------------------------------------

TEST_F(FoldersTest, ListingFiltersByKindAndNeverShowsDotEntries)
{
   writeFile(path("a.mov"), "1");
   writeFile(path("b.txt"), "22");
   mkdir(path("sub").c_str(), 0755);

   EXPECT_EQ(names(list("*.*", true, true)), (Names{"a.mov", "b.txt", "sub"})) << "*.* means every name";
   EXPECT_EQ(names(list("", true, true)), (Names{"a.mov", "b.txt", "sub"}));
   EXPECT_EQ(names(list("*", true, false)), (Names{"a.mov", "b.txt"}));
   EXPECT_EQ(names(list("*", false, true)), (Names{"sub"}));
   EXPECT_TRUE(list("*", false, false).empty());
}

TEST_F(FoldersTest, ListingByPatternMatchesTheExtensionInAnyCase)
{
   // Near misses around the extension: mov has no dot, x.mov.bak has the extension in the middle.
   // a.b.mov checks that an earlier dot does no harm, and folder.mov, made next, fits the pattern
   // but is the wrong kind.
   for (const char* file : {"clip.mov", "CLIP2.MOV", "a.b.mov", "movie.txt", "mov", "x.mov.bak"})
      writeFile(path(file), "x");
   mkdir(path("folder.mov").c_str(), 0755);
   EXPECT_EQ(names(list("*.mov", true, false)), (Names{"CLIP2.MOV", "a.b.mov", "clip.mov"}));
}

TEST_F(FoldersTest, ListingGivesFlagsSizeAndTimes)
{
   writeFile(path("plain"), "12345");
   writeFile(path(".hidden"), "");
   writeFile(path("locked"), "x");
   chmod(path("locked").c_str(), 0444);
   mkdir(path("sub").c_str(), 0755);
   const timeval times[2] = {{1000000000, 0}, {1000000000, 0}};
   utimes(path("plain").c_str(), times);

   const auto listing = list("*", true, true);
   ASSERT_EQ(listing.size(), 4u);
   const auto& plain = listing.at("plain");
   EXPECT_EQ(plain.flags, iFileManager::eFileFlag);
   EXPECT_EQ(plain.size, 5u);
   // Times count steps of 100 nanoseconds from 1970, ten million to the second: 1000000000 s
   // becomes 10^16, which fits in 64 bits.
   EXPECT_EQ(plain.modified, 1000000000ull * 10000000ull);
   // The change time can't be set, and utimes itself moves it, so it is read back. The expected
   // value keeps whole seconds and drops the nanoseconds.
   EXPECT_EQ(plain.changed, uint64_t(statOf(path("plain")).st_ctim.tv_sec) * 10000000ull);
   EXPECT_EQ(listing.at(".hidden").flags, iFileManager::eFileFlag | iFileManager::eHiddenFlag);
   EXPECT_EQ(listing.at("locked").flags, iFileManager::eFileFlag | iFileManager::eReadOnlyFlag);
   EXPECT_EQ(listing.at("sub").flags, iFileManager::eFolderFlag) << "a folder is never a file";
}

TEST_F(FoldersTest, ListingMarksOnlyExecutableProgramsWithoutADot)
{
   // An ELF header's identification, padded past the 28 bytes the test reads.
   const std::string program = std::string("\x7F" "ELF\x02\x01\x01", 7) + std::string(57, '\0');
   // 7 bytes of identification and 57 zeros make 64 bytes. The literal is split after \x7F because
   // E is a hex digit and would be taken into the escape.
   writeFile(path("tool"), program);
   writeFile(path("tool.bin"), program);
   writeFile(path("script"), "#!/bin/sh\necho hello, this is not a program at all\n");
   writeFile(path("notrun"), program);
   // The script may be run too and is longer than 28 bytes, so only its content can rule it out.
   for (const char* file : {"tool", "tool.bin", "script"})
      chmod(path(file).c_str(), 0755);
   chmod(path("notrun").c_str(), 0644);

   const auto listing = list("*", true, false);
   EXPECT_EQ(listing.at("tool").flags, iFileManager::eFileFlag | iFileManager::eExecutableFlag);
   EXPECT_EQ(listing.at("tool.bin").flags, iFileManager::eFileFlag) << "a name with a dot is never a program";
   EXPECT_EQ(listing.at("script").flags, iFileManager::eFileFlag) << "no ELF header";
   EXPECT_EQ(listing.at("notrun").flags, iFileManager::eFileFlag) << "the owner may not run it";
}

TEST_F(FoldersTest, SymbolicLinksAreListedAsFoldersWithTheirTargetsSize)
{
   writeFile(path("target.mov"), "123456");
   ASSERT_EQ(symlink(path("target.mov").c_str(), path("link.mov").c_str()), 0);
   ASSERT_EQ(symlink(path("gone").c_str(), path("dangling").c_str()), 0);

   EXPECT_EQ(names(list("*", true, false)), (Names{"target.mov"})) << "a link is not a file";
   const auto listing = list("*", false, true);
   EXPECT_EQ(names(listing), (Names{"dangling", "link.mov"}));
   EXPECT_EQ(listing.at("link.mov").flags, iFileManager::eFolderFlag);
   EXPECT_EQ(listing.at("link.mov").size, 6u) << "size of the target";
   // A caller asking for folders gets this entry as well, so an item can carry neither the file
   // nor the folder flag.
   EXPECT_EQ(listing.at("dangling").flags, 0u) << "a link that leads nowhere keeps zero flags";
   EXPECT_EQ(listing.at("dangling").size, 0u);
}

TEST_F(FoldersTest, ListingOfAMissingFolderLeavesTheVectorAlone)
{
   std::vector<iFileManager::DirectoryItem> items(1);
   items[0].name = L"kept";
   files()->getDirectoryContents(name("missing/*"), items, true, true);
   ASSERT_EQ(items.size(), 1u);
   EXPECT_EQ(narrow(items[0].name), "kept");

   writeFile(path("new"), "x");
   files()->getDirectoryContents(name("*"), items, true, true);
   ASSERT_EQ(items.size(), 2u) << "entries are appended";
   EXPECT_EQ(narrow(items[1].name), "new");
}

TEST_F(FoldersTest, NamesListingGivesTheSameEntriesWithKindsOnly)
{
   writeFile(path("a.Room"), "12345");
   writeFile(path("B.ROOM"), "1");
   writeFile(path(".hidden.Room"), "");
   writeFile(path("notes.txt"), "x");
   chmod(path("notes.txt").c_str(), 0444);
   mkdir(path("sub.Room").c_str(), 0755);
   ASSERT_EQ(symlink(path("a.Room").c_str(), path("link.Room").c_str()), 0);

   struct Case
   {
      const char* pattern;
      bool files;
      bool folders;
   };
   for (const Case& c : {Case{"*", true, true}, Case{"*.Room", true, false}, Case{"*.room", false, true}, Case{"", true, true},
                         Case{"*", false, false}}) {
      SCOPED_TRACE(c.pattern);
      std::vector<iFileManager::DirectoryItem> full, named;
      files()->getDirectoryContents(name(c.pattern), full, c.files, c.folders);
      getDirectoryNames(name(c.pattern), named, c.files, c.folders);
      ASSERT_EQ(named.size(), full.size());
      // Compared by position, so both functions must yield the same order; nothing changes the
      // folder between the two calls.
      for (size_t i = 0; i < full.size(); ++i) {
         EXPECT_EQ(narrow(named[i].name), narrow(full[i].name)) << "same order";
         // The names listing leaves out the read-only flag, which notes.txt with mode 0444 has in
         // the full listing, so it is masked off before comparing.
         const uint32_t kinds = iFileManager::eFileFlag | iFileManager::eFolderFlag | iFileManager::eHiddenFlag;
         EXPECT_EQ(named[i].flags, full[i].flags & kinds) << narrow(full[i].name);
         EXPECT_EQ(named[i].size, 0u);
         EXPECT_EQ(named[i].modified, 0u);
      }
   }

   std::vector<iFileManager::DirectoryItem> items;
   getDirectoryNames(name("missing/*"), items, true, true);
   EXPECT_TRUE(items.empty());
}

// Wildcards ----------------------------------------------------------------------------------

TEST(WildcardMatch, MatchesNamesAgainstPatterns)
{
   struct Case
   {
      const char* name;
      const char* pattern;
      bool match;
   };
   // Several cases need the star to give up its first match. For axbx.mov against *x.mov, the x at
   // index 1 is followed by b, so the star must grow to take axb. For abcabd against *ab?, the
   // first fit, abc, leaves abd over, so the star must take abc. In c*?mov the star takes lip and
   // the question mark the dot. The bytes C3 A9 are one character in UTF-8, and a single question
   // mark has to cover both.
   const Case cases[] = {
      {"a.b.mov", "*.mov", true},    {"clip.MOV", "*.mov", true},   {"clip.mov", "*.MOV", true},
      {"movie.txt", "*.mov", false}, {"mov", "*.mov", false},       {"x.mov.bak", "*.mov", false},
      {"anything", "*", true},       {"", "*", true},               {"abc", "a?c", true},
      {"ac", "a?c", false},          {"abcd", "a?c", false},        {"axbx.mov", "*x.mov", true},
      {"axbx.mov", "*X.MOV", true},  {"aXbx.mov", "*x.mov", true},  {"abab", "*ab", true},
      {"abcabd", "*ab?", true},      {"ab", "ab*", true},           {"ab", "abc", false},
      {"abc", "ab", false},          {"", "", true},                {"a", "", false},
      {"a\xC3\xA9" "c", "a?c", true}, {"clip.mov", "c*?mov", true},
   };
   for (const auto& c : cases)
      EXPECT_EQ(FileManager::wildcardMatch(c.name, c.pattern), c.match) << c.name << " against " << c.pattern;
}

// The rest -----------------------------------------------------------------------------------

TEST(FileManagerFolders, SeparatorIsSlashAndNetworkListsStayAsTheyAre)
{
   EXPECT_EQ(files()->getPathSeparator(), L'/');
   // The counts that go in, one server and two shares, must come out unchanged.
   std::vector<iFileManager::Server> servers(1);
   files()->getNetworkServers(servers);
   EXPECT_EQ(servers.size(), 1u);
   std::vector<iFileManager::Share> shares(2);
   files()->getNetworkShares(servers[0], shares);
   fileManager()->getLocalShares(shares);
   EXPECT_EQ(shares.size(), 2u);
}

} // namespace
