#include "platform/Foundation/TemporaryBeside.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace TemporaryBeside {

namespace {

const char kInfix[] = ".tmp-";

} // namespace

int create(const std::string& target, std::string& temporary, mode_t mode)
{
   static std::atomic<unsigned> counter{0};
   for (int attempt = 0; attempt < 100; ++attempt) {
      temporary = target + kInfix + std::to_string(::getpid()) + "-" + std::to_string(++counter);
      const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
      if (fd >= 0 || errno != EEXIST)
         return fd;
   }
   return -1;
}

void removeStale(const std::string& target)
{
   const size_t slash = target.rfind('/');
   if (slash == std::string::npos)
      return;
   const std::string folder = target.substr(0, slash + 1);
   const std::string prefix = target.substr(slash + 1) + kInfix;
   DIR* dir = ::opendir(folder.c_str());
   if (!dir)
      return;
   while (const dirent* entry = ::readdir(dir)) {
      const char* name = entry->d_name;
      if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0)
         continue;
      const char* digits = name + prefix.size();
      char* end = nullptr;
      const long pid = std::isdigit(static_cast<unsigned char>(*digits)) ? std::strtol(digits, &end, 10) : 0;
      if (pid <= 0 || *end != '-' || pid == long(::getpid()))
         continue;
      if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
         ::unlink((folder + name).c_str());
   }
   ::closedir(dir);
}

} // namespace TemporaryBeside
