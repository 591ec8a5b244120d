#include "zbd/Sarn/repository/MediaRepository.h"

#include "zbd/Sarn/server/SarnConnection.h"

// The name of a media space, as the connection knows it.

namespace ZbSarn {

LightweightString<wchar_t> MediaRepository::getMediaSpaceName(const LightweightString<wchar_t>& uuid) const
{
   return Connection::instance()->getMediaSpaceName(uuid);
}

} // namespace ZbSarn
