#include "zbd/Sarn/repository/MediaRepository.h"

#include "zbd/Sarn/server/SarnConnection.h"

// The synchronisation with the open project: project entry and exit, the server's notices
// on its items, and the device events. For now each changes nothing; notice handlers return 1.

namespace ZbSarn {

int MediaRepository::handleRemoteClipMarkerAdded(const Zb::Ptr<JSON::Element>&, const Zb::Ptr<iTaskLog>&)
{
   return 1;
}

int MediaRepository::handleRemoteClipMarkerUpdated(const Zb::Ptr<JSON::Element>&, const Zb::Ptr<iTaskLog>&)
{
   return 1;
}

int MediaRepository::handleRemoteClipMarkerDeleted(const Zb::Ptr<JSON::Element>&, const Zb::Ptr<iTaskLog>&)
{
   return 1;
}

int MediaRepository::handleRemoteClipMarkersDeleted(const Zb::Ptr<JSON::Element>&, const Zb::Ptr<iTaskLog>&)
{
   return 1;
}

int MediaRepository::handleRemoteClipMarkerComments(const Zb::Ptr<JSON::Element>&, const Zb::Ptr<iTaskLog>&)
{
   return 1;
}

int MediaRepository::handleRemoteFolderChange(const Zb::Ptr<JSON::Element>&, const Zb::Ptr<iTaskLog>&)
{
   return 1;
}

int MediaRepository::handleRemoteProjectEntryRemoved(const Zb::Ptr<JSON::Element>&, const Zb::Ptr<iTaskLog>&)
{
   return 1;
}

int MediaRepository::handleRemoteProjectContentsChange(const Zb::Ptr<JSON::Element>&, const Zb::Ptr<iTaskLog>&)
{
   return 1;
}

int MediaRepository::handleRemoteSequenceMarkerChange(const Zb::Ptr<JSON::Element>&, const Zb::Ptr<iTaskLog>&)
{
   return 1;
}

int MediaRepository::handleRemoteSequenceMarkersDeleted(const Zb::Ptr<JSON::Element>&, const Zb::Ptr<iTaskLog>&)
{
   return 1;
}

int MediaRepository::handleRemoteSequenceMarkerComments(const Zb::Ptr<JSON::Element>&, const Zb::Ptr<iTaskLog>&)
{
   return 1;
}

void MediaRepository::handleProjectEntry()
{
}

void MediaRepository::handleProjectExit()
{
}

void MediaRepository::handleLobbyEntry()
{
}

void MediaRepository::setDefaultTableViewColumns()
{
}

LightweightString<wchar_t> MediaRepository::getMediaSpaceName(const LightweightString<wchar_t>& uuid) const
{
   return Connection::instance()->getMediaSpaceName(uuid);
}

} // namespace ZbSarn
