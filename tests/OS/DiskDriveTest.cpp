/*
 * Tests disk drive objects obtained in three ways: opened by a path, listed by type, and found
 * again by their ID. The path cases compare a drive with the file system that holds the test
 * folder, including a path that does not exist. The last test walks the volumes through the
 * platform's own calls and checks how that walk ends.
 */
#include "OS/Mac/DiskDrive.h"

#include "FileTestFolder.h"
#include "OS/Mac/FileManager.h"
#include "OS/iOperatingSystem.h"
#include "platform/CoreServices/Volumes.h"

#include <gtest/gtest.h>

#include <sys/statvfs.h>
#include <vector>

using ZbTest::narrow;
using ZbTest::writeFile;

namespace {

iFileManager* files()
{
   return OS()->fileMgr();
}

using DiskDriveTest = FileTestFolder;

TEST_F(DiskDriveTest, DriveOfAFolderKeepsItsPathAndReportsItsFileSystem)
{
   Zb::Ptr<iDiskDrive> drive = files()->openDrive(name(""));
   ASSERT_TRUE(drive);
   EXPECT_EQ(narrow(drive->getPath()), folder_ + "/");
   EXPECT_EQ(drive->getType(), iDiskDrive::eInternal);
   EXPECT_EQ(std::string(drive->getID().c_str()), folder_ + "/") << "the id is the UTF-8 path";
   EXPECT_EQ(narrow(drive->getDescription()), folder_ + "/");

   struct statvfs info;
   ASSERT_EQ(statvfs(folder_.c_str(), &info), 0);
   // The sector size is the file system's fragment size, and the capacity must be a whole number
   // of such units.
   EXPECT_EQ(drive->getSectorSize(), uint32_t(info.f_frsize));
   EXPECT_GT(drive->getCapacity(), 0u);
   EXPECT_LE(drive->getFreeSpace(), drive->getCapacity());
   EXPECT_EQ(drive->getCapacity() % drive->getSectorSize(), 0u);

   EXPECT_TRUE(drive->isPresent());
   EXPECT_TRUE(drive->isMounted());
   EXPECT_FALSE(drive->isVirtual());
   EXPECT_FALSE(drive->isSystemDrive());
   EXPECT_FALSE(drive->mount());
}

TEST_F(DiskDriveTest, DriveOfAFileStandsForItsFolder)
{
   writeFile(path("clip.mov"), "x");
   Zb::Ptr<iDiskDrive> drive = files()->openDrive(name("clip.mov"));
   EXPECT_EQ(narrow(drive->getPath()), folder_ + "/");
   EXPECT_EQ(std::string(drive->getID().c_str()), folder_ + "/");
   // Path and ID are cut back to the folder with its closing separator, while the description
   // keeps the file name.
   EXPECT_EQ(narrow(drive->getDescription()), path("clip.mov")) << "the description is the path as given";
}

TEST_F(DiskDriveTest, UnreadablePathGivesNoSpaceAndDefaultSectorSize)
{
   // Nothing exists at this path, so it is kept whole, without a closing separator, and the size
   // queries fall back to 0, 0 and 512.
   Zb::Ptr<iDiskDrive> drive = files()->openDrive(name("missing/deeper"));
   ASSERT_TRUE(drive) << "opening a drive never fails";
   EXPECT_EQ(narrow(drive->getPath()), path("missing/deeper"));
   EXPECT_EQ(drive->getFreeSpace(), 0u);
   EXPECT_EQ(drive->getCapacity(), 0u);
   EXPECT_EQ(drive->getSectorSize(), 512u);
}

TEST(DiskDrive, SetDescriptionReplacesTheDescription)
{
   // Built directly, a drive keeps the type it was given.
   DiskDrive drive(L"/", iDiskDrive::eRemovable);
   drive.setDescription(L"Media");
   EXPECT_EQ(std::wstring(drive.getDescription().c_str()), L"Media");
   EXPECT_EQ(drive.getType(), iDiskDrive::eRemovable);
}

TEST(DiskDrives, ListedDrivesAreFoldersOfTypeOneAndFoundByTheirID)
{
   for (const auto type : {iDiskDrive::eInternal, iDiskDrive::eRemovable, iDiskDrive::eOther}) {
      // Starts with one null entry to show that getDiskDrives() appends to the vector instead of
      // replacing its content.
      std::vector<Zb::Ptr<iDiskDrive>> drives(1);
      files()->getDiskDrives(type, drives);
      ASSERT_FALSE(drives.empty());
      EXPECT_FALSE(drives[0]) << "existing entries stay";
      // Removes the null entry again, so the size compares with the count and the loop meets only
      // real drives.
      drives.erase(drives.begin());
      EXPECT_EQ(files()->getNumDiskDrives(type), drives.size());
      for (const auto& drive : drives) {
         const std::wstring path = drive->getPath().c_str();
         EXPECT_EQ(drive->getType(), iDiskDrive::eInternal) << "every listed drive carries type 1";
         ASSERT_FALSE(path.empty());
         EXPECT_EQ(path.back(), L'/');
         // The root's path already ends in a separator, so adding one regardless would give "//".
         EXPECT_NE(path.substr(0, 2), L"//") << "the root folder gets no second separator";
         EXPECT_FALSE(drive->getDescription().empty()) << "the volume's name";
         // The ID alone must lead back to the same folder, which lets a drive be found again
         // later.
         Zb::Ptr<iDiskDrive> found = files()->openDriveByID(drive->getID());
         ASSERT_TRUE(found);
         EXPECT_EQ(std::wstring(found->getPath().c_str()), path);
      }
   }
}

TEST(DiskDrives, OpenDriveByUnknownIDIsNull)
{
   EXPECT_FALSE(files()->openDriveByID("/no/such/volume/"));
   EXPECT_FALSE(files()->openDriveByID(""));
}

TEST(Volumes, WalkEndsWithNoSuchVolumeAndEveryVolumeHasParameters)
{
   // Volume indexes start at 1 and are tried in turn until the call answers nsvErr, so the number
   // of volumes need not be known beforehand.
   ItemCount index = 1;
   for (;; ++index) {
      FSVolumeRefNum volume = kFSInvalidVolumeRefNum;
      HFSUniStr255 name{};
      FSRef root{};
      const OSErr error = FSGetVolumeInfo(kFSInvalidVolumeRefNum, index, &volume, kFSVolInfoNone, nullptr, &name, &root);
      if (error == nsvErr)
         break;
      ASSERT_EQ(error, noErr);
      EXPECT_GT(name.length, 0u);
      GetVolParmsInfoBuffer parameters{};
      ASSERT_EQ(FSGetVolumeParms(volume, &parameters, sizeof parameters), noErr);
      ASSERT_NE(parameters.vMDeviceID, nullptr);
      uint8_t mountPoint[4096];
      ASSERT_EQ(FSRefMakePath(&root, mountPoint, sizeof mountPoint), noErr);
      EXPECT_EQ(mountPoint[0], '/');
      // Stops the test if the end marker does not come, as the loop has no other limit.
      ASSERT_LT(index, 10000u) << "the walk ends";
   }
   GetVolParmsInfoBuffer parameters{};
   EXPECT_EQ(FSGetVolumeParms(1, &parameters, sizeof parameters), nsvErr) << "references are negative";
   // One step further past the end still gives nsvErr and does not start over; the outputs may be
   // null here.
   EXPECT_EQ(FSGetVolumeInfo(kFSInvalidVolumeRefNum, index + 1, nullptr, kFSVolInfoNone, nullptr, nullptr, nullptr),
             nsvErr);
}

} // namespace
