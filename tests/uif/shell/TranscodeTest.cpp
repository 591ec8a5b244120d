/*
 * Runs the -transcode command inside the test process, from the command line to the files on disk,
 * and checks the output names and the progress printing on their own. The fixture builds the
 * StartEnv, calls transcode() and captures standard error; the tests then look at the console
 * lines, the files in the folder and the journal, which counts calls. Failures are staged through
 * process-wide switches on the importer, the proxy task and the drives, so these have to be put
 * back after use, and the journal is cleared before anything is counted.
 */
#include "outside/importexport/DiskManager.h"
#include "outside/importexport/Importer.h"
#include "outside/importexport/MediaDrive.h"
#include "outside/importexport/ProxyTask.h"
#include "outside/utility/Framework.h"
#include "outside/utility/Journal.h"
#include "outside/utility/StartEnv.h"
#include "outside/utility/iTaskLog.h"
#include "support/Files.h"
#include "support/SoundFile.h"
#include "support/OnExit.h"
#include "uif/shell/Transcode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A transcode command line as the process's parser, with an input file that exists.
class TranscodeTest : public testing::Test
{
protected:
   void SetUp() override
   {
      folder_ = ZbTest::homeFile("transcode");
      // The input is real sound data under a movie name, enough for the import to succeed.
      input_ = ZbTest::writeFile((folder_ / "take1.mov").string(), ZbTest::wavBytes());
      output_ = (folder_ / "proxy.mov").string();
      Journal::clear();
   }

   void TearDown() override
   {
      // A hook may refer to a local variable of the test that set it, so it is removed before
      // anything else happens.
      setExitHook(ExitHook());
      // What the tests change for the rest of the process: the edits of an import, the renders
      // asked to fail, the drives, and the files.
      Importer::setEditsPerImport(1);
      ProxyTask::failNextRenders(0);
      DiskManager::setDrivesOffline(false);
      fs::remove_all(folder_);
   }

   // Builds the environment from the arguments after the program name, which is added here. It can
   // be called again within a test to replace the command line.
   void commandLine(std::vector<std::wstring> args)
   {
      args.insert(args.begin(), L"fable");
      args_ = args;
      // The pointers lead into the strings of args_, so they are gathered only once args_ has its
      // final contents; growing it later would leave them dangling.
      pointers_.clear();
      for (std::wstring& arg : args_)
         pointers_.push_back(arg.data());
      env_ = std::make_unique<StartEnv>(int(pointers_.size()), pointers_.data(), nullptr);
   }

   void standardCommandLine()
   {
      commandLine({L"-transcode", L"proxy", L"-in", widen(input_), L"-out", widen(output_)});
   }

   // Each byte becomes one wide character, so this suits ASCII text only.
   static std::wstring widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }

   // Runs the transcode; the console lines it wrote.
   std::string run(bool& result)
   {
      testing::internal::CaptureStderr();
      result = transcode();
      return testing::internal::GetCapturedStderr();
   }

   fs::path folder_;
   std::string input_;
   std::string output_;
   std::vector<std::wstring> args_;
   std::vector<wchar_t*> pointers_;
   // Declared last and therefore destroyed first, before the strings and pointers it was built
   // from.
   std::unique_ptr<StartEnv> env_;
};

// Counts matches that do not overlap, as the search resumes behind each one: "aaaa" holds "aa"
// twice. The part must not be empty, or the search would never move on.
size_t occurrences(const std::string& text, const std::string& part)
{
   size_t n = 0;
   for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
      ++n;
   return n;
}

} // namespace

TEST(TranscodeOutputPath, NumbersFurtherEditsBesideTheOutput)
{
   // Index 0 keeps the path, and index n puts n + 1 before the last extension, so 9 gives _10. A
   // dot in a folder name or at the start of the file name begins no extension: a.b/out and
   // .hidden take the number at their end.
   const struct
   {
      const wchar_t* path;
      unsigned index;
      const wchar_t* expected;
   } cases[] = {
      {L"/tmp/out.mov", 0, L"/tmp/out.mov"},      {L"/tmp/out.mov", 1, L"/tmp/out_2.mov"},
      {L"/tmp/out.mov", 9, L"/tmp/out_10.mov"},   {L"/tmp/out", 1, L"/tmp/out_2"},
      {L"/tmp/a.b/out", 2, L"/tmp/a.b/out_3"},    {L"/tmp/.hidden", 1, L"/tmp/.hidden_2"},
      {L"out.tar.gz", 1, L"out.tar_2.gz"},
   };
   for (const auto& c : cases)
      EXPECT_EQ(transcodeOutputPath(c.path, c.index), LightweightString<wchar_t>(c.expected))
         << "path " << c.index;
}

TEST_F(TranscodeTest, EveryEditOfTheImportRendersToItsOwnFile)
{
   standardCommandLine();
   Importer::setEditsPerImport(3);

   bool result = false;
   const std::string console = run(result);

   EXPECT_TRUE(result);
   EXPECT_FALSE(transcodeFailed());
   EXPECT_EQ(occurrences(console, "Transcode - success\n"), 3u);
   for (const char* name : {"proxy.mov", "proxy_2.mov", "proxy_3.mov"})
      EXPECT_TRUE(fs::exists(folder_ / name)) << name;
   EXPECT_EQ(Journal::count("ProxyTask::renderToFile"), 3u);
   // Metadata belongs to the input file, so it is gathered once however many edits the import
   // makes.
   EXPECT_EQ(Journal::count("Importer::gatherMetadataForFile"), 1u);
}

TEST_F(TranscodeTest, AFailedRenderIsReportedAndTheNextEditStillRenders)
{
   standardCommandLine();
   Importer::setEditsPerImport(2);
   ProxyTask::failNextRenders(1);

   bool result = true;
   const std::string console = run(result);

   // One failed edit makes the whole run fail, even though the other one rendered.
   EXPECT_FALSE(result);
   EXPECT_TRUE(transcodeFailed()) << "the exit code tells of the failure";
   const size_t failed = console.find("Transcode - failed\n");
   const size_t succeeded = console.find("Transcode - success\n");
   ASSERT_NE(failed, std::string::npos);
   ASSERT_NE(succeeded, std::string::npos);
   EXPECT_LT(failed, succeeded) << "the first edit failed, the second rendered";
   EXPECT_FALSE(fs::exists(output_));
   // The second edit keeps its own number although the first file was never made.
   EXPECT_TRUE(fs::exists(folder_ / "proxy_2.mov"));
}

TEST_F(TranscodeTest, NothingIsImportedWithoutAReadyDrive)
{
   const struct
   {
      bool offline;
      bool ready;
      const char* what;
   } cases[] = {{true, true, "no drive for the import"}, {false, false, "a drive that does not get ready"}};
   for (const auto& c : cases) {
      standardCommandLine();
      DiskManager::setDrivesOffline(c.offline);
      MediaDrive::setPreparesForMedia(c.ready);
      // Restores the drives at the end of each pass, also when a check fails. TearDown() resets
      // only the offline switch, so the ready switch depends on this guard.
      const ZbTest::OnExit readyDrives([] {
         DiskManager::setDrivesOffline(false);
         MediaDrive::setPreparesForMedia(true);
      });
      // The counts add up over the passes unless the journal is emptied for each case.
      Journal::clear();

      bool result = true;
      const std::string console = run(result);

      EXPECT_FALSE(result) << c.what;
      EXPECT_EQ(Journal::count("Importer::start"), 0u) << c.what;
      EXPECT_EQ(console.find("Transcode"), std::string::npos) << c.what << ": nothing is printed";
   }
}

TEST_F(TranscodeTest, AnImportThatFailsRendersNothing)
{
   // The file missing.mov is never written, so the import is started, fails, and leaves nothing to
   // render.
   commandLine({L"-transcode", L"proxy", L"-in", widen((folder_ / "missing.mov").string()), L"-out", widen(output_)});

   bool result = true;
   const std::string console = run(result);

   EXPECT_FALSE(result);
   EXPECT_EQ(Journal::count("Importer::start"), 1u);
   EXPECT_EQ(Journal::count("ProxyTask::renderToFile"), 0u);
   EXPECT_EQ(console.find("Transcode"), std::string::npos);
}

TEST_F(TranscodeTest, AnInputThatIsNoMediaFailsAndWritesNothing)
{
   // A folder with a media file's name, to show that the extension alone does not make an input
   // acceptable.
   fs::create_directories(folder_ / "folder.mov");
   const struct
   {
      std::string path;
      const char* what;
   } cases[] = {
      {ZbTest::writeFile((folder_ / "notes.txt").string(), "Shot list for Tuesday\n"), "plain text"},
      {ZbTest::writeFile((folder_ / "empty.mov").string(), ""), "an empty file"},
      {ZbTest::writeFile((folder_ / "words.mov").string(), "these are words\n"), "words under a media name"},
      {(folder_ / "folder.mov").string(), "a folder"},
   };
   for (const auto& c : cases) {
      commandLine({L"-transcode", L"mov", L"-in", widen(c.path), L"-out", widen(output_)});
      bool result = true;
      const std::string console = run(result);
      EXPECT_FALSE(result) << c.what;
      EXPECT_TRUE(transcodeFailed()) << c.what;
      EXPECT_EQ(console.find("Transcode"), std::string::npos) << c.what << ": no success line";
      EXPECT_FALSE(fs::exists(output_)) << c.what << ": nothing written";
   }
}

TEST_F(TranscodeTest, AMissingFileNameAsksForHelpAndRendersNothing)
{
   // The first line lacks the input, the second the output.
   const std::vector<std::vector<std::wstring>> lines = {
      {L"-transcode", L"proxy", L"-out", L"x.mov"},
      {L"-transcode", L"proxy", L"-in", L"x.mov"},
   };
   for (const auto& line : lines) {
      unsigned helpExits = 0;
      // Adds 1 for an exit that asks for help and 0 for any other reason. The counter is held by
      // reference, so the hook must not outlive the pass: the next pass replaces it and TearDown()
      // removes the last one.
      setExitHook([&helpExits](eExitReason reason, const LightweightString<char>&) { helpExits += reason == eExitHelp; });
      commandLine(line);
      Journal::clear();

      bool result = true;
      run(result);

      EXPECT_EQ(helpExits, 1u);
      EXPECT_FALSE(result);
      EXPECT_EQ(Journal::count("Importer::start"), 0u);
   }
}

TEST(TranscodeProgress, PrintsWholePercentagesOfProgressOnly)
{
   // The percentage is cut down, not rounded: 0.999 is 99.9 % and prints as 99, so 100 is kept for
   // work that is complete.
   const struct
   {
      float fraction;
      const char* printed;
   } cases[] = {{0.999f, "99 %\n"}, {0.0f, "0 %\n"}, {1.0f, "100 %\n"}, {0.5f, "50 %\n"}};
   for (const auto& c : cases) {
      NotifyMsg message("TaskLogProgress",
                        Zb::Ptr<iObject>(new ProgressReportClient::ProgressSnapshot(c.fraction, L"rendering")));
      // Progress goes to standard output, unlike the success and failure lines, which run() reads
      // from standard error.
      testing::internal::CaptureStdout();
      EXPECT_EQ(LogHandler::instance().handleTaskProgress(message), 0);
      EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed) << c.fraction;
   }
   testing::internal::CaptureStdout();
   LogHandler::instance().handleTaskProgress(NotifyMsg("TaskLogLine"));
   EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "other messages are ignored";
   EXPECT_EQ(&LogHandler::instance(), &LogHandler::instance());
}
