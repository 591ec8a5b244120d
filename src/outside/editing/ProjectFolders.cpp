#include "outside/editing/ProjectFolders.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "outside/editing/EditingFiles.h"
#include "outside/utility/Log.h"
#include "outside/utility/StringConversion.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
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

// Makes a new folder of an operation under way in the space, locked; its path, empty when
// none can be made.
std::string makeUnfinished(const LightweightString<wchar_t>& space, const LightweightString<wchar_t>& name, const char* what,
                           FolderLock& lock)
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
      if (lockFolder(path, lock))
         return path;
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

// Moves what `from` holds into the folder `to`, a file or a folder where `to` has none by
// one rename, into a folder of the same name otherwise; what has moved is gone from `from`,
// so a later call moves the rest. False when something cannot be moved.
bool moveInto(const std::filesystem::path& from, const std::filesystem::path& to)
{
   std::vector<std::filesystem::path> names;
   std::error_code failed;
   for (std::filesystem::directory_iterator entry(from, failed), end; !failed && entry != end; entry.increment(failed))
      names.push_back(entry->path().filename());
   bool moved = !failed;
   for (const std::filesystem::path& name : names) {
      const std::filesystem::path source = from / name, target = to / name;
      if (std::filesystem::symlink_status(source, failed).type() == std::filesystem::file_type::directory &&
          std::filesystem::symlink_status(target, failed).type() == std::filesystem::file_type::directory) {
         moved = moveInto(source, target) && moved;
         continue;
      }
      std::filesystem::rename(source, target, failed);
      if (failed) {
         Log("Projects: %s not restored: %s\n", target.c_str(), failed.message().c_str());
         moved = false;
      }
   }
   return moved;
}

// Moves the files of a whole restore folder into the project and removes the folder.
bool finishRestore(const std::filesystem::path& restored, const std::filesystem::path& project)
{
   const bool moved = moveInto(restored, project);
   std::error_code failed;
   std::filesystem::remove_all(restored, failed);
   return moved;
}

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
   const std::string folder = makeUnfinished(space, name, kCreating, lock);
   return folder.empty() ? LightweightString<wchar_t>() : EditingFiles::withSeparator(fromUTF8(LightweightString<char>(folder.c_str())));
}

void removeFolder(const LightweightString<wchar_t>& folder)
{
   std::error_code failed;
   std::filesystem::remove_all(std::filesystem::path(utf8(folder)), failed);
}

bool deleteProjectFolder(const LightweightString<wchar_t>& space, const LightweightString<wchar_t>& name)
{
   std::error_code failed;
   const std::string leaving = renameToUnfinished(utf8(space + name), space, name, kDeleting, failed);
   if (leaving.empty()) {
      if (failed != std::errc::no_such_file_or_directory)
         Log("Projects: %s not deleted: %s\n", utf8(space + name).c_str(), failed.message().c_str());
      return false;
   }
   std::filesystem::remove_all(leaving, failed);
   return true;
}

bool layFilesOver(const LightweightString<wchar_t>& base, const LightweightString<wchar_t>& name,
                  const std::function<bool(const LightweightString<wchar_t>& folder)>& stage)
{
   // Locked until the files are in; the lock goes with the folder through its renames.
   FolderLock lock;
   const std::string staging = makeUnfinished(base, name, kRestoring, lock);
   if (staging.empty()) {
      Log("Projects: %s not restored: no folder to gather its files in\n", utf8(base + name).c_str());
      return false;
   }
   const bool staged = stage(EditingFiles::withSeparator(fromUTF8(LightweightString<char>(staging.c_str()))));
   std::error_code failed;
   // A stage that failed and gathered nothing lays nothing, not even an empty folder.
   if (!staged && std::filesystem::is_empty(staging, failed)) {
      std::filesystem::remove(staging, failed);
      return false;
   }
   // No folder there yet: the folder becomes it whole.
   std::filesystem::rename(staging, utf8(base + name), failed);
   if (!failed)
      return staged;
   // Whole from here on: an interrupted move is finished by the next removeUnfinished.
   const std::string restored = renameToUnfinished(staging, base, name, kRestored, failed);
   if (restored.empty()) {
      Log("Projects: %s not restored: %s\n", utf8(base + name).c_str(), failed.message().c_str());
      std::filesystem::remove_all(staging, failed);
      return false;
   }
   return finishRestore(restored, utf8(base + name)) && staged;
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
   for (const iFileManager::DirectoryItem& item : items) {
      std::string project, what;
      long process = 0;
      if (!parseUnfinished(utf8(item.name), projects, project, what, process))
         continue;
      // Held for the clean-up: no process starts on the folder meanwhile.
      FolderLock lock;
      if (what != kDeleting && !lockFolder(utf8(folder + item.name), lock))
         continue;
      std::error_code failed;
      if (what == kRestored && std::filesystem::is_directory(utf8(folder) + project, failed)) {
         Log("Projects: the files gathered in %s, cut short while moving in, are moved into %s\n", utf8(folder + item.name).c_str(),
             (utf8(folder) + project).c_str());
         finishRestore(utf8(folder + item.name), utf8(folder) + project);
      } else {
         removeFolder(folder + item.name);
      }
   }
}

void removeUnfinished(const LightweightString<wchar_t>& space)
{
   removeUnfinishedIn(space, true);
}

} // namespace ProjectFolders
