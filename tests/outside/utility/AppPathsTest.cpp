/*
 * Checks the folder paths the application builds below the user data folder, and the listing of a
 * folder's entries. Paths are compared as narrow strings and, for folders, include the closing
 * slash. The projects base is state shared by the setter and getter, so the order of calls within
 * that test matters.
 */
#include "outside/utility/AppPaths.h"

#include "misc/PathsLite.h"
#include "outside/utility/StringConversion.h"
#include "support/Files.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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

   // Ends with the local folder as base again; the choice is made through a free function and
   // would otherwise carry over to later tests in the process.
   setProjectsBaseDirectory(L"");
   EXPECT_EQ(narrow(getProjectsBaseDirectory()), local);
}

TEST(AppPaths, PreferencesOfEachKindAndLUTsHaveTheirFolders)
{
   const std::string data = narrow(Zb::PathsLite::getUserDataPath());
   EXPECT_EQ(narrow(getPrefsDirectory(0)), data + "Preferences/");
   EXPECT_EQ(narrow(getPrefsDirectory(1)), data + "Preferences/Global/") << "the global kind";
   EXPECT_EQ(narrow(getLUTDirectory(0)), data + "LUTs/");
}

TEST(AppPaths, AListingGivesFullPathsOfTheMatchingEntries)
{
   const std::string folder = ZbTest::homeFile("listing/");
   // c.txt fails the pattern, while d.prefs/ fits it by name and must still be left out under the
   // flags used below.
   ZbTest::makeEntries(folder, {"a.prefs", "b.prefs", "c.txt", "d.prefs/"});
   for (const char* given : {"listing", "listing/"}) {
      std::vector<std::string> files;
      for (const LightweightString<wchar_t>& path :
           getDirectoryContents(ZbTest::wide(ZbTest::homeFile(given)), L"*.prefs", true, false))
         files.push_back(narrow(path));
      // Sorted first, so the test does not depend on the order in which the entries are listed.
      std::sort(files.begin(), files.end());
      EXPECT_EQ(files, (std::vector<std::string>{folder + "a.prefs", folder + "b.prefs"})) << given;
   }
   EXPECT_TRUE(getDirectoryContents(ZbTest::wide(ZbTest::homeFile("nowhere")), L"*", true, true).empty());
}
