#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "OS/iDiskDrive.h"

// A drive that media files are written to: a drive of the OS layer, prepared for media
// before a task writes to it.
class IMPORTEXPORT_API MediaDrive : public iObject
{
public:
   explicit MediaDrive(const Zb::Ptr<iDiskDrive>& drive);

   const Zb::Ptr<iDiskDrive>& getDrive() const { return drive_; }
   LightweightString<char> getUniqueId() const;

   // Gets the drive ready to take media. Recorded as "MediaDrive::prepareForMedia" with the
   // drive's id; answers true unless setPreparesForMedia(false) was called.
   bool prepareForMedia();
   // The answer of prepareForMedia for every drive from now on.
   static void setPreparesForMedia(bool ready);

private:
   Zb::Ptr<iDiskDrive> drive_;
};
