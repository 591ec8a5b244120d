#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "OS/iDiskDrive.h"

// Chooses the drives that the editor's tasks write their media to.
class IMPORTEXPORT_API DiskManager
{
public:
   // The drive for task ("import", "render"...): the drive that holds the current
   // project's folder. useDefault: when that drive cannot be opened, the drive of the
   // user's home folder; without it, null.
   static Zb::Ptr<iDiskDrive> getDriveForTask(const LightweightString<char>& task, bool useDefault);
};
