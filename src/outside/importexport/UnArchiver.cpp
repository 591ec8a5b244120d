#include "outside/importexport/UnArchiver.h"

#include "OS/RegularFiles.h"
#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "outside/editing/ConvertCookie.h"
#include "outside/editing/ProjectFolders.h"
#include "outside/editing/ProjectPaths.h"
#include "outside/importexport/RefusedEntries.h"
#include "outside/importexport/UnpackBudget.h"
#include "outside/utility/AppPaths.h"
#include "outside/utility/FilespecUtils.h"
#include "outside/utility/JSON.h"
#include "outside/utility/Journal.h"
#include "outside/utility/Log.h"
#include "outside/utility/StringConversion.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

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
// UTF-8, the place relative).
struct RestoreItem
{
   std::string from;
   std::string to;
   bool folder = false;
   dev_t device = 0;
   ino_t inode = 0;
};

// The plain files and folders of an archive folder, parents before what they hold, with what
// they declare and take on disk; links and the rest are refused, counted as entries, and told
// in one line (tellRefused). Stops at the first bound the folder is over.
class ArchiveSurvey
{
public:
   ArchiveSurvey(const LoggerHandle& logger, const UnArchiver::UnpackBounds& bounds) : logger_(logger), bounds_(bounds) {}

   std::vector<RestoreItem> items;
   uint64_t fileBytes = 0; // what the files declare, in whole blocks
   uint64_t diskBytes = 0; // what files and folders take on disk
   uint64_t folders = 0;
   const char* over = nullptr;
   bool whole = true; // nothing refused

   void walk(const std::string& folder, const std::string& into, size_t depth)
   {
      std::vector<std::string> names;
      std::error_code failed;
      for (std::filesystem::directory_iterator at(folder, failed), end; !failed && at != end; at.increment(failed))
         names.push_back(at->path().filename().string());
      std::sort(names.begin(), names.end());
      for (const std::string& name : names) {
         if (over)
            return;
         if (depth == 1 && name == "Archive.json")
            continue;
         const LightweightString<wchar_t> wideName = fromUTF8(LightweightString<char>(name.c_str()));
         const std::string from = folder + "/" + name, to = into.empty() ? name : into + "/" + name;
         struct stat info;
         const bool known = ::lstat(from.c_str(), &info) == 0;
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
         items.push_back(RestoreItem{from, to, isFolder, info.st_dev, info.st_ino});
         diskBytes += uint64_t(info.st_blocks) * 512;
         if (!isFolder) {
            fileBytes += UnpackBudget::onDisk(uint64_t(info.st_size));
            continue;
         }
         if (++folders > bounds_.folders && (over = "more than ArchiveFolderLimit folders"))
            return;
         walk(from, to, depth + 1);
      }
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

// Copies one surveyed file to target, the bytes counted in written against the budget; the
// file must still be the one surveyed. False with `over` set when it goes over the budget.
bool copyItem(const RestoreItem& item, const std::string& target, UnpackBudget& budget, uint64_t& written, const char*& over)
{
   const char* why = "";
   const int source = Zb::openRegularFile(item.from.c_str(), why);
   if (source < 0)
      return false;
   struct stat info;
   bool ok = ::fstat(source, &info) == 0 && info.st_dev == item.device && info.st_ino == item.inode;
   const int out = ok ? ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666) : -1;
   ok = out >= 0;
   char block[64 * 1024];
   for (ssize_t got; ok && (got = ::read(source, block, sizeof block)) != 0;) {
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
   ::close(source);
   return ok;
}

// Copies the surveyed items into the folder target (ending in the separator); false when one
// fails. Over the budget it removes all it made and stops.
bool copyTree(const std::vector<RestoreItem>& items, const std::string& target, UnpackBudget& budget, const LoggerHandle& logger)
{
   bool ok = true;
   uint64_t written = 0;
   const char* over = nullptr;
   for (const RestoreItem& item : items) {
      const std::string to = target + item.to;
      std::error_code failed;
      const bool copied = item.folder ? std::filesystem::create_directory(to, failed) || std::filesystem::is_directory(to, failed)
                                      : copyItem(item, to, budget, written, over);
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
   survey.walk(from, std::string(), 1);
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
                                                     return copyTree(survey.items, toUTF8(staging).c_str(), budget, logger_);
                                                  }) &&
                   survey.whole;
   logger_.updateProgress(1.0, {});
   return ok ? 1 : 0;
}
