/*
 * Pins the version text that the import and export code reports.
 */
#include "outside/importexport/ImportExportVersion.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(ImportExportVersion, IsTheBuildVersion)
{
   EXPECT_STREQ(importexportDllVersionStr(), "14.7.3.132343");
}
