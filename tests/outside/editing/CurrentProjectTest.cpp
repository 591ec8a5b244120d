/*
 * Checks the current project: which folder stands in before one is entered, how its frame rate
 * sets the default audio rate, and how temporaries of interrupted saves are cleared away. The
 * project is state shared by the whole process, so tests that enter one hold a guard and use a
 * folder of their own. Two smaller tests cover the base of a frame rate and the fields of a log
 * attribute.
 */
#include "outside/editing/CurrentProject.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "misc/PathsLite.h"
#include "outside/editing/LogAttribute.h"
#include "support/CurrentProjectGuard.h"
#include "support/Files.h"
#include "support/Text.h"
#include "outside/utility/FileData.h"
#include "OS/TemporaryFiles.h"

#include <filesystem>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

TEST(FrameRate, TheBaseRateOfA1001RateIsItsWholeRate)
{
   // The first three are 1001 rates and map to 24, 30 and 60. Rates that are already whole map to
   // themselves, and so does the value for no rate.
   const std::pair<Zb::FrameRate, Zb::FrameRate> cases[] = {
      {Zb::eFrameRate23_976, Zb::eFrameRate24}, {Zb::eFrameRate29_97, Zb::eFrameRate30},
      {Zb::eFrameRate59_94, Zb::eFrameRate60},  {Zb::eFrameRate25, Zb::eFrameRate25},
      {Zb::eFrameRate100, Zb::eFrameRate100},   {Zb::eFrameRateNone, Zb::eFrameRateNone},
   };
   for (const auto& [rate, base] : cases)
      EXPECT_EQ(Zb::getBaseFrameRate(rate), base) << int(rate);
}

TEST(CurrentProject, BeforeAnyProjectTheLobbyFolderOfTheUserDataIsCurrent)
{
   // The one folder set in this test is refused, so the current folder must read the same before
   // and after.
   const LightweightString<wchar_t> folder = Zb::CurrentProject::getFolder();
   EXPECT_EQ(folder, Zb::PathsLite::getUserDataPath() + L"Lobby/");
   EXPECT_TRUE(OS()->fileMgr()->fileExists(folder));
   EXPECT_FALSE(Zb::CurrentProject::setFolder(L"")) << "an empty folder is no project";
   EXPECT_EQ(Zb::CurrentProject::getFolder(), folder);
}

TEST(CurrentProject, TheDefaultAudioFrameRateIsTheBaseOfTheProjectsRate)
{
   // A project of the test's own, whose settings stay there.
   const ZbTest::CurrentProjectGuard project;
   ASSERT_TRUE(Zb::CurrentProject::setFolder(ZbTest::wide(ZbTest::homeFile("rates"))));
   EXPECT_EQ(Zb::CurrentProject::getFrameRate(), Zb::eFrameRate25) << "a project without settings";
   EXPECT_EQ(Zb::CurrentProject::getDefaultAudioFrameRate(), Zb::eFrameRate25);
   // 29.97 is chosen because its base differs from it: the project must report 29.97 while the
   // audio default becomes 30. At 25 both would be the same.
   ASSERT_TRUE(Zb::CurrentProject::setFrameRate(Zb::eFrameRate29_97));
   EXPECT_EQ(Zb::CurrentProject::getFrameRate(), Zb::eFrameRate29_97);
   EXPECT_EQ(Zb::CurrentProject::getDefaultAudioFrameRate(), Zb::eFrameRate30);
   EXPECT_FALSE(Zb::CurrentProject::setFrameRate(Zb::FrameRate(7))) << "not one of the editor's rates";
   // The refused value must not replace the rate set before.
   EXPECT_EQ(Zb::CurrentProject::getFrameRate(), Zb::eFrameRate29_97);
}

TEST(LogAttribute, ADescribedAttributeKeepsItsFieldTypeFlagsAndWidth)
{
   LogAttribute composer(UIString(L"Composer"), "composer", 65, 1, 1, LogAttribute::eType(1001));
   EXPECT_EQ(composer.getType(), 1001);
   EXPECT_EQ(composer.getInternalName(), "composer");
   EXPECT_EQ(composer.getFieldType(), 65);
   EXPECT_EQ(composer.getWidth(), 1);
   // Setting the editable bit and clearing it again must leave the other flags as they were.
   composer.setFlags(composer.getFlags() | LogAttribute::eEditable);
   composer.setFlags(composer.getFlags() & ~uint32_t(LogAttribute::eEditable));
   EXPECT_EQ(composer.getFlags(), uint32_t(LogAttribute::eSearchable));
   // The right side has only a type, without name, width or flags, and still compares equal.
   EXPECT_EQ(composer, LogAttribute(LogAttribute::eType(1001))) << "identified by type alone";
}

namespace {

// What a save killed before its rename leaves: its temporary, written in part and unlocked.
std::string killedSave(const std::string& target)
{
   // Goes through the same steps as a save up to the partial write, then closes the file without
   // renaming it over the target. Returns an empty string if the temporary cannot be made, which
   // callers must check.
   LightweightString<char> temporary;
   Zb::TemporaryHold hold;
   const int fd = Zb::createTemporaryBeside(LightweightString<char>(target.c_str()), temporary, 0666, hold);
   if (fd < 0)
      return {};
   (void)!::write(fd, "part", 4);
   ::close(fd);
   return std::string(temporary.c_str(), temporary.size());
}

} // namespace

// Entering a project, as the next start does, removes what saves killed in its folder left,
// and later saves in the folders below it what was left there; the project's files and any
// file whose name only looks like a temporary's stay.
TEST(CurrentProject, EnteringAProjectRemovesTheTemporariesOfSavesKilledInIt)
{
   namespace fs = std::filesystem;
   const ZbTest::CurrentProjectGuard current;
   // The closing slash matters, since file names are appended directly to both folders.
   const std::string folder = ZbTest::homeFile(ZbTest::unusedName("killed saves")) + "/", rooms = folder + "Rooms/";
   fs::create_directories(rooms);
   ZbTest::writeFile(folder + "Project.json", "{}");
   const std::string left = killedSave(folder + "Project.json"), leftBelow = killedSave(rooms + "Count.txt");
   ASSERT_FALSE(left.empty());
   ASSERT_FALSE(leftBelow.empty());
   // These two names contain ".tmp-" but were not made by createTemporaryBeside, so the clearing
   // must leave them alone, contents included.
   const std::string dated = ZbTest::writeFile(folder + "Budget.tmp-2024-06", "the budget");
   const std::string alike = ZbTest::writeFile(folder + "Project.json.tmp-4242-7", "another program's");

   ASSERT_TRUE(Zb::CurrentProject::setFolder(ZbTest::wide(folder)));
   EXPECT_FALSE(fs::exists(left));
   EXPECT_EQ(ZbTest::readFile(folder + "Project.json"), "{}");
   EXPECT_EQ(ZbTest::readFile(dated), "the budget");
   EXPECT_EQ(ZbTest::readFile(alike), "another program's");

   ASSERT_TRUE(saveFile(ZbTest::wide(rooms + "Main.Room"), "room", 4));
   EXPECT_FALSE(fs::exists(leftBelow)) << "another file's, in a folder of the project";
}
