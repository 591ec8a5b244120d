#pragma once

// The test's HOME and whole files in it. TestMain gives each run of a test program a fresh
// HOME (with fresh user folders) and removes it afterwards; every test of the program sees
// the same one.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace ZbTest {

// The test program's HOME, without a trailing slash.
inline std::string home()
{
   return std::getenv("HOME");
}

// The path of a file or folder directly in the test's HOME.
inline std::string homeFile(const std::string& name)
{
   return home() + "/" + name;
}

// A file's bytes, whole; empty when it cannot be read.
inline std::string readFile(const std::string& path)
{
   std::ifstream in(path, std::ios::binary);
   std::ostringstream bytes;
   bytes << in.rdbuf();
   return bytes.str();
}

// Makes or replaces a file with the bytes, and the folders it lies in when they are missing;
// gives back its path.
inline std::string writeFile(const std::string& path, const std::string& bytes)
{
   std::error_code ignored;
   std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
   std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
   return path;
}

// Makes each entry in folder (which ends in a separator): a folder where the name ends in
// '/', else a file holding "x".
inline void makeEntries(const std::string& folder, const std::vector<std::string>& entries)
{
   for (const std::string& entry : entries) {
      if (!entry.empty() && entry.back() == '/')
         std::filesystem::create_directories(folder + entry);
      else
         writeFile(folder + entry, "x");
   }
}

} // namespace ZbTest
