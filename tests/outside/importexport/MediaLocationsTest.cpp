/*
 * Checks how media locations, folders listed under single-letter identifiers, are kept in a JSON
 * file, read back and chosen for a task. The tests drive DiskManager's static functions, so the
 * list and the choices are state shared by the whole process, and reloadMediaLocations plays the
 * part of a restart by reading the file again. Results are compared as rows of identifier, name
 * and folder, or as the path of the drive a task is given.
 */
#include "outside/importexport/DiskManager.h"
#include "support/Files.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using ZbTest::homeFile;
using ZbTest::narrow;
using ZbTest::readFile;
using ZbTest::wide;
using ZbTest::writeFile;

namespace {

class MediaLocations : public ::testing::Test
{
protected:
   // A location left by another test would take a letter and shift the identifiers expected here,
   // which start at A.
   void SetUp() override { DiskManager::clearMediaLocations(); }
   void TearDown() override { DiskManager::clearMediaLocations(); }

   // A real folder in the test's HOME.
   static std::string folder(const std::string& name)
   {
      const std::string path = homeFile("locations/" + name);
      std::filesystem::create_directories(path);
      return path;
   }

   static std::string file() { return narrow(DiskManager::getMediaLocationsFilePath()); }

   // Holds values instead of drive pointers, so a list taken before a reload can be compared with
   // one built from new drives, order included.
   struct Row
   {
      char id;
      std::string name;
      std::string folder;
      bool operator==(const Row&) const = default;
   };
   static std::vector<Row> rows()
   {
      std::vector<Row> out;
      for (const Zb::Ptr<MediaDrive>& drive : DiskManager::volumes())
         out.push_back({drive->getDriveId(), narrow(drive->getUserName(false)), narrow(drive->getLocation(0))});
      return out;
   }
};


} // namespace

TEST_F(MediaLocations, SurviveARestartWithTheirIdentifiersNamesAndOrder)
{
   const std::string cards = folder("Cards"), archive = folder("Archive"), gone = folder("Gone");
   ASSERT_TRUE(DiskManager::addMediaLocation(wide(cards)));
   ASSERT_TRUE(DiskManager::addMediaLocation(wide(archive)));
   ASSERT_TRUE(DiskManager::addMediaLocation(wide(gone)));
   // Archive held B, so its removal leaves a gap between A and C. Adding it again fills the gap
   // but appends the row, which gives the order A, C, B.
   ASSERT_TRUE(DiskManager::removeMediaLocation(wide(archive)));
   ASSERT_TRUE(DiskManager::renameMediaLocation('A', L"Camera cards"));
   ASSERT_TRUE(DiskManager::addMediaLocation(wide(archive))) << "takes the free identifier B again";
   const std::vector<Row> before = rows();
   ASSERT_EQ(before.size(), 3u);

   EXPECT_EQ(readFile(file()), "{\"locations\":[{\"id\":\"A\",\"name\":\"Camera cards\",\"folder\":\"" + cards +
                                  "\"},{\"id\":\"C\",\"name\":\"Gone\",\"folder\":\"" + gone +
                                  "\"},{\"id\":\"B\",\"name\":\"Archive\",\"folder\":\"" + archive + "\"}]}");

   // Only the folder on disk goes; its entry for C is still in the file.
   std::filesystem::remove(gone);
   DiskManager::reloadMediaLocations();
   EXPECT_TRUE(rows() == before) << "the same rows after a restart";
   const Zb::Ptr<MediaDrive> offline = DiskManager::getDriveWithUniqueId('C');
   ASSERT_TRUE(offline) << "a folder that is gone stays listed";
   EXPECT_EQ(offline->getCapacityBytes(), 0u) << "with no space";
   EXPECT_GT(DiskManager::getDriveWithUniqueId('A')->getCapacityBytes(), 0u);
   EXPECT_FALSE(DiskManager::addMediaLocation(wide(cards))) << "a read location is still one location";
   // A, B and C came from the file, so the fourth location has to get D, found at index 3.
   ASSERT_TRUE(DiskManager::addMediaLocation(wide(folder("More"))));
   EXPECT_EQ(DiskManager::get_drive(3), 'D') << "new identifiers avoid the read ones";

   // Clearing has to reach the file too, or the reload would bring the four locations back.
   DiskManager::clearMediaLocations();
   DiskManager::reloadMediaLocations();
   EXPECT_TRUE(DiskManager::volumes().empty()) << "forgetting them all is kept too";
}

TEST_F(MediaLocations, AFileThatCannotBeReadGivesNoLocationsAndEntriesThatCannotBeOnesAreLeftOut)
{
   const std::string cards = folder("Cards");
   struct Case
   {
      const char* what;
      std::string text;
      std::vector<Row> expected;
   };
   // In the last case 3 is no object, "0" no letter, "AB" too long and the first Q has no folder.
   // The second Q is taken, its empty name replaced by the folder's own, Cards. The third Q
   // repeats an identifier and R repeats a folder.
   const Case cases[] = {
      {"cut short", "{\"locations\":[{\"id\":\"A\",\"name\":\"x\",\"fol", {}},
      {"not an object", "[1,2]", {}},
      {"no list", "{\"locations\":7}", {}},
      {"bad entries",
       "{\"locations\":[3,{\"id\":\"0\",\"folder\":\"/a\"},{\"id\":\"AB\",\"folder\":\"/a\"},{\"id\":\"Q\"},"
       "{\"id\":\"Q\",\"name\":\"\",\"folder\":\"" +
          cards +
          "\"},{\"id\":\"Q\",\"folder\":\"/b\"},{\"id\":\"R\",\"folder\":\"" + cards + "\"}]}",
       {{'Q', "Cards", cards}}},
   };
   for (const Case& c : cases) {
      writeFile(file(), c.text);
      DiskManager::reloadMediaLocations();
      EXPECT_TRUE(rows() == c.expected) << c.what;
      EXPECT_EQ(readFile(file()), c.text) << c.what << ": reading never rewrites the file";
   }
}

TEST_F(MediaLocations, ATaskTakesTheLocationChosenForItWhileThatIsThere)
{
   // A destructor runs even when a failed ASSERT leaves the test early, so the choice never
   // reaches another test.
   struct ForgetChoice
   {
      ~ForgetChoice() { DiskManager::setDriveForTask("import", kNoDrive); }
   } forget;
   const auto driveOf = [](const char* task) {
      const Zb::Ptr<iDiskDrive> drive = DiskManager::getDriveForTask(task, true);
      return drive ? narrow(drive->getPath()) : std::string("(none)");
   };
   // What a task gets without a choice depends on the machine, so the fallbacks below are compared
   // with this value.
   const std::string unchosen = driveOf("import");
   const std::string cards = folder("Cards"), archive = folder("Archive");
   ASSERT_TRUE(DiskManager::addMediaLocation(wide(cards)));
   ASSERT_TRUE(DiskManager::addMediaLocation(wide(archive)));
   EXPECT_EQ(driveOf("import"), unchosen) << "locations alone change nothing";

   DiskManager::setDriveForTask("import", 'B');
   EXPECT_EQ(driveOf("import"), archive);
   EXPECT_EQ(driveOf("render"), unchosen) << "other tasks keep theirs";
   const Zb::Ptr<MediaDrive> found = DiskManager::getDriveWithUniqueId(DiskManager::getDriveForTask("import", false)->getID());
   ASSERT_TRUE(found) << "callers find the chosen drive as a media drive";
   EXPECT_EQ(found->getDriveId(), 'B');
   // Being offline outranks a choice whose folder exists. The check is an EXPECT, so the drives
   // come back online even if it fails.
   DiskManager::setDrivesOffline(true);
   EXPECT_FALSE(DiskManager::getDriveForTask("import", true)) << "offline: no drive";
   DiskManager::setDrivesOffline(false);

   // The choice is not made again below, so it has to survive the time its folder is missing.
   std::filesystem::remove(archive);
   EXPECT_EQ(driveOf("import"), unchosen) << "a folder that is gone falls back";
   std::filesystem::create_directories(archive);
   EXPECT_EQ(driveOf("import"), archive) << "and is taken again when it is back";

   ASSERT_TRUE(DiskManager::removeMediaLocation(wide(archive)));
   EXPECT_EQ(driveOf("import"), unchosen) << "a removed location falls back";
   // Other now gets the letter B. A choice remembered by its letter alone would wrongly lead to
   // it.
   ASSERT_TRUE(DiskManager::addMediaLocation(wide(folder("Other"))));
   ASSERT_TRUE(DiskManager::getDriveWithUniqueId('B')) << "the freed identifier names another folder";
   EXPECT_EQ(driveOf("import"), unchosen) << "which was never chosen";

   DiskManager::setDriveForTask("import", 'A');
   EXPECT_EQ(driveOf("import"), cards);
   DiskManager::setDriveForTask("import", kNoDrive);
   EXPECT_EQ(driveOf("import"), unchosen) << "no drive chosen: as before";
}
