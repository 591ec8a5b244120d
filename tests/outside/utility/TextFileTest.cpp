#include "outside/utility/TextFile.h"

#include "OS/RegularFiles.h"
#include "outside/utility/FileData.h"
#include "OS/LightweightString.h"
#include "OS/TemporaryFiles.h"

#include "support/FilePermissionsBind.h"
#include "support/Files.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <fstream>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <latch>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace ZbTest;

TEST(TextFile, ReadsLinesOfEveryEndingAndSavesThemWithTheChosenOne)
{
   const std::string path = writeFile(homeFile("lines.txt"), "one\r\ntwo\nthree\rfour \xC3\xA9");
   TextFile file(wide(path), false);
   ASSERT_EQ(file.getNumLines(), 4u);
   EXPECT_EQ(narrow(file.getLine(3)), "four \xC3\xA9");
   file.appendLine(L"five");
   ASSERT_TRUE(file.save(LightweightString<wchar_t>(), TextFile::eLF));
   EXPECT_EQ(readFile(path), "one\ntwo\nthree\nfour \xC3\xA9\nfive\n");
   const std::string copy = homeFile("copy.txt");
   ASSERT_TRUE(file.save(wide(copy), TextFile::eCRLF));
   EXPECT_EQ(readFile(copy).substr(0, 5), "one\r\n");

   TextFile fresh(wide(path), true);
   EXPECT_EQ(fresh.getNumLines(), 0u) << "started empty";
}

// A file that already holds the text keeps its inode; any other is replaced whole.
TEST(TextFile, SavingOnlyIfChangedLeavesAFileHoldingTheSameText)
{
   struct Case {
      const char* name;
      const char* before; // nullptr: no file
      bool replaced;
   };
   for (const Case c : {Case{"missing", nullptr, true}, Case{"same", "one\ntwo\n", false}, Case{"same size", "one\ntwx\n", true},
                        Case{"longer", "one\ntwo\nthree\n", true}, Case{"shorter", "one\n", true},
                        Case{"other line ends", "one\r\ntwo\r\n", true}}) {
      const std::string path = homeFile(std::string("changed-") + c.name + ".txt");
      ino_t inode = 0;
      if (c.before) {
         writeFile(path, c.before);
         struct stat status {};
         ASSERT_EQ(::stat(path.c_str(), &status), 0);
         inode = status.st_ino;
      }
      TextFile file(wide(path), true);
      file.appendLine(L"one");
      file.appendLine(L"two");
      ASSERT_TRUE(file.saveIfChanged(LightweightString<wchar_t>(), TextFile::eLF)) << c.name;
      EXPECT_EQ(readFile(path), "one\ntwo\n") << c.name;
      struct stat status {};
      ASSERT_EQ(::stat(path.c_str(), &status), 0);
      EXPECT_EQ(status.st_ino != inode, c.replaced) << c.name;
   }
}

// A head read stops at its last line wherever the blocks it is read in end.
TEST(TextFile, AHeadReadStopsAtItsLastLineAcrossBlocks)
{
   struct Case {
      size_t headLines;
      bool ended;
   };
   for (const Case c : {Case{3, true}, Case{600, true}, Case{2000, false}}) {
      std::string text;
      for (size_t i = 0; i < c.headLines; ++i)
         text += "KEY" + std::to_string(i) + "=value\n";
      if (c.ended)
         text += "}\nAFTER=1\n";
      const std::string path = writeFile(homeFile("head.txt"), text);
      const TextFile head(wide(path), "}");
      ASSERT_EQ(head.getNumLines(), c.headLines + (c.ended ? 1 : 0)) << c.headLines;
      EXPECT_EQ(narrow(head.getLine(unsigned(c.headLines - 1))), "KEY" + std::to_string(c.headLines - 1) + "=value");
   }
}

TEST(FileData, SavingReplacesWholeOrKeepsTheFormerFile)
{
   const std::string path = writeFile(homeFile("data.bin"), "former");
   EXPECT_FALSE(saveFile(wide(path), "new", 3, false)) << "not replaced when asked not to";
   EXPECT_EQ(readFile(path), "former");
   EXPECT_TRUE(saveFile(wide(path), "new", 3));
   EXPECT_EQ(readFile(path), "new");
   const Zb::Ptr<iMemHolder> loaded = loadFile(wide(path));
   ASSERT_TRUE(loaded);
   EXPECT_EQ(std::string(static_cast<char*>(loaded->getBuffer()), loaded->getUsed()), "new");
   EXPECT_FALSE(loadFile(wide(homeFile("missing.bin"))));
   EXPECT_FALSE(saveFile(wide(homeFile("no folder/data.bin")), "x", 1));
   for (const auto& entry : std::filesystem::directory_iterator(home()))
      EXPECT_EQ(entry.path().filename().string().find(".part-"), std::string::npos) << "no partial file stays";
}

namespace {

// A file in a folder a save is made into: whether a save holds it, and whether it stays.
struct SweptCase
{
   std::string name;
   bool held, stays;
};

// Writes each case's file into folder (held as a live save's where it says so), saves `saved`
// there, and checks what stayed, each untouched.
void expectASaveSweeps(const std::string& folder, const std::vector<SweptCase>& cases, const std::string& saved)
{
   std::vector<std::unique_ptr<HeldFile>> saving;
   for (const SweptCase& c : cases) {
      writeFile(folder + c.name, "partial");
      if (c.held) {
         saving.push_back(std::make_unique<HeldFile>(folder + c.name));
         ASSERT_TRUE(saving.back()->locked()) << c.name;
      }
   }
   ASSERT_TRUE(saveFile(wide(folder + saved), "whole", 5));
   EXPECT_EQ(readFile(folder + saved), "whole");
   for (const SweptCase& c : cases) {
      EXPECT_EQ(std::filesystem::exists(folder + c.name), c.stays) << c.name;
      if (c.stays) {
         EXPECT_EQ(readFile(folder + c.name), "partial") << c.name;
      }
   }
}
} // namespace

// A save removes what saves that ended before their rename left in its folder, for any file
// when the program owns the folder, and never the temporary of a save under way, whatever
// process number the names bear (numbers repeat across pid namespaces and machines sharing a
// folder), nor a file whose name only looks like a temporary's.
TEST(FileData, ASaveRemovesTheTemporariesOfKilledSavesOnly)
{
   // A folder below one the program owns.
   const std::string owned = homeFile(unusedName("owned") + "/"), folder = owned + "temporaries/";
   std::filesystem::create_directories(folder);
   Zb::claimFolder(LightweightString<char>(owned.c_str()));
   const auto temporary = [&folder](const std::string& file, long pid, unsigned long n) {
      return std::string(Zb::temporaryName(LightweightString<char>((folder + file).c_str()), pid, n).c_str())
         .substr(folder.size());
   };
   std::string forged = temporary("a.bin", 4242, 3);
   forged.back() = forged.back() == '0' ? '1' : '0';
   const std::vector<SweptCase> cases = {
      {temporary("a.bin", 4242, 1), false, false},         // the saved file's own
      {temporary("b.bin", 4242, 7), false, false},         // another file's in the folder
      {temporary("c.zbtmp-d.bin", 4242, 2), false, false}, // a name holding the infix
      {temporary("a.bin", getpid(), 99999), false, false}, // this process's number, from an earlier run
      {temporary("a.bin", getpid(), 99998), true, true},   // another thread's save
      {temporary("b.bin", 1, 3), true, true},              // a save in another process
      {temporary("a.bin", 4242, 2) + "x", false, true},    // not a temporary's name
      {forged, false, true},                               // nor with a check not its own
      {"a.bin.tmp-4242-1", false, true},                   // another program's
      {"Budget.tmp-2024-06", false, true},                 // a person's
      {".zbtmp-4242-1", false, true},
      {"notes.zbtmp-", false, true},
   };
   expectASaveSweeps(folder, cases, "a.bin");
}

namespace {

// Another program writing a file under a name like a temporary's, which it renames into place
// once written: a child process that holds it open until told to end its write.
class OtherWriter
{
public:
   OtherWriter(const std::string& writing, const std::string& done) : writing_(writing), done_(done)
   {
      int ready[2];
      if (::pipe(told_) != 0 || ::pipe(ready) != 0)
         return;
      pid_ = ::fork();
      if (pid_ == 0) {
         // Only calls safe after a fork in a process with threads.
         ::close(told_[1]);
         ::close(ready[0]);
         const int fd = ::open(writing_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
         const bool opened = fd >= 0 && ::write(fd, "first half ", 11) == 11;
         (void)!::write(ready[1], opened ? "1" : "0", 1);
         char go;
         const bool told = ::read(told_[0], &go, 1) == 1;
         const bool whole = opened && told && ::write(fd, "second half", 11) == 11 && ::close(fd) == 0 &&
                            ::rename(writing_.c_str(), done_.c_str()) == 0;
         ::_exit(whole ? 0 : 1);
      }
      ::close(told_[0]);
      ::close(ready[1]);
      char opened = '0';
      ready_ = pid_ > 0 && ::read(ready[0], &opened, 1) == 1 && opened == '1';
      ::close(ready[0]);
   }
   ~OtherWriter() { finish(); }
   OtherWriter(const OtherWriter&) = delete;
   OtherWriter& operator=(const OtherWriter&) = delete;

   bool ready() const { return ready_; }

   // Lets the write end; whether it renamed its whole file into place.
   bool finish()
   {
      if (pid_ <= 0)
         return false;
      (void)!::write(told_[1], "g", 1);
      ::close(told_[1]);
      int status = 0;
      while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
      pid_ = -1;
      return WIFEXITED(status) && WEXITSTATUS(status) == 0;
   }

private:
   std::string writing_, done_;
   int told_[2] = {-1, -1};
   pid_t pid_ = -1;
   bool ready_ = false;
};

} // namespace

// Saving into a folder a person chose (an export, a change list) leaves every other file
// there as it was: dated files of the person's, names like temporaries of other programs, and
// a file another program is writing, which it then renames into place.
TEST(FileData, ASaveIntoAFolderAPersonChoseLeavesEveryOtherFileThereWhole)
{
   const std::string folder = homeFile("Exports/");
   const std::vector<std::pair<std::string, std::string>> files = {
      {"Budget.tmp-2024-06", "the budget"},
      {"Interview notes.tmp-2023-11", "the notes"},
      {"notes.tmp-1-2", "more notes"},
      {std::string(Zb::temporaryName(LightweightString<char>((folder + "Sequence 3.edl").c_str()), 4242, 7).c_str())
          .substr(folder.size()),
       "another save's, under way"},
   };
   for (const auto& [name, bytes] : files)
      writeFile(folder + name, bytes);
   const HeldFile saving(folder + files.back().first); // a save under way in another process
   ASSERT_TRUE(saving.locked());
   OtherWriter render(folder + "render.mov.tmp-4242-7", folder + "render.mov");
   ASSERT_TRUE(render.ready());

   ASSERT_TRUE(saveFile(wide(folder + "Sequence 1.edl"), "TITLE: Sequence 1\n", 18));
   ASSERT_TRUE(saveFile(wide(folder + "Sequence 2.edl"), "TITLE: Sequence 2\n", 18, false)) << "a new file";

   EXPECT_EQ(readFile(folder + "Sequence 1.edl"), "TITLE: Sequence 1\n");
   for (const auto& [name, bytes] : files)
      EXPECT_EQ(readFile(folder + name), bytes) << name;
   EXPECT_EQ(readFile(folder + "render.mov.tmp-4242-7"), "first half ") << "the other program's file is where it was";
   EXPECT_TRUE(render.finish()) << "the other program's rename";
   EXPECT_EQ(readFile(folder + "render.mov"), "first half second half");
}

// Temporaries that killed saves of other files left in a folder a person chose go at the
// first save into it; the person's files, other programs' and a save under way stay.
TEST(FileData, ASaveIntoAFolderAPersonChoseRemovesTheTemporariesOfKilledSaves)
{
   const std::string folder = homeFile(unusedName("Chosen") + "/");
   const auto temporary = [&folder](const std::string& file, long pid, unsigned long n) {
      return std::string(Zb::temporaryName(LightweightString<char>((folder + file).c_str()), pid, n).c_str())
         .substr(folder.size());
   };
   const std::vector<SweptCase> cases = {
      {temporary("Export 1.mov", 4242, 1), false, false}, // killed saves of other names
      {temporary("Export 2.mov", getpid(), 2), false, false},
      {temporary(std::string(250, 'x'), 4242, 3), false, false}, // of a name cut in it
      {temporary("Export 3.mov", 1, 3), true, true},             // a save under way
      {"x.tmp-1", false, true},                                  // the person's
      {"x.tmp-1-2", false, true},
      {"Export 1.mov.tmp-4242-1", false, true}, // another program's
   };
   expectASaveSweeps(folder, cases, "Export 4.mov");
}

// Every name the file system takes saves, however little room it leaves for a temporary's.
TEST(FileData, EveryNameTheFileSystemTakesSaves)
{
   std::string threeByte;
   for (int i = 0; i < 85; ++i)
      threeByte += "\xE2\x82\xAC"; // the euro sign
   const struct {
      const char* what;
      std::string name;
   } cases[] = {
      {"255 ASCII bytes", std::string(255, 'a')},
      {"85 three-byte characters", threeByte},
      {"254 bytes ending in a two-byte character", std::string(252, 'b') + "\xC3\xA9"},
   };
   for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      ASSERT_LE(c.name.size(), 255u);
      const std::string folder = homeFile(unusedName("long") + "/");
      std::filesystem::create_directories(folder);
      ASSERT_EQ(readFile(writeFile(folder + c.name, "plain")), "plain") << "the file system takes the name";
      EXPECT_TRUE(saveFile(wide(folder + c.name), "saved", 5)) << "over the file";
      EXPECT_EQ(readFile(folder + c.name), "saved");
      std::filesystem::remove(folder + c.name);
      EXPECT_TRUE(saveFile(wide(folder + c.name), "new", 3, false)) << "a new file";
      EXPECT_EQ(readFile(folder + c.name), "new");
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1)
         << "no temporary stays";
   }
}

// Names a save could be expected to try, taken by someone else beforehand, keep no save from
// ending: the names it tries cannot be foreseen.
TEST(FileData, NamesTakenBeforehandKeepNoSaveFromEnding)
{
   const std::string folder = homeFile(unusedName("taken") + "/");
   std::filesystem::create_directories(folder);
   const LightweightString<char> target((folder + "data.bin").c_str());
   // The number of this process's latest temporary, as its name tells it ...
   const auto latestNumber = [&target]() -> unsigned long {
      LightweightString<char> made;
      Zb::TemporaryHold hold;
      const int fd = Zb::createTemporaryBeside(target, made, 0666, hold);
      EXPECT_GE(fd, 0);
      ::close(fd);
      const std::string name(made.c_str(), made.size());
      const size_t end = name.rfind('-'), start = name.rfind('-', end - 1);
      return start == std::string::npos ? 0 : std::stoul(name.substr(start + 1, end - start - 1));
   };
   const unsigned long before = latestNumber(), latest = latestNumber();
   EXPECT_NE(latest, before + 1) << "a number that follows the one before";
   // ... and the next 1,000 after it, taken: folders, which no sweep removes.
   for (unsigned long n = latest + 1; n <= latest + 1000; ++n)
      ASSERT_TRUE(std::filesystem::create_directory(Zb::temporaryName(target, getpid(), n).c_str()));

   int saved = 0;
   for (int i = 0; i < 20; ++i) {
      const std::string bytes = "save " + std::to_string(i);
      saved += saveFile(wide(folder + "data.bin"), bytes.data(), unsigned(bytes.size()));
   }
   EXPECT_EQ(saved, 20);
   EXPECT_EQ(readFile(folder + "data.bin"), "save 19");
}

// Threads saving into one folder at once, while its first save sweeps it, all save whole.
TEST(FileData, SavesFromManyThreadsIntoOneFolderAllEndWhole)
{
   const std::string folder = homeFile("threads/");
   std::filesystem::create_directories(folder);
   constexpr int kThreads = 6, kSaves = 40;
   std::latch start(kThreads);
   std::atomic<int> failed{0};
   std::vector<std::thread> threads;
   for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
         const std::string path = folder + "file" + std::to_string(t);
         start.arrive_and_wait();
         for (int i = 0; i < kSaves; ++i) {
            const std::string bytes = std::to_string(t) + ":" + std::to_string(i);
            failed += !saveFile(wide(path), bytes.data(), unsigned(bytes.size()));
         }
      });
   for (std::thread& thread : threads)
      thread.join();
   EXPECT_EQ(failed, 0);
   for (int t = 0; t < kThreads; ++t)
      EXPECT_EQ(readFile(folder + "file" + std::to_string(t)), std::to_string(t) + ":" + std::to_string(kSaves - 1));
   EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), kThreads)
      << "no temporary stays";
}

TEST(StoredFile, ReadsOnlyRegularFilesWithinTheirBoundAndSaysWhyNot)
{
   namespace fs = std::filesystem;
   const std::string folder = homeFile("stored");
   fs::create_directories(folder + "/folder");
   writeFile(folder + "/whole.json", "{\"a\":1}");
   writeFile(folder + "/large.json", std::string(2048, ' '));
   writeFile(folder + "/outside.json", "{}");
   fs::create_symlink(folder + "/outside.json", folder + "/linked.json");
   fs::create_symlink("/dev/zero", folder + "/zero.json");
   ASSERT_EQ(mkfifo((folder + "/fifo.json").c_str(), 0600), 0);

   struct Case {
      const char* name;
      const char* contents; // null: refused
      const char* logged;   // text of the log line; null: no line
   };
   const Case cases[] = {
      {"whole.json", "{\"a\":1}", nullptr},
      {"linked.json", "{}", nullptr},
      {"missing.json", nullptr, nullptr},
      {"large.json", nullptr, "larger than its bound"},
      {"fifo.json", nullptr, "not a regular file"},
      {"zero.json", nullptr, "not a regular file"},
      {"folder", nullptr, "not a regular file"},
   };
   for (const Case& c : cases) {
      const std::string path = folder + "/" + c.name;
      testing::internal::CaptureStdout();
      const Zb::Ptr<iMemHolder> read = loadStoredFile(wide(path), uint64_t(1024));
      const std::string log = testing::internal::GetCapturedStdout();
      if (c.contents) {
         ASSERT_TRUE(read) << c.name;
         EXPECT_EQ(std::string(static_cast<const char*>(read->getBuffer()), read->getUsed()), c.contents) << c.name;
      } else {
         EXPECT_FALSE(read) << c.name;
      }
      if (c.logged)
         EXPECT_NE(log.find(path + " not read: " + c.logged), std::string::npos) << c.name << ": " << log;
      else
         EXPECT_EQ(log, "") << c.name;
   }
}

// A reader that reads the file itself may keep the descriptor non-blocking and set it
// blocking only when a read asks it to.
TEST(StoredFile, ARegularFileOpensBlockingUnlessItsReaderKeepsItNonBlocking)
{
   const std::string path = writeFile(homeFile("mode.json"), "{}");
   for (const bool keep : {false, true}) {
      const char* why = "";
      const int fd = Zb::openRegularFile(path.c_str(), why, nullptr, keep);
      ASSERT_GE(fd, 0) << why;
      EXPECT_EQ((::fcntl(fd, F_GETFL) & O_NONBLOCK) != 0, keep) << keep;
      EXPECT_TRUE(Zb::setBlocking(fd));
      EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << keep;
      ::close(fd);
   }
}

TEST(StoredFile, TheBoundOfEachKindIsASetting)
{
   EXPECT_EQ(storedFileLimit(StoredFile::eSetting), 1024u * 1024u);
   EXPECT_EQ(storedFileLimit(StoredFile::eMetadata), 8192u * 1024u);
   const std::string path = writeFile(homeFile("kinds.json"), std::string(1024 * 1024 + 1, ' '));
   EXPECT_FALSE(loadStoredFile(wide(path), StoredFile::eSetting));
   EXPECT_TRUE(loadStoredFile(wide(path), StoredFile::eMetadata));
}

TEST(StoredFile, AnUnreadableFileIsRefusedWithALogLine)
{
   // The superuser too, as CI runs: the permission bits bind this thread.
   const ZbTest::FilePermissionsBind bind;
   const std::string path = writeFile(homeFile("closed.json"), "{}");
   std::filesystem::permissions(path, std::filesystem::perms::none);
   ASSERT_FALSE(std::ifstream(path).is_open()) << "mode 000 must bind this test";
   testing::internal::CaptureStdout();
   EXPECT_FALSE(loadStoredFile(wide(path), StoredFile::eSetting));
   EXPECT_NE(testing::internal::GetCapturedStdout().find(path + " not read: Permission denied"), std::string::npos);
}
