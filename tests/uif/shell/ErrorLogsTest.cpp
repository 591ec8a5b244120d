/*
 * Exercises the start-up handling of the program's logs against real files: numbered backups,
 * redirection of the two standard streams, the system header, removal of leftover temporaries, and
 * the check of a project space's format record. The tests share one pattern: put files or settings
 * in place, call the function, then read back the files, the alerts or the return value. The first
 * fixture empties the log folder and clears both console-log settings around each test, as these
 * outlive a single test. The second does the same for the one record file its tests write. A
 * StreamsRestorer must exist before any redirection, and an AlertScript before any call that may
 * ask the user something.
 */
#include "ShellTestSupport.h"

#include "OS/iFileManager.h"
#include "OS/iSystemInfo.h"
#include "misc/PathsLite.h"
#include "outside/utility/AppPaths.h"
#include "outside/utility/GlobalConfig.h"
#include "outside/utility/FileData.h"
#include "outside/utility/Log.h"
#include "OS/LightweightString.h"
#include "OS/TemporaryFiles.h"
#include "support/Files.h"
#include "support/Text.h"
#include "uif/shell/ErrorLogs.h"
#include "uif/shell/VersionCheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using ZbTest::narrow;
using ZbTest::readFile;
using ZbTest::writeFile;

namespace {

class ErrorLogsTest : public testing::Test
{
protected:
   void SetUp() override
   {
      // Without the removal, backups from an earlier test would be counted as this one's. The
      // folder is made again at once because most tests write error.log straight into it.
      fs::remove_all(userData() + "Logs");
      fs::create_directories(logFolder());
      // With both settings absent the defaults apply: logs are redirected and started afresh. A
      // test that wants otherwise sets its value after this.
      GlobalConfig().removeValue("", "use_console_log");
      GlobalConfig().removeValue("", "append_console_log");
   }
   // The logs of the process go where they would without the tests' folders, files and
   // settings.
   void TearDown() override
   {
      // The name has no trailing slash because UnusableLogFolderTellsTheUserAndFails leaves a
      // plain file here; remove_all takes a file as well as a folder.
      fs::remove_all(userData() + "Logs");
      GlobalConfig().removeValue("", "use_console_log");
      GlobalConfig().removeValue("", "append_console_log");
   }

   // The result must end in a slash, since the other paths are made by plain concatenation.
   static std::string userData() { return narrow(Zb::PathsLite::getUserDataPath()); }
   static std::string logFolder() { return userData() + "Logs/"; }
   static std::string errorLog() { return logFolder() + "error.log"; }
   static std::string stdErrLog() { return logFolder() + "StdErr.log"; }
   static std::string backupFolder() { return logFolder() + "Backup/"; }
   // Numbering starts at 1, the newest backup; a higher number is an older log.
   static std::string backup(int n) { return backupFolder() + "error.log." + std::to_string(n); }
};

TEST_F(ErrorLogsTest, PathsAgreeWithTheUtilityServices)
{
   EXPECT_EQ(narrow(getErrorLogPathname()), errorLog()) << "the log written is the log backed up";
   EXPECT_EQ(narrow(getSystemLogDirectory()), logFolder());
   EXPECT_EQ(narrow(Zb::PathsLite::getErrorLogBackupFolder()), backupFolder());
}

TEST_F(ErrorLogsTest, BackupMovesEachNumberUpAndKeepsThirty)
{
   writeFile(errorLog(), "current");
   fs::create_directories(backupFolder());
   // Every slot is filled, so the oldest has to drop out: afterwards number 30 holds "backup 29",
   // and the text "backup 30" is gone.
   for (int n = 1; n <= 30; ++n)
      writeFile(backup(n), "backup " + std::to_string(n));

   EXPECT_TRUE(backupErrorLogs());

   EXPECT_EQ(readFile(backup(1)), "current");
   for (int n = 2; n <= 30; ++n)
      EXPECT_EQ(readFile(backup(n)), "backup " + std::to_string(n - 1)) << "backup " << n;
   EXPECT_FALSE(fs::exists(backupFolder() + "error.log.31"));
   // The log is copied, not moved, into slot 1.
   EXPECT_EQ(readFile(errorLog()), "current") << "the error log itself stays";
}

TEST_F(ErrorLogsTest, BackupMakesTheFolderOnFirstUse)
{
   // SetUp makes the log folder but not Backup inside it, so the call has to create that itself.
   writeFile(errorLog(), "first run");
   EXPECT_TRUE(backupErrorLogs());
   EXPECT_EQ(readFile(backup(1)), "first run");
   EXPECT_FALSE(fs::exists(backup(2)));
}

TEST_F(ErrorLogsTest, BackupSizeLimitIsSixtyFourMebibytes)
{
   struct Case
   {
      uintmax_t size;
      bool backedUp;
   };
   // 64 * 1024 * 1024 = 67108864, so the first case is exactly at the limit and still backed up;
   // one byte more is too large.
   for (const Case c : {Case{67108864u, true}, Case{67108865u, false}}) {
      // Otherwise the backup of the first case would still be there and pass for one of the
      // second.
      fs::remove_all(backupFolder());
      writeFile(errorLog(), "");
      // Setting the length spares the test from composing 64 MiB of text; resize_file needs the
      // file to exist, hence the empty write before it.
      fs::resize_file(errorLog(), c.size);

      // Dropping an oversized log counts as success, so the result is true in both cases and only
      // the files tell them apart.
      EXPECT_TRUE(backupErrorLogs()) << c.size;

      EXPECT_EQ(fs::exists(backup(1)), c.backedUp) << c.size;
      EXPECT_EQ(fs::exists(errorLog()), c.backedUp) << c.size << ": a log above the limit is deleted";
      if (c.backedUp) {
         EXPECT_EQ(fs::file_size(backup(1)), c.size);
      }
   }
}

TEST_F(ErrorLogsTest, RedirectionStartsBothLogsAfreshAfterTheBackup)
{
   writeFile(errorLog(), "previous run\n");
   writeFile(stdErrLog(), "previous errors\n");
   {
      // The inner block ends the restorer's life before the logs are read. It also covers a failed
      // ASSERT, which returns from the test but still runs the destructor.
      ShellTest::StreamsRestorer restorer;
      ASSERT_TRUE(redirectStdoutToErrorLog());
      std::printf("this run\n");
      std::fprintf(stderr, "this run's errors\n");
   }
   EXPECT_EQ(readFile(errorLog()), "this run\n");
   EXPECT_EQ(readFile(stdErrLog()), "this run's errors\n");
   // The backup has to be taken before the log is emptied; in the other order this file would hold
   // nothing of the previous run.
   EXPECT_EQ(readFile(backup(1)), "previous run\n");
}

TEST_F(ErrorLogsTest, EachLineReachesItsLogAsItIsWritten)
{
   // Held to the end of the test on purpose, unlike in the test above: the streams must still be
   // redirected when the files are read.
   ShellTest::StreamsRestorer restorer;
   ASSERT_TRUE(redirectStdoutToErrorLog());
   Log("the first record\n");
   std::fprintf(stderr, "the first error\n");
   // Read while the process lives on, without a flush: what one that died now would leave.
   const std::string log = readFile(errorLog());
   // The record is searched for rather than compared with the whole file, so anything else written
   // around it does not matter.
   EXPECT_NE(log.find("the first record\n"), std::string::npos) << log;
   EXPECT_EQ(readFile(stdErrLog()), "the first error\n");
}

TEST_F(ErrorLogsTest, AppendingKeepsBothLogsAndStillBacksUp)
{
   GlobalConfig().setValue("", "append_console_log", 1);
   writeFile(errorLog(), "previous run\n");
   writeFile(stdErrLog(), "previous errors\n");
   {
      ShellTest::StreamsRestorer restorer;
      ASSERT_TRUE(redirectStdoutToErrorLog());
      std::printf("this run\n");
      std::fprintf(stderr, "this run's errors\n");
   }
   EXPECT_EQ(readFile(errorLog()), "previous run\nthis run\n");
   EXPECT_EQ(readFile(stdErrLog()), "previous errors\nthis run's errors\n");
   // The copy is made before this run writes, so it lacks the line that the log itself gained.
   EXPECT_EQ(readFile(backup(1)), "previous run\n");
}

TEST_F(ErrorLogsTest, FailedBackupNeverLosesThePreviousLog)
{
   writeFile(errorLog(), "previous run\n");
   // A file where the backup folder should be: the folder cannot be made.
   writeFile(logFolder() + "Backup", "in the way");

   EXPECT_FALSE(backupErrorLogs());
   {
      ShellTest::StreamsRestorer restorer;
      ASSERT_TRUE(redirectStdoutToErrorLog()) << "the redirection goes ahead without a backup";
      std::printf("this run\n");
   }
   // The append setting is not set here, so the log would normally start afresh. With no backup
   // made, the old text is kept and the new run follows it.
   EXPECT_EQ(readFile(errorLog()), "previous run\nthis run\n");
}

TEST_F(ErrorLogsTest, ConsoleLogOffLeavesTheStreamsAlone)
{
   GlobalConfig().setValue("", "use_console_log", 0);
   // With the folder gone beforehand, its absence at the end shows that the call created nothing.
   fs::remove_all(logFolder());
   ShellTest::StreamsRestorer restorer;
   // The duplicate keeps hold of the original output, whatever the call does to the standard
   // descriptor, so the two inodes can be compared.
   const int before = dup(STDOUT_FILENO);
   struct stat original, now;
   fstat(before, &original);

   EXPECT_TRUE(redirectStdoutToErrorLog());

   fstat(STDOUT_FILENO, &now);
   EXPECT_EQ(original.st_ino, now.st_ino) << "standard output still goes where it went";
   EXPECT_FALSE(fs::exists(logFolder()));
   // Only EXPECT checks stand between dup and here, so a failing one does not skip the close.
   close(before);
}

TEST_F(ErrorLogsTest, UnusableLogFolderTellsTheUserAndFails)
{
   fs::remove_all(logFolder());
   // With a file under the folder's name, neither the folder nor a log in it can be made.
   writeFile(userData() + "Logs", "a file, not a folder");
   ShellTest::AlertScript alerts;
   ShellTest::StreamsRestorer restorer;

   EXPECT_FALSE(redirectStdoutToErrorLog());

   // ASSERT, because the next line reads the first text and needs one to exist.
   ASSERT_EQ(alerts.count(), 1u);
   const std::string text = alerts.texts()[0];
   EXPECT_NE(text.find("SARN Fable cannot keep its logs in the folder " + userData()), std::string::npos) << text;
   EXPECT_NE(text.find(".\n\n"), std::string::npos) << "the advice follows after an empty line: " << text;
}

TEST_F(ErrorLogsTest, SystemInfoHeaderStartsWithTheBanner)
{
   ShellTest::CapturedStdout captured;
   logSystemInfo();
   const std::string text = captured.text();

   const std::string banner = getVersionBanner().c_str();
   // Searching backwards from position 0 can match only at the very start, so a result of 0 means
   // the text begins with the banner.
   EXPECT_EQ(text.rfind(banner + "\n\n", 0), 0u) << text;
   // Only the labels are checked here, as the values depend on the machine.
   for (const char* label : {"Available memory      : ", "Total memory          : ", "Virtual Address Range : ",
                             "Number of CPUs        : ", "User has admin rights : "})
      EXPECT_NE(text.find(label), std::string::npos) << label;
   EXPECT_NE(text.find("Number of CPUs        : " + std::to_string(OS()->systemInfo()->getNumberOfProcessors()) + "\n"),
             std::string::npos);
   EXPECT_EQ(text.substr(text.size() - 2), "\n\n") << "an empty line ends the header";
}

TEST_F(ErrorLogsTest, TempFilesGoOnlyFromTheProgramsOwnFolder)
{
   fs::create_directories(userData() + "sub");
   // Two names that must go, one with an extension that must stay, and one that would go but for
   // its subfolder.
   for (const char* name : {"a.tmp", "b.crp", "keep.txt", "sub/c.tmp"})
      writeFile(userData() + name, "x");
   // A shared folder's temporary files are not the program's.
   const std::string shared = narrow(OS()->fileMgr()->getAppPath()) + "removeTempFilesProbe-" + std::to_string(getpid()) + ".tmp";
   // The process id in the name keeps test runs going on at the same time from touching each
   // other's probe.
   writeFile(shared, "someone else's");

   removeTempFiles();

   EXPECT_FALSE(fs::exists(userData() + "a.tmp"));
   EXPECT_FALSE(fs::exists(userData() + "b.crp"));
   EXPECT_TRUE(fs::exists(userData() + "keep.txt"));
   EXPECT_TRUE(fs::exists(userData() + "sub/c.tmp")) << "only the folder itself, not below it";
   EXPECT_TRUE(fs::exists(shared)) << "the application folder is shared";
   // The fixture clears nothing in the application folder, so the probe is removed by hand.
   fs::remove(shared);
}

// What saves killed in the program's own folder left goes at the start, and from a folder
// below it at the first save there; a person's file whose name only looks like a temporary's
// stays.
TEST_F(ErrorLogsTest, TheStartRemovesWhatSavesKilledInTheProgramsOwnFolderLeft)
{
   const std::string below = userData() + ZbTest::unusedName("Killed saves") + "/";
   fs::create_directories(below);
   // Makes a temporary beside the target and stops there: the descriptor is closed, the hold goes
   // out of scope, and the target is never written. The result is the temporary's path, or an
   // empty string when none could be made, which the assertions below catch.
   const auto killedSave = [](const std::string& target) {
      LightweightString<char> temporary;
      Zb::TemporaryHold hold;
      const int fd = Zb::createTemporaryBeside(LightweightString<char>(target.c_str()), temporary, 0666, hold);
      if (fd >= 0)
         ::close(fd);
      return fd >= 0 ? std::string(temporary.c_str(), temporary.size()) : std::string();
   };
   const std::string left = killedSave(userData() + "Settings.json"), leftBelow = killedSave(below + "Store.json");
   ASSERT_FALSE(left.empty());
   ASSERT_FALSE(leftBelow.empty());
   const std::string dated = writeFile(userData() + "Budget.tmp-2024-06", "the budget");

   removeTempFiles();
   EXPECT_FALSE(fs::exists(left));
   EXPECT_TRUE(fs::exists(leftBelow)) << "below the folder, at a save there";
   EXPECT_EQ(ZbTest::readFile(dated), "the budget");

   // The save is of another file than the one the leftover belonged to: saving Other.json also
   // clears the temporary of Store.json. The 2 is the length of "{}".
   ASSERT_TRUE(saveFile(ZbTest::wide(below + "Other.json"), "{}", 2));
   EXPECT_FALSE(fs::exists(leftBelow));
   fs::remove_all(below);
   fs::remove(dated);
}

// The log-format check -------------------------------------------------------------------------

class LogFormatCheckTest : public testing::Test
{
protected:
   // writeRecord needs the folder, and nothing else in the fixture makes it.
   void SetUp() override { fs::create_directories(baseFolder()); }
   // A record left behind would refuse or question every later start of the program.
   void TearDown() override { fs::remove(narrow(ErrorLogs::formatRecordPath())); }

   static std::string baseFolder() { return narrow(getProjectsBaseDirectory()); }
   // The name is spelled out here while TearDown asks formatRecordPath() for it. Both must lead to
   // the same file, or a record would outlive its test.
   static void writeRecord(const std::string& text) { writeFile(baseFolder() + "Last.Version.Used.txt", text); }
};

TEST_F(LogFormatCheckTest, CompatibleOrMissingRecordsStartSilently)
{
   ShellTest::AlertScript alerts("Ok");
   EXPECT_TRUE(doEDXCompatibilityCheck()) << "no record";
   // 600 and 603 are the two ends of the range accepted without a question. A missing or
   // unreadable revision and an empty file count as no objection too.
   for (const char* record : {"EditRevision=603\n", "EditRevision=600\nCosmeticVersion=14.6\n", "CosmeticVersion=14.6\n",
                              "EditRevision=not a number\n", ""}) {
      writeRecord(record);
      EXPECT_TRUE(doEDXCompatibilityCheck()) << record;
   }
   // One script spans all six calls, so a single alert from any of them shows here.
   EXPECT_EQ(alerts.count(), 0u);
}

TEST_F(LogFormatCheckTest, OlderFormatAsksWithEveryValueInFull)
{
   // A name this long would show any cut made by a fixed-size buffer; the message has to carry it
   // whole, twice.
   const std::string version(3000, 'v');
   writeRecord("EditRevision=599\nCosmeticVersion=" + version + "\n");
   for (const char* answer : {"Ok", "Cancel"}) {
      ShellTest::AlertScript alerts(answer);
      EXPECT_EQ(doEDXCompatibilityCheck(), std::string(answer) == "Ok");
      ASSERT_EQ(alerts.count(), 1u);
      EXPECT_EQ(alerts.texts()[0], "The logs contained in the current project space (" + baseFolder() +
                                      ") were created using an OLDER version of the SARN Fable software (" + version +
                                      ") and need to be updated.\n\nUpdating the logs will make this lobby INACCESSIBLE to " +
                                      version + ".\n\nContinue anyway?");
      EXPECT_EQ(alerts.buttons()[0], (std::vector<std::string>{"Cancel", "Ok"}));
   }
}

TEST_F(LogFormatCheckTest, RevisionsBelowSixHundredAreOlder)
{
   // The last two are the lowest 32-bit integer and a number below the 64-bit range. They must
   // still read as older, neither wrapping round to a large value nor passing silently like "not a
   // number".
   for (const char* revision : {"0", "-5", "-2147483648", "-99999999999999999999"}) {
      writeRecord(std::string("EditRevision=") + revision + "\n");
      ShellTest::AlertScript alerts("Cancel");
      EXPECT_FALSE(doEDXCompatibilityCheck()) << revision;
      ASSERT_EQ(alerts.count(), 1u) << revision;
      EXPECT_NE(alerts.texts()[0].find("OLDER version"), std::string::npos) << revision;
      EXPECT_NE(alerts.texts()[0].find("software (?\?)"), std::string::npos) << "default version name";
   }
}

TEST_F(LogFormatCheckTest, NewerFormatWithoutReasonsAsksWithEmptyReasons)
{
   // 604 is the first revision above the accepted range. With no History lines the whole paragraph
   // of reasons is left out, not shown empty.
   writeRecord("EditRevision=604\n");
   ShellTest::AlertScript alerts("Ok");
   EXPECT_TRUE(doEDXCompatibilityCheck());
   ASSERT_EQ(alerts.count(), 1u);
   EXPECT_EQ(alerts.texts()[0], "The logs contained in the current project space (" + baseFolder() +
                                   ") were created using a NEWER version of the SARN Fable software (?\?).\n\n"
                                   "Continue anyway?");
}

TEST_F(LogFormatCheckTest, NewerFormatListsTheReasonsUpToItsRevision)
{
   // Of the four entries two are listed: 605 has no text and 607 lies above the record's own
   // revision, 606. The file names 606 before 604, but the message has them in ascending order.
   writeRecord("CosmeticVersion=15.0\nHistory606=Bigger bins\nEditRevision=606\nHistory604=Clip colours\n"
               "History605=\nHistory607=Not yet\n");
   ShellTest::AlertScript alerts("Cancel");
   EXPECT_FALSE(doEDXCompatibilityCheck()) << "cancelled";
   ASSERT_EQ(alerts.count(), 1u);
   EXPECT_EQ(alerts.texts()[0], "The logs contained in the current project space (" + baseFolder() +
                                   ") were created using a NEWER version of the SARN Fable software (15.0).\n\n"
                                   "Logs created by 15.0 differ because : \n\n- Clip colours\n- Bigger bins\n\n"
                                   "Continue anyway?");
}

TEST_F(LogFormatCheckTest, RevisionSevenHundredRefusesWhateverTheAnswer)
{
   writeRecord("EditRevision=700\nCosmeticVersion=16.0\nHistory650=Other clips\n");
   ShellTest::AlertScript alerts("Ok");
   EXPECT_FALSE(doEDXCompatibilityCheck());
   ASSERT_EQ(alerts.count(), 1u);
   // The only button is Ok, and the result is false even though the script presses it: there is
   // nothing to agree to.
   EXPECT_EQ(alerts.buttons()[0], (std::vector<std::string>{"Ok"}));
   const std::string& text = alerts.texts()[0];
   EXPECT_NE(text.find("- Other clips\n\nThis version of software cannot continue"), std::string::npos) << text;
}

TEST_F(LogFormatCheckTest, HugeRevisionEndsAndListsItsReasons)
{
   // The revision exceeds 64 bits and one reason sits at the highest 32-bit integer, so the check
   // must neither overflow nor count endlessly on its way there, and must include that last
   // number. "0605" has a leading zero and is not taken for 605.
   writeRecord("EditRevision=99999999999999999999\nHistory604=First\nHistory2147483647=Last\nHistory0605=Not canonical\n");
   ShellTest::AlertScript alerts("Ok");
   EXPECT_FALSE(doEDXCompatibilityCheck()) << "a revision beyond every number is newer than 700";
   ASSERT_EQ(alerts.count(), 1u);
   const std::string& text = alerts.texts()[0];
   // The two reasons stand directly one after the other, so nothing was listed for the numbers
   // between them.
   EXPECT_NE(text.find("- First\n- Last\n\nThis version"), std::string::npos) << text;
   EXPECT_EQ(text.find("Not canonical"), std::string::npos);
}

} // namespace
