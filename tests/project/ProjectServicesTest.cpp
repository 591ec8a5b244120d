/*
 * Checks that the project library reports the build's version string and that two singleton
 * accessors return the same object when called again.
 */
#include "project/ProjectVersion.h"
#include "project/guide/HintManager.h"
#include "project/rooms/SecondaryDisplay.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(ProjectServices, LibraryReportsTheBuildVersion)
{
   EXPECT_STREQ(projectDllVersionStr(), ZB_BUILD_VERSION);
}

TEST(ProjectServices, SingletonsAreMadeOnce)
{
   EXPECT_EQ(HintManager::instance(), HintManager::instance());
   EXPECT_EQ(SecondaryDisplay::instance(), SecondaryDisplay::instance());
}
