#include "outside/importexport/UnArchiver.h"

#include "OS/RegularFiles.h"
#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "outside/editing/ConvertCookie.h"
#include "outside/editing/ProjectFolders.h"
#include "outside/editing/ProjectPaths.h"
#include "outside/utility/RefusedEntries.h"
#include "outside/importexport/UnpackBudget.h"
#include "outside/utility/AppPaths.h"
#include "outside/utility/FilespecUtils.h"
#include "outside/utility/JSON.h"
#include "outside/utility/Journal.h"
#include "outside/utility/Log.h"
#include "outside/utility/StringConversion.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

LightweightString<wchar_t> withSeparator(const LightweightString<wchar_t>& folder)
{
   const wchar_t separator[2] = {OS()->fileMgr()->getPathSeparator(), 0};
   return folder.empty() || folder[folder.size() - 1] == separator[0] ? folder : folder + separator;
}

// One file or folder of an archive folder to restore, with its place in the project (both
// UTF-8, the place relative): `name` in the folder surveyed `depth` steps below the archive
// folder (1: its own entries), the surveyed entry being the one of device and inode.
struct RestoreItem
{
   std::string name;
   std::string to;
   size_t depth = 0;
   bool folder = false;
   dev_t device = 0;
   ino_t inode = 0;
};

// A descriptor owned, closed when destroyed.
struct Descriptor
{
   int fd = -1;
   explicit Descriptor(int descriptor = -1) : fd(descriptor) {}
   Descriptor(Descriptor&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
   Descriptor& operator=(Descriptor&& other) noexcept
   {
      std::swap(fd, other.fd);
      return *this;
   }
   ~Descriptor()
   {
      if (fd >= 0)
         ::close(fd);
   }
};

// Opens the folder `name` of the folder `parent` when it is still the one surveyed, never
// through a link.
Descriptor openSurveyedFolder(int parent, const std::string& name, dev_t device, ino_t inode)
{
   Descriptor folder(::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
   struct stat info;
   if (folder.fd >= 0 && (::fstat(folder.fd, &info) != 0 || info.st_dev != device || info.st_ino != inode))
      return Descriptor();
   return folder;
}

// The plain files and folders of an archive folder, parents before what they hold, with what
// they declare and take on disk; links and the rest are refused, counted as entries, and told
// in one line (tellRefused). Stops at the first bound the folder is over. The folder is read
// from its descriptor down, each folder through the descriptor of the one that holds it, so a
// folder made a link on the way is not followed.
class ArchiveSurvey
{
public:
   ArchiveSurvey(const LoggerHandle& logger, const UnArchiver::UnpackBounds& bounds) : logger_(logger), bounds_(bounds) {}

   Descriptor root;
   std::vector<RestoreItem> items;
   uint64_t fileBytes = 0; // what the files declare, in whole blocks
   uint64_t diskBytes = 0; // what files and folders take on disk
   uint64_t folders = 0;
   const char* over = nullptr;
   bool whole = true; // nothing refused

   void walk(const std::string& archiveFolder)
   {
      root = Descriptor(::open(archiveFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      if (root.fd < 0) {
         refuse(archiveFolder, "");
         return;
      }
      walk(root.fd, std::string(), 1);
   }

   // One log line and one task-log line for all the entries refused.
   void tellRefused() const
   {
      if (!refused_.count())
         return;
      const std::string text = refused_.text();
      Log("UnArchiver::start() : not restored, links or no plain files or folders: %s\n", text.c_str());
      logger_.write(LightweightString<wchar_t>(L"Not restored, links or no plain files or folders: ") +
                       fromUTF8(LightweightString<char>(text.c_str())),
                    iTaskLog::eWarning);
   }

private:
   void walk(int folder, const std::string& into, size_t depth)
   {
      std::vector<std::string> names;
      if (DIR* listing = ::fdopendir(::dup(folder))) {
         while (const dirent* entry = ::readdir(listing))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
               names.push_back(entry->d_name);
         ::closedir(listing);
      }
      std::sort(names.begin(), names.end());
      for (const std::string& name : names) {
         if (over)
            return;
         if (depth == 1 && name == "Archive.json")
            continue;
         const LightweightString<wchar_t> wideName = fromUTF8(LightweightString<char>(name.c_str()));
         const std::string to = into.empty() ? name : into + "/" + name;
         struct stat info;
         const bool known = ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
         if (!known || !isSafeFileName(wideName) || !(S_ISREG(info.st_mode) || S_ISDIR(info.st_mode))) {
            refuse(to, !known                      ? ""
                       : S_ISLNK(info.st_mode)     ? " (a link)"
                       : !isSafeFileName(wideName) ? ""
                                                   : " (not a plain file or folder)");
            continue;
         }
         if ((++entries_ > bounds_.entries && (over = "more than ArchiveEntryLimit entries")) ||
             (depth > bounds_.depth && (over = "a path deeper than ArchiveDepthLimit")))
            return;
         const bool isFolder = S_ISDIR(info.st_mode);
         items.push_back(RestoreItem{name, to, depth, isFolder, info.st_dev, info.st_ino});
         diskBytes += uint64_t(info.st_blocks) * 512;
         if (!isFolder) {
            fileBytes += UnpackBudget::onDisk(uint64_t(info.st_size));
            continue;
         }
         if (++folders > bounds_.folders && (over = "more than ArchiveFolderLimit folders"))
            return;
         const Descriptor inner = openSurveyedFolder(folder, name, info.st_dev, info.st_ino);
         if (inner.fd < 0) {
            items.pop_back();
            refuse(to, " (changed while read)");
            continue;
         }
         walk(inner.fd, to, depth + 1);
      }
   }

   // A refused entry still counts: a folder of links costs the walk as much as any.
   void refuse(const std::string& name, const char* why)
   {
      refused_.add(name.c_str(), why);
      whole = false;
      if (++entries_ > bounds_.entries)
         over = "more than ArchiveEntryLimit entries";
   }

   const LoggerHandle& logger_;
   UnArchiver::UnpackBounds bounds_;
   uint64_t entries_ = 0;
   RefusedEntries refused_;
};

// Copies one surveyed file, opened from the descriptor of its folder, to target, the bytes
// counted in written against the budget; the file must still be the one surveyed. False with
// `over` set when it goes over the budget.
bool copyItem(int folder, const RestoreItem& item, const std::string& target, UnpackBudget& budget, uint64_t& written,
              const char*& over)
{
   const Descriptor source(::openat(folder, item.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
   struct stat info;
   bool ok = source.fd >= 0 && ::fstat(source.fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_dev == item.device &&
             info.st_ino == item.inode && Zb::setBlocking(source.fd);
   const int out = ok ? ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666) : -1;
   ok = out >= 0;
   char block[64 * 1024];
   for (ssize_t got; ok && (got = ::read(source.fd, block, sizeof block)) != 0;) {
      ok = got > 0 && (over = budget.bytes(written += uint64_t(got))) == nullptr;
      for (const char* at = block; ok && got > 0;) {
         const ssize_t put = ::write(out, at, size_t(got));
         ok = put > 0;
         at += ok ? put : 0;
         got -= ok ? put : got;
      }
   }
   if (out >= 0)
      ok = ::close(out) == 0 && ok;
   return ok;
}

// Copies the surveyed items into the folder target (ending in the separator), each read from
// the descriptors of the folders surveyed (from root down); false when one fails. Over the
// budget it removes all it made and stops.
bool copyTree(int root, const std::vector<RestoreItem>& items, const std::string& target, UnpackBudget& budget,
              const LoggerHandle& logger)
{
   bool ok = true;
   uint64_t written = 0;
   const char* over = nullptr;
   // The folders from the archive folder down to the item's own: an item at depth d is read
   // from the d-th; when its folder could not be opened it is not copied.
   std::vector<Descriptor> open;
   for (const RestoreItem& item : items) {
      while (open.size() + 1 > item.depth)
         open.pop_back();
      const int folder = open.empty() ? root : open.back().fd;
      const std::string to = target + item.to;
      std::error_code failed;
      bool copied = false;
      if (open.size() + 1 < item.depth) {
         ok = false; // in a folder that was not copied
         continue;
      }
      if (item.folder) {
         Descriptor inner = openSurveyedFolder(folder, item.name, item.device, item.inode);
         copied = inner.fd >= 0 && (std::filesystem::create_directory(to, failed) || std::filesystem::is_directory(to, failed));
         if (copied)
            open.push_back(std::move(inner));
      } else {
         copied = copyItem(folder, item, to, budget, written, over);
      }
      if (over) {
         Log("UnArchiver::start() : not restored: the archive folder holds %s (%llu bytes allowed)\n", over,
             static_cast<unsigned long long>(budget.allowance()));
         logger.write(L"Not restored: the archive folder holds too much.", iTaskLog::eWarning);
         for (std::filesystem::directory_iterator at(target, failed), end; !failed && at != end; at.increment(failed))
            std::filesystem::remove_all(at->path(), failed);
         return false;
      }
      if (!copied) {
         logger.write(LightweightString<wchar_t>(L"Not restored: ") + fromUTF8(LightweightString<char>(item.to.c_str())),
                      iTaskLog::eWarning);
         ok = false;
      }
   }
   return ok;
}

} // namespace

UnArchiver::UnArchiver(const LoggerHandle& logger) : logger_(logger)
{
}

UnArchiver::Details UnArchiver::getArchiveDetails(const LightweightString<wchar_t>& archiveFolder)
{
   Details details;
   const Zb::Ptr<JSON::Element> object = JSON::parseFile(withSeparator(archiveFolder) + L"Archive.json", StoredFile::eMetadata);
   if (!object || !object->isObject())
      return details;
   details.videoStandard = int(std::clamp<int64_t>(object->getInt("video_standard", 0), INT32_MIN, INT32_MAX));
   details.name = object->getString("name");
   details.cookie = Cookie(object->getString("cookie"));
   return details;
}

int UnArchiver::start(const Zb::Ptr<ImportFileInfoRep>& archive)
{
   // How often its caller wants to hear of progress is part of the call.
   Journal::record("UnArchiver::start", {std::to_string(logger_.getMinProgressInterval())});
   if (!archive)
      return 0;
   const LightweightString<wchar_t> folder = withSeparator(archive->getPath());
   Cookie project = destProject_;
   if (project.isNull() &&
       (archive->getCookie().kind() == Cookie::eProject || archive->getCookie().kind() == Cookie::eOldProject))
      project = archive->getCookie();
   if (project.isNull())
      project = getArchiveDetails(folder).cookie;
   if (project.isNull()) {
      logger_.write(L"The folder is no archive.", iTaskLog::eWarning);
      return 0;
   }
   logger_.updateProgress(0.0, {});
   // What the folder holds is known, and held to the unpack's bounds, before anything is made.
   const std::string from = toUTF8(folder.substr(0, folder.size() - 1)).c_str();
   ArchiveSurvey survey(logger_, getUnpackBounds());
   survey.walk(from);
   survey.tellRefused();
   UnpackBudget budget(getUnpackBounds(), survey.diskBytes);
   for (uint64_t i = 0; !survey.over && i < survey.folders; ++i)
      survey.over = budget.folder();
   if (!survey.over)
      survey.over = budget.bytes(survey.fileBytes);
   if (survey.over) {
      Log("UnArchiver::start() : %s not restored: it holds %s (%llu bytes allowed)\n", logName(from.c_str()).c_str(), survey.over,
          static_cast<unsigned long long>(budget.allowance()));
      logger_.write(L"Not restored: the archive folder holds too much.", iTaskLog::eWarning);
      logger_.updateProgress(1.0, {});
      return 0;
   }
   // Restored into another project, the archived project's edit becomes that project's edit.
   const auto editOf = [](const Cookie& cookie) {
      return std::string(toUTF8(convertCookie(cookie, Cookie::eEdit, 255).asWString() + getEditFilenameExt(false)).c_str());
   };
   const Cookie archived = getArchiveDetails(folder).cookie;
   const std::string archivedEdit = archived.isNull() ? std::string() : editOf(archived), ownEdit = editOf(project);
   if (!archivedEdit.empty() && archivedEdit != ownEdit) {
      const auto named = [&survey](const std::string& name) {
         return std::find_if(survey.items.begin(), survey.items.end(),
                             [&name](const RestoreItem& item) { return item.to == name && !item.folder; });
      };
      const auto edit = named(archivedEdit);
      if (edit != survey.items.end() && named(ownEdit) == survey.items.end()) {
         RestoreItem copy = *edit;
         copy.to = ownEdit;
         survey.items.push_back(copy);
      }
   }
   // Gathered beside the project, then moved in: a restore cut short leaves the project as it
   // was, or is finished at the next start.
   const bool ok = ProjectFolders::restoreProject(getProjectsBaseDirectory(), project,
                                                  [&](const LightweightString<wchar_t>& staging) {
                                                     return copyTree(survey.root.fd, survey.items, toUTF8(staging).c_str(), budget, logger_);
                                                  }) &&
                   survey.whole;
   logger_.updateProgress(1.0, {});
   return ok ? 1 : 0;
}
