#include "outside/editing/CurrentProject.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "misc/PathsLite.h"
#include "outside/editing/LogAttribute.h"
#include "support/CurrentProjectGuard.h"
#include "support/Files.h"
#include "support/Text.h"

#include <gtest/gtest.h>

TEST(FrameRate, TheBaseRateOfA1001RateIsItsWholeRate)
{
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
   ASSERT_TRUE(Zb::CurrentProject::setFrameRate(Zb::eFrameRate29_97));
   EXPECT_EQ(Zb::CurrentProject::getFrameRate(), Zb::eFrameRate29_97);
   EXPECT_EQ(Zb::CurrentProject::getDefaultAudioFrameRate(), Zb::eFrameRate30);
   EXPECT_FALSE(Zb::CurrentProject::setFrameRate(Zb::FrameRate(7))) << "not one of the editor's rates";
   EXPECT_EQ(Zb::CurrentProject::getFrameRate(), Zb::eFrameRate29_97);
}

TEST(LogAttribute, ADescribedAttributeKeepsItsFieldTypeFlagsAndWidth)
{
   LogAttribute composer(UIString(L"Composer"), "composer", 65, 1, 1, LogAttribute::eType(1001));
   EXPECT_EQ(composer.getType(), 1001);
   EXPECT_EQ(composer.getInternalName(), "composer");
   EXPECT_EQ(composer.getFieldType(), 65);
   EXPECT_EQ(composer.getWidth(), 1);
   composer.setFlags(composer.getFlags() | LogAttribute::eEditable);
   composer.setFlags(composer.getFlags() & ~uint32_t(LogAttribute::eEditable));
   EXPECT_EQ(composer.getFlags(), uint32_t(LogAttribute::eSearchable));
   EXPECT_EQ(composer, LogAttribute(LogAttribute::eType(1001))) << "identified by type alone";
}
