#include "outside/importexport/Importer.h"

#include "outside/editing/CurrentProject.h"
#include "outside/editing/EditManager.h"
#include "outside/importexport/DiskManager.h"
#include "outside/utility/TaskLog.h"
#include "support/CurrentProjectGuard.h"
#include "support/Files.h"
#include "support/Text.h"

#include <gtest/gtest.h>

TEST(Importer, SoundOnlyClipsAreCountedInTheProjectsAudioRate)
{
   // A project of the test's own, whose rate and clips stay there.
   const ZbTest::CurrentProjectGuard project;
   ASSERT_TRUE(Zb::CurrentProject::setFolder(ZbTest::wide(ZbTest::homeFile("audio-rate"))));
   ASSERT_TRUE(Zb::CurrentProject::setFrameRate(Zb::eFrameRate59_94));
   const Importer::AudioSync sync = Importer::getInitialAudioSync();
   EXPECT_EQ(sync.getAudioSyncRate(), Zb::eFrameRate60);

   const EditModifier clip = EditManager::makeNewClip(0, 2, 185, Zb::eFrameRateNone, Cookie());
   ASSERT_TRUE(clip);
   EXPECT_EQ(clip->getSourceFrameRate(), Zb::eFrameRate59_94);
   EXPECT_TRUE(setUpAudioOnlyClip(clip.getEdit(), sync));
   EXPECT_TRUE(clip->isAudioOnly());
   EXPECT_EQ(clip->getSourceFrameRate(), Zb::eFrameRate60);

   EXPECT_FALSE(setUpAudioOnlyClip(EditPtr(), sync));
   EXPECT_FALSE(setUpAudioOnlyClip(clip.getEdit(), Importer::AudioSync())) << "a sync without a rate";
}

TEST(Importer, KeepsItsLogAndTheDriveOfTheProject)
{
   Zb::Ptr<TaskLog> log(new TaskLog);
   Importer importer{LoggerHandle(Zb::Ptr<iTaskLog>(log))};
   EXPECT_EQ(importer.getLog().getLog().get(), log.get());
   EXPECT_FALSE(importer.getDestination());

   const Zb::Ptr<iDiskDrive> drive = DiskManager::getDriveForTask("import", true);
   ASSERT_TRUE(drive);
   EXPECT_TRUE(Zb::CurrentProject::getFolder().startsWith(drive->getPath().c_str()))
      << "the drive that holds the project";
   importer.setDestination(drive);
   EXPECT_EQ(importer.getDestination().get(), drive.get());
}
