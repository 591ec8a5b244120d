#include "platform/Foundation/TemporaryBeside.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace TemporaryBeside {

namespace {

const char kInfix[] = ".tmp-";

// Whether `digits` is what follows the infix in a temporary's name: "<pid>-<n>", nothing after.
bool endsATemporary(const char* digits)
{
   if (!std::isdigit(static_cast<unsigned char>(*digits)))
      return false;
   char* end = nullptr;
   const long pid = std::strtol(digits, &end, 10);
   if (pid <= 0 || *end != '-' || !std::isdigit(static_cast<unsigned char>(end[1])))
      return false;
   for (const char* rest = end + 1; *rest; ++rest)
      if (!std::isdigit(static_cast<unsigned char>(*rest)))
         return false;
   return true;
}

int lockAtOnce(int descriptor)
{
   int locked;
   do
      locked = ::flock(descriptor, LOCK_EX | LOCK_NB);
   while (locked != 0 && errno == EINTR);
   return locked;
}

bool sameFile(const struct stat& a, const struct stat& b)
{
   return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes `name` from the folder open as `folder` when it is a regular file that no save
// holds: its lock is had at once and the name still names the file locked.
void removeUnheld(int folder, const char* name)
{
   const int descriptor = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
   if (descriptor < 0)
      return;
   struct stat opened, named;
   if (::fstat(descriptor, &opened) == 0 && S_ISREG(opened.st_mode) && lockAtOnce(descriptor) == 0 &&
       ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(opened, named))
      ::unlinkat(folder, name, 0);
   ::close(descriptor);
}

// Removes from folder (ending in '/') the temporaries named <prefix><pid>-<n> that no save
// holds; an empty prefix stands for any "<name>.tmp-". False when the folder cannot be listed.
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
      if (digits && endsATemporary(digits))
         removeUnheld(::dirfd(dir), name);
   }
   ::closedir(dir);
   return true;
}

} // namespace

Hold::~Hold()
{
   if (descriptor_ >= 0)
      ::close(descriptor_);
}

int create(const std::string& target, std::string& temporary, mode_t mode, Hold& hold)
{
   static std::atomic<unsigned> counter{0};
   for (int attempt = 0; attempt < 100; ++attempt) {
      temporary = target + kInfix + std::to_string(::getpid()) + "-" + std::to_string(++counter);
      const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
      if (fd < 0) {
         if (errno == EEXIST)
            continue;
         return -1;
      }
      // A sweep that opened the new file before it was locked holds it, or has removed it:
      // another name then. A file system without locks leaves the temporary unlocked, and
      // its sweeps never remove one.
      struct stat opened, named;
      const bool locked = lockAtOnce(fd) == 0;
      if ((!locked && errno == EWOULDBLOCK) ||
          (locked && (::fstat(fd, &opened) != 0 || ::lstat(temporary.c_str(), &named) != 0 || !sameFile(opened, named)))) {
         ::close(fd);
         continue;
      }
      Hold made;
      made.descriptor_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
      if (made.descriptor_ < 0) {
         const int error = errno;
         ::close(fd);
         ::unlink(temporary.c_str());
         errno = error;
         return -1;
      }
      hold = std::move(made);
      return fd;
   }
   errno = EEXIST;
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
   if (!sweep(folder, std::string())) {
      const std::lock_guard<std::mutex> held(lock);
      swept.erase(folder);
   }
}

} // namespace TemporaryBeside
