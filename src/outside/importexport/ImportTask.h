#pragma once

#include "OS/ZbExport.h"
#include "OS/iDiskDrive.h"
#include "outside/importexport/ImportFileInfoRep.h"
#include "outside/importexport/MediaSpaceFolder.h"
#include "outside/importexport/ZbImport.h"
#include "outside/utility/BackgroundTaskBase.h"

#include <mutex>
#include <vector>

// Imports a batch of items into the current project as one background task: each media
// item becomes a clip (Importer::start), an archive's chosen contents are unpacked into the
// project's "Imported" folder and each becomes a clip. Unimportable items are logged and
// passed over. New media go to the import drive (DiskManager's for "import") as the task
// starts to run. Succeeds when every importable item was imported.
class IMPORTEXPORT_API ImportTask : public BackgroundTaskBase
{
public:
   ImportTask(const ImportItems& items, const MediaSpaceFolder& folder, const ZbImport::RevealLocation& reveal);

   void setRevealLocation(const ZbImport::RevealLocation& reveal) { reveal_ = reveal; }
   const ZbImport::RevealLocation& getRevealLocation() const { return reveal_; }
   const ImportItems& getItems() const { return items_; }
   // The clips the task made, in order (once it has run).
   std::vector<EditPtr> getEditsMade() const;
   // The drive the task's imports were given (once it has run; null: no drive).
   Zb::Ptr<iDiskDrive> getDestination() const;

   LightweightString<char> getID() const override { return "ImportTask"; }
   LightweightString<wchar_t> getDescription() const override;
   bool isAbortable() const override { return true; }

protected:
   int run() override;

private:
   bool importFile(const Zb::Ptr<ImportFileInfoRep>& item);
   bool importArchive(const Zb::Ptr<ImportFileInfoRep>& item);

   ImportItems items_;
   MediaSpaceFolder folder_;
   ZbImport::RevealLocation reveal_;
   mutable std::mutex lock_;
   std::vector<EditPtr> edits_;
   Zb::Ptr<iDiskDrive> destination_;
};
