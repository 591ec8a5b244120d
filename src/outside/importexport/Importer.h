#pragma once

#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "OS/iDiskDrive.h"
#include "outside/editing/Edit.h"
#include "outside/editing/FrameRate.h"
#include "outside/utility/LoggerHandle.h"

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

   // log: where the import reports (a copy of the caller's handle).
   explicit Importer(const LoggerHandle& log);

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
};

// Makes clip a sound-only clip counted in the sync's rate: audio only, with the sync's
// rate as its source frame rate. False for an empty clip or a sync without a rate.
IMPORTEXPORT_API bool setUpAudioOnlyClip(const EditPtr& clip, const Importer::AudioSync& sync);
