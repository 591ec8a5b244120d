#include "platform/Foundation/TemporaryBeside.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace TemporaryBeside {

namespace {

const char kInfix[] = ".zbtmp-";
constexpr size_t kCheckDigits = 8;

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
   static std::atomic<unsigned> counter{0};
   for (int attempt = 0; attempt < 100; ++attempt) {
      temporary = temporaryName(target, long(::getpid()), ++counter);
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

std::string temporaryName(const std::string& target, long pid, unsigned long n)
{
   std::string name = target + kInfix + std::to_string(pid) + "-" + std::to_string(n);
   const size_t slash = name.rfind('/');
   const size_t base = slash == std::string::npos ? 0 : slash + 1;
   return name + "-" + checkOf(name.c_str() + base, name.size() - base);
}

namespace {

// What this process has swept, and the folders it owns. Never destroyed: a save on a thread
// that outlives the process's exit handlers still finds them.
struct Sweeps
{
   std::mutex lock;
   std::unordered_set<std::string> swept; // folders, and targets in folders not owned
   std::vector<std::pair<std::string, dev_t>> owned; // each ending in '/', and its file system
};

Sweeps& sweeps()
{
   static Sweeps& all = *new Sweeps;
   return all;
}

// Whether folder, on file system device, lies in one the program owns on the same file
// system (what is mounted below is another's); a path that steps back up never does.
bool ownedLocked(const Sweeps& all, const std::string& folder, dev_t device)
{
   if (folder.find("/../") != std::string::npos || folder.find("/./") != std::string::npos)
      return false;
   for (const auto& [root, rootDevice] : all.owned)
      if (folder.compare(0, root.size(), root) == 0 && device == rootDevice)
         return true;
   return false;
}

// Sweeps folder for the temporaries of prefix (any file's when empty) at the first call for
// key; a folder that could not be listed is tried again at the next call.
void sweepOnce(const std::string& key, const std::string& folder, const std::string& prefix)
{
   Sweeps& all = sweeps();
   {
      const std::lock_guard<std::mutex> held(all.lock);
      if (!all.swept.insert(key).second)
         return;
   }
   if (!sweep(folder, prefix)) {
      const std::lock_guard<std::mutex> held(all.lock);
      all.swept.erase(key);
   }
}

} // namespace

void removeStaleInFolderOnce(const std::string& target)
{
   const size_t slash = target.rfind('/');
   if (slash == std::string::npos)
      return;
   const std::string folder = target.substr(0, slash + 1);
   struct stat status;
   bool owned = ::stat(folder.c_str(), &status) == 0;
   if (owned) {
      Sweeps& all = sweeps();
      const std::lock_guard<std::mutex> held(all.lock);
      owned = ownedLocked(all, folder, status.st_dev);
   }
   if (owned)
      sweepOnce(folder, folder, std::string());
   else
      sweepOnce(target, folder, target.substr(slash + 1) + kInfix);
}

void ownFolder(const std::string& folder)
{
   struct stat status;
   if (folder.empty() || folder.back() != '/' || ::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
      return;
   {
      Sweeps& all = sweeps();
      const std::lock_guard<std::mutex> held(all.lock);
      if (!ownedLocked(all, folder, status.st_dev))
         all.owned.emplace_back(folder, status.st_dev);
      all.swept.insert(folder);
   }
   sweep(folder, std::string());
}

} // namespace TemporaryBeside
