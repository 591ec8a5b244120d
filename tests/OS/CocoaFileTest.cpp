/*
 * Tests CocoaFile against real files in the fixture's folder. Most tests construct the handle
 * directly and compare its answers with the file's contents or status read independently of it;
 * the last goes through the file manager to check which paths lead to this class.
 */
#include "OS/Mac/CocoaFile.h"

#include "FileTestFolder.h"
#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"

#include <gtest/gtest.h>

#include <unistd.h>

using ZbTest::readFile;
using ZbTest::writeFile;

namespace {

class CocoaFileTest : public FileTestFolder
{
protected:
   // Constructing the handle directly yields an object even when nothing could be opened, so tests
   // ask isOpen(); the file manager's openFile gives null instead.
   Zb::Ptr<iFile> open(const std::string& file, uint32_t access,
                       iFile::eOpenBehaviour behaviour = iFile::eOpenExisting, uint32_t attributes = 0)
   {
      return Zb::Ptr<iFile>(new CocoaFile(name(file), access, behaviour, iFile::eShareNone, attributes));
   }
};

// File times count units of 100 nanoseconds, ten million to the second.
constexpr uint64_t kSecond = 10000000ull;

} // namespace

TEST_F(CocoaFileTest, AccessChoosesTheHandleAndTheBehaviourIsNotActedOn)
{
   writeFile(path("f"), "old");
   char byte = 'x';
   Zb::Ptr<iFile> reader = open("f", iFile::eRead, iFile::eCreateAlways);
   ASSERT_TRUE(reader->isOpen());
   EXPECT_EQ(readFile(path("f")), "old") << "behaviour 3 does not empty the file";
   EXPECT_FALSE(reader->write(&byte, 1)) << "a reading handle cannot write";

   Zb::Ptr<iFile> writer = open("f", iFile::eWrite);
   ASSERT_TRUE(writer->isOpen());
   EXPECT_EQ(writer->read(&byte, 1), 0u) << "a writing handle cannot read";
   EXPECT_TRUE(writer->write(&byte, 1));
   // Writing starts at position 0 and does not truncate: one byte replaces the "o" and the rest of
   // "old" stays.
   EXPECT_EQ(readFile(path("f")), "xld");

   EXPECT_TRUE(open("f", iFile::eReadWrite)->isOpen());
   EXPECT_TRUE(open("f", 7)->isOpen()) << "any other access updates";

   EXPECT_FALSE(open("missing", iFile::eWrite, iFile::eOpenAlways)->isOpen()) << "nothing is created";
   EXPECT_FALSE(open("missing", iFile::eReadWrite, iFile::eCreateNew)->isOpen());
   EXPECT_FALSE(exists(path("missing")));
}

TEST_F(CocoaFileTest, ReadsWritesAndMeasuresWithoutMovingThePosition)
{
   writeFile(path("f"), "hello world");
   Zb::Ptr<iFile> f = open("f", iFile::eReadWrite);
   char buffer[16] = {};
   EXPECT_EQ(f->read(buffer, 5), 5u);
   EXPECT_EQ(f->getSize(), 11u);
   EXPECT_EQ(f->getPosition(), 5u) << "the size query seeks back";

   char cap[] = "W";
   // Offset 6 is the "w" of "world", so the length stays 11 and the read below gets 11 bytes
   // although it asks for 16.
   EXPECT_TRUE(f->writeAt(6, cap, 1));
   EXPECT_EQ(f->readAt(0, buffer, sizeof(buffer)), 11u);
   EXPECT_EQ(std::string(buffer, 11), "hello World");
   // Had readAt put the position back to 5, six bytes would be left to read; 0 shows that the
   // position stays where the transfer ended.
   EXPECT_EQ(f->read(buffer, sizeof(buffer)), 0u) << "at the end";
   EXPECT_EQ(f->readAt(50, buffer, sizeof(buffer)), 0u) << "beyond the end";

   EXPECT_TRUE(f->positionAt(11));
   char tail[] = "!";
   EXPECT_TRUE(f->write(tail, 1));
   EXPECT_EQ(f->getSize(), 12u);
   // With all bits set, the value would be -1 as a signed 64-bit offset, which no seek from the
   // start can reach. readAt must then fail as well, not read from wherever the position happens
   // to be.
   EXPECT_FALSE(f->positionAt(~0ull)) << "a position the platform cannot seek to";
   EXPECT_EQ(f->readAt(~0ull, buffer, 1), 0u) << "no read from the old position";
   EXPECT_EQ(readFile(path("f")), "hello World!");
}

TEST_F(CocoaFileTest, TimesWorkAsForPlainFiles)
{
   writeFile(path("f"), "x");
   Zb::Ptr<iFile> f = open("f", iFile::eRead);
   EXPECT_FALSE(f->setTime(iFile::eCreated, kSecond));
   ASSERT_TRUE(f->setTime(iFile::eModified, 1700000000ull * kSecond));
   // Read after setTime, because changing a file's times also updates its st_ctime, the value the
   // last check compares with.
   const struct stat st = statOf(path("f"));
   EXPECT_EQ(st.st_mtime, 1700000000);
   // Setting the modification time sets the access time to the same value.
   EXPECT_EQ(st.st_atime, 1700000000);
   EXPECT_EQ(f->getTime(iFile::eModified), 1700000000ull * kSecond);
   // The "created" time is answered from st_ctime, which the platform updates on status changes;
   // it is not the time of the file's birth.
   EXPECT_EQ(f->getTime(iFile::eCreated), uint64_t(st.st_ctime) * kSecond);
}

TEST_F(CocoaFileTest, RefusesAsynchronousTransfersAndTruncationAndKeepsItsFile)
{
   writeFile(path("f"), "abc");
   {
      // The inner block destroys the handle before the contents are checked, so a deletion on
      // close would show up. The unchanged "abc" also proves that the refused writes and
      // truncation had no effect.
      Zb::Ptr<iFile> f = open("f", iFile::eReadWrite, iFile::eOpenExisting, iFile::kDeleteOnClose);
      char buffer[4] = "xyz";
      EXPECT_FALSE(f->readAsync(buffer, 3, {}));
      EXPECT_FALSE(f->readAtAsync(0, buffer, 3, {}));
      EXPECT_FALSE(f->writeAsync(buffer, 3, {}));
      EXPECT_FALSE(f->writeAtAsync(0, buffer, 3, {}));
      EXPECT_FALSE(f->truncate(0));
      EXPECT_TRUE(f->getFileName() == name("f"));
   }
   EXPECT_EQ(readFile(path("f")), "abc") << "attributes are kept, not acted on";
}

// The object exists without an open file: reads, size and time give 0, other calls false. A size
// of 0 alone therefore does not tell an empty file from a closed one.
TEST_F(CocoaFileTest, AClosedFileAnswersWithFailures)
{
   Zb::Ptr<iFile> f = open("missing", iFile::eRead);
   char buffer[4];
   EXPECT_FALSE(f->isOpen());
   EXPECT_EQ(f->read(buffer, 4), 0u);
   EXPECT_FALSE(f->write(buffer, 4));
   EXPECT_FALSE(f->positionAt(0));
   EXPECT_EQ(f->getSize(), 0u);
   EXPECT_EQ(f->getTime(iFile::eModified), 0u);
}

// A network path becomes an smb:// URL, which the platform reads as a path relative to the
// current folder: a copy of that tree under the current folder stands in for the share.
TEST_F(CocoaFileTest, TheFileManagerOpensNetworkPathsAndURLsThroughTheHandle)
{
   // One slash after "smb:" is enough, as the platform treats repeated slashes in a path as one.
   std::filesystem::create_directories(path("smb:/server/share"));
   writeFile(path("smb:/server/share/a.mov"), "movie");
   const std::filesystem::path before = std::filesystem::current_path();
   ASSERT_EQ(chdir(folder_.c_str()), 0);

   Zb::Ptr<iFile> f = OS()->fileMgr()->openFile(L"//server/share/a.mov", iFile::eRead, iFile::eOpenExisting,
                                                iFile::eShareRead, 0);
   Zb::Ptr<iFile> url = OS()->fileMgr()->openFile(L"smb://server/share/a.mov", iFile::eRead, iFile::eOpenExisting,
                                                  iFile::eShareRead, 0);
   Zb::Ptr<iFile> missing = OS()->fileMgr()->openFile(L"//server/share/b.mov", iFile::eRead, iFile::eOpenExisting,
                                                      iFile::eShareRead, 0);
   // The current folder belongs to the whole process, so it is restored before the assertions on
   // the handles: a failed ASSERT leaves the test at once and would strand later tests in this
   // folder.
   ASSERT_EQ(chdir(before.c_str()), 0);

   ASSERT_TRUE(f);
   EXPECT_NE(dynamic_cast<CocoaFile*>(f.get()), nullptr);
   // This also covers a null url, since casting a null pointer gives null and the check fails.
   EXPECT_NE(dynamic_cast<CocoaFile*>(url.get()), nullptr);
   EXPECT_FALSE(missing) << "a handle that does not open gives null";
   char buffer[8] = {};
   EXPECT_EQ(f->read(buffer, sizeof(buffer)), 5u);
   EXPECT_EQ(std::string(buffer, 5), "movie");
}
