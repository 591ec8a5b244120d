#include "outside/importexport/DiskManager.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "outside/editing/CurrentProject.h"

#include <atomic>

namespace {

std::atomic<bool> drivesOffline{false};

} // namespace

Zb::Ptr<iDiskDrive> DiskManager::getDriveForTask(const LightweightString<char>&, bool useDefault)
{
   if (drivesOffline)
      return {};
   iFileManager* files = OS()->fileMgr();
   Zb::Ptr<iDiskDrive> drive = files->openDrive(Zb::CurrentProject::getFolder());
   if (!drive && useDefault)
      drive = files->openDrive(files->getSafePath());
   return drive;
}

Zb::Ptr<MediaDrive> DiskManager::getDriveWithUniqueId(const LightweightString<char>& id)
{
   if (drivesOffline || id.empty())
      return {};
   // The drives tasks are given first: a folder's drive need not be among the listed ones.
   iFileManager* files = OS()->fileMgr();
   const Zb::Ptr<iDiskDrive> taskDrives[] = {files->openDrive(Zb::CurrentProject::getFolder()),
                                             files->openDrive(files->getSafePath())};
   for (const Zb::Ptr<iDiskDrive>& drive : taskDrives)
      if (drive && drive->getID() == id)
         return Zb::Ptr<MediaDrive>(new MediaDrive(drive));
   Zb::Ptr<iDiskDrive> listed = files->openDriveByID(id);
   if (!listed)
      return {};
   return Zb::Ptr<MediaDrive>(new MediaDrive(listed));
}

void DiskManager::setDrivesOffline(bool offline)
{
   drivesOffline = offline;
}
