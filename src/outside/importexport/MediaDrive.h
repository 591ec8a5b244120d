#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "OS/iDiskDrive.h"

// The one-byte identifier of a media drive; kNoDrive ('0') means no drive.
using DriveId = char;
constexpr DriveId kNoDrive = '0';

// A drive that media files are written to: a drive of the OS layer, prepared for media
// before a task writes to it. A media location (DiskManager) is a folder used as such a
// drive: it has a drive identifier, a user name, and the space of the volume it is on.
class IMPORTEXPORT_API MediaDrive : public iObject
{
public:
   explicit MediaDrive(const Zb::Ptr<iDiskDrive>& drive);
   // A media location over folder (without trailing separator); space is read at once.
   MediaDrive(DriveId id, const LightweightString<wchar_t>& folder, const LightweightString<wchar_t>& userName);

   // kNoDrive for a drive that is no media location.
   DriveId getDriveId() const { return id_; }
   // The name the user knows the location by (the drive's description for other drives);
   // the flag is kept for callers and not used.
   LightweightString<wchar_t> getUserName(bool decorated) const;
   void setUserName(const LightweightString<wchar_t>& name) { userName_ = name; }
   // The folder of the location (the drive's path for other drives); the index is kept for
   // callers and not used.
   LightweightString<wchar_t> getLocation(int index) const;
   // Free and total bytes of the volume, as last read (refreshSpace).
   uint64_t getSpaceBytes() const { return space_; }
   uint64_t getCapacityBytes() const { return capacity_; }
   // Reads free and total bytes again (statvfs of the folder's volume); 0 and 0 when the
   // folder cannot be reached.
   void refreshSpace();

   const Zb::Ptr<iDiskDrive>& getDrive() const { return drive_; }
   LightweightString<char> getUniqueId() const;

   // Gets the drive ready to take media. Recorded as "MediaDrive::prepareForMedia" with the
   // drive's id; answers true unless setPreparesForMedia(false) was called.
   bool prepareForMedia();
   // The answer of prepareForMedia for every drive from now on.
   static void setPreparesForMedia(bool ready);

private:
   Zb::Ptr<iDiskDrive> drive_;
   DriveId id_ = kNoDrive;
   LightweightString<wchar_t> folder_;
   LightweightString<wchar_t> userName_;
   uint64_t space_ = 0;
   uint64_t capacity_ = 0;
};
