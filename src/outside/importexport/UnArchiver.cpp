#include "outside/importexport/UnArchiver.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "outside/editing/ProjectFolders.h"
#include "outside/editing/ProjectPaths.h"
#include "outside/utility/AppPaths.h"
#include "outside/utility/FilespecUtils.h"
#include "outside/utility/JSON.h"
#include "outside/utility/Journal.h"
#include "outside/utility/StringConversion.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

LightweightString<wchar_t> withSeparator(const LightweightString<wchar_t>& folder)
{
   const wchar_t separator[2] = {OS()->fileMgr()->getPathSeparator(), 0};
   return folder.empty() || folder[folder.size() - 1] == separator[0] ? folder : folder + separator;
}

// Copies the folder's files (and, below it, its folders') into target; false when one fails.
bool copyTree(const LightweightString<wchar_t>& from, const LightweightString<wchar_t>& target, bool top,
              const LoggerHandle& logger)
{
   iFileManager* files = OS()->fileMgr();
   bool ok = makeFolders(target);
   std::vector<iFileManager::DirectoryItem> items;
   files->getDirectoryContents(from + L"*", items, true, false);
   for (const iFileManager::DirectoryItem& item : items) {
      if (top && item.name == L"Archive.json")
         continue;
      if (!isSafeFileName(item.name) ||
          files->copyFile(from + item.name, target + item.name, false, {}) != iFileManager::eCopied) {
         logger.write(LightweightString<wchar_t>(L"Not restored: ") + item.name, iTaskLog::eWarning);
         ok = false;
      }
   }
   items.clear();
   files->getDirectoryContents(from + L"*", items, false, true);
   for (const iFileManager::DirectoryItem& item : items)
      if (isSafeFileName(item.name))
         ok = copyTree(withSeparator(from + item.name), withSeparator(target + item.name), false, logger) && ok;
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
   // Gathered beside the project, then moved in: a restore cut short leaves the project as it
   // was, or is finished at the next start.
   const bool ok =
      ProjectFolders::restoreProject(getProjectsBaseDirectory(), project, [&](const LightweightString<wchar_t>& staging) {
         return copyTree(folder, staging, true, logger_);
      });
   logger_.updateProgress(1.0, {});
   return ok ? 1 : 0;
}
