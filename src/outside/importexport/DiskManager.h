#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "OS/iDiskDrive.h"
#include "outside/importexport/MediaDrive.h"

// Chooses the drives that the editor's tasks write their media to.
class IMPORTEXPORT_API DiskManager
{
public:
   // The drive for task ("import", "render"...): the drive that holds the current
   // project's folder. useDefault: when that drive cannot be opened, the drive of the
   // user's home folder; without it, null.
   // An empty handle means no drive (the editor's drive identifier '0').
   static Zb::Ptr<iDiskDrive> getDriveForTask(const LightweightString<char>& task, bool useDefault);

   // The media drive whose OS-layer drive has the identifier id (iDiskDrive::getID): a
   // drive getDriveForTask gives, or one the file manager lists; null when no drive has
   // it, or while the drives are offline.
   static Zb::Ptr<MediaDrive> getDriveWithUniqueId(const LightweightString<char>& id);

   // While offline, no task has a drive and no identifier finds one (a machine whose media
   // drives are all missing). Not offline until set.
   static void setDrivesOffline(bool offline);
};
