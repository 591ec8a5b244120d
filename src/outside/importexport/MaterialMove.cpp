/*
 * Carries media files into the folder of a target drive, either from a list of edits or from a
 * whole source drive. Both entry points resolve their drives first, then pass files one by one to
 * relocateFile, which logs each outcome and reports failure by an empty path. They count the
 * outcomes and end through finish, which logs the total.
 */
#include "outside/importexport/MaterialMove.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "outside/editing/EditManager.h"
#include "outside/importexport/DiskManager.h"
#include "outside/utility/FilespecUtils.h"

#include <string>

namespace {

LightweightString<wchar_t> fileName(const LightweightString<wchar_t>& path)
{
   // Either separator counts: "a/b\c.mov" gives "c.mov", and a path without one is returned whole.
   const std::wstring text(path.c_str());
   const size_t separator = text.find_last_of(L"/\\");
   return LightweightString<wchar_t>(separator == std::wstring::npos ? text.c_str() : text.substr(separator + 1).c_str());
}

// One file into the folder; the new path, or empty when it did not go.
LightweightString<wchar_t> relocateFile(const LightweightString<wchar_t>& path, const LightweightString<wchar_t>& folder,
                                        int type, const LoggerHandle& log)
{
   iFileManager* files = OS()->fileMgr();
   const LightweightString<wchar_t> target = joinPaths(folder, fileName(path));
   bool done = false;
   // A file that is already in the folder counts as not relocated, so it is neither moved nor
   // copied onto itself.
   if (target == path)
      done = false;
   else if (type == MaterialMove::eMove)
      done = !files->fileExists(target) && files->moveFile(path, target, false);
   else
      done = files->copyFile(path, target, true, iFileManager::ProgressCallback()) == 0;
   log.write(path + (done ? LightweightString<wchar_t>(L" -> ") + target : LightweightString<wchar_t>(L" : not relocated")),
             done ? 0 : 4);
   return done ? target : LightweightString<wchar_t>();
}

int finish(int done, int failed, const LoggerHandle& log)
{
   // With 3 done and 1 failed this logs 3 at level 4 and returns 3; the failures show only in the
   // log.
   log.write(LightweightString<wchar_t>(std::to_wstring(done).c_str()) + L" file(s) relocated", failed ? 4 : 9);
   return done;
}

} // namespace

int MaterialMove::relocate(DriveId target, const std::vector<Cookie>& items, int type, const LoggerHandle& log)
{
   const Zb::Ptr<MediaDrive> drive = DiskManager::getDriveWithUniqueId(target);
   if (!drive)
      return -1;
   int done = 0, failed = 0;
   for (const Cookie& item : items) {
      const EditPtr edit = EditManager::openEdit(item);
      // Such items get no log line and enter neither count.
      if (!edit.get() || edit->getMediaFile().empty())
         continue;
      const LightweightString<wchar_t> moved = relocateFile(edit->getMediaFile(), drive->getLocation(0), type, log);
      if (moved.empty()) {
         ++failed;
         continue;
      }
      ++done;
      // The engine writes an edit's change at once.
      if (type == eMove)
         edit->setMediaFile(moved);
   }
   return finish(done, failed, log);
}

int MaterialMove::relocate(DriveId target, DriveId source, int type, const LoggerHandle& log)
{
   const Zb::Ptr<MediaDrive> to = DiskManager::getDriveWithUniqueId(target);
   const Zb::Ptr<MediaDrive> from = DiskManager::getDriveWithUniqueId(source);
   if (!to || !from || target == source)
      return -1;
   // The listing is complete before the first file goes, so moves do not disturb it.
   std::vector<iFileManager::DirectoryItem> entries;
   OS()->fileMgr()->getDirectoryContents(joinPaths(from->getLocation(0), L"*"), entries, true, false);
   int done = 0, failed = 0;
   for (const iFileManager::DirectoryItem& entry : entries) {
      if (relocateFile(joinPaths(from->getLocation(0), entry.name), to->getLocation(0), type, log).empty())
         ++failed;
      else
         ++done;
   }
   return finish(done, failed, log);
}
