#include "outside/importexport/DiskManager.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "outside/editing/CurrentProject.h"

Zb::Ptr<iDiskDrive> DiskManager::getDriveForTask(const LightweightString<char>&, bool useDefault)
{
   iFileManager* files = OS()->fileMgr();
   Zb::Ptr<iDiskDrive> drive = files->openDrive(Zb::CurrentProject::getFolder());
   if (!drive && useDefault)
      drive = files->openDrive(files->getSafePath());
   return drive;
}
