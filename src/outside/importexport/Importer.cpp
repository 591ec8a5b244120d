/*
 * Turns files into clips of the current project. start() probes the file afresh, makes its clips
 * and leaves the outcome in status_ and editsMade_, which the next call overwrites.
 * startMultiFile() runs start() over a list, gathering the clips until an item fails. The number
 * of clips per file is one setting shared by all importers of the process.
 */
#include "outside/importexport/Importer.h"

#include "OS/PathFunctions.h"
#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "outside/editing/CurrentProject.h"
#include "outside/editing/EditManager.h"
#include "outside/utility/Journal.h"
#include "outside/utility/Log.h"
#include "outside/utility/StringConversion.h"

#include <atomic>

namespace {

std::atomic<unsigned> editsPerImport{1};

// Whether the file itself reads as something the importer takes (media through the demuxer,
// an edit list, a legacy project), whatever the caller already believes of it.
bool readsAsImportable(const LightweightString<wchar_t>& path)
{
   // A new item has no metadata yet, so gatherMetadata() really reads the file; the caller's item
   // might be marked as read and be passed over.
   ImportItems probe;
   probe.push_back(Zb::Ptr<ImportFileInfoRep>(new ImportFileInfoRep(path)));
   Importer::gatherMetadata(probe, nullptr);
   if (probe[0]->importability() == eImportable)
      return true;
   Log("Importer::start() : %s is not importable (%d)\n", logName(path).c_str(), probe[0]->importability());
   return false;
}

} // namespace

Importer::Importer(const LoggerHandle& log)
   : log_(log)
{
}

void Importer::setDestination(const Zb::Ptr<iDiskDrive>& drive)
{
   destination_ = drive;
}

void Importer::gatherMetadataForFile(const Zb::Ptr<ImportFileInfoRep>& file)
{
   Journal::record("Importer::gatherMetadataForFile", {file ? toUTF8(file->getPath()).c_str() : ""});
   if (file)
      file->setHasMetadata(true);
}

void Importer::start(const Zb::Ptr<ImportFileInfoRep>& file)
{
   Journal::record("Importer::start", {file ? toUTF8(file->getPath()).c_str() : ""});
   // Cleared before any check, so a failed import does not show the clips of the one before.
   editsMade_.clear();
   if (!file || file->getPath().empty() || !readsAsImportable(file->getPath())) {
      status_ = eFailed;
      return;
   }
   const LightweightString<wchar_t> name = stripPathAndExt(file->getPath());
   // The count is read once, so a change made meanwhile applies from the next import on.
   for (unsigned i = 0, n = editsPerImport; i < n; ++i) {
      EditModifier clip = EditManager::makeNewClip(1, 2, 0, Zb::eFrameRateNone, Cookie());
      if (!clip) {
         // Half an import is no import: drop what was made.
         editsMade_.clear();
         status_ = eFailed;
         return;
      }
      clip->setName(name, false);
      editsMade_.push_back(clip.getEdit());
   }
   status_ = eSucceeded;
}

ImportItems Importer::buildImportListFromFileList(const std::vector<LightweightString<wchar_t>>& paths,
                                                 ProgressReportClient*, bool)
{
   ImportItems items;
   for (const LightweightString<wchar_t>& path : paths)
      items.push_back(Zb::Ptr<ImportFileInfoRep>(new ImportFileInfoRep(path)));
   return items;
}

void Importer::startMultiFile(const ImportItems& items)
{
   // start() empties editsMade_ each time, so the clips of the whole list are gathered separately.
   std::vector<EditPtr> made;
   for (const Zb::Ptr<ImportFileInfoRep>& item : items) {
      start(item);
      if (status_ != eSucceeded)
         break;
      made.insert(made.end(), editsMade_.begin(), editsMade_.end());
   }
   // The empty list needs its own test: start() never ran, and status_ may still say eSucceeded
   // from an earlier import.
   if (items.empty() || status_ != eSucceeded) {
      editsMade_.clear();
      status_ = eFailed;
      return;
   }
   editsMade_ = std::move(made);
}

void Importer::setEditsPerImport(unsigned count)
{
   // Zero is raised to 1, since start() would otherwise succeed without making a clip.
   editsPerImport = count ? count : 1;
}

Importer::AudioSync Importer::getInitialAudioSync()
{
   return AudioSync(Zb::CurrentProject::getDefaultAudioFrameRate());
}

bool setUpAudioOnlyClip(const EditPtr& clip, const Importer::AudioSync& sync)
{
   // Both checks come before the first change, so a false return leaves the clip untouched.
   if (!clip || sync.getAudioSyncRate() == Zb::eFrameRateNone)
      return false;
   clip->setAudioOnly(true);
   clip->setSourceFrameRate(sync.getAudioSyncRate());
   return true;
}
