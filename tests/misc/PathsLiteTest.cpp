/*
 * Pins how the program's folder name and user data path are formed from the file manager's
 * description, and that the settings are stored under that path. The expected paths are built from
 * what the running system reports, so the tests hold whatever the description is.
 */
#include "misc/PathsLite.h"
#include "OS/iUtils.h"
#include "support/Files.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using ZbTest::wstring;

// Letters after the first are lowered too, so "MY APP" gives "My App". A space starts a new word
// and a hyphen does not, and doubled or leading spaces are kept.
TEST(PathsLite, TitleCaseRaisesTheFirstLetterOfEachWord)
{
   const struct
   {
      const wchar_t* text;
      const wchar_t* expected;
   } cases[] = {
      {L"my new app", L"My New App"},
      {L"MY APP", L"My App"},
      {L"SARN Fable", L"Sarn Fable"},
      {L"a  b", L"A  B"},
      {L" lead", L" Lead"},
      {L"x-ray", L"X-ray"},
      {L"", L""},
   };
   for (const auto& c : cases)
      EXPECT_EQ(wstring(Zb::PathsLite::titleCase(c.text)), c.expected) << c.text;
}

TEST(PathsLite, TitleCaseCopiesOnlyWhenSomethingChanges)
{
   const LightweightString<wchar_t> already(L"Sarn Fable");
   const LightweightString<wchar_t> same = Zb::PathsLite::titleCase(already);
   EXPECT_EQ(same.impl(), already.impl()) << "shares the block";
}

TEST(PathsLite, TitleCaseLooksAtTheFirst65535CharactersOnly)
{
   // The a's fill indexes 0 to 65534, which puts b at 65535, the first character past the limit.
   // The size must stay 65537, since the tail is kept and not cut off.
   LightweightString<wchar_t> text(65535, L'a');
   text += L"bc";
   const LightweightString<wchar_t> cased = Zb::PathsLite::titleCase(text);
   ASSERT_EQ(cased.size(), 65537u);
   EXPECT_EQ(cased[0], L'A');
   EXPECT_EQ(cased[65534], L'a');
   EXPECT_EQ(cased[65535], L'b');
}

TEST(PathsLite, TheFolderNameIsTheDescriptionInTitleCase)
{
   EXPECT_EQ(wstring(Zb::PathsLite::getAppFolderName()),
             wstring(Zb::PathsLite::titleCase(OS()->fileMgr()->getAppDescription())));
}

TEST(PathsLite, UserDataIsTheSettingsFolderInTheHomeFolder)
{
   const std::wstring home = wstring(ZbTest::wide(ZbTest::home()));
   const std::wstring description = wstring(OS()->fileMgr()->getAppDescription());
   ASSERT_FALSE(description.empty());
   EXPECT_EQ(wstring(Zb::PathsLite::getUserDataPath()), home + L"/" + description + L"/")
      << "spelt as the description, like \"<description>/Preferences\" of the settings";
}

TEST(PathsLite, TheSettingsFilesLieInTheUserDataFolder)
{
   const Zb::Ptr<iSettings> user = OS()->shell()->getSettings(iSettings::eUser);
   ASSERT_TRUE(user);
   // The file is looked for on disk, so the value has to be set and persisted first.
   user->setValue("probe", "1", "PathsLite");
   user->persist();
   const LightweightString<char> folder = OS()->utils()->toUTF8(Zb::PathsLite::getUserDataPath());
   EXPECT_TRUE(std::filesystem::exists(std::string(folder.c_str()) + "Preferences/UserSettings.txt"));
}
