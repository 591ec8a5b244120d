#include "outside/importexport/MediaDrive.h"

#include "outside/utility/Journal.h"

#include <atomic>

namespace {

std::atomic<bool> preparesForMedia{true};

} // namespace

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
