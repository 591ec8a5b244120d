#pragma once

#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "OS/iDiskDrive.h"
#include "outside/editing/Edit.h"
#include "outside/editing/FrameRate.h"
#include "outside/importexport/ImportFileInfoRep.h"
#include "outside/utility/LoggerHandle.h"

class ProgressReportClient;

#include <vector>

// Brings media into the current project, reporting to a task log.
class IMPORTEXPORT_API Importer
{
public:
   // How sound-only material is synchronised: the rate its clips are counted in.
   class AudioSync
   {
   public:
      explicit AudioSync(Zb::FrameRate rate = Zb::eFrameRateNone) : rate_(rate) {}
      Zb::FrameRate getAudioSyncRate() const { return rate_; }

   private:
      Zb::FrameRate rate_;
   };

   // What an import came to.
   enum eStatus
   {
      eNotStarted = 0,
      eSucceeded = 1,
      eFailed = 2
   };

   // log: where the import reports (a copy of the caller's handle).
   explicit Importer(const LoggerHandle& log);

   // Reads what can be known of file before importing it (marks it as having its
   // metadata). Recorded as "Importer::gatherMetadataForFile" with the path.
   static void gatherMetadataForFile(const Zb::Ptr<ImportFileInfoRep>& file);

   // Imports file into the current project: a file that reads as importable (as
   // gatherMetadata finds it: media the demuxer opens with a stream, an edit list, a legacy
   // project) becomes new clips (one unless setEditsPerImport says otherwise), each named
   // after the file, and the status eSucceeded; any other file (missing, a folder, text,
   // noise, no file) makes nothing, status eFailed. Recorded as "Importer::start" with the
   // path.
   void start(const Zb::Ptr<ImportFileInfoRep>& file);
   // One item per path, in order (no metadata read yet; progress may be null; the flag is
   // the framework's and changes nothing here).
   static ImportItems buildImportListFromFileList(const std::vector<LightweightString<wchar_t>>& paths,
                                                  ProgressReportClient* progress, bool flag);
   // Imports every item as start does, the edits made in order. eSucceeded only when every
   // item imports (an empty list fails); otherwise eFailed and nothing is kept.
   void startMultiFile(const ImportItems& items);
   eStatus getStatus() const { return status_; }
   // The edits the last start made, in order.
   const std::vector<EditPtr>& getEditsMade() const { return editsMade_; }

   // How many edits each later import of a file makes (at least 1); 1 until set.
   static void setEditsPerImport(unsigned count);

   // The drive new media files go to; null until set.
   void setDestination(const Zb::Ptr<iDiskDrive>& drive);
   const Zb::Ptr<iDiskDrive>& getDestination() const { return destination_; }
   const LoggerHandle& getLog() const { return log_; }

   // The synchronisation a new sound-only clip starts with: the current project's default
   // audio frame rate (Zb::CurrentProject::getDefaultAudioFrameRate).
   static AudioSync getInitialAudioSync();

   // The import format of a path, by its ending: "zip" an archive, "zbproj" a legacy
   // project, "edl" an edit decision list, the endings of media files a media file; any
   // other an unknown one.
   static int getImportFormat(const LightweightString<wchar_t>& path);
   // Whether a lower-case ending names a media file.
   static bool isMediaFileEnding(const LightweightString<wchar_t>& ending);

   // One item per file of paths; a folder gives one per file inside it (not its hidden
   // files), in name order. A path that does not exist still gives an item (the import
   // then finds it unreadable).
   static ImportItems expandFolders(const std::vector<LightweightString<wchar_t>>& paths);
   static void expandFolders(const std::vector<LightweightString<wchar_t>>& paths, ImportItems& items);
   // The same, giving at most limit items: a folder's files past the bound, in name order,
   // are left out, and a folder is listed keeping no more names than twice the bound.
   // Returns how many files were left out.
   static size_t expandFolders(const std::vector<LightweightString<wchar_t>>& paths, ImportItems& items, size_t limit);

   // Reads each item's format, streams, frame rate, size and content from the file (media
   // through the demuxer, archives through their listing). A file that cannot be read is
   // marked unimportable (eImportUnreadable), never an error. progress may be null.
   static void gatherMetadata(ImportItems& files, ProgressReportClient* progress);
   // The list to show: media files of one folder that share a name (one with video, others
   // sound only) become one item of eImportMultiSource; the others stay as they are.
   static ImportItems coalesceItems(const ImportItems& files);
   // Sets each item's import mode (-1: the default); a transcode-only item always transcodes.
   static void setupImportMode(ImportItems& files, int mode);
   // Sound-only media are counted in the current project's default audio rate.
   static void setupAudioOnlyFiles(ImportItems& files);
   // The content flags a format may import (allowed) and those it may offer besides (other).
   static void getContentForFormat(int format, int& allowed, int& other);
   // The entries an item is made of: an archive's contents (folders and entries outside the
   // archive's own folder are of kind kNotListed), else the item's source files. listAll is
   // kept for the callers.
   static void getImportFileContents(const Zb::Ptr<ImportFileInfoRep>& item, ImportItems& out, bool listAll);
   // The bytes on disk of an item's file.
   static uint64_t getImportFileSize(const Zb::Ptr<ImportFileInfoRep>& item);

private:
   LoggerHandle log_;
   Zb::Ptr<iDiskDrive> destination_;
   eStatus status_ = eNotStarted;
   std::vector<EditPtr> editsMade_;
};

// The import mode the framework remembers (0 until set).
IMPORTEXPORT_API int getDefaultImportMode();
IMPORTEXPORT_API void setDefaultImportMode(int mode);

// Makes clip a sound-only clip counted in the sync's rate: audio only, with the sync's
// rate as its source frame rate. False for an empty clip or a sync without a rate.
IMPORTEXPORT_API bool setUpAudioOnlyClip(const EditPtr& clip, const Importer::AudioSync& sync);
