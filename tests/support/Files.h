#pragma once

// The test's HOME and whole files in it. TestMain gives each run of a test program a fresh
// HOME (with fresh user folders) and removes it afterwards; every test of the program sees
// the same one.

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>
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

// A name made of stem no other call in this process has given, for folders that a process
// treats once (a test run again in the same process gets a folder of its own).
inline std::string unusedName(const std::string& stem)
{
   static std::atomic<unsigned> made{0};
   return stem + "-" + std::to_string(++made);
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

// While it lives, no file of the process may grow past `bytes` (a write past it fails instead
// of raising SIGXFSZ): a save that cannot be written whole.
class FileSizeLimit
{
public:
   explicit FileSizeLimit(rlim_t bytes)
   {
      getrlimit(RLIMIT_FSIZE, &old_);
      oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
      struct rlimit tiny = old_;
      tiny.rlim_cur = bytes;
      setrlimit(RLIMIT_FSIZE, &tiny);
   }
   ~FileSizeLimit()
   {
      setrlimit(RLIMIT_FSIZE, &old_);
      std::signal(SIGXFSZ, oldHandler_);
   }
   FileSizeLimit(const FileSizeLimit&) = delete;
   FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
   struct rlimit old_;
   void (*oldHandler_)(int);
};

// While it lives, the file at `path` is locked as a save under way holds its temporary.
class HeldFile
{
public:
   explicit HeldFile(const std::string& path) : descriptor_(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
   {
      locked_ = descriptor_ >= 0 && ::flock(descriptor_, LOCK_EX | LOCK_NB) == 0;
   }
   ~HeldFile()
   {
      if (descriptor_ >= 0)
         ::close(descriptor_);
   }
   HeldFile(const HeldFile&) = delete;
   HeldFile& operator=(const HeldFile&) = delete;

   bool locked() const { return locked_; }

private:
   int descriptor_;
   bool locked_ = false;
};

} // namespace ZbTest
