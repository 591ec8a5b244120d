#include "outside/importexport/DiskManager.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "outside/editing/CurrentProject.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>

namespace {

std::atomic<bool> drivesOffline{false};

// A location chosen for a task, with its folder then: an identifier that a removed location
// leaves free may later name another folder.
struct Choice
{
   DriveId id = kNoDrive;
   std::wstring folder;
};

struct Choices
{
   std::mutex lock;
   std::map<std::string, Choice> byTask;
};

Choices& choices()
{
   static Choices* const instance = new Choices;
   return *instance;
}

// The folder of the location chosen for task while it is listed there and exists; else empty.
LightweightString<wchar_t> chosenFolder(const LightweightString<char>& task)
{
   Choice choice;
   {
      Choices& all = choices();
      std::lock_guard<std::mutex> hold(all.lock);
      const auto found = all.byTask.find(task.c_str());
      if (found == all.byTask.end())
         return {};
      choice = found->second;
   }
   const Zb::Ptr<MediaDrive> location = DiskManager::getDriveWithUniqueId(choice.id);
   if (!location || choice.folder != location->getLocation(0).c_str() || !OS()->fileMgr()->openDirectory(location->getLocation(0)))
      return {};
   return location->getLocation(0);
}

} // namespace

Zb::Ptr<iDiskDrive> DiskManager::getDriveForTask(const LightweightString<char>& task, bool useDefault)
{
   if (drivesOffline)
      return {};
   iFileManager* files = OS()->fileMgr();
   const LightweightString<wchar_t> chosen = chosenFolder(task);
   if (!chosen.empty())
      return files->openDrive(chosen);
   Zb::Ptr<iDiskDrive> drive = files->openDrive(Zb::CurrentProject::getFolder());
   if (!drive && useDefault)
      drive = files->openDrive(files->getSafePath());
   return drive;
}

Zb::Ptr<MediaDrive> DiskManager::getDriveWithUniqueId(const LightweightString<char>& id)
{
   if (drivesOffline || id.empty())
      return {};
   for (const Zb::Ptr<MediaDrive>& location : volumes())
      if (location->getUniqueId() == id)
         return location;
   // Then the drives tasks are given by default: a folder's drive need not be among the
   // listed ones.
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

void DiskManager::setDriveForTask(const LightweightString<char>& task, DriveId drive)
{
   const Zb::Ptr<MediaDrive> location = getDriveWithUniqueId(drive);
   Choices& all = choices();
   std::lock_guard<std::mutex> hold(all.lock);
   if (location)
      all.byTask[task.c_str()] = Choice{drive, location->getLocation(0).c_str()};
   else
      all.byTask.erase(task.c_str());
}

void DiskManager::setDrivesOffline(bool offline)
{
   drivesOffline = offline;
}
