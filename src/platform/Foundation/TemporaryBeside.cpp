#include "platform/Foundation/TemporaryBeside.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <mutex>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace TemporaryBeside {

namespace {

const char kInfix[] = ".zbtmp-";
constexpr size_t kCheckDigits = 8;
// The longest "<pid>-<n>-<check>" after the infix: a 32-bit pid, a 64-bit n.
constexpr size_t kLongestEnd = 10 + 1 + 20 + 1 + kCheckDigits;
// Longer file names are cut to this many bytes in their temporaries' names, so that these
// stay within the file system's bound on a name.
constexpr size_t kLongestPrefix = NAME_MAX - (sizeof kInfix - 1) - kLongestEnd;

// The part of file name `name` its temporaries' names begin with: the whole name when it
// leaves room for the rest, else its first bytes up to a whole UTF-8 character.
std::string prefixOf(const std::string& name)
{
   if (name.size() <= kLongestPrefix)
      return name;
   size_t cut = kLongestPrefix;
   while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
      --cut;
   return name.substr(0, cut);
}

// What follows target's folder in its temporaries' names up to the process number.
std::string namePrefix(const std::string& target)
{
   const size_t slash = target.rfind('/');
   const size_t base = slash == std::string::npos ? 0 : slash + 1;
   return target.substr(0, base) + prefixOf(target.substr(base)) + kInfix;
}

// A number no other process can foresee; a counter should the system give none.
unsigned long unguessable()
{
   static std::atomic<unsigned long> counter{0};
   unsigned long number = 0;
   size_t filled = 0;
   while (filled < sizeof number) {
      const ssize_t got = ::getrandom(reinterpret_cast<char*>(&number) + filled, sizeof number - filled, 0);
      if (got > 0)
         filled += size_t(got);
      else if (errno != EINTR)
         return ++counter;
   }
   return number;
}

uint32_t hashed(uint32_t hash, const char* bytes, size_t length)
{
   for (size_t i = 0; i < length; ++i)
      hash = (hash ^ static_cast<unsigned char>(bytes[i])) * 16777619u;
   return hash;
}

// The check of a temporary's name: FNV-1a over a key of this program's and the name up to the
// check, as eight hex digits.
std::string checkOf(const char* name, size_t length)
{
   static const char kKey[] = "zb temporary\n";
   const uint32_t hash = hashed(hashed(2166136261u, kKey, sizeof kKey - 1), name, length);
   char digits[kCheckDigits + 1];
   std::snprintf(digits, sizeof digits, "%08x", hash);
   return digits;
}

bool digitsUpTo(const char*& at, char end)
{
   const char* first = at;
   while (std::isdigit(static_cast<unsigned char>(*at)))
      ++at;
   return at != first && *at == end;
}

// Whether name, whose infix ends at `rest`, ends a temporary: "<pid>-<n>-<check>", the check
// that of the name before it, nothing after.
bool endsATemporary(const char* name, const char* rest)
{
   const char* at = rest;
   if (!digitsUpTo(at, '-') || !digitsUpTo(++at, '-'))
      return false;
   const size_t before = size_t(at - name);
   const char* check = at + 1;
   return std::strlen(check) == kCheckDigits && checkOf(name, before) == check;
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

// Removes from folder (ending in '/') the temporaries named <prefix><pid>-<n>-<check> that no
// save holds; an empty prefix stands for any "<name>.zbtmp-". False when the folder cannot be listed.
bool sweep(const std::string& folder, const std::string& prefix)
{
   DIR* dir = ::opendir(folder.c_str());
   if (!dir)
      return false;
   while (const dirent* entry = ::readdir(dir)) {
      const char* name = entry->d_name;
      const char* rest = nullptr;
      if (!prefix.empty()) {
         if (std::strncmp(name, prefix.c_str(), prefix.size()) == 0)
            rest = name + prefix.size();
      } else if (const char* infix = std::strstr(name, kInfix); infix && infix != name) {
         // The last infix: a target's own name may hold one.
         for (const char* later = infix; (later = std::strstr(later + 1, kInfix));)
            infix = later;
         rest = infix + sizeof kInfix - 1;
      }
      if (rest && endsATemporary(name, rest))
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
   // Each name is drawn at random, so no one can take the names a save will try; one taken
   // all the same (or locked at once by a sweep) is passed over for another. The bound only
   // ends a loop no chance can reach.
   for (int attempt = 0; attempt < 10000; ++attempt) {
      temporary = temporaryName(target, long(::getpid()), unguessable());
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
      sweep(target.substr(0, slash + 1), namePrefix(target).substr(slash + 1));
}

std::string temporaryName(const std::string& target, long pid, unsigned long n)
{
   std::string name = namePrefix(target) + std::to_string(pid) + "-" + std::to_string(n);
   const size_t slash = name.rfind('/');
   const size_t base = slash == std::string::npos ? 0 : slash + 1;
   return name + "-" + checkOf(name.c_str() + base, name.size() - base);
}

namespace {

// The folders this process has swept. Never destroyed: a save on a thread that outlives the
// process's exit handlers still finds them.
struct Sweeps
{
   std::mutex lock;
   std::unordered_set<std::string> swept; // each ending in '/'
};

Sweeps& sweeps()
{
   static Sweeps& all = *new Sweeps;
   return all;
}

} // namespace

void removeStaleInFolderOnce(const std::string& target)
{
   const size_t slash = target.rfind('/');
   if (slash == std::string::npos)
      return;
   const std::string folder = target.substr(0, slash + 1);
   Sweeps& all = sweeps();
   {
      const std::lock_guard<std::mutex> held(all.lock);
      if (!all.swept.insert(folder).second)
         return;
   }
   // A folder that could not be listed is tried again at the next call.
   if (!sweep(folder, std::string())) {
      const std::lock_guard<std::mutex> held(all.lock);
      all.swept.erase(folder);
   }
}

void ownFolder(const std::string& folder)
{
   struct stat status;
   if (folder.empty() || folder.back() != '/' || ::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
      return;
   {
      Sweeps& all = sweeps();
      const std::lock_guard<std::mutex> held(all.lock);
      all.swept.insert(folder);
   }
   sweep(folder, std::string());
}

} // namespace TemporaryBeside
