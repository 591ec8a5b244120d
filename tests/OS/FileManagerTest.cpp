/*
 * Exercises the file manager against real files in a test folder: path conversion, opening,
 * moving, copying, file information, names, times and providers of virtual files. Most tests
 * prepare files with the folder helpers, call the manager with wide names, then check the disk
 * independently through stat or by reading the bytes back. Copy tests pass a Progress object that
 * records the reports and can refuse to go on. Names that depend on the running executable are
 * tested by copying a small probe program under another name and reading what it prints.
 */
#include "OS/Mac/FileManager.h"

#include "FileTestFolder.h"
#include "OS/Mac/CocoaFile.h"
#include "OS/Mac/File.h"
#include "OS/iFileProvider.h"
#include "OS/iOperatingSystem.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

using ZbTest::narrow;
using ZbTest::readFile;
using ZbTest::wide;
using ZbTest::writeFile;

namespace {

iFileManager* files()
{
   return OS()->fileMgr();
}

// File times count units of 100 ns, so one second is 10,000,000 of them; whole seconds from stat
// are multiplied by this before comparing.
constexpr uint64_t kSecond = 10000000ull;

class FileManagerTest : public FileTestFolder
{
protected:
   // A file of n bytes that differ from position to position.
   std::string patterned(const std::string& file, size_t n)
   {
      // The i / 251 term keeps 32 KiB chunks from looking alike. i * 7 alone repeats every 256
      // bytes, so each chunk would start with 0; with the term, position 32768 holds 32768 / 251 =
      // 130. A chunk that is repeated or out of place therefore shows up in the comparison.
      std::string bytes(n, 0);
      for (size_t i = 0; i < n; ++i)
         bytes[i] = char(i * 7 + i / 251);
      writeFile(path(file), bytes);
      return bytes;
   }

   void setModified(const std::string& file, time_t seconds)
   {
      // utimes takes the access time and the modification time, and both get the same value. A
      // failed assertion returns from this helper, not from the calling test.
      const timeval times[2] = {{seconds, 0}, {seconds, 0}};
      ASSERT_EQ(utimes(path(file).c_str(), times), 0);
   }
};

// Records the progress reports of a copy and answers false from a chosen report on.
struct Progress
{
   std::vector<std::pair<uint64_t, uint64_t>> reports;
   // Counts the reports that are answered with true. With 0 the first report is already refused,
   // with 2 the third; the default is the largest size_t, so nothing is refused.
   size_t refuseFrom = ~size_t(0);

   // Static, because the callback is a plain function with a context pointer; the pointer leads
   // back to the Progress object.
   static bool report(void* context, uint64_t copied, uint64_t total)
   {
      auto* self = static_cast<Progress*>(context);
      self->reports.emplace_back(copied, total);
      return self->reports.size() <= self->refuseFrom;
   }
   // The result points to this object, which must therefore outlive the copy that uses it.
   iFileManager::ProgressCallback callback() { return {&Progress::report, this}; }
};

// Returns what the command wrote to standard output and expects it to exit with 0. A pipe that
// cannot be opened counts as -1 and so fails the same check.
std::string run(const std::string& command)
{
   FILE* pipe = popen(command.c_str(), "r");
   std::string out;
   std::array<char, 512> buffer;
   while (pipe && fgets(buffer.data(), int(buffer.size()), pipe))
      out += buffer.data();
   EXPECT_EQ(pipe ? pclose(pipe) : -1, 0) << command;
   return out;
}

} // namespace

// Path conversion ---------------------------------------------------------------------------

TEST(FileManagerPaths, NetworkPathsBecomeSmbURLsAndBack)
{
   const struct
   {
      const wchar_t* zb;
      const char* os;
   } cases[] = {
      {L"//server/share/a.mov", "smb://server/share/a.mov"},
      {L"//", "smb://"},
      {L"/Users/me/a.mov", "/Users/me/a.mov"},
      {L"/caf\u00e9", "/caf\xC3\xA9"},
      {L"", ""},
   };
   // Every pair is checked in both directions, and the way back through both overloads, so the two
   // conversions have to be inverses for these paths.
   for (const auto& c : cases) {
      EXPECT_STREQ(FileManager::ZbtoOS(c.zb).c_str(), c.os);
      EXPECT_TRUE(FileManager::OStoZb(c.os) == c.zb) << c.os;
      EXPECT_TRUE(FileManager::OStoZb(LightweightString<char>(c.os)) == c.zb) << c.os;
   }
   EXPECT_TRUE(FileManager::OStoZb("smb://server/x") == L"//server/x");
   EXPECT_STREQ(FileManager::ZbtoOS(L"/a//b").c_str(), "/a//b") << "only a leading // names a share";
}

TEST(FileManagerPaths, URIsContainASchemeSeparatorAnywhere)
{
   // The separator is "://" as a whole: "/a:/b" has one slash too few. A network path in the //
   // form is not a URI until ZbtoOS has converted it.
   EXPECT_TRUE(FileManager::isURI(LightweightString<char>("smb://server/x")));
   EXPECT_TRUE(FileManager::isURI(LightweightString<char>("/a/http://b")));
   EXPECT_FALSE(FileManager::isURI(LightweightString<char>("//server/x")));
   EXPECT_FALSE(FileManager::isURI(LightweightString<char>("/a:/b")));
   EXPECT_TRUE(FileManager::isURI(LightweightString<wchar_t>(L"file:///a")));
   EXPECT_FALSE(FileManager::isURI(LightweightString<wchar_t>(L"/a/b")));
}

TEST(FileManagerPaths, ExtensionsMatchTheEndOfLongerNamesWithoutRegardToCase)
{
   // The name has to be longer than the extension, so a file called just ".mov" does not match
   // ".mov". The dot is optional in the extension, an empty extension matches nothing, and a null
   // name is answered with false.
   const struct
   {
      const char* name;
      const char* extension;
      bool matches;
   } cases[] = {
      {"clip.MOV", ".mov", true}, {"clip.mov", "mov", true}, {"clip.mov", ".mp4", false}, {".mov", ".mov", false},
      {"mov", "clip.mov", false}, {"clip.mov", "", false},   {nullptr, ".mov", false},    {"a.tar.gz", ".GZ", true},
   };
   for (const auto& c : cases)
      EXPECT_EQ(FileManager::extMatch(c.name, c.extension), c.matches) << (c.name ? c.name : "(null)") << " / " << c.extension;
}

// Opening, moving, deleting -----------------------------------------------------------------

TEST_F(FileManagerTest, OpenFileGivesOnlyOpenFiles)
{
   // With eOpenExisting a missing file gives an empty pointer, not an object that is closed, so
   // callers can test the pointer alone. eOpenAlways creates the file.
   EXPECT_FALSE(files()->openFile(name("f"), iFile::eRead, iFile::eOpenExisting, iFile::eShareRead, 0));
   Zb::Ptr<iFile> created = files()->openFile(name("f"), iFile::eReadWrite, iFile::eOpenAlways, iFile::eShareNone, 0);
   ASSERT_TRUE(created);
   EXPECT_TRUE(created->isOpen());
   EXPECT_NE(dynamic_cast<File*>(created.get()), nullptr) << "an ordinary path is a File";
   EXPECT_TRUE(exists(path("f")));
}

TEST_F(FileManagerTest, MoveReplacesOnlyWhenAllowed)
{
   writeFile(path("a"), "A");
   writeFile(path("b"), "B");
   // Refusal must leave both files as they were, so both contents are read back.
   EXPECT_FALSE(files()->moveFile(name("a"), name("b"), false));
   EXPECT_EQ(readFile(path("a")), "A");
   EXPECT_EQ(readFile(path("b")), "B");

   EXPECT_TRUE(files()->moveFile(name("a"), name("b"), true));
   EXPECT_FALSE(exists(path("a")));
   EXPECT_EQ(readFile(path("b")), "A");

   EXPECT_TRUE(files()->moveFile(name("b"), name("c"), false));
   EXPECT_EQ(readFile(path("c")), "A");
   // Permission to replace does not help when the source is missing.
   EXPECT_FALSE(files()->moveFile(name("missing"), name("d"), true));
}

TEST_F(FileManagerTest, DeleteRemovesFilesAndEmptyFolders)
{
   writeFile(path("f"), "x");
   std::filesystem::create_directories(path("empty"));
   // A folder with something in it must survive: deleting is not recursive.
   std::filesystem::create_directories(path("full/inner"));
   EXPECT_TRUE(files()->deleteFile(name("f")));
   EXPECT_TRUE(files()->deleteFile(name("empty")));
   EXPECT_FALSE(files()->deleteFile(name("full")));
   EXPECT_FALSE(files()->deleteFile(name("missing")));
   EXPECT_FALSE(exists(path("f")));
   EXPECT_FALSE(exists(path("empty")));
   EXPECT_TRUE(exists(path("full")));
}

TEST_F(FileManagerTest, OperationsNotOfferedChangeNothing)
{
   writeFile(path("f"), "x");
   // An old, fixed time makes an unwanted touch visible; with the current time it could go
   // unnoticed.
   setModified("f", 1000);
   EXPECT_FALSE(files()->touchFile(name("f"), iFile::eModified));
   EXPECT_FALSE(files()->recycleFile(name("f")));
   EXPECT_EQ(statOf(path("f")).st_mtime, 1000);
   EXPECT_TRUE(exists(path("f")));
   EXPECT_TRUE(files()->getCurrentDirectory().empty());
   EXPECT_FALSE(files()->setCurrentDirectory(wide(folder_)));
   EXPECT_FALSE(files()->createAsyncContext(nullptr));
   EXPECT_TRUE(files()->findSysLib(name("f")).empty());
   // A completion port is still handed out, and it must accept terminate() without having been
   // used.
   Zb::Ptr<iIOCompletionPort> port = files()->createIOCompletionPort();
   ASSERT_TRUE(port);
   port->terminate();
}

// Copying -----------------------------------------------------------------------------------

TEST_F(FileManagerTest, CopyMovesEveryByteInChunksReportsProgressAndKeepsTheTime)
{
   // 100000 bytes are three chunks of 32768 and a rest of 1696, so the test covers full chunks as
   // well as a short last one. The fixed source time is far from now, which shows that the copy
   // takes it over.
   const std::string bytes = patterned("source", 100000);
   setModified("source", 1500000000);
   Progress progress;
   EXPECT_EQ(files()->copyFile(name("source"), name("copy"), true, progress.callback()), iFileManager::eCopied);
   EXPECT_EQ(readFile(path("copy")), bytes);
   EXPECT_EQ(statOf(path("copy")).st_mtime, 1500000000);
   const std::vector<std::pair<uint64_t, uint64_t>> expected = {
      {32768, 100000}, {65536, 100000}, {98304, 100000}, {100000, 100000}};
   EXPECT_EQ(progress.reports, expected) << "one report after each 32 KiB chunk";
}

TEST_F(FileManagerTest, CopyOfAnEmptyFileGivesAnEmptyFileWithTheSourceTime)
{
   writeFile(path("empty"), "");
   setModified("empty", 1200000000);
   Progress progress;
   EXPECT_EQ(files()->copyFile(name("empty"), name("copy"), false, progress.callback()), iFileManager::eCopied);
   EXPECT_TRUE(exists(path("copy")));
   EXPECT_EQ(readFile(path("copy")), "");
   EXPECT_EQ(statOf(path("copy")).st_mtime, 1200000000);
   // No chunk is moved, so there is no report; a progress display cannot rely on getting a final
   // one.
   EXPECT_TRUE(progress.reports.empty());
}

TEST_F(FileManagerTest, CopyOntoAnExistingTargetFailsOrReplacesAsAsked)
{
   writeFile(path("source"), "new");
   writeFile(path("target"), "old");
   // The third argument set to true makes an existing target an error. The {} is an empty
   // callback: a copy runs without progress reports.
   EXPECT_EQ(files()->copyFile(name("source"), name("target"), true, {}), iFileManager::eTargetExists);
   EXPECT_EQ(readFile(path("target")), "old");
   EXPECT_EQ(files()->copyFile(name("source"), name("target"), false, {}), iFileManager::eCopied);
   EXPECT_EQ(readFile(path("target")), "new");
   // The source is looked at before the target is touched; in the other order a mistyped source
   // name would cost the old target.
   EXPECT_EQ(files()->copyFile(name("missing"), name("target"), false, {}), iFileManager::eCopyFailed);
   EXPECT_EQ(readFile(path("target")), "new");
}

TEST_F(FileManagerTest, CopyOfAFileOntoItselfFailsAndLeavesIt)
{
   writeFile(path("f"), "only copy");
   // The hard link is a second name for the same file. Comparing path strings would catch neither
   // it nor the "/./" spelling, and removing the old target first could destroy the one copy.
   std::filesystem::create_hard_link(path("f"), path("link"));
   EXPECT_EQ(files()->copyFile(name("f"), name("f"), false, {}), iFileManager::eCopyFailed);
   EXPECT_EQ(files()->copyFile(name("f"), wide(folder_ + "/./f"), false, {}), iFileManager::eCopyFailed);
   EXPECT_EQ(files()->copyFile(name("link"), name("f"), false, {}), iFileManager::eCopyFailed);
   EXPECT_EQ(readFile(path("f")), "only copy");
   // When an existing target is forbidden, that answer comes ahead of the same-file check.
   EXPECT_EQ(files()->copyFile(name("f"), name("f"), true, {}), iFileManager::eTargetExists);
}

// A socket exists but cannot be opened, whoever runs the test.
TEST_F(FileManagerTest, CopyFromASourceThatDoesNotOpenLeavesTheTargetAlone)
{
   const int s = socket(AF_UNIX, SOCK_STREAM, 0);
   ASSERT_GE(s, 0);
   sockaddr_un address = {};
   address.sun_family = AF_UNIX;
   const std::string socketPath = path("socket");
   // sun_path is a small fixed array. The strict comparison leaves room for the terminating zero
   // that strcpy writes.
   ASSERT_LT(socketPath.size(), sizeof(address.sun_path));
   std::strcpy(address.sun_path, socketPath.c_str());
   // bind creates the entry in the folder, and it stays there after the socket is closed.
   ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
   close(s);
   writeFile(path("target"), "keep me");

   EXPECT_EQ(files()->copyFile(name("socket"), name("target"), false, {}), iFileManager::eCopyFailed);
   EXPECT_EQ(readFile(path("target")), "keep me") << "the target goes only once the source is open";
}

TEST_F(FileManagerTest, CopyToADestinationThatCannotBeCreatedFails)
{
   writeFile(path("source"), "bytes");
   // A folder in the way: an empty one would be removed as an old target is, this one is not.
   std::filesystem::create_directory(path("folder"));
   writeFile(path("folder") + "/inside", "");
   Progress progress;
   // The first name has no parent folder, the second is taken by a folder that is not empty.
   for (const char* destination : {"no such folder/copy", "folder"}) {
      EXPECT_EQ(files()->copyFile(name("source"), name(destination), false, progress.callback()), iFileManager::eCopyFailed)
         << destination;
      EXPECT_FALSE(std::filesystem::is_regular_file(path(destination))) << destination;
   }
   EXPECT_TRUE(progress.reports.empty()) << "not a byte was copied";
   EXPECT_TRUE(std::filesystem::is_directory(path("folder")));
   EXPECT_EQ(readFile(path("source")), "bytes");
}

TEST_F(FileManagerTest, ACallbackCancelsOnlyWhileBytesRemain)
{
   // Exactly three chunks, so that the third report comes with no bytes remaining.
   patterned("source", 3 * 32768);
   Progress first;
   first.refuseFrom = 0;
   EXPECT_EQ(files()->copyFile(name("source"), name("first"), false, first.callback()), iFileManager::eCopyCancelled);
   EXPECT_EQ(first.reports.size(), 1u);
   EXPECT_EQ(statOf(path("first")).st_size, 32768) << "the partial copy stays";

   Progress last;
   // Reports one and two are accepted and the third is refused. By then the copy is complete, so
   // the refusal is ignored and the result is eCopied.
   last.refuseFrom = 2;
   EXPECT_EQ(files()->copyFile(name("source"), name("last"), false, last.callback()), iFileManager::eCopied);
   EXPECT_EQ(last.reports.size(), 3u);
   EXPECT_EQ(statOf(path("last")).st_size, 3 * 32768);
}

// Information -------------------------------------------------------------------------------

TEST_F(FileManagerTest, InfoFlagsFollowTheKindPermissionsAndHeader)
{
   // The literal is split because E is a hexadecimal digit: written together, the escape would
   // swallow it and become \x7FE.
   std::string elf = "\x7F"
                     "ELF";
   elf.resize(64, '\x01');
   std::string macho = "\xCF\xFA\xED\xFE";
   macho.resize(64, '\x01');
   const struct
   {
      const char* file;
      std::string bytes; // empty: a folder
      mode_t mode;
      uint32_t flags;
   } cases[] = {
      {"folder", "", 0755, 0x10},
      {"locked folder", "", 0555, 0x10 | 8},
      {"plain", "x", 0644, 1},
      {"read-only", "x", 0444, 1 | 8},
      {"tool", elf, 0755, 1 | 0x20},
      {"tool.sh", elf, 0755, 1},
      {"not marked", elf, 0644, 1},
      {"macho", macho, 0755, 1},
      {"short",
       "\x7F"
       "ELF",
       0755, 1},
      {"script", "#!/bin/sh\n" + std::string(40, '#'), 0755, 1},
   };
   for (const auto& c : cases) {
      if (c.bytes.empty())
         std::filesystem::create_directory(path(c.file));
      else
         writeFile(path(c.file), c.bytes);
      // chmod sets exactly these bits, whereas the mode given when a file is created is reduced by
      // the umask.
      ASSERT_EQ(chmod(path(c.file).c_str(), c.mode), 0);
      const iFileManager::DirectoryItem item = files()->getInfo(name(c.file));
      EXPECT_EQ(item.flags, c.flags) << c.file;
      EXPECT_TRUE(item.name == name(c.file)) << c.file;
   }
   EXPECT_EQ(files()->getFileAttributes(name("tool")), 1u | 0x20u);
}

TEST_F(FileManagerTest, InfoCarriesSizeAndTimesOrIsZeroForAMissingFile)
{
   patterned("f", 1234);
   setModified("f", 1400000000);
   const iFileManager::DirectoryItem item = files()->getInfo(name("f"));
   EXPECT_EQ(item.size, 1234u);
   EXPECT_EQ(item.modified, 1400000000ull * kSecond);
   // The change time cannot be set through utimes, so the expected value is read from the file
   // itself.
   EXPECT_EQ(item.changed, uint64_t(statOf(path("f")).st_ctime) * kSecond);
   EXPECT_EQ(files()->getFileSize(name("f")), 1234u);

   // A missing file is not reported as an error: the item carries the name with zeros. Callers who
   // must tell it from an empty file have to look at the flags, where a plain file has 1.
   const iFileManager::DirectoryItem missing = files()->getInfo(name("missing"));
   EXPECT_TRUE(missing.name == name("missing"));
   EXPECT_EQ(missing.flags, 0u);
   EXPECT_EQ(missing.size, 0u);
   EXPECT_EQ(missing.modified, 0u);
   EXPECT_EQ(missing.changed, 0u);
}

TEST_F(FileManagerTest, ReadOnlyAttributeTogglesTheOwnersWritePermission)
{
   writeFile(path("f"), "x");
   ASSERT_EQ(chmod(path("f").c_str(), 0664), 0);
   // Only 8 has an effect. Starting from 0664, the owner's write bit goes and 0464 remains, with
   // the group still able to write; flags of 0 bring 0664 back.
   files()->setFileAttributes(name("f"), 8 | 1 | 0x20);
   EXPECT_EQ(statOf(path("f")).st_mode & 07777, 0464u) << "other bits of the flags are ignored";
   EXPECT_EQ(files()->getFileAttributes(name("f")), 1u | 8u);
   files()->setFileAttributes(name("f"), 0);
   EXPECT_EQ(statOf(path("f")).st_mode & 07777, 0664u);
   files()->setFileAttributes(name("missing"), 8); // nothing to change, nothing happens
   EXPECT_FALSE(exists(path("missing")));
}

TEST_F(FileManagerTest, ExistenceNeedsANameThePlatformFinds)
{
   writeFile(path("f"), "x");
   EXPECT_TRUE(files()->fileExists(name("f")));
   // A folder counts as existing too; an empty name does not.
   EXPECT_TRUE(files()->fileExists(wide(folder_)));
   EXPECT_FALSE(files()->fileExists(name("missing")));
   EXPECT_FALSE(files()->fileExists(L""));
}

TEST_F(FileManagerTest, OwnerIsTheUserOfTheFile)
{
   writeFile(path("f"), "x");
   const passwd* me = getpwuid(getuid());
   ASSERT_NE(me, nullptr);
   EXPECT_EQ(narrow(files()->getOwner(name("f"))), me->pw_name);
   EXPECT_TRUE(files()->getOwner(name("missing")).empty());
   // The file already belongs to the current user, so the call needs no special rights and the
   // owner has to be the same afterwards.
   EXPECT_TRUE(files()->transferOwnership(name("f")));
   EXPECT_EQ(statOf(path("f")).st_uid, getuid());
   EXPECT_FALSE(files()->transferOwnership(name("missing")));
}

// Names, times, places ----------------------------------------------------------------------

TEST_F(FileManagerTest, TemporaryNamesAreTakenAtOnceInTheTemporaryFolder)
{
   const char* saved = getenv("TMPDIR");
   // The value is copied because setenv may invalidate the pointer from getenv. A missing variable
   // is remembered apart from an empty one, so that it is unset again at the end.
   const std::string savedValue = saved ? saved : "";
   setenv("TMPDIR", (folder_ + "/").c_str(), 1);
   const std::string first = narrow(files()->getTempFileName(L"zb"));
   const std::string second = narrow(files()->getTempFileName(L"zb"));
   // A TMPDIR that does not exist makes the manager fall back to /tmp.
   setenv("TMPDIR", path("missing").c_str(), 1);
   const std::string fallback = narrow(files()->getTempFileName(L"zb"));
   if (saved)
      setenv("TMPDIR", savedValue.c_str(), 1);
   else
      unsetenv("TMPDIR");

   EXPECT_EQ(first.rfind(path("zb"), 0), 0u) << first;
   EXPECT_TRUE(exists(first)) << "the name is taken by making the file";
   EXPECT_NE(first, second);
   EXPECT_EQ(fallback.rfind("/tmp/zb", 0), 0u) << fallback;
   EXPECT_TRUE(exists(fallback));
   // This file lies outside the test folder and has to be removed by hand.
   std::remove(fallback.c_str());
}

TEST(FileManagerProgram, NameAndFolderComeFromTheRunningExecutable)
{
   // The link gives the real path of the executable, independent of how it was started. The
   // expected folder ends with a slash. The description equals the name because this test program
   // does not bear one of the product names.
   const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
   EXPECT_EQ(narrow(files()->getAppName()), self.filename().string());
   EXPECT_EQ(narrow(files()->getAppPath()), self.parent_path().string() + "/");
   EXPECT_TRUE(files()->getAppDescription() == files()->getAppName());
}

TEST_F(FileManagerTest, TheProductNameFollowsTheProgramName)
{
   const struct
   {
      const char* program;
      const char* description;
   } cases[] = {{"fable", "SARN Fable"},        {"FABLE2", "SARN Fable"}, {"Cobaltrine", "Cobaltrine"},
                {"cobaltrine-x", "Cobaltrine"}, {"other", "other"},       {"sarnFable", "sarnFable"}};
   // The name is taken from the executable, so each case needs its own copy of the probe. Case and
   // anything after the product's name are ignored, but the name has to stand at the beginning:
   // the last row has it further in and stays as it is.
   for (const auto& c : cases) {
      std::filesystem::copy_file(APP_IDENTITY_PROBE, path(c.program));
      ASSERT_EQ(chmod(path(c.program).c_str(), 0755), 0);
      const std::string out = run(path(c.program));
      EXPECT_EQ(out, std::string(c.program) + "\n" + folder_ + "/\n" + c.description + "\n") << c.program;
   }
}

TEST_F(FileManagerTest, AProgramPathBeyondTheBufferIsReportedAndGivesEmptyNames)
{
   std::string deep = folder_;
   // The path is built from many short folder names, since a single name of this length would
   // exceed the usual limit of 255 bytes.
   while (deep.size() < 300)
      deep += "/a-rather-long-folder-name";
   std::filesystem::create_directories(deep);
   const std::string program = deep + "/fable";
   std::filesystem::copy_file(APP_IDENTITY_PROBE, program);
   ASSERT_EQ(chmod(program.c_str(), 0755), 0);
   // The size includes the terminating zero, hence one more than the length of the path.
   const std::string need = std::to_string(program.size() + 1);
   // The probe prints name, folder and description, each followed by a newline. All three are
   // empty here, which leaves the blank line after each message. The third message names
   // getAppName() because the description is derived from it.
   EXPECT_EQ(run(program), "FileManager::getAppName() : buffer too small; need size " + need + "\n\n" +
                              "FileManager::getAppPath() : buffer too small; need size " + need + "\n\n" +
                              "FileManager::getAppName() : buffer too small; need size " + need + "\n\n");
}

TEST(FileManagerTime, DatesUseTheShortMonthAndTheTimeOfDayIsAppendedOnRequest)
{
   const struct
   {
      uint64_t seconds;
      iFileManager::eDateDisplay date;
      iFileManager::eTimeDisplay time;
      const wchar_t* text;
   } cases[] = {
      {0, iFileManager::eLongDate, iFileManager::eNoTime, L"Jan 01, 1970"},
      {1709643900, iFileManager::eLongDate, iFileManager::eNoTime, L"Mar 05, 2024"},
      {1709643900, iFileManager::eLongDate, iFileManager::eShowTime, L"Mar 05, 2024 13:05"},
      {1709629500, iFileManager::eShortDate, iFileManager::eShowTime, L"Mar 05, 2024  9:05"},
      {1709629500, iFileManager::eNoDate, iFileManager::eShowTime, L"Mar 05, 2024 9:05"},
      {1709629500, iFileManager::eNoDate, iFileManager::eNoTime, L"Mar 05, 2024"},
   };
   for (const auto& c : cases) {
      // 9999999 is one unit short of the next second, so rounding up would change the value.
      const uint64_t time = c.seconds * kSecond + 9999999; // fractions of a second are dropped
      const LightweightString<wchar_t> text = files()->asString(time, c.date, c.time);
      EXPECT_TRUE(text == c.text) << c.seconds << " " << c.date << " " << c.time << ": " << narrow(text);
   }
}

TEST(FileManagerTime, NowIsTheCalendarTimeInWholeSeconds)
{
   // The clock is read before and after the call, so a second that ticks over in between does not
   // fail the test.
   const uint64_t before = uint64_t(time(nullptr)) * kSecond;
   const uint64_t now = files()->timeNow();
   const uint64_t after = uint64_t(time(nullptr)) * kSecond;
   EXPECT_GE(now, before);
   EXPECT_LE(now, after);
   EXPECT_EQ(now % kSecond, 0u);
}

TEST_F(FileManagerTest, AWritableFolderTakesAndReleasesAProbeFile)
{
   // The folder is passed with its final slash, as getAppPath and getSafePath return theirs.
   EXPECT_TRUE(files()->isWritable(wide(folder_ + "/")));
   EXPECT_FALSE(exists(path(".WriteTest"))) << "the probe goes with its object";
   EXPECT_FALSE(files()->isWritable(name("missing/")));

   // If the probe's name is already taken, the answer is false even though the folder is writable.
   // That is the price of never overwriting or removing a file that belongs to someone else.
   writeFile(path(".WriteTest"), "someone's");
   EXPECT_FALSE(files()->isWritable(wide(folder_ + "/")));
   EXPECT_EQ(readFile(path(".WriteTest")), "someone's");
}

TEST(FileManagerNames, UniversalNamesAreSmbURLsOnThisComputer)
{
   char host[256] = {};
   // The last byte is kept back so that the zeroed array stays terminated even if the host name is
   // cut.
   ASSERT_EQ(gethostname(host, sizeof(host) - 1), 0);
   std::string computer = host;
   // Drops the domain: "studio.local" becomes "studio". Without a dot, find gives npos and the
   // whole name remains.
   computer = computer.substr(0, computer.find('.'));
   EXPECT_EQ(narrow(files()->getUniversalName(L"/Volumes/media/a.mov")), "smb://" + computer + "/Volumes/media/a.mov");
   // A relative path gets the slash that has to stand between computer and path.
   EXPECT_EQ(narrow(files()->getUniversalName(L"media/a.mov")), "smb://" + computer + "/media/a.mov");
}

TEST(FileManagerNames, TheSafePathIsTheHomeFolder)
{
   EXPECT_EQ(narrow(files()->getSafePath()), ZbTest::home() + "/");
}

// Virtual names -----------------------------------------------------------------------------

namespace {

// A provider whose files are the targets themselves, counted as they are asked for.
class EchoProvider : public iFileProvider
{
public:
   Zb::Ptr<iFile> openFile(const LightweightString<wchar_t>& target, uint32_t access, iFile::eOpenBehaviour behaviour,
                           iFile::eShareMode share, uint32_t attributes) override
   {
      // Opens the target as an ordinary path, so a test can put a real file behind a virtual name.
      return Zb::Ptr<iFile>(new File(target, access, behaviour, share, attributes));
   }
   bool fileExists(const LightweightString<wchar_t>& target) override { return target == L"present"; }
   uint64_t getFileSize(const LightweightString<wchar_t>&) override { return 4321; }
   int copyFile(const LightweightString<wchar_t>& target, const LightweightString<wchar_t>& destination, bool,
                iFileManager::ProgressCallback) override
   {
      // Nothing is copied; the arguments are kept as one string for the test to compare. The
      // result is eCopyCancelled because the manager's own copy could not return it without a
      // callback, so it must come from here.
      copied = target + L" -> " + destination;
      return iFileManager::eCopyCancelled;
   }
   LightweightString<wchar_t> getID() const override { return L"Echo"; }
   LightweightString<wchar_t> getRealFilename(const LightweightString<wchar_t>& target) override { return target; }
   bool isStreamingFile(const LightweightString<wchar_t>&) override { return false; }
   LightweightString<wchar_t> getMountedFilename(const LightweightString<wchar_t>& name) override { return name; }
   LightweightString<wchar_t> getDisplayFilename(const LightweightString<wchar_t>& target) override { return target; }

   LightweightString<wchar_t> copied;
};

} // namespace

TEST_F(FileManagerTest, VirtualNamesGoToTheirProvider)
{
   EchoProvider provider;
   // The manager is given the address of a local object, so it is deregistered at the end of the
   // test, before the object is destroyed.
   files()->registerFileProvider(&provider);
   writeFile(path("real"), "bytes");

   // The provider's ID ends at the first space and everything after it is the target:
   // "Virtual:Echo a b" goes to Echo with the target "a b".
   EXPECT_EQ(files()->copyFile(L"Virtual:Echo a b", name("copy"), false, {}), iFileManager::eCopyCancelled)
      << "the provider's result, unchanged";
   EXPECT_TRUE(provider.copied == LightweightString<wchar_t>(L"a b -> ") + name("copy"));
   // With no provider of that ID the copy fails; the name is not tried as an ordinary path.
   EXPECT_EQ(files()->copyFile(L"Virtual:Nobody a", name("copy"), false, {}), iFileManager::eCopyFailed);

   EXPECT_TRUE(files()->fileExists(L"Virtual:Echo present"));
   EXPECT_FALSE(files()->fileExists(L"Virtual:Echo absent"));
   // The target is the full path of the real file, and the size of 5 is the length of "bytes",
   // which shows that the provider's File was returned.
   Zb::Ptr<iFile> opened = files()->openFile(LightweightString<wchar_t>(L"Virtual:Echo ") + name("real"), iFile::eRead,
                                             iFile::eOpenExisting, iFile::eShareRead, 0);
   ASSERT_TRUE(opened);
   EXPECT_EQ(opened->getSize(), 5u);

   // No file called "present" is on disk, so the size of 4321 can come from the provider alone.
   const iFileManager::DirectoryItem item = files()->getInfo(L"Virtual:Echo present");
   EXPECT_EQ(item.size, 4321u);
   EXPECT_EQ(item.flags, 0u) << "only the size is filled";
   EXPECT_EQ(item.modified, 0u);
   EXPECT_EQ(files()->getFileSize(L"Virtual:Echo present"), 4321u);
   files()->deRegisterFileProvider(&provider);
}
