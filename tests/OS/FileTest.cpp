/*
 * Runs File against real files in a test folder and compares its answers with what the file system
 * reports directly. Most tests open through the fixture's helper, act on the returned iFile, then
 * inspect the same file by its path. The file is held by a counted pointer, so dropping the last
 * reference closes it; several tests use a scope, a discarded result or reset() to choose that
 * moment.
 */
#include "OS/Mac/File.h"

#include "FileTestFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using ZbTest::readFile;
using ZbTest::writeFile;

namespace {

// The inherited helpers give two forms of one file: name() the wide name handed to File, and
// path() the narrow one for direct access.
class FileTest : public FileTestFolder
{
protected:
   // A failed open still returns an object, so callers must ask isOpen(). A caller that ignores
   // the result closes the file at the end of that statement.
   Zb::Ptr<iFile> open(const std::string& file, uint32_t access, iFile::eOpenBehaviour behaviour,
                       uint32_t attributes = 0)
   {
      return Zb::Ptr<iFile>(new File(name(file), access, behaviour, iFile::eShareNone, attributes));
   }
};

// Ten million ticks make a second, so one tick is 100 nanoseconds.
constexpr uint64_t kSecond = 10000000ull;

} // namespace

TEST_F(FileTest, OpenBehavioursCreateEmptyOrRefuseAsAsked)
{
   struct Case
   {
      iFile::eOpenBehaviour behaviour;
      bool existsBefore;
      bool opens;
      const char* contentAfter; // null: no file afterwards
   };
   // Each behaviour is tried without and with an existing file. With "old" in place, eCreateNew
   // refuses and leaves it alone, eOpenAlways keeps it, and eCreateAlways opens it emptied.
   const Case cases[] = {
      {iFile::eOpenExisting, false, false, nullptr}, {iFile::eOpenExisting, true, true, "old"},
      {iFile::eCreateNew, false, true, ""},          {iFile::eCreateNew, true, false, "old"},
      {iFile::eOpenAlways, false, true, ""},         {iFile::eOpenAlways, true, true, "old"},
      {iFile::eCreateAlways, false, true, ""},       {iFile::eCreateAlways, true, true, ""},
   };
   int i = 0;
   for (const Case& c : cases) {
      const std::string file = "f" + std::to_string(i++);
      if (c.existsBefore)
         writeFile(path(file), "old");
      {
         // The inner scope releases the file before its content is checked from outside.
         Zb::Ptr<iFile> f = open(file, iFile::eReadWrite, c.behaviour);
         EXPECT_EQ(f->isOpen(), c.opens) << "behaviour " << c.behaviour << ", existed " << c.existsBefore;
      }
      EXPECT_EQ(exists(path(file)), c.contentAfter != nullptr) << "behaviour " << c.behaviour;
      if (c.contentAfter) {
         EXPECT_EQ(readFile(path(file)), c.contentAfter) << "behaviour " << c.behaviour;
      }
   }
}

TEST_F(FileTest, NewFilesGetReadAndWriteAsTheUmaskAllowsButNeverExecute)
{
   // The umask belongs to the whole process, so it is restored before the checks. New files ask
   // for 0666: a mask of 0 leaves that as it is, and 022 clears the write bits of group and
   // others, giving 0644.
   const mode_t saved = umask(0);
   open("open", iFile::eWrite, iFile::eCreateNew);
   umask(022);
   open("masked", iFile::eWrite, iFile::eOpenAlways);
   umask(saved);
   EXPECT_EQ(statOf(path("open")).st_mode & 0777, 0666u);
   EXPECT_EQ(statOf(path("masked")).st_mode & 0777, 0644u);
}

TEST_F(FileTest, AccessModeLimitsTheTransfers)
{
   writeFile(path("f"), "abc");
   char byte = 'x';
   Zb::Ptr<iFile> reader = open("f", iFile::eRead, iFile::eOpenExisting);
   EXPECT_FALSE(reader->write(&byte, 1)) << "read-only";
   EXPECT_EQ(reader->read(&byte, 1), 1u);
   Zb::Ptr<iFile> writer = open("f", iFile::eWrite, iFile::eOpenExisting);
   // All ones keeps a failed read apart from 0, which means the end of the file.
   EXPECT_EQ(writer->read(&byte, 1), 0xFFFFFFFFu) << "a failed read is the all-ones count";
   EXPECT_TRUE(writer->write(&byte, 1));
}

TEST_F(FileTest, ReadsAndWritesAtTheCurrentOrAGivenPosition)
{
   Zb::Ptr<iFile> f = open("f", iFile::eReadWrite, iFile::eCreateNew);
   char hello[] = "hello world";
   ASSERT_TRUE(f->write(hello, 11));
   EXPECT_EQ(f->getPosition(), 11u);
   EXPECT_EQ(f->getSize(), 11u);

   char buffer[16] = {};
   EXPECT_EQ(f->read(buffer, sizeof(buffer)), 0u) << "at the end";
   // The file holds 11 bytes, so from offset 6 just 5 remain and the count is shorter than the 16
   // requested.
   EXPECT_EQ(f->readAt(6, buffer, sizeof(buffer)), 5u);
   EXPECT_EQ(std::string(buffer, 5), "world");
   EXPECT_EQ(f->readAt(100, buffer, sizeof(buffer)), 0u) << "beyond the end";

   char cap[] = "W";
   EXPECT_TRUE(f->writeAt(6, cap, 1));
   // Reading continues from the current position, so the test goes back to the start to see the
   // whole text.
   EXPECT_TRUE(f->positionAt(0));
   EXPECT_EQ(f->read(buffer, 11), 11u);
   EXPECT_EQ(std::string(buffer, 11), "hello World");
   EXPECT_FALSE(f->positionAt(~0ull)) << "a position the platform cannot seek to";
   // A position that cannot be reached reads as 0 bytes, not as the all-ones failure.
   EXPECT_EQ(f->readAt(~0ull, buffer, 1), 0u);
   EXPECT_FALSE(f->writeAt(~0ull, cap, 1));
   EXPECT_EQ(readFile(path("f")), "hello World");
}

TEST_F(FileTest, DeleteOnCloseRemovesOnlyAFileItOpened)
{
   writeFile(path("kept"), "x");
   writeFile(path("someone else's"), "theirs");
   Zb::Ptr<iFile> doomed = open("doomed", iFile::eWrite, iFile::eCreateNew, iFile::kDeleteOnClose);
   Zb::Ptr<iFile> second = doomed;
   open("kept", iFile::eRead, iFile::eOpenExisting);
   // The name is taken, so eCreateNew fails. Deletion on close must depend on a successful open,
   // or this temporary would remove a file it never created.
   open("someone else's", iFile::eWrite, iFile::eCreateNew, iFile::kDeleteOnClose);

   EXPECT_TRUE(exists(path("kept")));
   EXPECT_EQ(readFile(path("someone else's")), "theirs") << "the exclusive create failed; the file is not ours";
   doomed.reset();
   EXPECT_TRUE(exists(path("doomed"))) << "another reference still holds it";
   second.reset();
   EXPECT_FALSE(exists(path("doomed")));
}

TEST_F(FileTest, TimesAreTicksOfWholeSecondsAndTheCreationTimeCannotBeSet)
{
   Zb::Ptr<iFile> f = open("f", iFile::eReadWrite, iFile::eCreateNew);
   // Taken before any setTime call, because the creation time is answered from st_ctime, which the
   // platform updates whenever the file's times are set.
   const struct stat before = statOf(path("f"));
   EXPECT_EQ(f->getTime(iFile::eCreated), uint64_t(before.st_ctime) * kSecond);

   // 1234567 ticks are about 0.12 seconds, so both times read back as exactly 1700000000 seconds.
   const uint64_t when = 1700000000ull * kSecond + 1234567; // the fraction is dropped
   EXPECT_FALSE(f->setTime(iFile::eCreated, when));
   ASSERT_TRUE(f->setTime(iFile::eModified, when));
   const struct stat after = statOf(path("f"));
   EXPECT_EQ(after.st_mtime, 1700000000);
   EXPECT_EQ(after.st_atime, 1700000000) << "setting one time sets access and modification";
   EXPECT_EQ(f->getTime(iFile::eModified), 1700000000ull * kSecond);
   EXPECT_EQ(f->getTime(iFile::eAccessed), 1700000000ull * kSecond);

   ASSERT_TRUE(f->setTime(iFile::eAccessed, 1600000000ull * kSecond));
   EXPECT_EQ(statOf(path("f")).st_mtime, 1600000000);
}

TEST_F(FileTest, AsynchronousTransfersAndTruncationAreRefused)
{
   Zb::Ptr<iFile> f = open("f", iFile::eReadWrite, iFile::eCreateNew);
   char buffer[4] = "abc";
   EXPECT_FALSE(f->readAsync(buffer, 3, {}));
   EXPECT_FALSE(f->readAtAsync(0, buffer, 3, {}));
   EXPECT_FALSE(f->writeAsync(buffer, 3, {}));
   EXPECT_FALSE(f->writeAtAsync(0, buffer, 3, {}));
   EXPECT_FALSE(f->truncate(0));
   // The file was new and empty, so a size of 0 shows that neither refused write put bytes into
   // it.
   EXPECT_EQ(f->getSize(), 0u) << "nothing was transferred";
}

TEST_F(FileTest, AClosedFileAnswersWithFailures)
{
   // The file does not exist and eOpenExisting does not create it, which leaves an object without
   // an open file.
   Zb::Ptr<iFile> f = open("missing", iFile::eRead, iFile::eOpenExisting);
   char buffer[4];
   EXPECT_FALSE(f->isOpen());
   EXPECT_EQ(f->read(buffer, 4), 0xFFFFFFFFu);
   EXPECT_FALSE(f->write(buffer, 4));
   EXPECT_EQ(f->getSize(), 0u);
   EXPECT_EQ(f->getTime(iFile::eModified), 0u);
   EXPECT_FALSE(f->setTime(iFile::eModified, kSecond));
}

TEST_F(FileTest, KeepsTheNameItWasGivenAndOpensItsUTF8Form)
{
   // The bytes C3 A9 are the UTF-8 form of an accented e. The file is created by its narrow path,
   // so opening it by the wide name works only if File converts to the same bytes.
   writeFile(path("caf\xC3\xA9.txt"), "x");
   const LightweightString<wchar_t> given = name("caf\xC3\xA9.txt");
   Zb::Ptr<iFile> f(new File(given, iFile::eRead, iFile::eOpenExisting, iFile::eShareNone, 0));
   EXPECT_TRUE(f->isOpen());
   EXPECT_TRUE(f->getFileName() == given);

   // Whether this share opens does not matter here; the test looks at the name alone.
   Zb::Ptr<iFile> share(new File(L"//server/share/a.mov", iFile::eRead, iFile::eOpenExisting, iFile::eShareNone, 0));
   EXPECT_TRUE(share->getFileName() == L"//server/share/a.mov") << "not the platform's smb:// form";
}

TEST_F(FileTest, PositionedTransfersFromManyThreadsAreNeverSplit)
{
   constexpr unsigned kBlock = 4096, kBlocks = 8, kRounds = 300;
   Zb::Ptr<iFile> f = open("f", iFile::eReadWrite, iFile::eCreateNew);
   // Filling all 32768 bytes first means each block can be read in full from the first round, so a
   // short count is an error.
   std::vector<char> zero(kBlock * kBlocks, 0);
   ASSERT_TRUE(f->write(zero.data(), unsigned(zero.size())));

   std::atomic<int> misplaced{0};
   std::vector<std::thread> threads;
   for (unsigned t = 0; t < kBlocks; ++t)
      threads.emplace_back([&, t] {
         // Each thread owns one block and one letter: thread 3 fills bytes 12288 to 16383 with
         // 'd'. If seek and transfer could be separated on the shared position, letters would land
         // in, or be read from, another thread's block.
         std::vector<char> mine(kBlock, char('a' + t)), seen(kBlock);
         for (unsigned r = 0; r < kRounds; ++r) {
            if (!f->writeAt(uint64_t(t) * kBlock, mine.data(), kBlock))
               ++misplaced;
            if (f->readAt(uint64_t(t) * kBlock, seen.data(), kBlock) != kBlock || seen != mine)
               ++misplaced;
         }
      });
   for (auto& thread : threads)
      thread.join();
   EXPECT_EQ(misplaced.load(), 0) << "another thread's seek came between a seek and its transfer";
   // A write that slipped past the last block would have made the file longer.
   EXPECT_EQ(f->getSize(), uint64_t(kBlock) * kBlocks);
}
