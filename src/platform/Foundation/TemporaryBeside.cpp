#include "platform/Foundation/TemporaryBeside.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>
#include <unordered_set>

namespace TemporaryBeside {

namespace {

const char kInfix[] = ".tmp-";

// The process id in a temporary's name from `digits` on ("<pid>-<n>", nothing after), or 0.
long processOf(const char* digits)
{
   if (!std::isdigit(static_cast<unsigned char>(*digits)))
      return 0;
   char* end = nullptr;
   const long pid = std::strtol(digits, &end, 10);
   if (pid <= 0 || *end != '-' || !std::isdigit(static_cast<unsigned char>(end[1])))
      return 0;
   for (const char* rest = end + 1; *rest; ++rest)
      if (!std::isdigit(static_cast<unsigned char>(*rest)))
         return 0;
   return pid;
}

bool processHasGone(long pid)
{
   return pid != long(::getpid()) && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// Removes from folder (ending in '/') the temporaries named <prefix><pid>-<n> whose process has
// gone; an empty prefix stands for any "<name>.tmp-". False when the folder cannot be listed.
bool sweep(const std::string& folder, const std::string& prefix)
{
   DIR* dir = ::opendir(folder.c_str());
   if (!dir)
      return false;
   while (const dirent* entry = ::readdir(dir)) {
      const char* name = entry->d_name;
      const char* digits = nullptr;
      if (!prefix.empty()) {
         if (std::strncmp(name, prefix.c_str(), prefix.size()) == 0)
            digits = name + prefix.size();
      } else if (const char* infix = std::strstr(name, kInfix); infix && infix != name) {
         // The last infix: a target's own name may hold one.
         for (const char* later = infix; (later = std::strstr(later + 1, kInfix));)
            infix = later;
         digits = infix + sizeof kInfix - 1;
      }
      const long pid = digits ? processOf(digits) : 0;
      if (pid > 0 && processHasGone(pid))
         ::unlink((folder + name).c_str());
   }
   ::closedir(dir);
   return true;
}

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
   if (slash != std::string::npos)
      sweep(target.substr(0, slash + 1), target.substr(slash + 1) + kInfix);
}

void removeStaleInFolderOnce(const std::string& target)
{
   const size_t slash = target.rfind('/');
   if (slash == std::string::npos)
      return;
   const std::string folder = target.substr(0, slash + 1);
   // Never destroyed: a save on a thread that outlives the process's exit handlers still finds them.
   static std::mutex& lock = *new std::mutex;
   static std::unordered_set<std::string>& swept = *new std::unordered_set<std::string>;
   {
      const std::lock_guard<std::mutex> held(lock);
      if (!swept.insert(folder).second)
         return;
   }
   // Saves into this folder from other threads go on meanwhile: their temporaries are ours.
   if (!sweep(folder, std::string())) {
      const std::lock_guard<std::mutex> held(lock);
      swept.erase(folder);
   }
}

} // namespace TemporaryBeside
