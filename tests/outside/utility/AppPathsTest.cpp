#include "outside/utility/AppPaths.h"

#include "misc/PathsLite.h"
#include "outside/utility/StringConversion.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <string>

using ZbTest::narrow;

TEST(AppPaths, LogsLiveInTheLogsFolderOfTheUserData)
{
   const std::string data = narrow(Zb::PathsLite::getUserDataPath());
   EXPECT_EQ(narrow(getSystemLogDirectory()), data + "Logs/");
   EXPECT_EQ(narrow(getErrorLogPathname()), data + "Logs/error.log");
   EXPECT_EQ(narrow(Zb::PathsLite::getErrorLogBackupFolder()), data + "Logs/Backup/")
      << "the backups sit below the folder of the log they copy";
}

TEST(AppPaths, TheProjectsBaseIsTheLocalFolderUntilAnotherIsChosen)
{
   const std::string local = narrow(Zb::PathsLite::getUserDataPath()) + "Projects/";
   EXPECT_EQ(narrow(getLocalProjectsDir()), local);
   EXPECT_EQ(narrow(getProjectsBaseDirectory()), local);

   setProjectsBaseDirectory(L"/Volumes/Shared/Projects");
   EXPECT_EQ(narrow(getProjectsBaseDirectory()), "/Volumes/Shared/Projects/") << "a separator is added";
   setProjectsBaseDirectory(L"/Volumes/Shared/Other/");
   EXPECT_EQ(narrow(getProjectsBaseDirectory()), "/Volumes/Shared/Other/");
   EXPECT_EQ(narrow(getLocalProjectsDir()), local) << "the local folder does not move";

   setProjectsBaseDirectory(L"");
   EXPECT_EQ(narrow(getProjectsBaseDirectory()), local);
}
