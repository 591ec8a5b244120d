#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "OS/iDiskDrive.h"
#include "outside/importexport/ImportFileInfoRep.h"
#include "outside/utility/Cookie.h"
#include "outside/utility/LoggerHandle.h"

// Restores a project from an archive folder: "Archive.json" ({"cookie", "name",
// "video_standard"}) describes the archived project, and every other file of the folder
// (edits, documents, "misc" and "Rooms" with their files) is copied into the destination
// project's folder. Names in the archive are used only as single file names inside that
// folder, so an archive never writes elsewhere.
class IMPORTEXPORT_API UnArchiver
{
public:
   struct Details
   {
      int videoStandard = 0;
      LightweightString<char> name; // UTF-8
      Cookie cookie;                // null when the folder is no archive
   };

   explicit UnArchiver(const LoggerHandle& logger);

   static Details getArchiveDetails(const LightweightString<wchar_t>& archiveFolder);

   void setDestProject(const Cookie& project) { destProject_ = project; }
   void setDestDrive(const Zb::Ptr<iDiskDrive>& drive) { destDrive_ = drive; }
   void setCheckForRateMismatches(bool check) { checkRates_ = check; }

   // Copies the archive into the destination project: the one set, else the archive
   // record's cookie when it names a project, else the archived project. 1 when every file
   // was copied, 0 otherwise (the log says which).
   int start(const Zb::Ptr<ImportFileInfoRep>& archive);

private:
   LoggerHandle logger_;
   Cookie destProject_;
   Zb::Ptr<iDiskDrive> destDrive_;
   bool checkRates_ = true;
};
