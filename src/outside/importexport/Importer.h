#pragma once

#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "OS/iDiskDrive.h"
#include "outside/editing/Edit.h"
#include "outside/editing/FrameRate.h"
#include "outside/importexport/ImportFileInfoRep.h"
#include "outside/utility/LoggerHandle.h"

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

   // Imports file into the current project: a file that exists becomes new clips (one
   // unless setEditsPerImport says otherwise), each named after the file, and the status
   // eSucceeded; a missing file (or no file) makes nothing, status eFailed. Recorded as
   // "Importer::start" with the path.
   void start(const Zb::Ptr<ImportFileInfoRep>& file);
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

private:
   LoggerHandle log_;
   Zb::Ptr<iDiskDrive> destination_;
   eStatus status_ = eNotStarted;
   std::vector<EditPtr> editsMade_;
};

// Makes clip a sound-only clip counted in the sync's rate: audio only, with the sync's
// rate as its source frame rate. False for an empty clip or a sync without a rate.
IMPORTEXPORT_API bool setUpAudioOnlyClip(const EditPtr& clip, const Importer::AudioSync& sync);
