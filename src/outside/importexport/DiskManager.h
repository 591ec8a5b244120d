#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/PtrFwd.h"
#include "OS/ZbExport.h"
#include "OS/iDiskDrive.h"
#include "outside/importexport/MediaDrive.h"

#include <vector>

// Chooses the drives that the editor's tasks write their media to.
class IMPORTEXPORT_API DiskManager
{
public:
   // The drive for task ("import", "render"...): the media location chosen for the task
   // (setDriveForTask) while it is still listed under the same folder and that folder
   // exists; else the drive that holds the current project's folder. useDefault: when that
   // drive cannot be opened, the drive of the user's home folder; without it, null.
   // An empty handle means no drive (the editor's drive identifier '0').
   static Zb::Ptr<iDiskDrive> getDriveForTask(const LightweightString<char>& task, bool useDefault);
   // Chooses the media location with identifier drive for task, for the rest of the run
   // (kept in memory, per task name, any thread); kNoDrive or an identifier of no location
   // forgets the choice, so the task gets its drive as if none was ever made.
   static void setDriveForTask(const LightweightString<char>& task, DriveId drive);

   // The media drive whose OS-layer drive has the identifier id (iDiskDrive::getID): a
   // media location's (with its identifier and name), a drive getDriveForTask gives, or one
   // the file manager lists; null when no drive has it, or while the drives are offline.
   static Zb::Ptr<MediaDrive> getDriveWithUniqueId(const LightweightString<char>& id);

   // While offline, no task has a drive and no identifier finds one (a machine whose media
   // drives are all missing). Not offline until set.
   static void setDrivesOffline(bool offline);

   // Media locations: folders the user keeps media in, each a media drive with an
   // identifier of its own. Main thread; guarded all the same. They are kept across runs in
   // the file getMediaLocationsFilePath names, read at the first use and written whole
   // (crash-safe) after every change: one JSON object whose "locations" list holds, in row
   // order, each location's "id" (its one-character identifier), "name" and "folder". A
   // stored folder that is gone stays listed, with no space, until the user removes it.

   // The locations in row order.
   static std::vector<Zb::Ptr<MediaDrive>> volumes();
   // The identifier of a row's location; kNoDrive for a row past the end.
   static DriveId get_drive(unsigned short row);
   // The location with that identifier; null for kNoDrive or an identifier of none.
   static Zb::Ptr<MediaDrive> getDriveWithUniqueId(DriveId id);
   // Adds a folder that exists as a location named after its last part, at the end; false
   // for a folder that is missing or already a location, or when every identifier is taken.
   static bool addMediaLocation(const LightweightString<wchar_t>& folder);
   // Removes the location of that folder; false when there is none or it is in use.
   static bool removeMediaLocation(const LightweightString<wchar_t>& location);
   // Gives a location a new user name; false for an unknown identifier or an empty name.
   static bool renameMediaLocation(DriveId id, const LightweightString<wchar_t>& name);
   // Reads every location's space again and puts the locations in order of their names
   // (ignoring case).
   static void update_drives_and_groups();
   // A location in use (a running task writes to it) cannot be removed.
   static void setMediaLocationInUse(const LightweightString<wchar_t>& location, bool inUse);
   // Forgets every location, in the file too.
   static void clearMediaLocations();
   // Reads the locations again from their file, as at start-up, in place of those in memory.
   static void reloadMediaLocations();
   // "Preferences/MediaLocations.json" of the user data folder.
   static LightweightString<wchar_t> getMediaLocationsFilePath();
};
