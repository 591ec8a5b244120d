#include "outside/editing/ProjectFolders.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "outside/editing/EditingFiles.h"
#include "outside/utility/Log.h"
#include "outside/utility/StringConversion.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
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

// ".<name>.<what>-<process>-<n>", unique in this process.
LightweightString<wchar_t> unfinishedName(const LightweightString<wchar_t>& name, const char* what)
{
   static std::atomic<unsigned> counter{0};
   const std::string suffix =
      std::string(".") + what + "-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
   return LightweightString<wchar_t>(L".") + name + fromUTF8(LightweightString<char>(suffix.c_str()));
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

// For a name of an unfinished operation, the project's folder name, what it was and the
// process that made it.
bool parseUnfinished(const std::string& name, std::string& project, std::string& what, long& process)
{
   if (name.size() < 2 || name[0] != '.')
      return false;
   const size_t point = name.find('.', 1);
   if (point == std::string::npos || !isProjectCookie(Cookie(LightweightString<char>(name.substr(1, point - 1).c_str()))))
      return false;
   const size_t dash = name.find('-', point);
   const size_t second = dash == std::string::npos ? std::string::npos : name.find('-', dash + 1);
   if (second == std::string::npos || !digitsOnly(name, dash + 1, second) || !digitsOnly(name, second + 1, name.size()))
      return false;
   project = name.substr(1, point - 1);
   what = name.substr(point + 1, dash - point - 1);
   if (what != kCreating && what != kDeleting && what != kRestoring && what != kRestored)
      return false;
   process = std::strtol(name.c_str() + dash + 1, nullptr, 10);
   return process > 0;
}

bool processHasGone(long process)
{
   return process != long(::getpid()) && ::kill(pid_t(process), 0) != 0 && errno == ESRCH;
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

LightweightString<wchar_t> makeCreationFolder(const LightweightString<wchar_t>& space, const LightweightString<wchar_t>& name)
{
   const LightweightString<wchar_t> folder = space + unfinishedName(name, kCreating);
   return OS()->fileMgr()->createDirectory(folder) ? EditingFiles::withSeparator(folder) : LightweightString<wchar_t>();
}

void removeFolder(const LightweightString<wchar_t>& folder)
{
   std::error_code failed;
   std::filesystem::remove_all(std::filesystem::path(utf8(folder)), failed);
}

bool deleteProjectFolder(const LightweightString<wchar_t>& space, const LightweightString<wchar_t>& name)
{
   const LightweightString<wchar_t> leaving = space + unfinishedName(name, kDeleting);
   std::error_code failed;
   std::filesystem::rename(utf8(space + name), utf8(leaving), failed);
   if (failed) {
      if (failed != std::errc::no_such_file_or_directory)
         Log("Projects: %s not deleted: %s\n", utf8(space + name).c_str(), failed.message().c_str());
      return false;
   }
   removeFolder(leaving);
   return true;
}

bool restoreProject(const LightweightString<wchar_t>& space, const Cookie& project,
                    const std::function<bool(const LightweightString<wchar_t>& folder)>& stage)
{
   const LightweightString<wchar_t> base = spaceFolder(space, "nothing restored");
   if (base.empty())
      return false;
   const LightweightString<wchar_t> name = folderName(base, project);
   const LightweightString<wchar_t> staging = base + unfinishedName(name, kRestoring);
   if (!OS()->fileMgr()->createDirectory(staging)) {
      Log("Projects: %s not restored: no folder to gather its files in\n", utf8(base + name).c_str());
      return false;
   }
   const bool staged = stage(EditingFiles::withSeparator(staging));
   // No project yet: the folder becomes it whole.
   std::error_code failed;
   std::filesystem::rename(utf8(staging), utf8(base + name), failed);
   if (!failed)
      return staged;
   // Whole from here on: an interrupted move is finished by the next removeUnfinished.
   const std::string restored = utf8(base + unfinishedName(name, kRestored));
   std::filesystem::rename(utf8(staging), restored, failed);
   if (failed) {
      Log("Projects: %s not restored: %s\n", utf8(base + name).c_str(), failed.message().c_str());
      removeFolder(staging);
      return false;
   }
   return finishRestore(restored, utf8(base + name)) && staged;
}

void removeUnfinished(const LightweightString<wchar_t>& space)
{
   if (space.empty())
      return;
   std::vector<iFileManager::DirectoryItem> items;
   OS()->fileMgr()->getDirectoryContents(space + L".*", items, false, true);
   for (const iFileManager::DirectoryItem& item : items) {
      std::string project, what;
      long process = 0;
      if (!parseUnfinished(utf8(item.name), project, what, process) || (what != kDeleting && !processHasGone(process)))
         continue;
      std::error_code failed;
      if (what == kRestored && std::filesystem::is_directory(utf8(space) + project, failed))
         finishRestore(utf8(space + item.name), utf8(space) + project);
      else
         removeFolder(space + item.name);
   }
}

} // namespace ProjectFolders
