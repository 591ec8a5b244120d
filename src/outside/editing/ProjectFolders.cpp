#include "outside/editing/ProjectFolders.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "outside/editing/EditingFiles.h"
#include "outside/utility/Log.h"
#include "outside/utility/RefusedEntries.h"
#include "outside/utility/StringConversion.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ProjectFolders {

namespace {

const char kCreating[] = "creating";
const char kDeleting[] = "deleting";
const char kRestoring[] = "restoring";
const char kRestored[] = "restored";
const char* const kRecord = kUnfinishedRecord;
const char* const kHeld = kUnfinishedHeld;

std::string utf8(const LightweightString<wchar_t>& text)
{
   return toUTF8(text).c_str();
}

bool isProjectCookie(const Cookie& cookie)
{
   return cookie.kind() == Cookie::eProject || cookie.kind() == Cookie::eOldProject;
}

// ".<name>.<what>-<process>-<n>", n counting in this process; a name taken (by a leftover of
// an earlier process of the same number) is passed over by the callers.
std::string unfinishedName(const LightweightString<wchar_t>& name, const char* what)
{
   static std::atomic<unsigned> counter{0};
   return "." + utf8(name) + "." + what + "-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
}

// Bounds the names tried for one operation: leftovers are few, and removed at each start.
constexpr unsigned kNamesTried = 10000;

// Locks the folder at `path` for this process without waiting: true when it was had at once
// and `path` still names the folder locked.
bool lockFolder(const std::string& path, FolderLock& lock)
{
   const int descriptor = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
   if (descriptor < 0)
      return false;
   FolderLock held(descriptor);
   int locked;
   do
      locked = ::flock(descriptor, LOCK_EX | LOCK_NB);
   while (locked != 0 && errno == EINTR);
   struct stat opened, named;
   if (locked != 0 || ::fstat(descriptor, &opened) != 0 || ::lstat(path.c_str(), &named) != 0 ||
       opened.st_dev != named.st_dev || opened.st_ino != named.st_ino)
      return false;
   lock = std::move(held);
   return true;
}

// Makes the record of an operation's folder, and the folder of what it holds when `held`.
bool recordUnfinished(const std::string& path, bool held)
{
   const int record = ::open((path + "/" + kRecord).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
   if (record < 0)
      return false;
   ::close(record);
   return !held || ::mkdir((path + "/" + kHeld).c_str(), 0777) == 0;
}

// Makes a new folder of an operation under way in the space, locked and recorded as this
// program's (with the folder of what it holds when `held`); its path, empty when none can be
// made.
std::string makeUnfinished(const LightweightString<wchar_t>& space, const LightweightString<wchar_t>& name, const char* what,
                           FolderLock& lock, bool held)
{
   // A space whose folder is not there yet gets it, as the project's own folder would.
   std::error_code failed;
   std::filesystem::create_directories(std::filesystem::path(utf8(space)), failed);
   for (unsigned tried = 0; tried < kNamesTried; ++tried) {
      const std::string path = utf8(space) + unfinishedName(name, what);
      if (::mkdir(path.c_str(), 0777) != 0) {
         if (errno == EEXIST)
            continue;
         Log("Projects: %s not made: %s\n", path.c_str(), std::strerror(errno));
         return std::string();
      }
      if (lockFolder(path, lock)) {
         if (recordUnfinished(path, held))
            return path;
         Log("Projects: %s not made: %s\n", path.c_str(), std::strerror(errno));
         std::filesystem::remove_all(path, failed);
         lock = FolderLock();
         return std::string();
      }
      // Locked by another process between the two steps (a clean-up, or one that would hold
      // this one up for ever): passed over for another name, and left when not empty.
      ::rmdir(path.c_str());
   }
   return std::string();
}

// Renames `from` to a new name of an operation under way in the space; its path, empty with
// `failed` set when it cannot be renamed.
std::string renameToUnfinished(const std::string& from, const LightweightString<wchar_t>& space,
                               const LightweightString<wchar_t>& name, const char* what, std::error_code& failed)
{
   for (unsigned tried = 0; tried < kNamesTried; ++tried) {
      const std::string path = utf8(space) + unfinishedName(name, what);
      int renamed = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
      // A file system without the flag: a plain rename refuses a folder over one that holds something.
      if (renamed != 0 && errno == EINVAL)
         renamed = ::rename(from.c_str(), path.c_str());
      if (renamed == 0)
         return path;
      failed = std::error_code(errno, std::generic_category());
      if (errno != EEXIST && errno != ENOTEMPTY)
         return std::string();
   }
   return std::string();
}

// The digits of text from `at` up to `end`: true when there is at least one and nothing else.
bool digitsOnly(const std::string& text, size_t at, size_t end)
{
   if (at >= end)
      return false;
   for (size_t i = at; i < end; ++i)
      if (text[i] < '0' || text[i] > '9')
         return false;
   return true;
}

// For a name of an unfinished operation, the name of the folder it was for, what it was and
// the process that made it. In a project space that name must read as a project's cookie.
bool parseUnfinished(const std::string& name, bool projects, std::string& project, std::string& what, long& process)
{
   const size_t second = name.rfind('-');
   const size_t dash = second == std::string::npos || second == 0 ? std::string::npos : name.rfind('-', second - 1);
   const size_t point = dash == std::string::npos ? std::string::npos : name.rfind('.', dash);
   if (name.size() < 2 || name[0] != '.' || point == std::string::npos || point < 2 || !digitsOnly(name, dash + 1, second) ||
       !digitsOnly(name, second + 1, name.size()))
      return false;
   project = name.substr(1, point - 1);
   what = name.substr(point + 1, dash - point - 1);
   if (projects && !isProjectCookie(Cookie(LightweightString<char>(project.c_str()))))
      return false;
   if (what != kCreating && what != kDeleting && what != kRestoring && what != kRestored)
      return false;
   process = std::strtol(name.c_str() + dash + 1, nullptr, 10);
   return process > 0;
}

// The names a folder open at `folder` holds.
std::vector<std::string> namesIn(int folder)
{
   std::vector<std::string> names;
   const int listed = ::dup(folder);
   DIR* listing = listed < 0 ? nullptr : ::fdopendir(listed);
   if (!listing) {
      if (listed >= 0)
         ::close(listed);
      return names;
   }
   ::rewinddir(listing);
   while (const dirent* entry = ::readdir(listing))
      if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
         names.push_back(entry->d_name);
   ::closedir(listing);
   return names;
}

// The folder `name` of the folder open at `parent`, opened never through a link.
int openFolderAt(int parent, const char* name)
{
   return ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool isFolderAt(int parent, const std::string& name)
{
   struct stat info;
   return ::fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
}

// Moves what the folder open at `from` holds into the folder open at `to` (`toPath` names it
// in the log), a file or a folder where `to` has none by one rename, into a folder of the
// same name otherwise; what has moved is gone from `from`, so a later call moves the rest.
// False when something cannot be moved.
bool moveInto(int from, int to, const std::string& toPath)
{
   bool moved = true;
   for (const std::string& name : namesIn(from)) {
      if (isFolderAt(from, name) && isFolderAt(to, name)) {
         const int source = openFolderAt(from, name.c_str()), target = openFolderAt(to, name.c_str());
         moved = source >= 0 && target >= 0 && moveInto(source, target, toPath + "/" + name) && moved;
         for (const int opened : {source, target})
            if (opened >= 0)
               ::close(opened);
         continue;
      }
      if (::renameat(from, name.c_str(), to, name.c_str()) != 0) {
         Log("Projects: %s/%s not restored: %s\n", toPath.c_str(), name.c_str(), std::strerror(errno));
         moved = false;
      }
   }
   return moved;
}

// Removes everything the folder open at `folder` holds but `kept`, never through a link.
void removeContents(int folder, const char* kept = nullptr)
{
   for (const std::string& name : namesIn(folder)) {
      if ((kept && name == kept) || ::unlinkat(folder, name.c_str(), 0) == 0 || errno == ENOENT)
         continue;
      const int inner = openFolderAt(folder, name.c_str());
      if (inner < 0)
         continue;
      removeContents(inner);
      ::close(inner);
      ::unlinkat(folder, name.c_str(), AT_REMOVEDIR);
   }
}

// Removes the operation's folder at `path`, open at `folder`: what it holds through the
// descriptor, its record last (so that a process ended on the way leaves it this program's),
// then the folder itself, which a rename can have put something else in the place of only
// when that is empty.
void removeUnfinishedFolder(int folder, const std::string& path)
{
   removeContents(folder, kRecord);
   ::unlinkat(folder, kRecord, 0);
   ::rmdir(path.c_str());
}

// The folder `project` that files are moved into, opened never through a link: a folder of
// this user's. -1, logged, when it is anything else (a link put in its place leads elsewhere).
int openRestoredInto(const std::string& project)
{
   const int target = ::open(project.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
   const int error = errno;
   struct stat info;
   if (target >= 0 && ::fstat(target, &info) == 0 && info.st_uid == ::geteuid())
      return target;
   if (target >= 0) {
      ::close(target);
      Log("Projects: %s not restored: the folder is not this user's; nothing is moved into it\n", project.c_str());
   } else if (::lstat(project.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
      Log("Projects: %s not restored: it is a link, not a folder; nothing is moved through it\n", project.c_str());
   } else {
      Log("Projects: %s not restored: %s\n", project.c_str(), std::strerror(error));
   }
   return -1;
}

// Moves the files an operation's folder open at `unfinished` holds into the folder `project`
// and removes it (at `path`).
bool finishRestore(int unfinished, const std::string& path, const std::string& project)
{
   const int held = openFolderAt(unfinished, kHeld);
   const int target = openRestoredInto(project);
   const bool moved = held >= 0 && target >= 0 && moveInto(held, target, project);
   for (const int opened : {held, target})
      if (opened >= 0)
         ::close(opened);
   removeUnfinishedFolder(unfinished, path);
   return moved;
}

// Whether the folder open at `folder` is this program's: owned by this user and holding the
// record made with it. One that holds nothing at all is taken as one whose record a process
// ended before making (nothing is lost with it).
enum class Maker
{
   eThisProgram,
   eNothingInside,
   eOther
};

Maker madeBy(int folder)
{
   struct stat info, record;
   if (::fstat(folder, &info) != 0 || info.st_uid != ::geteuid())
      return Maker::eOther;
   if (::fstatat(folder, kRecord, &record, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(record.st_mode) && record.st_uid == ::geteuid())
      return Maker::eThisProgram;
   return namesIn(folder).empty() ? Maker::eNothingInside : Maker::eOther;
}

// Folders of `folder` named like an operation's that this program did not make, told once
// each in a process: a clean-up tells those it has not told yet in one line.
class ForeignFolders
{
public:
   explicit ForeignFolders(const std::string& folder) : folder_(folder) {}
   ForeignFolders(const ForeignFolders&) = delete;
   ForeignFolders& operator=(const ForeignFolders&) = delete;
   void add(const std::string& name)
   {
      static std::mutex lock;
      static std::set<std::string> told;
      // Bounded: past it a folder may be told again.
      constexpr size_t kRemembered = 4096;
      std::lock_guard<std::mutex> hold(lock);
      const std::string path = folder_ + name;
      if (told.count(path))
         return;
      if (told.size() < kRemembered)
         told.insert(path);
      names_.add(name.c_str());
   }
   ~ForeignFolders()
   {
      if (names_.count())
         Log("Projects: left alone in %s, named like this program's unfinished work but not made by it: %s\n",
             logName(folder_.c_str()).c_str(), names_.text().c_str());
   }

private:
   std::string folder_;
   RefusedEntries names_;
};

} // namespace

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept
{
   if (this != &other) {
      if (descriptor_ >= 0)
         ::close(descriptor_);
      descriptor_ = other.descriptor_;
      other.descriptor_ = -1;
   }
   return *this;
}

FolderLock::~FolderLock()
{
   if (descriptor_ >= 0)
      ::close(descriptor_);
}

bool isPreferred(const LightweightString<wchar_t>& name, const LightweightString<wchar_t>& other, const Cookie& cookie)
{
   const LightweightString<wchar_t> text = cookie.asWString();
   if (name == text || other == text)
      return name == text;
   return std::wstring(name.c_str(), name.size()) < std::wstring(other.c_str(), other.size());
}

LightweightString<wchar_t> folderName(const LightweightString<wchar_t>& space, const Cookie& cookie)
{
   const LightweightString<wchar_t> text = cookie.asWString();
   std::error_code failed;
   if (space.empty() || std::filesystem::is_directory(utf8(space + text), failed))
      return text;
   std::vector<iFileManager::DirectoryItem> items;
   OS()->fileMgr()->getDirectoryContents(space + L"*", items, false, true);
   LightweightString<wchar_t> found;
   for (const iFileManager::DirectoryItem& item : items)
      if (Cookie(toUTF8(item.name)) == cookie && (found.empty() || isPreferred(item.name, found, cookie)))
         found = item.name;
   return found.empty() ? text : found;
}

LightweightString<wchar_t> spaceFolder(const LightweightString<wchar_t>& space, const char* refused)
{
   if (space.empty())
      Log("Projects: no current project space; %s\n", refused);
   return EditingFiles::withSeparator(space);
}

LightweightString<wchar_t> makeCreationFolder(const LightweightString<wchar_t>& space, const LightweightString<wchar_t>& name,
                                              FolderLock& lock)
{
   const std::string folder = makeUnfinished(space, name, kCreating, lock, true);
   return folder.empty() ? LightweightString<wchar_t>()
                         : EditingFiles::withSeparator(fromUTF8(LightweightString<char>((folder + "/" + kHeld).c_str())));
}

void removeFolder(const LightweightString<wchar_t>& folder)
{
   // The folder of the operation that the given one is held in.
   const std::string unfinished = std::filesystem::path(utf8(folder)).parent_path().parent_path().string();
   const int descriptor = ::open(unfinished.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
   if (descriptor < 0)
      return;
   removeUnfinishedFolder(descriptor, unfinished);
   ::close(descriptor);
}

bool deleteProjectFolder(const LightweightString<wchar_t>& space, const LightweightString<wchar_t>& name)
{
   const std::string project = utf8(space + name);
   struct stat info;
   if (::lstat(project.c_str(), &info) != 0)
      return false;
   // Moved whole into a folder of the deletion's own, out of the list, so that an interrupted
   // deletion leaves no half project behind.
   FolderLock lock;
   const std::string leaving = makeUnfinished(space, name, kDeleting, lock, false);
   if (leaving.empty()) {
      Log("Projects: %s not deleted: no folder to move it into\n", project.c_str());
      return false;
   }
   if (::rename(project.c_str(), (leaving + "/" + kHeld).c_str()) != 0) {
      if (errno != ENOENT)
         Log("Projects: %s not deleted: %s\n", project.c_str(), std::strerror(errno));
      removeUnfinishedFolder(lock.descriptor(), leaving);
      return false;
   }
   removeUnfinishedFolder(lock.descriptor(), leaving);
   return true;
}

bool layFilesOver(const LightweightString<wchar_t>& base, const LightweightString<wchar_t>& name,
                  const std::function<bool(const LightweightString<wchar_t>& folder)>& stage)
{
   // Locked until the files are in; the lock goes with the folder through its renames.
   FolderLock lock;
   const std::string unfinished = makeUnfinished(base, name, kRestoring, lock, true);
   if (unfinished.empty()) {
      Log("Projects: %s not restored: no folder to gather its files in\n", utf8(base + name).c_str());
      return false;
   }
   const std::string staging = unfinished + "/" + kHeld;
   const bool staged = stage(EditingFiles::withSeparator(fromUTF8(LightweightString<char>(staging.c_str()))));
   std::error_code failed;
   // A stage that failed and gathered nothing lays nothing, not even an empty folder.
   if (!staged && std::filesystem::is_empty(staging, failed)) {
      removeUnfinishedFolder(lock.descriptor(), unfinished);
      return false;
   }
   // No folder there yet: the folder gathered becomes it whole.
   if (::rename(staging.c_str(), utf8(base + name).c_str()) == 0) {
      removeUnfinishedFolder(lock.descriptor(), unfinished);
      return staged;
   }
   // Whole from here on: an interrupted move is finished by the next removeUnfinished.
   const std::string restored = renameToUnfinished(unfinished, base, name, kRestored, failed);
   if (restored.empty()) {
      Log("Projects: %s not restored: %s\n", utf8(base + name).c_str(), failed.message().c_str());
      removeUnfinishedFolder(lock.descriptor(), unfinished);
      return false;
   }
   return finishRestore(lock.descriptor(), restored, utf8(base + name)) && staged;
}

bool restoreProject(const LightweightString<wchar_t>& space, const Cookie& project,
                    const std::function<bool(const LightweightString<wchar_t>& folder)>& stage)
{
   const LightweightString<wchar_t> base = spaceFolder(space, "nothing restored");
   if (base.empty())
      return false;
   return layFilesOver(base, folderName(base, project), stage);
}

void removeUnfinishedIn(const LightweightString<wchar_t>& folder, bool projects)
{
   if (folder.empty())
      return;
   std::vector<iFileManager::DirectoryItem> items;
   OS()->fileMgr()->getDirectoryContents(folder + L".*", items, false, true);
   ForeignFolders foreign(utf8(folder));
   for (const iFileManager::DirectoryItem& item : items) {
      std::string project, what;
      long process = 0;
      if (!parseUnfinished(utf8(item.name), projects, project, what, process))
         continue;
      // Held for the clean-up: no process starts on the folder meanwhile. One locked is in use.
      const std::string path = utf8(folder + item.name);
      FolderLock lock;
      if (!lockFolder(path, lock)) {
         struct stat info;
         if (::lstat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode))
            foreign.add(utf8(item.name));
         continue;
      }
      // Only what this program made is finished or removed; its name alone says nothing.
      const Maker maker = madeBy(lock.descriptor());
      if (maker == Maker::eOther) {
         foreign.add(utf8(item.name));
         continue;
      }
      std::error_code failed;
      if (maker == Maker::eThisProgram && what == kRestored && std::filesystem::is_directory(utf8(folder) + project, failed)) {
         Log("Projects: the files gathered in %s, cut short while moving in, are moved into %s\n", path.c_str(),
             (utf8(folder) + project).c_str());
         finishRestore(lock.descriptor(), path, utf8(folder) + project);
      } else {
         removeUnfinishedFolder(lock.descriptor(), path);
      }
   }
}

void removeUnfinished(const LightweightString<wchar_t>& space)
{
   removeUnfinishedIn(space, true);
}

} // namespace ProjectFolders
