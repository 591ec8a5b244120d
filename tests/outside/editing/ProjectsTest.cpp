/*
 * Runs the project code on real folders: creating, listing, sorting, opening, rebuilding, deleting
 * and restoring projects, and cleaning up after interrupted operations. The fixture gives a test a
 * space folder named after it, makes that the current space, and goes back to the lobby at the
 * end. Whether a working folder is in use rests on flock, so the program's calls to it are routed
 * through a function defined here; one helper uses that to let a child process win a lock, another
 * holds locks to play a running process.
 */
#include "outside/editing/BinManager.h"
#include "outside/editing/ConvertCookie.h"
#include "outside/editing/DocumentManager.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/Oledb.h"
#include "outside/editing/Projdb.h"
#include "outside/editing/ProjectFolders.h"
#include "outside/editing/ProjectList.h"
#include "outside/editing/ProjectPaths.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/utility/AppPaths.h"

#include "support/Files.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Another process that takes the lock on the folder this one locks next, just before this one
// does: one that can read the space and races for the folders a creation or restore makes.
class LockGrabber
{
public:
   using Flock = int (*)(int, int);

   // Arms the next exclusive flock of the whole program. There is one static pointer, so a second
   // grabber made while this one is armed would take its place.
   LockGrabber() { armed_ = this; }
   ~LockGrabber() { release(); }
   LockGrabber(const LockGrabber&) = delete;
   LockGrabber& operator=(const LockGrabber&) = delete;

   // The folder it holds; empty while it holds none.
   std::string grabbed() const { return grabbed_; }
   // Lets the folder go and ends the process.
   void release()
   {
      // Disarming comes first, so that a later flock cannot pick up an object that is about to go.
      armed_ = nullptr;
      // Covers a grabber that was never triggered (0), a fork that failed (-1) and a second call,
      // since the first one resets child_ to 0. The destructor can therefore follow an explicit
      // release.
      if (child_ <= 0)
         return;
      // This is the last write end of the pipe, so closing it gives the child's blocking read an
      // end of file. The child then exits and its lock goes with it; waiting for it before closing
      // would hang.
      close(hold_);
      waitpid(child_, nullptr, 0);
      child_ = 0;
   }

   // Called by flock: when armed, the lock of descriptor's folder goes to the other process first.
   static void before(int descriptor, Flock real)
   {
      // Taking the pointer and disarming are one atomic step, so of several threads calling flock
      // just one gets the grabber, and later calls go straight through.
      LockGrabber* grabber = armed_.exchange(nullptr);
      if (!grabber)
         return;
      char path[64], named[4096];
      std::snprintf(path, sizeof path, "/proc/self/fd/%d", descriptor);
      // The entry in /proc is a link to the path of the open folder. readlink writes no
      // terminating zero, which is why the length is kept and given to assign further down.
      const ssize_t length = readlink(path, named, sizeof named - 1);
      int ack[2], hold[2];
      if (length <= 0 || pipe2(ack, O_CLOEXEC) != 0 || pipe2(hold, O_CLOEXEC) != 0)
         return;
      // The path is formatted before the fork because this may run in a program with several
      // threads, where the child should keep to plain system calls. "/proc/self" then means the
      // child, whose copied descriptor table has the same folder under the same number.
      const pid_t child = fork();
      if (child == 0) {
         // The signal comes when the thread that forked ends, so no child stays behind with a lock
         // if the test breaks off.
         prctl(PR_SET_PDEATHSIG, SIGKILL);
         // The child has to drop its own copy of the write end, or its read below would wait for
         // an end of file that cannot come.
         close(hold[1]);
         // flock locks belong to an open of a file, not to a process. The inherited descriptor
         // shares the parent's open and would not compete with it; opening the folder anew gives a
         // lock that does.
         const int folder = open(path, O_RDONLY | O_DIRECTORY);
         // LOCK_NB keeps the child from blocking, so it answers in either case: "y" when it has
         // the lock, "n" when the open or the lock failed.
         const char had = folder >= 0 && real(folder, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
         (void)!write(ack[1], &had, 1);
         // Waits here with the folder still open, and so still locked, until release closes the
         // other end of the pipe.
         char end;
         (void)!read(hold[0], &end, 1);
         // _exit skips the exit handlers and buffered output copied from the parent, which would
         // otherwise run or be written twice.
         _exit(0);
      }
      // With the parent's copy of this write end closed, a child that dies before answering shows
      // up as an end of file instead of an endless wait.
      close(ack[1]);
      close(hold[0]);
      char had = 'n';
      // Reading the answer also sets the order: the child has its lock before the caller goes on
      // to the real flock. On "n" or a dead child grabbed_ stays empty, which the test using it
      // reports as a failure.
      if (child > 0 && read(ack[0], &had, 1) == 1 && had == 'y')
         grabber->grabbed_.assign(named, size_t(length));
      close(ack[0]);
      // Kept even when the child did not get the lock, so that release still ends and reaps it.
      grabber->child_ = child;
      grabber->hold_ = hold[1];
   }

private:
   // Atomic because the operations under test may call flock from a thread other than the one that
   // made the grabber.
   static inline std::atomic<LockGrabber*> armed_{nullptr};
   std::string grabbed_;
   pid_t child_ = 0;
   // The write end of the pipe the child waits on; it is valid once child_ is positive.
   int hold_ = -1;
};

} // namespace

// Every flock of this program passes here first, so that a test can put another process's
// lock in the way of the next one.
extern "C" __attribute__((visibility("default"))) int flock(int descriptor, int operation)
{
   // RTLD_NEXT skips this definition and finds the next one, that of the C library; a plain call
   // to flock here would call itself. The lookup is done once, on the first call.
   static const LockGrabber::Flock real = reinterpret_cast<LockGrabber::Flock>(dlsym(RTLD_NEXT, "flock"));
   // Shared locks and unlocking pass straight through and do not use up an armed grabber. A
   // request with LOCK_NB added still counts, as the test is for the one bit.
   if (operation & LOCK_EX)
      LockGrabber::before(descriptor, real);
   return real(descriptor, operation);
}

namespace {

// The folders a running process works in: each open and locked, as the process holds them.
class HeldFolders
{
public:
   ~HeldFolders()
   {
      // Each descriptor is the sole reference to its open of a folder, so closing it also gives up
      // the lock.
      for (const int descriptor : held_)
         close(descriptor);
   }
   void hold(const std::string& folder)
   {
      const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      ASSERT_GE(descriptor, 0) << folder;
      // Stored before the lock is tried: a failing ASSERT returns at once, and the destructor must
      // still close the descriptor.
      held_.push_back(descriptor);
      // The lock conflicts with other opens of the folder even inside this process, which is how a
      // test can play another running process without starting one.
      ASSERT_EQ(flock(descriptor, LOCK_EX | LOCK_NB), 0) << folder;
   }

private:
   std::vector<int> held_;
};

// A folder of an operation as this program leaves it when the process ends on the way: its
// record, and what it held (files by path inside it).
void leaveUnfinished(const std::string& folder, const std::vector<std::pair<std::string, std::string>>& held)
{
   // The record is written empty: what counts here is that it is present. Calling this again for
   // the same folder adds files to it, which one test does.
   ZbTest::writeFile(folder + "/" + ProjectFolders::kUnfinishedRecord, "");
   // Made explicitly so that the folder for the held files exists even when the list is empty.
   std::filesystem::create_directories(folder + "/" + ProjectFolders::kUnfinishedHeld);
   for (const auto& [path, bytes] : held)
      ZbTest::writeFile(folder + "/" + ProjectFolders::kUnfinishedHeld + "/" + path, bytes);
}

// The files under a folder with what they hold, by path inside it.
std::map<std::string, std::string> filesUnder(const std::string& folder)
{
   std::map<std::string, std::string> found;
   // The starting folder may itself be a link and is read through it, while links to folders met
   // further down are not entered. Empty folders leave no entry in the result.
   for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
      if (entry.is_regular_file())
         found[entry.path().lexically_relative(folder).string()] = ZbTest::readFile(entry.path().string());
   return found;
}

// Each test works in a project space of its own, so the cases also pass in one process.
class ProjectsTest : public testing::Test
{
protected:
   void SetUp() override
   {
      const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
      // The trailing slash belongs to the value: the tests build their paths by appending names to
      // it directly.
      space_ = ZbTest::homeFile("spaces/" + name) + "/";
      std::filesystem::create_directories(space_);
      ProjectSpacesManager::setCurrentProjectSpace(ZbTest::wide(space_));
   }
   // The current project is state of the process, so a test that opened one must not leave it to
   // the next.
   void TearDown() override { EditManager::setCurrentProject(EditManager::lobbyCookie(), 0); }

   // Returns the cookie from the summary, not the argument: for a null cookie, createProject puts
   // the newly chosen one there. A failure is reported but does not stop the calling test.
   Cookie make(const wchar_t* name, Cookie cookie = Cookie())
   {
      Zb::ProjectSummary summary(cookie);
      summary.name_ = name;
      EXPECT_TRUE(EditManager::createProject(summary, {})) << ZbTest::narrow(name);
      return summary.cookie_;
   }

   std::string space_;
};

std::vector<std::string> names(const ProjectList& list)
{
   std::vector<std::string> out;
   for (const Zb::ProjectSummary& summary : list.getProjects())
      out.push_back(ZbTest::narrow(summary.name_));
   return out;
}

} // namespace

TEST_F(ProjectsTest, ACreatedProjectIsAFolderWithItsSummaryAndTheCurrentDatabase)
{
   const Cookie cookie = make(L"Holiday");
   EXPECT_EQ(cookie.kind(), 'U') << "a null cookie gets a new project cookie";
   EXPECT_TRUE(std::filesystem::is_directory(space_ + cookie.asString().c_str()));
   EXPECT_EQ(ZbTest::narrow(EditManager::getProjectSummary(cookie, {}).name_), "Holiday");
   EXPECT_EQ(projdb::getVersion(cookie), projdb::getCurrentVersion());

   // The summary carries the cookie of the project just made, so its existing folder is the reason
   // for the refusal.
   Zb::ProjectSummary again(cookie);
   EXPECT_FALSE(EditManager::createProject(again, {})) << "a project is made once";
   Zb::ProjectSummary edit(Cookie('E', 5));
   EXPECT_FALSE(EditManager::createProject(edit, {})) << "only project cookies";
   Zb::ProjectSummary old(Cookie('P', 0x77));
   ASSERT_TRUE(EditManager::createProject(old, {}));
   EXPECT_FALSE(projdb::getVersion(old.cookie_).valid()) << "an old-kind project has no database version";
}

TEST_F(ProjectsTest, ASummaryReadChangedAndStoredKeepsTheProjectsCustomFields)
{
   // Goes through create, read, rename, store and read again, and checks the fields after both
   // reads, so a failure tells whether reading or storing lost them.
   Zb::ProjectSummary made;
   made.name_ = L"Fields";
   made.assetMetadata_ = {LogAttribute(UIString(L"Approved"), "approved", 'b', 3, 0, LogAttribute::eType(10001))};
   made.markerMetadata_ = {LogAttribute(UIString(L"Reviewer"), "reviewer", 'u', 3, 0, LogAttribute::eType(10002))};
   ASSERT_TRUE(EditManager::createProject(made, {}));

   Zb::ProjectSummary read = EditManager::getProjectSummary(made.cookie_, {});
   ASSERT_EQ(read.assetMetadata_.size(), 1u) << "the summary carries the fields";
   EXPECT_EQ(read.markerMetadata_.size(), 1u);
   read.name_ = L"Renamed";
   ASSERT_TRUE(EditManager::updateProject(read, {}));
   const Zb::ProjectSummary after = EditManager::getProjectSummary(made.cookie_, {});
   EXPECT_EQ(ZbTest::narrow(after.name_), "Renamed");
   ASSERT_EQ(after.assetMetadata_.size(), 1u) << "renaming the project kept its fields";
   EXPECT_EQ(std::string(after.assetMetadata_[0].getInternalName().c_str()), "approved");
   EXPECT_EQ(std::string(after.markerMetadata_.at(0).getInternalName().c_str()), "reviewer");
   // The name can also be asked for without a whole summary; that way has to see the change too.
   EXPECT_EQ(ZbTest::narrow(EditManager::getProjectName(made.cookie_)), "Renamed");
}

TEST_F(ProjectsTest, TheListReadsEveryProjectFolderAndSortsByEachMethod)
{
   // Cookie order and name order differ on purpose: cookies 1, 2, 3 are Alpha, gamma, beta. A sort
   // by the wrong key therefore gives another list.
   make(L"beta", Cookie('U', 3));
   make(L"Alpha", Cookie('U', 1));
   make(L"gamma", Cookie('U', 2));
   std::filesystem::create_directories(space_ + "Uff");               // no summary: not a project
   ZbTest::writeFile(space_ + "E9/Summary.json", "{\"name\":\"x\"}"); // not a project cookie
   // Without a readable name it sorts as "U9": after cookies 1 to 3, and after "gamma" once case
   // is ignored, which puts it last in two of the lists and first in the descending one.
   ZbTest::writeFile(space_ + "U9/Summary.json", "not json");            // damaged: listed under its folder's name

   const struct
   {
      ProjectList::eSortMethod method;
      std::vector<std::string> expected;
   } cases[] = {{ProjectList::eCookieOrder, {"Alpha", "gamma", "beta", "U9"}},
                {ProjectList::eNameAscending, {"Alpha", "beta", "gamma", "U9"}},
                {ProjectList::eNameDescending, {"U9", "gamma", "beta", "Alpha"}}};
   for (const auto& c : cases)
      EXPECT_EQ(names(ProjectList(ZbTest::wide(space_), c.method, 0)), c.expected) << int(c.method);

   // The projects were made within moments of each other, so their times may be equal. Adding 3600
   // × 10,000,000 = 36,000,000,000 ticks makes beta the clear winner.
   Zb::ProjectSummary beta = EditManager::getProjectSummary(Cookie('U', 3), {});
   // Times count 100-nanosecond ticks of whole seconds: an hour later, whenever the other
   // two were made.
   beta.lastUsed_ += 3600 * int64_t(10'000'000);
   ASSERT_TRUE(EditManager::updateProject(beta, {}));
   EXPECT_EQ(names(ProjectList(ZbTest::wide(space_), ProjectList::eLastUsed, 0)).front(), "beta")
      << "the project used last comes first";
}

TEST_F(ProjectsTest, ALargeSpaceIsListedWholeInFolderOrderWhateverThreadReadEachSummary)
{
   // Enough projects for the summaries to be read on several threads, with a damaged summary
   // and a folder without one among them.
   constexpr int kProjects = 1200;
   for (int i = 1; i <= kProjects; ++i) {
      // The folder is given the text of the cookie itself, in hexadecimal: project 700 lives in
      // U000002bc. Writing the summary directly avoids 1200 full creations.
      const std::string folder = ZbTest::narrow(Cookie('U', uint64_t(i)).asWString());
      ZbTest::writeFile(space_ + folder + "/Summary.json", "{\"name\":\"p" + std::to_string(i) + "\"}");
   }
   const std::string damaged = ZbTest::narrow(Cookie('U', 700).asWString());
   ZbTest::writeFile(space_ + damaged + "/Summary.json", "not json");
   std::filesystem::remove(space_ + ZbTest::narrow(Cookie('U', 900).asWString()) + "/Summary.json");

   const ProjectList list(ZbTest::wide(space_), ProjectList::eCookieOrder, 0);
   // 1200 folders less the one without a summary make 1199; the damaged one still counts. An
   // ASSERT, because the loop below indexes the list by this size.
   ASSERT_EQ(list.size(), size_t(kProjects - 1)) << "the folder without a summary is left out";
   size_t at = 0;
   for (int i = 1; i <= kProjects; ++i) {
      if (i == 900)
         continue;
      // The position moves on only for projects that are listed. Project 899 is at index 898 and
      // project 901 at 899, so from there on the index lags by one more.
      const Zb::ProjectSummary& summary = list[at++];
      ASSERT_EQ(summary.cookie_, Cookie('U', uint64_t(i)));
      if (i == 700)
         EXPECT_TRUE(summary.unavailable_) << "damaged, listed under its folder";
      else
         EXPECT_EQ(ZbTest::narrow(summary.name_), "p" + std::to_string(i));
   }
}

TEST_F(ProjectsTest, TheFolderOfAProjectIsItsCookiesTextOrAnotherSpellingThatExists)
{
   // Its own text has eight digits, U00000cd. Shorter or upper-case spellings read as the same
   // number, and the rows try which folder is then taken.
   const Cookie cookie('U', 0xcd);
   const struct
   {
      const char* what;
      // A trailing slash makes an entry a folder; "Ucd" in the last row has none and is made as a
      // plain file.
      std::vector<std::string> folders;
      // In the third row "U0cd" wins over "UCD" because the digit 0 is byte 0x30 and the letter C
      // is 0x43.
      std::string found;
   } rows[] = {
      {"none: the cookie's text, where a new project is made", {}, "U00000cd"},
      {"a folder of an older spelling", {"Ucd/"}, "Ucd"},
      {"of two other spellings the first in byte order", {"UCD/", "U0cd/"}, "U0cd"},
      {"the cookie's own text before another spelling", {"Ucd/", "U00000cd/"}, "U00000cd"},
      {"a file is no project's folder", {"Ucd"}, "U00000cd"},
   };
   int n = 0;
   for (const auto& row : rows) {
      // Each row gets a space of its own, so the folders of one row cannot be found by the next.
      const std::string space = space_ + "row" + std::to_string(n++) + "/";
      std::filesystem::create_directories(space);
      ZbTest::makeEntries(space, row.folders);
      EXPECT_EQ(ZbTest::narrow(getProjectDirectory(cookie, ZbTest::wide(space))), space + row.found + "/") << row.what;
   }
}

TEST_F(ProjectsTest, OfTwoFoldersThatReadAsOneProjectDeletingTheListedOneLeavesTheOther)
{
   const Cookie cookie('U', 0xab);
   ZbTest::writeFile(space_ + "Uab/Summary.json", "{\"name\":\"first\"}");
   ZbTest::writeFile(space_ + "UAB/Summary.json", "{\"name\":\"second\"}");
   // Reads the space afresh at each call, so it shows the effect of the deletions in between.
   const auto listed = [this] { return names(ProjectList(ZbTest::wide(space_), ProjectList::eNameAscending, 0)); };
   ASSERT_EQ(listed().size(), 1u) << "one project, listed from one of its folders";
   const std::string shown = listed()[0];
   // Looking a project up by cookie and listing the space must settle on the same folder, or a
   // person would delete a project other than the one shown.
   EXPECT_EQ(ZbTest::narrow(EditManager::getProjectSummary(cookie, {}).name_), shown) << "the project is the listed folder";

   ProjectSpacesManager::removeProjectFromLobby(ZbTest::wide(space_), cookie);
   EXPECT_EQ(listed(), std::vector<std::string>{shown == "first" ? "second" : "first"}) << "the other folder is untouched";
   // The same cookie now leads to the folder that was left, so the identical call removes the
   // second one.
   ProjectSpacesManager::removeProjectFromLobby(ZbTest::wide(space_), cookie);
   EXPECT_TRUE(listed().empty());
   // Also proves that the deletions left no working folder of their own behind.
   EXPECT_TRUE(std::filesystem::is_empty(space_));
}

TEST_F(ProjectsTest, DeletingAProjectWithATwinFolderSaysTheTwinIsListedNowNamingBothFolders)
{
   const Cookie cookie('U', 0xac);
   ZbTest::writeFile(space_ + "Uac/Summary.json", "{\"name\":\"first\"}");
   ZbTest::writeFile(space_ + "UAC/Summary.json", "{\"name\":\"second\"}");
   // "A" is byte 0x41 and "a" is 0x61, so UAC comes before Uac.
   const std::string deleted = space_ + "UAC", twin = space_ + "Uac"; // the first in byte order is listed

   // The notice goes to standard output. The capture is started anew for each deletion, so the
   // text of the first cannot satisfy or spoil the check on the second.
   testing::internal::CaptureStdout();
   ProjectSpacesManager::removeProjectFromLobby(ZbTest::wide(space_), cookie);
   const std::string logged = testing::internal::GetCapturedStdout();
   ASSERT_FALSE(std::filesystem::exists(deleted));
   ASSERT_TRUE(std::filesystem::exists(twin));
   EXPECT_NE(logged.find(deleted), std::string::npos) << logged;
   EXPECT_NE(logged.find(twin), std::string::npos) << logged;
   EXPECT_NE(logged.find("same project"), std::string::npos) << logged;

   testing::internal::CaptureStdout();
   ProjectSpacesManager::removeProjectFromLobby(ZbTest::wide(space_), cookie);
   EXPECT_EQ(testing::internal::GetCapturedStdout().find("same project"), std::string::npos) << "no twin left: no such line";
}

TEST_F(ProjectsTest, WithoutACurrentSpaceNothingIsListedMadeOrDeleted)
{
   // An empty space's paths would name the working folder.
   const std::string work = space_ + "work/";
   ZbTest::writeFile(work + "Uef/Summary.json", "{\"name\":\"bystander\"}");
   const std::filesystem::path was = std::filesystem::current_path();
   // The bystander's folder is now reachable by the bare relative name "Uef", which is what an
   // empty space followed by the folder name would give.
   std::filesystem::current_path(work);
   ProjectSpacesManager::forgetCurrentProjectSpace();
   testing::internal::CaptureStdout();
   const size_t listed = ProjectList({}, ProjectList::eNameAscending, 0).size();
   ProjectSpacesManager::removeProjectFromLobby({}, Cookie('U', 0xef));
   Zb::ProjectSummary summary;
   summary.name_ = L"Nowhere";
   const bool made = EditManager::createProject(summary, {});
   const std::string log = testing::internal::GetCapturedStdout();
   // The working folder and the current space belong to the whole process, so both are put back
   // before anything is checked; the results were stored in variables for that reason.
   std::filesystem::current_path(was);
   ProjectSpacesManager::setCurrentProjectSpace(ZbTest::wide(space_));

   EXPECT_EQ(listed, 0u);
   EXPECT_TRUE(std::filesystem::exists(work + "Uef/Summary.json")) << "nothing deleted";
   EXPECT_FALSE(made);
   // The one entry is the work folder made above.
   EXPECT_EQ(std::distance(std::filesystem::directory_iterator(space_), {}), 1) << "nothing made";
   size_t lines = 0;
   for (size_t at = log.find("no current project space"); at != std::string::npos;
        at = log.find("no current project space", at + 1))
      ++lines;
   // One line each from listing, deleting and creating.
   EXPECT_EQ(lines, 3u) << log;
}

TEST_F(ProjectsTest, AProjectAppearsAndGoesWholeLeavingNothingBeside)
{
   Zb::ProjectSummary summary;
   summary.name_ = L"Whole";
   summary.assetMetadata_ = {LogAttribute(UIString(L"Approved"), "approved", 'b', 3, 0, LogAttribute::eType(10001))};
   ASSERT_TRUE(EditManager::createProject(summary, {}));
   // Directory iteration also returns names that begin with a dot, so a working folder left by the
   // creation would appear here and break the comparison.
   std::vector<std::string> entries;
   for (const auto& entry : std::filesystem::directory_iterator(space_))
      entries.push_back(entry.path().filename().string());
   EXPECT_EQ(entries, std::vector<std::string>{summary.cookie_.asString().c_str()});
   const std::string folder = space_ + summary.cookie_.asString().c_str() + "/";
   // The marker file is expected although the summary has no marker fields: it is written for an
   // empty list too.
   for (const char* file : {"Summary.json", "CustomAssetMetadata.json", "CustomMarkerMetadata.json"})
      EXPECT_TRUE(std::filesystem::is_regular_file(folder + file)) << file;

   ProjectSpacesManager::removeProjectFromLobby(ZbTest::wide(space_), summary.cookie_);
   EXPECT_TRUE(std::filesystem::is_empty(space_));
}

TEST_F(ProjectsTest, WhatInterruptedCreationsAndDeletionsLeftIsRemovedAndNothingElse)
{
   // No process has a number above the largest the system gives; a number of a running process
   // (this one, the first) may be a reused one: a folder is under way only while it is locked.
   const std::string gone = "999999999", live = std::to_string(getpid());
   const struct
   {
      // Names that count have a dot, a project cookie in some spelling, creating or deleting, a
      // process number and a counter, with nothing after them. The rows from "U00000aa" on lack
      // some part of this: the dot, the operation, a project cookie, a numeric process, or a clean
      // end.
      std::string name;
      bool removed;
      bool held = false;
   } rows[] = {
      {".U00000aa.creating-" + gone + "-1", true},
      {".U00000aa.creating-" + live + "-1", false, true}, // under way
      {".U00000aa.creating-" + gone + "-2", false, true},
      {".U00000aa.creating-" + live + "-3", true},
      {".U00000aa.creating-1-1", true},
      {".U00000aa.deleting-" + live + "-2", false, true}, // under way
      {".Uaa.deleting-" + gone + "-1", true},
      {".P0001000.creating-" + gone + "-7", true},
      {"U00000aa", false},
      {".U00000aa", false},
      {".notes.creating-" + gone + "-1", false},
      {"U00000aa.creating-" + gone + "-1", false},
      {".U00000aa.creating-x-1", false},
      {".U00000aa.creating-" + gone + "-1.bak", false},
      {".E00000aa.deleting-" + gone + "-1", false},
   };
   // Has to outlive the clean-up below, since its locks are what marks the folders as in use.
   HeldFolders running;
   for (const auto& row : rows) {
      // All rows get the record and a held file, so that the name and the lock alone decide what
      // happens to a folder.
      leaveUnfinished(space_ + row.name, {{"Summary.json", "{}"}});
      if (row.held)
         running.hold(space_ + row.name);
   }
   ProjectSpacesManager::removeUnfinishedProjects(ZbTest::wide(space_));
   for (const auto& row : rows)
      EXPECT_EQ(!std::filesystem::exists(space_ + row.name), row.removed) << row.name;
}

TEST_F(ProjectsTest, SortingIgnoresCaseKeepsCookieOrderForEqualKeysAndMovesWholeSummaries)
{
   // The table starts in the cookie order 5, 4, 2, 3, 6, 1 and repeats some names and times, so
   // neither the sorted order nor the order of equal keys can come from the input by luck.
   const struct
   {
      const wchar_t* name;
      int cookie;
      int64_t created;
      int64_t lastUsed;
   } projects[] = {{L"b", 5, 30, 1}, {L"_x", 4, 10, 3}, {L"B", 2, 30, 3}, {L"Zed", 3, 20, 2}, {L"a", 6, 40, 3}, {L"ab", 1, 10, 1}};
   const struct
   {
      ProjectList::eSortMethod method;
      // Equal keys go by rising cookie in both directions. Last used 3 is shared by cookies 4, 2
      // and 6, which come out as 2, 4, 6; "B" and "b" stay 2, 5 even when names descend.
      std::vector<int> cookies;
   } cases[] = {
      {ProjectList::eCookieOrder, {1, 2, 3, 4, 5, 6}},
      // Folded, "_" (0x5F) sorts before every letter, "Zed" after "b"; "B" and "b" are equal.
      {ProjectList::eNameAscending, {4, 6, 1, 2, 5, 3}},
      {ProjectList::eNameDescending, {3, 2, 5, 1, 6, 4}},
      {ProjectList::eLastUsed, {2, 4, 6, 3, 1, 5}},
      {ProjectList::eNewestFirst, {6, 2, 5, 3, 1, 4}},
      {ProjectList::eOldestFirst, {1, 4, 3, 2, 5, 6}},
   };
   for (const auto& c : cases) {
      // Built anew for each method, so that a sort does not start from the result of the one
      // before.
      std::vector<Zb::ProjectSummary> list;
      for (const auto& p : projects) {
         Zb::ProjectSummary summary(Cookie('U', uint64_t(p.cookie)));
         summary.name_ = p.name;
         // The description, the member and the attribute all repeat the cookie's number. If a sort
         // moved some parts of a summary and not others, the numbers would disagree below.
         summary.description_ = ZbTest::wide(std::to_string(p.cookie));
         summary.created_ = p.created;
         summary.lastUsed_ = p.lastUsed;
         summary.members_ = {summary.description_};
         summary.attributes_.push_back(Zb::AttribValuePair(LightweightString<char>("n"),
                                                           LightweightString<char>(std::to_string(p.cookie).c_str()), '='));
         list.push_back(summary);
      }
      ProjectList::sort(list, c.method);
      std::vector<int> cookies;
      for (const Zb::ProjectSummary& summary : list) {
         cookies.push_back(int(summary.cookie_.number()));
         const std::string number = std::to_string(cookies.back());
         EXPECT_EQ(ZbTest::narrow(summary.description_), number) << "every field moves with its summary";
         ASSERT_EQ(summary.members_.size(), 1u);
         EXPECT_EQ(ZbTest::narrow(summary.members_[0]), number);
         ASSERT_EQ(summary.attributes_.size(), 1u);
         EXPECT_EQ(std::string(summary.attributes_[0].getValue().c_str()), number);
      }
      EXPECT_EQ(cookies, c.cookies) << int(c.method);

      // A copy of a sorted summary still has an attribute list of its own.
      Zb::ProjectSummary copy = list.front();
      // If the copy shared its list with the original, this would make the original's size 2.
      copy.attributes_.push_back(Zb::AttribValuePair(LightweightString<char>("m"), LightweightString<char>("1"), '='));
      EXPECT_EQ(list.front().attributes_.size(), 1u);
   }
}

TEST_F(ProjectsTest, StoredSortMethodsOutOfRangeAreClamped)
{
   // Pairs of a stored number and the method it becomes, within 1 to 6. Zero goes up to 1, but -1
   // goes to 6, like the numbers that are too large, and not to the nearer end.
   const std::pair<int, int> cases[] = {{0, 1}, {1, 1}, {4, 4}, {6, 6}, {7, 6}, {9, 6}, {-1, 6}};
   for (const auto& [stored, method] : cases)
      EXPECT_EQ(int(ProjectList::clampSortMethod(stored)), method) << stored;
}

TEST_F(ProjectsTest, MakingAProjectCurrentNeedsTheProject)
{
   const Cookie cookie = make(L"Open me");
   // The result is 0 on success and 1 when the project does not exist, the reverse of the bool
   // results elsewhere in this file.
   EXPECT_EQ(EditManager::setCurrentProject(Cookie('U', 0xdead), 0), 1);
   EXPECT_TRUE(EditManager::inLobby()) << "an unknown project changes nothing";

   const int64_t made = EditManager::getProjectSummary(cookie, {}).lastUsed_;
   EXPECT_EQ(EditManager::setCurrentProject(cookie, 0), 0);
   EXPECT_EQ(EditManager::getCurrentProjectID(), cookie);
   // At least, not greater: times are whole seconds, so opening the project in the second it was
   // made gives the same value.
   EXPECT_GE(EditManager::getProjectSummary(cookie, {}).lastUsed_, made);
   EXPECT_FALSE(EditManager::inLobby());
   // Both arguments are left empty here: the null cookie falls back to the current project and the
   // empty folder to the current space.
   EXPECT_EQ(ZbTest::narrow(getProjectDirectory(Cookie(), {})), space_ + cookie.asString().c_str() + "/")
      << "a null cookie stands for the current project";
   EXPECT_EQ(ZbTest::narrow(getRoomsDir(Cookie())), space_ + cookie.asString().c_str() + "/Rooms/");

   EXPECT_EQ(EditManager::setCurrentProject(EditManager::lobbyCookie(), 0), 0);
   EXPECT_TRUE(EditManager::inLobby());
}

// A project's bins and documents are its own: another project entered sees none of them, and
// they are there again when their project is.
TEST_F(ProjectsTest, EachProjectHasItsOwnBinsAndDocuments)
{
   const Cookie harbour = make(L"Harbour"), archive = make(L"Archive");
   const Cookie folder(Cookie::eBin, 7), leaflet(Cookie::eDocument, 9);
   ASSERT_EQ(EditManager::setCurrentProject(harbour, 0), 0);
   // The bin, the document and the document's location are put in while Harbour is current, and
   // that is what ties them to it; no call names the project.
   Zb::Ptr<BinData> bin(new BinData(folder));
   bin->addItem(Cookie(Cookie::eEdit, 11), 0);
   BinManager::instance()->addBin(bin);
   DocumentManager::addDocument(Zb::Ptr<Document>(new Document(leaflet)));
   DocumentManager::setLocalLocation(leaflet, L"/tmp/leaflet.pdf");

   // From here the same managers answer for Archive. Lookup by cookie, listing and search are
   // tried separately, so that none of them can still reach what belongs to Harbour.
   ASSERT_EQ(EditManager::setCurrentProject(archive, 0), 0);
   EXPECT_FALSE(BinManager::instance()->getData(folder));
   EXPECT_TRUE(BinManager::instance()->getAllBins().empty());
   EXPECT_TRUE(BinManager::instance()->findBinsContainingLog(Cookie(Cookie::eEdit, 11)).empty());
   EXPECT_FALSE(DocumentManager::getDocument(leaflet));
   EXPECT_TRUE(DocumentManager::getDocuments().empty());
   EXPECT_TRUE(DocumentManager::getLocalLocation(leaflet).empty());
   // Neither object exists in this project, so both calls must do nothing, and in particular must
   // not reach the ones with the same cookies in the other project.
   BinManager::instance()->destroy(folder, "Archive");
   DocumentManager::destroy(leaflet, "Archive");

   ASSERT_EQ(EditManager::setCurrentProject(harbour, 0), 0);
   EXPECT_EQ(BinManager::instance()->getData(folder), bin) << "the other project's removals touch none of its own";
   EXPECT_TRUE(DocumentManager::getDocument(leaflet));
   EXPECT_EQ(ZbTest::narrow(DocumentManager::getLocalLocation(leaflet)), "/tmp/leaflet.pdf");
   // The managers outlive the test, so it takes its own bin and document out again.
   BinManager::instance()->destroy(folder, "test");
   DocumentManager::destroy(leaflet, "test");
}

TEST_F(ProjectsTest, RebuildingBringsTheDatabaseToTheCurrentVersion)
{
   const Cookie cookie = make(L"Old database");
   const std::string file = space_ + cookie.asString().c_str() + "/Summary.json";
   std::string text = ZbTest::readFile(file);
   // Has to match the stored text exactly, including the space after the colon. If it is not
   // found, replace throws std::out_of_range and the test ends there.
   const std::string current = "\"projdb\": " + std::to_string(projdb::getCurrentVersion().value());
   // 65542 is 65536 + 6, and the version read back from it reports format 6.
   text.replace(text.find(current), current.size(), "\"projdb\": 65542");
   ZbTest::writeFile(file, text);
   EXPECT_EQ(projdb::getVersion(cookie).format(), 6);

   EXPECT_TRUE(EditManager::rebuildProjdb(cookie, LoggerHandle()));
   EXPECT_EQ(projdb::getVersion(cookie), projdb::getCurrentVersion());
   EXPECT_FALSE(EditManager::rebuildProjdb(Cookie('U', 0xbad), LoggerHandle())) << "no project, no rebuild";
}

TEST_F(ProjectsTest, TheLastUsedProjectIsKeptPerSpace)
{
   EXPECT_TRUE(EditManager::getLastUsedProject(ZbTest::wide(space_)).isNull());
   // The cookie is remembered as given: no project with this number is made in the test.
   EditManager::setLastUsedProject(ZbTest::wide(space_), Cookie('U', 0x42));
   EXPECT_EQ(EditManager::getLastUsedProject(ZbTest::wide(space_)), Cookie('U', 0x42));
   EXPECT_TRUE(EditManager::getLastUsedProject(ZbTest::wide(ZbTest::homeFile("elsewhere"))).isNull());
}

TEST_F(ProjectsTest, SpaceChangesAndDisconnectionsAreAnnounced)
{
   std::vector<int> events;
   class Listener : public iCallbackBase<int, NotifyMsg>
   {
   public:
      explicit Listener(std::vector<int>& events) : events_(events) {}
      int execute(const NotifyMsg&) override
      {
         events_.push_back(0);
         return 0;
      }
      // A reference to the test's vector, so the vector must outlive the listener.
      std::vector<int>& events_;
   };
   std::vector<int> types;
   // The order matters. In the pass for 100 the current space is still the one from SetUp, so just
   // the move to "other/" counts. The pass for 105 begins in "other/", where both calls move the
   // space, yet it expects one event, the disconnection.
   for (int type : {100, 105}) {
      // The registration ends with the guard, at the end of the pass. If the first listener stayed
      // on, it would add its own events to the second count.
      const Zb::Ptr<Zb::Guard> guard =
         ProjectSpacesManager::instance()->addListener(Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new Listener(events)), type);
      events.clear();
      ProjectSpacesManager::setCurrentProjectSpace(ZbTest::wide(space_)); // unchanged: no notice
      ProjectSpacesManager::setCurrentProjectSpace(ZbTest::wide(space_ + "other/"));
      ProjectSpacesManager::issueDisconnectionNotification();
      types.push_back(int(events.size()));
   }
   EXPECT_EQ(types, (std::vector<int>{1, 1})) << "one change notice, one disconnection notice";
}

TEST_F(ProjectsTest, AFolderOfTheRepositoriesIsARemoteSpace)
{
   // No kind is passed when this folder is set below; lying under the repositories' root is what
   // makes it remote.
   const LightweightString<wchar_t> remote = ProjectSpacesManager::getRepositoriesRoot() + L"Sarn/srv/Users/Guest/";
   EXPECT_TRUE(ProjectSpacesManager::registerNewLobby(remote));
   EXPECT_TRUE(std::filesystem::is_directory(ZbTest::narrow(remote)));
   ProjectSpacesManager::setCurrentProjectSpace(remote);
   EXPECT_EQ(ProjectSpacesManager::getCurrentProjectSpaceType(), ProjectSpacesManager::eRemote);
   // An empty argument stands for the current space, here and in the next call.
   EXPECT_TRUE(ProjectSpacesManager::isRemoteProjectSpace({}));
   EXPECT_EQ(ProjectSpacesManager::getResourceForRemoteProjectSpace({}), nullptr) << "no repository loaded";
   // Setting an ordinary folder has to work the kind out again, not keep the remote one.
   ProjectSpacesManager::setCurrentProjectSpace(ZbTest::wide(space_));
   EXPECT_EQ(ProjectSpacesManager::getCurrentProjectSpaceType(), ProjectSpacesManager::eLocal);
}

TEST_F(ProjectsTest, TheObjectTableKeepsItsRecordsUnderNamedFields)
{
   const Cookie project = make(L"Tabled");
   const LightweightString<wchar_t> path = getObjectTableFile(project, {});
   EXPECT_EQ(ZbTest::narrow(path), space_ + ZbTest::narrow(project.asWString()) + "/" +
                                      ZbTest::narrow(convertCookie(project, 'O', 255).asWString()) + ".odb");
   EXPECT_FALSE(oledb(path, 2147483647, false).isOpen()) << "a missing table opens only when created";

   // The second argument limits how many records are read, and the third allows a missing file to
   // be made. Opening with a limit of 1 further down returns one of the two records.
   oledb made(path, 2147483647, true);
   ASSERT_TRUE(made.isOpen());
   const int32_t name = made.addField("name");
   const int32_t owner = made.addField("owner");
   EXPECT_EQ(made.addField("name"), name) << "a field is added once";
   // The two escaped bytes are the UTF-8 form of é, so text beyond ASCII also has to survive
   // saving and reading.
   made.addRecord({"Cut \xc3\xa9", "jane"});
   made.addRecord({"Short"});
   ASSERT_TRUE(made.save());

   // Opened again from the file and without leave to create it, so the checks below see what was
   // saved and not what the first object holds in memory.
   const oledb table(path, 2147483647, false);
   ASSERT_TRUE(table.isOpen());
   ASSERT_EQ(table.getNumRecords(), 2u);
   EXPECT_EQ(table.findField("owner"), owner);
   EXPECT_EQ(table.findField("cookie"), -1);
   EXPECT_EQ(std::string(table.getField(0, name).c_str()), "Cut \xc3\xa9");
   EXPECT_EQ(std::string(table.getField(1, owner).c_str()), "") << "a short record is empty in the fields it lacks";
   EXPECT_EQ(oledb(path, 1, false).getNumRecords(), 1u) << "read up to the limit";

   // JSON cut off in the middle. Opening with leave to create must fail as well, so a damaged
   // table is not silently replaced by a new one.
   ZbTest::writeFile(ZbTest::narrow(path), "{\"fields\": [\"name\"");
   EXPECT_FALSE(oledb(path, 2147483647, true).isOpen()) << "a broken table never opens";
}

TEST_F(ProjectsTest, WhatInterruptedRestoresLeftIsFinishedIntoItsProjectOrDropped)
{
   const std::string gone = "999999999", live = std::to_string(getpid());
   ZbTest::writeFile(space_ + "U00000aa/Summary.json", "{\"name\":\"Mine\"}");
   // Three kinds of file tell laying over from replacing: Edit.edit is in both places, Kept.txt
   // just in the project, and New.txt, added below, just in the restore.
   ZbTest::writeFile(space_ + "U00000aa/Edit.edit", "mine");
   ZbTest::writeFile(space_ + "U00000aa/misc/Kept.txt", "mine");
   const struct
   {
      std::string name;
      bool removed;
      bool held = false;
   } rows[] = {
      // Gathered whole: its files go into the project, over the project's own.
      {".U00000aa.restored-" + gone + "-1", true},
      // Cut short while gathering: nothing of it reaches the project.
      {".U00000aa.restoring-" + gone + "-2", true},
      // Its project has gone: nothing to lay the files over.
      {".U00000bb.restored-" + gone + "-3", true},
      // Under way.
      {".U00000aa.restored-" + live + "-4", false, true},
      {".U00000aa.restoring-" + live + "-5", false, true},
      {".U00000aa.restoring-" + gone + "-6", false, true},
      // Left by an earlier process of this one's number, or of a running one's: the number is
      // reused (in a pid namespace the program is always the first).
      {".U00000aa.restoring-" + live + "-7", true},
      {".U00000aa.restoring-1-8", true},
   };
   HeldFolders running;
   for (const auto& row : rows) {
      // The file holds the name of its own row, so the project's copy shows afterwards which
      // folder it came from.
      leaveUnfinished(space_ + row.name, {{"Edit.edit", row.name}});
      if (row.held)
         running.hold(space_ + row.name);
   }
   // Adds two more files to the folder of the first row, the one that is to be finished; the
   // subfolder Rooms does not exist in the project yet.
   leaveUnfinished(space_ + ".U00000aa.restored-" + gone + "-1", {{"misc/New.txt", "restored"}, {"Rooms/Count.txt", "4"}});

   ProjectSpacesManager::removeUnfinishedProjects(ZbTest::wide(space_));
   for (const auto& row : rows)
      EXPECT_EQ(!std::filesystem::exists(space_ + row.name), row.removed) << row.name;
   const std::string project = space_ + "U00000aa/";
   // The first row's name proves that neither the restores cut short nor those still locked put
   // their version in.
   EXPECT_EQ(ZbTest::readFile(project + "Edit.edit"), rows[0].name);
   EXPECT_EQ(ZbTest::readFile(project + "misc/New.txt"), "restored");
   EXPECT_EQ(ZbTest::readFile(project + "Rooms/Count.txt"), "4");
   EXPECT_EQ(ZbTest::readFile(project + "misc/Kept.txt"), "mine");
   EXPECT_EQ(ZbTest::readFile(project + "Summary.json"), "{\"name\":\"Mine\"}");
   EXPECT_FALSE(std::filesystem::exists(space_ + "U00000bb")) << "no project is made of a restore's files alone";
}

// Whoever can write the space may make folders named like this program's unfinished work, of
// any process number: the clean-up finishes or removes only those this program made (its
// record inside, its user's), and tells of the others once.
TEST_F(ProjectsTest, FoldersNamedLikeUnfinishedWorkButNotMadeHereAreLeftAloneAndToldOnce)
{
   const std::string own = std::to_string(getpid()), project = space_ + "U00000aa";
   ZbTest::writeFile(project + "/Summary.json", "{\"name\":\"Mine\"}");
   ZbTest::writeFile(project + "/Edit.edit", "mine");
   // Taken before the clean-up and compared whole after it, so an added, changed or lost file
   // would be noticed.
   const std::map<std::string, std::string> mine = filesUnder(project);
   const std::vector<std::string> planted = {
      ".U00000aa.restored-777-1",   ".U00000aa.restored-" + own + "-2", ".U00000aa.restoring-777-4",
      ".U00000aa.deleting-777-3",   ".U00000aa.creating-" + own + "-6", ".U00000aa.deleting-" + own + "-10",
      ".U00000aa.restored-777-5",   // laid out as this program's, without the record
      ".U00000aa.restored-777-7",   // its record a link to one elsewhere
      ".U00000aa.restored-777-8",   // another user's, record and all
   };
   ZbTest::writeFile(space_ + planted[0] + "/Edit.edit", "PLANTED");
   ZbTest::writeFile(space_ + planted[1] + "/misc/New.txt", "PLANTED");
   ZbTest::writeFile(space_ + planted[2] + "/theirs.txt", "theirs");
   ZbTest::writeFile(space_ + planted[3] + "/precious.txt", "precious");
   ZbTest::writeFile(space_ + planted[4] + "/Summary.json", "{}");
   ZbTest::writeFile(space_ + planted[5] + "/held/Summary.json", "{}");
   ZbTest::writeFile(space_ + planted[6] + "/" + ProjectFolders::kUnfinishedHeld + "/Edit.edit", "PLANTED");
   ZbTest::writeFile(space_ + planted[7] + "/" + ProjectFolders::kUnfinishedHeld + "/Edit.edit", "PLANTED");
   ZbTest::writeFile(ZbTest::homeFile("elsewhere/record"), "");
   // The record must be a file of the folder itself. A link to a real record elsewhere has the
   // right name but does not count.
   std::filesystem::create_symlink(ZbTest::homeFile("elsewhere/record"), space_ + planted[7] + "/" + ProjectFolders::kUnfinishedRecord);
   // Another user's folder can be made only where the test may give files away; elsewhere it
   // is not planted.
   leaveUnfinished(space_ + planted[8], {{"Edit.edit", "PLANTED"}});
   // Becomes false at the first lchown that is refused, which is what happens without the right to
   // give files away; the remaining files are then left as they are.
   bool otherUser = true;
   for (const auto& entry : std::filesystem::recursive_directory_iterator(space_ + planted[8]))
      otherUser = otherUser && lchown(entry.path().c_str(), 65534, 65534) == 0;
   otherUser = otherUser && lchown((space_ + planted[8]).c_str(), 65534, 65534) == 0;
   std::vector<std::map<std::string, std::string>> before;
   // The doubtful folder is the last in the list, so leaving it out shortens the snapshots by one
   // and keeps the other indexes in step with the names.
   for (size_t i = 0; i < planted.size(); ++i)
      if (i + 1 < planted.size() || otherUser)
         before.push_back(filesUnder(space_ + planted[i]));
      else
         std::filesystem::remove_all(space_ + planted[i]);
   // Folders named like links to the person's files, never followed.
   ZbTest::writeFile(ZbTest::homeFile("elsewhere/photos/a.jpg"), "photo");
   std::filesystem::create_directory_symlink(ZbTest::homeFile("elsewhere/photos"), space_ + ".U00000aa.deleting-777-11");

   // The second run finds the same folders in the same state and must be silent about them, while
   // still leaving them alone.
   for (int run = 0; run < 2; ++run) {
      SCOPED_TRACE(run);
      testing::internal::CaptureStdout();
      ProjectSpacesManager::removeUnfinishedProjects(ZbTest::wide(space_));
      std::fflush(stdout);
      const std::string log = testing::internal::GetCapturedStdout();
      for (size_t i = 0; i < before.size(); ++i)
         EXPECT_EQ(filesUnder(space_ + planted[i]), before[i]) << planted[i] << " is left as it was";
      EXPECT_EQ(filesUnder(project), mine) << "nothing of them reaches the project";
      EXPECT_EQ(ZbTest::readFile(ZbTest::homeFile("elsewhere/photos/a.jpg")), "photo");
      EXPECT_TRUE(std::filesystem::is_symlink(space_ + ".U00000aa.deleting-777-11"));
      size_t told = 0;
      for (size_t at = log.find("left alone"); at != std::string::npos; at = log.find("left alone", at + 1))
         ++told;
      EXPECT_EQ(told, run == 0 ? 1u : 0u) << "told once, in one line: " << log;
      if (run == 0) {
         // The one added is the link named like a deletion, which has no snapshot: ten entries
         // with the other user's folder, nine without it.
         EXPECT_NE(log.find(std::to_string(before.size() + 1) + " entries"), std::string::npos) << log;
      }
   }
}

TEST_F(ProjectsTest, FoldersLeftByAnEarlierProcessOfThisOnesNumberAreNotInTheWayOfANewRestoreOrDeletion)
{
   const Cookie project = make(L"Mine");
   const std::string folder = space_ + project.asString().c_str();
   // The number the next folder of this process would get, learnt from a restore.
   std::string staged;
   ASSERT_TRUE(ProjectFolders::restoreProject(ZbTest::wide(space_), project, [&](const LightweightString<wchar_t>& at) {
      // The path ends in a slash and names the folder for the gathered files. Going up twice from
      // it first drops the slash and then that folder, which leaves the name with the process
      // number and counter.
      staged = ZbTest::narrow(at);
      return true;
   }));
   // The folder's own name, before the folder of what it holds.
   staged = std::filesystem::path(staged).parent_path().parent_path().string();
   const size_t dash = staged.rfind('-');
   ASSERT_NE(dash, std::string::npos) << staged;
   // The counter stands after the last dash: a name ending in "-3" means that 4 comes next.
   const unsigned next = unsigned(std::stoul(staged.substr(dash + 1))) + 1;
   const std::string own = std::to_string(getpid());
   // Fills the next eight numbers for three kinds of folder, 24 in all, so an operation that moves
   // on to a following number still meets a leftover.
   for (unsigned n = next; n < next + 8; ++n)
      for (const char* what : {".restoring-", ".restored-", ".deleting-"})
         leaveUnfinished(space_ + "." + project.asString().c_str() + what + own + "-" + std::to_string(n), {{"Edit.edit", "old"}});

   bool empty = false;
   EXPECT_TRUE(ProjectFolders::restoreProject(ZbTest::wide(space_), project, [&](const LightweightString<wchar_t>& at) {
      // The leftovers hold an old Edit.edit, so an empty folder shows that none of them was taken
      // over for the new restore.
      empty = std::filesystem::is_empty(ZbTest::narrow(at));
      ZbTest::writeFile(ZbTest::narrow(at) + "Edit.edit", "restored");
      return true;
   }));
   EXPECT_TRUE(empty) << "the files are gathered in a folder of their own";
   EXPECT_EQ(ZbTest::readFile(folder + "/Edit.edit"), "restored");
   // The leftovers named for deletions carry this process's upcoming numbers as well, so the
   // deletion has to cope with them too.
   ProjectSpacesManager::removeProjectFromLobby(ZbTest::wide(space_), project);
   EXPECT_FALSE(std::filesystem::exists(folder)) << "deleted";
}

// A process that takes the lock on a new creation or restore folder before this one holds up
// neither: the folder is passed over for another, and the operation ends whole.
TEST_F(ProjectsTest, AFolderAnotherProcessLocksFirstIsPassedOverAndNothingWaitsOnIt)
{
   // Made before a grabber exists; otherwise the locking done by this creation would use it up.
   const Cookie restored = make(L"Restored");
   const struct
   {
      const char* what;
      std::function<bool()> run;
      std::string project;
   } rows[] = {
      {".creating-",
       [&] {
          Zb::ProjectSummary summary(Cookie('U', 0x3c1));
          summary.name_ = L"Created";
          return EditManager::createProject(summary, {});
       },
       "U00003c1"},
      {".restoring-",
       [&] {
          return ProjectFolders::restoreProject(ZbTest::wide(space_), restored, [](const LightweightString<wchar_t>& at) {
             ZbTest::writeFile(ZbTest::narrow(at) + "Edit.edit", "restored");
             return true;
          });
       },
       restored.asString().c_str()},
   };
   for (const auto& row : rows) {
      SCOPED_TRACE(row.what);
      // A new one for each row, armed before the operation starts, because it acts on a single
      // lock.
      LockGrabber grabber;
      // Run on a thread of its own, so that the test can notice an operation that waits for the
      // lock instead of waiting with it.
      std::future<bool> done = std::async(std::launch::async, row.run);
      // Bounded only so that a wait for ever fails here rather than hanging the run.
      const bool ended = done.wait_for(std::chrono::minutes(1)) == std::future_status::ready;
      EXPECT_TRUE(ended) << "waits on the other process's lock";
      const std::string grabbed = grabber.grabbed();
      // Comes before the result is fetched. An operation that did wait for the lock can then go
      // on, and get returns instead of hanging.
      grabber.release();
      EXPECT_TRUE(done.get());
      // Makes sure there was a contest at all: with nothing grabbed, or another folder, the
      // remaining checks would prove nothing.
      EXPECT_NE(grabbed.find(row.what), std::string::npos) << "the other process took the first folder: " << grabbed;
      EXPECT_TRUE(std::filesystem::is_regular_file(space_ + row.project + "/Summary.json"));
      std::vector<std::string> beside;
      // Working folders begin with a dot and projects do not, so this picks out what the operation
      // left behind.
      for (const auto& entry : std::filesystem::directory_iterator(space_))
         if (entry.path().filename().string()[0] == '.')
            beside.push_back(entry.path().filename().string());
      EXPECT_EQ(beside, std::vector<std::string>{}) << "nothing left beside, not even the folder passed over";
   }
   EXPECT_EQ(ZbTest::readFile(space_ + restored.asString().c_str() + "/Edit.edit"), "restored");
}

// A project's folder swapped for a link while a restore gathers its files: nothing is moved
// through the link, into an empty folder elsewhere or over a person's file in another, nor
// into another user's folder put in its place; the log says why.
TEST_F(ProjectsTest, ARestoreMovesNothingThroughALinkPutInPlaceOfTheProjectsFolder)
{
   const Cookie project = make(L"Mine");
   const std::string folder = space_ + project.asString().c_str();
   const struct {
      const char* what;
      // The files in the replacement folder, both as it is set up and as it must still be
      // afterwards.
      std::map<std::string, std::string> there;
      bool link; // else the folder itself, given to another user
      const char* told;
   } rows[] = {
      {"a link to an empty folder", {}, true, " not restored: it is a link"},
      {"a link to a folder with the person's a.txt", {{"a.txt", "the person's a"}}, true, " not restored: it is a link"},
      {"another user's folder", {{"a.txt", "theirs"}}, false, " not restored: the folder is not this user's"},
   };
   int row = 0;
   for (const auto& r : rows) {
      SCOPED_TRACE(r.what);
      const std::string elsewhere = ZbTest::homeFile("elsewhere-" + std::to_string(++row) + "-" + project.asString().c_str());
      std::filesystem::create_directories(elsewhere);
      for (const auto& [name, bytes] : r.there)
         ZbTest::writeFile(elsewhere + "/" + name, bytes);
      // Another user's folder can be made only where the test may give files away.
      if (!r.link && (lchown((elsewhere + "/a.txt").c_str(), 65534, 65534) != 0 || lchown(elsewhere.c_str(), 65534, 65534) != 0))
         continue;
      // Begins with the project's folder name and not with a dot, so the check for leftovers below
      // does not count it.
      const std::string aside = folder + ".aside-" + std::to_string(row);
      testing::internal::CaptureStdout();
      // The swap is made inside the callback: the restore has already accepted the project, but
      // has not yet moved the gathered files in. A check made just at the start would miss it.
      const bool restored = ProjectFolders::restoreProject(ZbTest::wide(space_), project, [&](const LightweightString<wchar_t>& at) {
         ZbTest::writeFile(ZbTest::narrow(at) + "a.txt", "restored a");
         ZbTest::writeFile(ZbTest::narrow(at) + "media/b.txt", "restored b");
         std::filesystem::rename(folder, aside);
         if (r.link)
            std::filesystem::create_directory_symlink(elsewhere, folder);
         else
            std::filesystem::rename(elsewhere, folder);
         return true;
      });
      std::fflush(stdout);
      const std::string log = testing::internal::GetCapturedStdout();
      EXPECT_FALSE(restored);
      // For a link this reads the folder it points to, so it would show files that were moved
      // through it.
      EXPECT_EQ(filesUnder(folder), r.there) << "nothing moved in";
      EXPECT_EQ(std::filesystem::is_symlink(folder), r.link);
      EXPECT_NE(log.find(folder + r.told), std::string::npos) << log;
      std::vector<std::string> beside;
      for (const auto& entry : std::filesystem::directory_iterator(space_))
         if (entry.path().filename().string()[0] == '.')
            beside.push_back(entry.path().filename().string());
      EXPECT_EQ(beside, std::vector<std::string>{}) << "nothing gathered stays";
      // On a link this removes the link and not the folder behind it. The real folder then goes
      // back, so that the next row starts with an intact project.
      std::filesystem::remove_all(folder);
      std::filesystem::rename(aside, folder);
   }
}

// The folder a restore gathers its files in is locked while it does: another process's
// clean-up leaves it be.
TEST_F(ProjectsTest, ARestoreUnderWayHoldsItsFolderLockedAndACleanUpLeavesIt)
{
   const Cookie project = make(L"Mine");
   // Set inside the callback and checked after the restore, since the lock and the gathered file
   // are there only while it runs.
   bool locked = false, kept = false;
   EXPECT_TRUE(ProjectFolders::restoreProject(ZbTest::wide(space_), project, [&](const LightweightString<wchar_t>& at) {
      const std::string folder = ZbTest::narrow(at);
      ZbTest::writeFile(folder + "Edit.edit", "restored");
      // The lock is on the restore's folder, which holds the one gathered in.
      const std::string restoring = std::filesystem::path(folder).parent_path().parent_path().string();
      // A separate open, because a lock is held per open: this one is refused even though the same
      // process holds the other.
      const int descriptor = open(restoring.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      // The error is checked too, so that a failure for some reason other than a held lock does
      // not pass for one.
      locked = descriptor >= 0 && flock(descriptor, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
      // Closing this open does not touch the restore's lock, which hangs on a different one.
      if (descriptor >= 0)
         close(descriptor);
      // Called from inside the restore, at the moment its folder looks most like an interrupted
      // one: record and files are there, and the lock alone tells it apart.
      ProjectSpacesManager::removeUnfinishedProjects(ZbTest::wide(space_));
      kept = std::filesystem::exists(folder + "Edit.edit");
      return true;
   }));
   EXPECT_TRUE(locked) << "another open of the folder cannot lock it";
   EXPECT_TRUE(kept) << "the clean-up left the folder under way";
   EXPECT_EQ(ZbTest::readFile(space_ + project.asString().c_str() + "/Edit.edit"), "restored");
}
