#pragma once

// A fresh folder under the test's HOME for each test of the file classes, removed afterwards,
// with small helpers to make and read files behind the file manager's back.

#include "OS/LightweightString.h"
#include "OS/iOperatingSystem.h"
#include "OS/iUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>

class FileTestFolder : public testing::Test
{
public:
   static LightweightString<wchar_t> wide(const std::string& utf8)
   {
      return OS()->utils()->fromUTF8(utf8.c_str(), int(utf8.size()));
   }
   static std::string narrow(const LightweightString<wchar_t>& text)
   {
      const LightweightString<char> utf8 = OS()->utils()->toUTF8(text);
      return std::string(utf8.c_str(), utf8.size());
   }

protected:
   void SetUp() override
   {
      std::string pattern = std::string(getenv("HOME")) + "/files-XXXXXX";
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
   LightweightString<wchar_t> name(const std::string& name) const { return wide(path(name)); }

   static void put(const std::string& osPath, const std::string& bytes)
   {
      std::ofstream(osPath, std::ios::binary | std::ios::trunc) << bytes;
   }
   static std::string contents(const std::string& osPath)
   {
      std::ifstream in(osPath, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
   }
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
