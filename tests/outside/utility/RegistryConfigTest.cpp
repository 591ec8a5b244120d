/*
 * Checks that a settings reader returns what the store of its own type holds, and the caller's
 * default otherwise. The tests write through the shell's settings objects and read back through
 * RegistryConfig, so both must reach the same store.
 */
#include "outside/utility/RegistryConfig.h"

#include "OS/iOperatingSystem.h"
#include "OS/iShell.h"

#include <gtest/gtest.h>

using String = LightweightString<char>;

TEST(RegistryConfig, ReadsTheOSSettingsStoreOfItsType)
{
   OS()->shell()->getSettings(iSettings::eUser)->setValue("network lobby name", "Studio B", "Configuration");
   // The same key gets a different text in each store, so reading the wrong one shows up.
   OS()->shell()->getSettings(iSettings::eGlobal)->setValue("network lobby name", "Global", "Configuration");

   const RegistryConfig user(iSettings::eUser);
   EXPECT_STREQ(user.getValue("Configuration", "network lobby name", String()).c_str(), "Studio B");
   EXPECT_STREQ(user.getValue(String("Configuration"), String("network lobby name"), String()).c_str(), "Studio B");
   EXPECT_STREQ(RegistryConfig(iSettings::eGlobal).getValue("Configuration", "network lobby name", String()).c_str(),
                "Global");
}

TEST(RegistryConfig, AMissingKeyOrSectionGivesTheDefault)
{
   const RegistryConfig user(iSettings::eUser);
   EXPECT_STREQ(user.getValue("Configuration", "no such key", String("42")).c_str(), "42");
   EXPECT_STREQ(user.getValue("No Such Section", "network lobby name", String("d")).c_str(), "d");
}
