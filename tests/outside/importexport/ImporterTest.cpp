/*
 * Tests three parts of Importer: the rate it gives to sound-only clips, the log and destination
 * drive it holds, and the way it joins files into items. The first two depend on the current
 * project, while the joining is tested with invented paths and with stream flags set by hand.
 */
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
   // Taken after the project's rate is set, since it is derived from it: 59.94 gives 60.
   const Importer::AudioSync sync = Importer::getInitialAudioSync();
   EXPECT_EQ(sync.getAudioSyncRate(), Zb::eFrameRate60);

   // No rate is given, so the clip starts with the project's 59.94. That differs from the sync's
   // 60, which makes the change by setUpAudioOnlyClip visible.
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
   // There is no destination until one is set; the importer does not pick a drive by itself.
   EXPECT_FALSE(importer.getDestination());

   const Zb::Ptr<iDiskDrive> drive = DiskManager::getDriveForTask("import", true);
   ASSERT_TRUE(drive);
   // Only the start is compared, because the project folder may lie deeper than the drive's path.
   EXPECT_TRUE(Zb::CurrentProject::getFolder().startsWith(drive->getPath().c_str()))
      << "the drive that holds the project";
   importer.setDestination(drive);
   EXPECT_EQ(importer.getDestination().get(), drive.get());
}

// Media of one folder and name join the one with video; what counts as the name is what is
// left without the file name's extension.
TEST(Importer, MediaOfOneNameJoinTheOneWithVideo)
{
   struct File {
      const wchar_t* path;
      bool video;
   };
   struct Case {
      const char* what;
      std::vector<File> files;
      // Number of items left after joining. For sources, 0 stands for a first item that was not
      // joined, and the format check is then skipped.
      size_t shown;
      size_t sources; // of the first item shown
   };
   // "a.b.wav" and "a.b.mov" both leave "a.b" and join, and so do "z" and "z.". ".mov" and ".wav"
   // leave no name and stay apart. With two pictures called "y" there is no single one for the
   // sound to join, so all three files remain.
   const Case cases[] = {
      {"sound beside its picture", {{L"/m/clip.mov", true}, {L"/m/clip.wav", false}, {L"/m/clip.aif", false}}, 1, 3},
      {"dots inside the name", {{L"/m/a.b.wav", false}, {L"/m/a.b.mov", true}}, 1, 2},
      {"names that are only an extension", {{L"/m/.mov", true}, {L"/m/.wav", false}}, 2, 0},
      {"another folder", {{L"/m/x.mov", true}, {L"/n/x.wav", false}}, 2, 0},
      {"two pictures", {{L"/m/y.mov", true}, {L"/m/y.mp4", true}, {L"/m/y.wav", false}}, 3, 0},
      {"a trailing dot", {{L"/m/z", true}, {L"/m/z.", false}}, 1, 2},
      {"no picture", {{L"/m/s.wav", false}, {L"/m/s.aif", false}}, 2, 0},
   };
   for (const Case& c : cases) {
      ImportItems items;
      for (const File& file : c.files) {
         Zb::Ptr<ImportFileInfoRep> item(new ImportFileInfoRep(LightweightString<wchar_t>(file.path)));
         item->setImportFormat(eImportMediaFile);
         item->setImportability(eImportable);
         // A file has either picture or sound here, never both.
         item->setStreams(file.video, !file.video);
         items.push_back(item);
      }
      const ImportItems shown = Importer::coalesceItems(items);
      // Must stop the test on a mismatch, because the next line reads the first item.
      ASSERT_EQ(shown.size(), c.shown) << c.what;
      EXPECT_EQ(shown[0]->getSourceFile(0).size(), c.sources) << c.what;
      if (c.sources) {
         EXPECT_EQ(shown[0]->getImportFormat(), eImportMultiSource) << c.what;
      }
   }
}
