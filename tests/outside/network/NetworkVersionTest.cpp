/*
 * Pins the exact version text that networkDllVersionStr() returns.
 */
#include "outside/network/NetworkVersion.h"

#include <gtest/gtest.h>

TEST(NetworkVersion, ReportsTheBuildVersion)
{
   EXPECT_STREQ(networkDllVersionStr(), "14.7.3.132343");
}
