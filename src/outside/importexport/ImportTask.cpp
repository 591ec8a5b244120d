/*
 * Works through a batch of import items on a background task. run() settles the destination drive
 * first, then takes the items in order: archives go to importArchive(), which unpacks them and
 * passes the media files on to importFile(), and other items go to importFile() directly. Each
 * file gets its own Importer, whose clips are appended to edits_. The lock guards edits_ and
 * destination_, so both can be asked for while the task runs.
 */
#include "outside/importexport/ImportTask.h"

#include "OS/PathFunctions.h"
#include "outside/editing/CurrentProject.h"
#include "outside/editing/ProjectFolders.h"
#include "outside/importexport/DiskManager.h"
#include "outside/importexport/Importer.h"
#include "outside/importexport/UnArchiver.h"
#include "outside/utility/FilespecUtils.h"
#include "outside/utility/Log.h"
#include "outside/utility/StringConversion.h"

#include <algorithm>

ImportTask::ImportTask(const ImportItems& items, const MediaSpaceFolder& folder, const ZbImport::RevealLocation& reveal)
   : items_(items), folder_(folder), reveal_(reveal)
{
}

std::vector<EditPtr> ImportTask::getEditsMade() const
{
   std::lock_guard<std::mutex> hold(lock_);
   return edits_;
}

Zb::Ptr<iDiskDrive> ImportTask::getDestination() const
{
   std::lock_guard<std::mutex> hold(lock_);
   return destination_;
}

LightweightString<wchar_t> ImportTask::getDescription() const
{
   return L"Import";
}

bool ImportTask::importFile(const Zb::Ptr<ImportFileInfoRep>& item)
{
   Importer importer{LoggerHandle(getLog())};
   importer.setDestination(getDestination());
   importer.start(item);
   // Taken only now because getDestination() above takes the same lock, and a std::mutex cannot be
   // locked twice by one thread. A failed import adds nothing, as its list of edits is empty.
   std::lock_guard<std::mutex> hold(lock_);
   edits_.insert(edits_.end(), importer.getEditsMade().begin(), importer.getEditsMade().end());
   return importer.getStatus() == Importer::eSucceeded;
}

bool ImportTask::importArchive(const Zb::Ptr<ImportFileInfoRep>& item)
{
   // The chosen contents by listing index (cookie numbers count from 1); none chosen: all.
   std::vector<size_t> chosen;
   for (const Cookie& id : item->cookies())
      if (id.number() > 0)
         chosen.push_back(size_t(id.number() - 1));
   // The archive's name names its folder: one that gives no single folder name ("...zip"
   // gives "..") is not unpacked.
   const LightweightString<wchar_t> folder =
      joinFileName(joinPaths(Zb::CurrentProject::getFolder(), ProjectFolders::kImportFolder), stripPathAndExt(item->name()));
   if (folder.empty()) {
      Log("ImportTask::importArchive() : %s gives no folder name to unpack into\n", logName(item->name()).c_str());
      return false;
   }
   std::vector<LightweightString<wchar_t>> written;
   bool ok = UnArchiver::extract(item->name(), folder, chosen, written);
   for (const LightweightString<wchar_t>& path : written)
      if (Importer::getImportFormat(path) == eImportMediaFile)
         ok = importFile(Zb::Ptr<ImportFileInfoRep>(new ImportFileInfoRep(path))) && ok;
   return ok;
}

int ImportTask::run()
{
   {
      // The drive is asked for before the lock is taken, so a caller of getDestination() does not
      // wait for the disk manager.
      const Zb::Ptr<iDiskDrive> drive = DiskManager::getDriveForTask("import", true);
      std::lock_guard<std::mutex> hold(lock_);
      destination_ = drive;
   }
   bool ok = true;
   const size_t count = items_.size();
   // A stop is noticed between items only: an archive already begun is worked through to its end.
   for (size_t i = 0; i < count && getStatus() != eStopped; ++i) {
      const Zb::Ptr<ImportFileInfoRep>& item = items_[i];
      if (!item)
         continue;
      if (item->importability() != eImportable) {
         Log("ImportTask::run() : %s is not importable (%d)\n", logName(item->name()).c_str(), item->importability());
         // ok stays as it was, so passing over an item does not make the task fail.
         continue;
      }
      const bool done = item->getImportFormat() == eImportArchive ? importArchive(item) : importFile(item);
      if (!done)
         Log("ImportTask::run() : %s was not imported\n", logName(item->name()).c_str());
      ok = ok && done;
      getLog()->updateProgress(double(i + 1) / double(count), item->getDisplayName());
   }
   return ok ? 1 : 0;
}
