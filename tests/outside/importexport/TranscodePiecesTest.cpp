/*
 * Checks the steps from a media file to a rendered proxy: importing files as clips, rendering an
 * edit to a file, and finding and preparing the drive for the media. Imports start from a path
 * wrapped in a file description and end in a status and a list of edits; the render tests take
 * their edit from such an import. Several switches, among them edits per import, renders to fail,
 * drives offline and the preparing answer, are static and outlive a test, so each test puts them
 * back or uses them up. The journal is shared too and is cleared before calls are counted.
 */
#include "outside/editing/EditManager.h"
#include "outside/importexport/DiskManager.h"
#include "outside/importexport/Importer.h"
#include "outside/importexport/ProxyTask.h"
#include "outside/utility/Journal.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/TaskLog.h"
#include "support/Files.h"
#include "support/SoundFile.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using ZbTest::home;
using ZbTest::homeFile;
using ZbTest::readFile;
using ZbTest::wide;
using ZbTest::writeFile;

namespace {

// The path need not exist, as the failure tests rely on. Each call gives a fresh description, so
// metadata gathered for one import does not reach another.
Zb::Ptr<ImportFileInfoRep> describe(const std::string& path)
{
   return Zb::Ptr<ImportFileInfoRep>(new ImportFileInfoRep(wide(path), 0, Cookie(), 0, LightweightString<wchar_t>()));
}

} // namespace

TEST(Importer, AnExistingFileBecomesClipsNamedAfterIt)
{
   const std::string path = writeFile(homeFile("interview.mov"), ZbTest::wavBytes());
   Zb::Ptr<ImportFileInfoRep> file = describe(path);
   // Cleared just before the first recorded call, because the test compares the whole journal and
   // not only its end.
   Journal::clear();

   Importer::gatherMetadataForFile(file);
   EXPECT_TRUE(file->hasMetadata());

   Importer::setEditsPerImport(3);
   Importer importer{LoggerHandle()};
   EXPECT_EQ(importer.getStatus(), Importer::eNotStarted);
   importer.start(file);
   // Put back before any assertion can leave the test, so later imports make one edit again.
   Importer::setEditsPerImport(1);
   EXPECT_EQ(importer.getStatus(), Importer::eSucceeded);
   // Stops here on a wrong count, as the elements 0 and 1 are used below.
   ASSERT_EQ(importer.getEditsMade().size(), 3u);
   for (const EditPtr& edit : importer.getEditsMade()) {
      ASSERT_TRUE(edit);
      // The name is the file name without its folder and extension: interview.mov gives
      // "interview".
      EXPECT_EQ(edit->getName(), LightweightString<wchar_t>(L"interview"));
      EXPECT_TRUE(EditManager::exists(edit->getCookie())) << "a clip of the current project";
   }
   EXPECT_NE(importer.getEditsMade()[0]->getCookie(), importer.getEditsMade()[1]->getCookie());

   // Two lines in call order, each with the path as it was given. Setting the edits per import and
   // asking for the status leave no line.
   const std::vector<std::string> expected = {"Importer::gatherMetadataForFile(" + path + ")",
                                              "Importer::start(" + path + ")"};
   EXPECT_EQ(Journal::lines(), expected);
}

TEST(Importer, AMissingFileMakesNothingAndFails)
{
   Importer importer{LoggerHandle()};
   importer.start(describe(home() + "/absent.mov"));
   EXPECT_EQ(importer.getStatus(), Importer::eFailed);
   EXPECT_TRUE(importer.getEditsMade().empty());

   // A null description has to end as a failure like a missing file, on an importer that has
   // already failed once.
   importer.start(Zb::Ptr<ImportFileInfoRep>());
   EXPECT_EQ(importer.getStatus(), Importer::eFailed) << "no file at all";
}

// The importer reads the file: what the demuxer cannot take as media is no import, whatever
// its name says.
TEST(Importer, AFileThatIsNoMediaMakesNothingAndFails)
{
   std::string noise(4096, '\0');
   // A fixed seed gives the same noise on every run. The three shifts are a xorshift generator,
   // which would stay at zero for ever if started from zero.
   uint32_t state = 2463534242u;
   for (char& byte : noise) {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      byte = char(state);
   }
   std::filesystem::create_directories(homeFile("folder.mov"));
   // The files are written while this table is being built. A plain WAV header takes 44 bytes, so
   // the file cut to 30 ends before any sample.
   const struct
   {
      std::string path;
      const char* what;
   } cases[] = {
      {writeFile(homeFile("notes.txt"), "Shot list for Tuesday\n"), "plain text"},
      {writeFile(homeFile("empty.mov"), ""), "an empty file"},
      {writeFile(homeFile("short.wav"), ZbTest::wavBytes().substr(0, 30)), "a file cut short"},
      {writeFile(homeFile("words.mov"), "these are words, not pictures\n"), "words under a media name"},
      {writeFile(homeFile("noise.wav"), noise), "noise under a media name"},
      {homeFile("folder.mov"), "a folder named as media"},
   };
   for (const auto& c : cases) {
      // One importer for each case, so that neither a status nor edits carry over from the case
      // before.
      Importer importer{LoggerHandle()};
      importer.start(describe(c.path));
      EXPECT_EQ(importer.getStatus(), Importer::eFailed) << c.what;
      EXPECT_TRUE(importer.getEditsMade().empty()) << c.what;
   }
   Importer importer{LoggerHandle()};
   // The counterpart to words.mov: the same extension, but with sound bytes inside, is accepted.
   importer.start(describe(writeFile(homeFile("sound.mov"), ZbTest::wavBytes())));
   EXPECT_EQ(importer.getStatus(), Importer::eSucceeded) << "media is known by its content";
}

TEST(Importer, SeveralFilesImportWhollyOrNotAtAll)
{
   const std::string first = writeFile(homeFile("first.mov"), ZbTest::wavBytes());
   const std::string second = writeFile(homeFile("second.mp4"), ZbTest::wavBytes());
   const std::string absent = home() + "/absent.mov";
   struct Case
   {
      std::vector<std::string> files;
      Importer::eStatus status;
      std::vector<std::wstring> names; // of the edits made, in order
   };
   // The missing file stands once after and once before a good one, so the good one must yield no
   // edit in either order. An empty list counts as a failure.
   const Case cases[] = {
      {{first, second}, Importer::eSucceeded, {L"first", L"second"}},
      {{first, absent}, Importer::eFailed, {}},
      {{absent, second}, Importer::eFailed, {}},
      {{}, Importer::eFailed, {}},
   };
   for (const Case& c : cases) {
      std::vector<LightweightString<wchar_t>> paths;
      for (const std::string& file : c.files)
         paths.push_back(wide(file));
      const ImportItems items = Importer::buildImportListFromFileList(paths, nullptr, false);
      // The list keeps one item for each path, in order, even for a file that does not exist. The
      // loop below indexes both by the same i.
      ASSERT_EQ(items.size(), paths.size());
      for (size_t i = 0; i < paths.size(); ++i)
         EXPECT_EQ(items[i]->getPath(), paths[i]);

      Importer importer{LoggerHandle()};
      importer.startMultiFile(items);
      EXPECT_EQ(importer.getStatus(), c.status) << c.files.size();
      std::vector<std::wstring> names;
      for (const EditPtr& edit : importer.getEditsMade())
         names.push_back(ZbTest::wstring(edit->getName()));
      EXPECT_EQ(names, c.names);
   }
}

// Imports a sound file before each test to have an edit to render, with the parameters taken from
// that edit.
class ProxyRender : public ::testing::Test
{
protected:
   void SetUp() override
   {
      Importer importer{LoggerHandle()};
      importer.start(describe(writeFile(homeFile("take.mov"), ZbTest::wavBytes())));
      // A fatal failure in SetUp keeps the test body from running, so the tests can use edit_
      // without checking it.
      ASSERT_EQ(importer.getEditsMade().size(), 1u);
      edit_ = importer.getEditsMade()[0];
      ProxyTask::getProxyParams(edit_, params_);
   }

   EditPtr edit_;
   Zb::FileWriterParams params_;
   // Kept by the fixture so that a test can read the progress after the render; each test gets a
   // new fixture and so a new log.
   Zb::Ptr<TaskLog> log_{new TaskLog};
};

TEST_F(ProxyRender, WritesAFileDescribingTheEditAndReportsItsEnd)
{
   EXPECT_EQ(params_.fileType_, LightweightString<char>("proxy"));
   EXPECT_EQ(params_.frameRate_, edit_->getSourceFrameRate());

   const std::string out = home() + "/out.proxy";
   // Leaves text in the target first, so that a render which only added to the file would still
   // show "older".
   writeFile(homeFile("out.proxy"), "an older render that is replaced");
   EXPECT_EQ(ProxyTask::renderToFile(edit_, params_, wide(out), LoggerHandle(Zb::Ptr<iTaskLog>(log_))), 1);
   const std::string text = readFile(out);
   EXPECT_NE(text.find(std::string("edit ") + edit_->getCookie().asString().c_str()), std::string::npos) << text;
   EXPECT_NE(text.find("name take"), std::string::npos) << text;
   EXPECT_EQ(text.find("older"), std::string::npos) << "the file is replaced";
   EXPECT_EQ(log_->getProgress(), 1.0);
}

TEST_F(ProxyRender, FailsForAnUnwritablePathAnEmptyEditAndWhenAskedTo)
{
   const LoggerHandle log{Zb::Ptr<iTaskLog>(log_)};
   // Folders missing from the path are not made for the render; it returns 0, where a finished
   // render returns 1.
   EXPECT_EQ(ProxyTask::renderToFile(edit_, params_, wide(home() + "/no/such/folder/out"), log), 0);
   EXPECT_EQ(ProxyTask::renderToFile(EditPtr(), params_, wide(home() + "/empty.proxy"), log), 0);

   const std::string out = home() + "/asked.proxy";
   // Both forced failures are used up by the next two calls, which lets the third succeed and
   // leaves none for a later test.
   ProxyTask::failNextRenders(2);
   EXPECT_EQ(ProxyTask::renderToFile(edit_, params_, wide(out), log), 0);
   EXPECT_EQ(ProxyTask::renderToFile(edit_, params_, wide(out), log), 0);
   EXPECT_TRUE(readFile(out).empty()) << "a failed render writes nothing";
   EXPECT_EQ(ProxyTask::renderToFile(edit_, params_, wide(out), log), 1) << "the count has run out";
}

TEST(DiskManager, FindsTheTaskDriveByItsIdUnlessOffline)
{
   const Zb::Ptr<iDiskDrive> drive = DiskManager::getDriveForTask("import", true);
   ASSERT_TRUE(drive);
   const Zb::Ptr<MediaDrive> media = DiskManager::getDriveWithUniqueId(drive->getID());
   ASSERT_TRUE(media);
   EXPECT_EQ(media->getUniqueId(), drive->getID());
   EXPECT_FALSE(DiskManager::getDriveWithUniqueId("no such drive"));
   EXPECT_FALSE(DiskManager::getDriveWithUniqueId(""));

   // Offline hides the drive from both lookups, by task and by ID. The drive already held still
   // gives its ID, which the checks below use.
   DiskManager::setDrivesOffline(true);
   EXPECT_FALSE(DiskManager::getDriveForTask("import", true));
   EXPECT_FALSE(DiskManager::getDriveWithUniqueId(drive->getID()));
   DiskManager::setDrivesOffline(false);
   EXPECT_TRUE(DiskManager::getDriveWithUniqueId(drive->getID())) << "back online";
}

TEST(MediaDrive, PreparingIsRecordedAndAnswersWhatWasSet)
{
   const Zb::Ptr<iDiskDrive> drive = DiskManager::getDriveForTask("import", true);
   ASSERT_TRUE(drive);
   MediaDrive media(drive);
   // Cleared after the drive was looked up, so the journal holds only what the preparing calls
   // record.
   Journal::clear();
   EXPECT_TRUE(media.prepareForMedia());
   MediaDrive::setPreparesForMedia(false);
   EXPECT_FALSE(media.prepareForMedia());
   // Restored before the checks, because the answer is shared by all MediaDrive objects.
   MediaDrive::setPreparesForMedia(true);
   // The refused call is recorded like the accepted one, each with the drive's ID as its only
   // argument.
   EXPECT_EQ(Journal::count("MediaDrive::prepareForMedia"), 2u);
   EXPECT_EQ(Journal::entries().at(0).args, std::vector<std::string>{drive->getID().c_str()});
}
