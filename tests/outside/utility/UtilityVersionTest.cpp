/*
 * Pins the version text of the utility library, character for character.
 */
#include "outside/utility/UtilityVersion.h"

#include <gtest/gtest.h>

TEST(UtilityVersion, ReportsTheBuildVersion)
{
   EXPECT_STREQ(utilityDllVersionStr(), "14.7.3.132343");
}
