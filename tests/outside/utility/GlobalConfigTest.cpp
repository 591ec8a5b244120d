/*
 * Checks the settings stores behind GlobalConfig, UserConfig and the config_ helpers: where values
 * land, how stored text is read as a number or a truth value, and when the caller's default is
 * used. Values can be read back as text, so a typed read is a conversion that can fail and then
 * gives the default. What a test stores stays there after it, so the names read for their defaults
 * are ones that no test sets.
 */
#include "outside/utility/GlobalConfig.h"

#include "OS/iOperatingSystem.h"
#include "OS/iFileManager.h"
#include "OS/iShell.h"
#include "outside/utility/StringConversion.h"

#include <gtest/gtest.h>

#include <string>

using String = LightweightString<char>;

TEST(GlobalConfig, ConfigValuesAreTheConfigurationSectionOfTheGlobalSettings)
{
   ASSERT_TRUE(GlobalConfig().setValue("", "ut1_backup_time", 7));
   GlobalConfig().setValue("", "ut1_machine_type", "ntsc");

   EXPECT_EQ(config_int("ut1_backup_time", 3), 7);
   EXPECT_STREQ(config_string("ut1_machine_type", "pal").c_str(), "ntsc");
   // Reads the same value through the shell, by section name, to show that the empty section and
   // the helper reach the same store.
   const Zb::Ptr<iSettings> global = OS()->shell()->getSettings(iSettings::eGlobal);
   EXPECT_STREQ(global->getValue("ut1_backup_time", "", "Configuration").c_str(), "7")
      << "an empty section name is the global settings' \"Configuration\"";
   EXPECT_STREQ(UserConfig().getValue("Configuration", "ut1_backup_time", "none").c_str(), "none")
      << "the user store is another file";
}

TEST(GlobalConfig, AbsentValuesGiveTheDefault)
{
   EXPECT_EQ(config_int("ut1_never_set", 70), 70);
   EXPECT_STREQ(config_string("ut1_never_set", "pal").c_str(), "pal");
   EXPECT_STREQ(config_string("ut1_never_set").c_str(), "");
   EXPECT_TRUE(GlobalConfig().getValue("", "ut1_never_set", true));
   EXPECT_FALSE(GlobalConfig().getValue("", "ut1_never_set", false));
   EXPECT_TRUE(config_bool("ut1_never_set", true));
   EXPECT_FALSE(config_bool("ut1_never_set", false));
}

TEST(RegistryConfig, ReadsIntegersOnlyFromWholeNumbers)
{
   // Blanks around a number are allowed, but the rest must be a whole number that fits an int: 12x
   // and 1.5 give the default -1 and not 12 or 1.
   const struct
   {
      const char* stored;
      int expected;
   } cases[] = {
      {"12", 12},   {" 12 ", 12}, {"-3", -3},         {"0", 0},
      {"", -1},     {"abc", -1},  {"12x", -1},        {"1.5", -1},
      {"99999999999", -1} // beyond int: the default, not a wrapped value
   };
   for (const auto& c : cases) {
      GlobalConfig().setValue("", "ut1_int", c.stored);
      EXPECT_EQ(config_int("ut1_int", -1), c.expected) << "stored \"" << c.stored << "\"";
   }
}

TEST(RegistryConfig, ReadsBooleansFromWordsAndNumbers)
{
   const struct
   {
      const char* stored;
      int expected; // -1: the default
   } cases[] = {
      {"true", 1}, {"TRUE", 1}, {"yes", 1},   {"on", 1}, {"1", 1},    {"2", 1},
      {"false", 0}, {"No", 0},  {"off", 0},   {"0", 0},  {"maybe", -1}, {"", -1},
   };
   RegistryConfig& user = UserConfig();
   for (const auto& c : cases) {
      user.setValue("Configuration", "ut1_bool", c.stored);
      // With both defaults tried, a word that cannot be read has to follow the default: maybe
      // gives false, then true, which no fixed answer could match.
      for (const bool defaultValue : {false, true}) {
         const bool expected = c.expected < 0 ? defaultValue : c.expected == 1;
         EXPECT_EQ(user.getValue("Configuration", "ut1_bool", defaultValue), expected)
            << "stored \"" << c.stored << "\", default " << defaultValue;
      }
   }
}

TEST(RegistryConfig, TypedValuesRoundTrip)
{
   RegistryConfig& user = UserConfig();
   user.setValue("Configuration", "Normal Exit", true);
   user.setValue("Configuration", "ut1_count", -42);
   EXPECT_TRUE(user.getValue("Configuration", "Normal Exit", false));
   // Read as text, the bool is the word true, one of the words that the reader accepts.
   EXPECT_STREQ(user.getValue("Configuration", "Normal Exit", "").c_str(), "true");
   EXPECT_EQ(user.getValue("Configuration", "ut1_count", 0), -42);

   user.setValue("Configuration", "Normal Exit", false);
   EXPECT_FALSE(user.getValue("Configuration", "Normal Exit", true));
}

TEST(RegistryConfig, RemoveValueBringsBackTheDefault)
{
   RegistryConfig& user = UserConfig();
   user.setValue("Configuration", "ut1_removed", 5);
   EXPECT_TRUE(user.removeValue("Configuration", "ut1_removed"));
   EXPECT_EQ(user.getValue("Configuration", "ut1_removed", 9), 9);
   EXPECT_FALSE(user.removeValue("Configuration", "ut1_removed")) << "nothing left to remove";
}

TEST(RegistryConfig, PersistWritesTheStoresFile)
{
   UserConfig().setValue("Configuration", "ut1_persisted", "kept");
   // Has to come before the file is opened below, which is read directly and not through the
   // store.
   UserConfig().persist();

   const LightweightString<wchar_t> home = OS()->shell()->getFolderLocation(iShell::eUserData);
   const std::string path = std::string(toUTF8(home + OS()->fileMgr()->getAppDescription()).c_str()) +
                            "/Preferences/UserSettings.txt";
   FILE* file = fopen(path.c_str(), "r");
   ASSERT_NE(file, nullptr) << path;
   std::string text;
   char buffer[512];
   // fread gives 0 at the end of the file; the last, shorter piece is appended by its own length
   // n.
   while (size_t n = fread(buffer, 1, sizeof buffer, file))
      text.append(buffer, n);
   fclose(file);
   EXPECT_NE(text.find("ut1_persisted"), std::string::npos) << text;
   EXPECT_NE(text.find("kept"), std::string::npos) << text;
}
