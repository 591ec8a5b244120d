#include "outside/importexport/Importer.h"

#include "outside/editing/CurrentProject.h"

Importer::Importer(const LoggerHandle& log)
   : log_(log)
{
}

void Importer::setDestination(const Zb::Ptr<iDiskDrive>& drive)
{
   destination_ = drive;
}

Importer::AudioSync Importer::getInitialAudioSync()
{
   return AudioSync(Zb::CurrentProject::getDefaultAudioFrameRate());
}

bool setUpAudioOnlyClip(const EditPtr& clip, const Importer::AudioSync& sync)
{
   if (!clip || sync.getAudioSyncRate() == Zb::eFrameRateNone)
      return false;
   clip->setAudioOnly(true);
   clip->setSourceFrameRate(sync.getAudioSyncRate());
   return true;
}
