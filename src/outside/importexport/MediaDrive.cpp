/*
 * Serves two kinds of drive, told apart by id_: a media location answers with its own folder and
 * user name, any other drive passes the question to the wrapped iDiskDrive. Free space and
 * capacity are cached values that change only in refreshSpace.
 */
#include "outside/importexport/MediaDrive.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"

#include "outside/utility/Journal.h"

#include <atomic>

namespace {

std::atomic<bool> preparesForMedia{true};

} // namespace

// No space is read here, so both sizes stay 0 until refreshSpace is called.
MediaDrive::MediaDrive(const Zb::Ptr<iDiskDrive>& drive)
   : drive_(drive)
{
}

LightweightString<char> MediaDrive::getUniqueId() const
{
   return drive_ ? drive_->getID() : LightweightString<char>();
}

bool MediaDrive::prepareForMedia()
{
   Journal::record("MediaDrive::prepareForMedia", {getUniqueId().c_str()});
   return preparesForMedia;
}

void MediaDrive::setPreparesForMedia(bool ready)
{
   preparesForMedia = ready;
}

MediaDrive::MediaDrive(DriveId id, const LightweightString<wchar_t>& folder, const LightweightString<wchar_t>& userName)
   : id_(id), folder_(folder), userName_(userName)
{
   refreshSpace();
}

LightweightString<wchar_t> MediaDrive::getUserName(bool) const
{
   if (id_ != kNoDrive)
      return userName_;
   return drive_ ? drive_->getDescription() : LightweightString<wchar_t>();
}

LightweightString<wchar_t> MediaDrive::getLocation(int) const
{
   if (id_ != kNoDrive)
      return folder_;
   return drive_ ? drive_->getPath() : LightweightString<wchar_t>();
}

void MediaDrive::refreshSpace()
{
   // A location reopens its volume each time; a wrapped drive keeps the one it was given.
   if (id_ != kNoDrive)
      drive_ = OS()->fileMgr()->openDrive(folder_);
   space_ = drive_ ? drive_->getFreeSpace() : 0;
   capacity_ = drive_ ? drive_->getCapacity() : 0;
}
