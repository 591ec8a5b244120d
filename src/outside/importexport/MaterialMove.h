#pragma once

#include "OS/ZbExport.h"
#include "outside/importexport/MediaDrive.h"
#include "outside/utility/Cookie.h"
#include "outside/utility/LoggerHandle.h"

#include <vector>

// Moves or copies media files to a media location (DiskManager). Each file goes into the
// target location's folder under its own name; a name already there is not overwritten.
// Every file gives one line in the log: information when it went, an error when it could
// not; the last line says how many went (successful end, or error when any failed).
class IMPORTEXPORT_API MaterialMove
{
public:
   enum eType
   {
      eCopy = 0,
      eMove = 1 // the file leaves its old place; an edit's media file is made the new one
   };

   // The media files of the items (the media file of each edit); items without one are
   // skipped. Returns the number of files that went, -1 without a usable target.
   static int relocate(DriveId target, const std::vector<Cookie>& items, int type, const LoggerHandle& log);
   // Every file directly in the source location's folder; -1 without a usable target or
   // source, or when both are the same.
   static int relocate(DriveId target, DriveId source, int type, const LoggerHandle& log);
};
