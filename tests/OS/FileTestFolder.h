#pragma once

// A fresh folder under the test's HOME for each test of the file classes, removed afterwards,
// with small helpers to look at files behind the file manager's back (support/Files.h makes
// and reads them).

#include "OS/LightweightStringFwd.h"
#include "support/Files.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>

class FileTestFolder : public testing::Test
{
protected:
   void SetUp() override
   {
      std::string pattern = ZbTest::homeFile("files-XXXXXX");
      ASSERT_NE(mkdtemp(pattern.data()), nullptr);
      folder_ = pattern;
   }

   void TearDown() override
   {
      std::error_code ignored;
      std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                   ignored);
      std::filesystem::remove_all(folder_, ignored);
   }

   // The operating system's path of a name in the folder, and the system's wide form of it.
   std::string path(const std::string& name) const { return folder_ + "/" + name; }
   LightweightString<wchar_t> name(const std::string& name) const { return ZbTest::wide(path(name)); }

   static bool exists(const std::string& osPath)
   {
      struct stat st;
      return lstat(osPath.c_str(), &st) == 0;
   }
   static struct stat statOf(const std::string& osPath)
   {
      struct stat st = {};
      EXPECT_EQ(stat(osPath.c_str(), &st), 0) << osPath;
      return st;
   }

   std::string folder_;
};
