#include "zbd/Sarn/repository/MediaRepository.h"

#include "zbd/Sarn/server/SarnConnection.h"

// The synchronisation with the open project: project entry and exit, the server's notices
// on its items, and the device events. For now each changes nothing; notice handlers return 1.

namespace ZbSarn {

int MediaRepository::handleRemoteTemplatesChange(const Zb::Ptr<JSON::Element>&, const Zb::Ptr<iTaskLog>&)
{
   return 1;
}

int MediaRepository::handleRemoteMediaLocationChange(const Zb::Ptr<JSON::Element>&, const Zb::Ptr<iTaskLog>&)
{
   return 1;
}

int MediaRepository::handleRemoteProjectMetadataChange(const Zb::Ptr<JSON::Element>&, const Zb::Ptr<iTaskLog>&)
{
   return 1;
}

int MediaRepository::handleRemoteProjectCreation(const Zb::Ptr<JSON::Element>&, const Zb::Ptr<iTaskLog>&)
{
   return 1;
}

int MediaRepository::handleDisconnectionRequest(const Zb::Ptr<JSON::Element>&, const Zb::Ptr<iTaskLog>&)
{
   return 1;
}

int MediaRepository::handleRemoteAssetGroupCreated(const Zb::Ptr<JSON::Element>&, const Zb::Ptr<iTaskLog>&)
{
   return 1;
}

int MediaRepository::handleRemoteAssetGroupUpdated(const Zb::Ptr<JSON::Element>&, const Zb::Ptr<iTaskLog>&)
{
   return 1;
}

int MediaRepository::handleRemoteAssetGroupDeleted(const Zb::Ptr<JSON::Element>&, const Zb::Ptr<iTaskLog>&)
{
   return 1;
}

int MediaRepository::handleRemoteClipChange(const Zb::Ptr<JSON::Element>&, const Zb::Ptr<iTaskLog>&)
{
   return 1;
}

int MediaRepository::handleRemoteCustomMetadataChange(const Zb::Ptr<JSON::Element>&, const Zb::Ptr<iTaskLog>&)
{
   return 1;
}

int MediaRepository::handleRemoteAssetAdded(const Zb::Ptr<JSON::Element>&, const Zb::Ptr<iTaskLog>&)
{
   return 1;
}

int MediaRepository::handleRemoteAssetDeleted(const Zb::Ptr<JSON::Element>&, const Zb::Ptr<iTaskLog>&)
{
   return 1;
}

int MediaRepository::handleAutomationMessage(const Zb::Ptr<JSON::Element>&, const Zb::Ptr<iTaskLog>&)
{
   return 1;
}

int MediaRepository::handleRemoteLocationsChanged(const Zb::Ptr<JSON::Element>&, const Zb::Ptr<iTaskLog>&)
{
   return 1;
}

int MediaRepository::handleRemoteProxyCreation(const Zb::Ptr<JSON::Element>&, const Zb::Ptr<iTaskLog>&)
{
   return 1;
}

int MediaRepository::handleRemoteRecordingClipChange(const Zb::Ptr<JSON::Element>&, const Zb::Ptr<iTaskLog>&)
{
   return 1;
}

int MediaRepository::handleRemoteRecordingClipFinished(const Zb::Ptr<JSON::Element>&, const Zb::Ptr<iTaskLog>&)
{
   return 1;
}

int MediaRepository::handleRemoteClipRefresh(const Zb::Ptr<JSON::Element>&, const Zb::Ptr<iTaskLog>&)
{
   return 1;
}

int MediaRepository::handleRemoteSequenceChange(const Zb::Ptr<JSON::Element>&, const Zb::Ptr<iTaskLog>&)
{
   return 1;
}

int MediaRepository::handleRemoteSequenceLock(const Zb::Ptr<JSON::Element>&, const Zb::Ptr<iTaskLog>&)
{
   return 1;
}

int MediaRepository::handleRemoteSequenceRelease(const Zb::Ptr<JSON::Element>&, const Zb::Ptr<iTaskLog>&)
{
   return 1;
}

int MediaRepository::handleRemoteSequenceDeletion(const Zb::Ptr<JSON::Element>&, const Zb::Ptr<iTaskLog>&)
{
   return 1;
}

int MediaRepository::handlePartialCopyCompletion(const Zb::Ptr<JSON::Element>&, const Zb::Ptr<iTaskLog>&)
{
   return 1;
}

int MediaRepository::handleProxySettingsChange(const Zb::Ptr<JSON::Element>&, const Zb::Ptr<iTaskLog>&)
{
   return 1;
}

void MediaRepository::handleDeviceArrival(Zb::Ptr<iRemovableDevice>)
{
}

void MediaRepository::handleDevicePreRemoval(const LightweightString<wchar_t>&)
{
}

void MediaRepository::handleDeviceRemoval(const LightweightString<wchar_t>&)
{
}

LightweightString<wchar_t> MediaRepository::getMediaSpaceName(const LightweightString<wchar_t>& uuid) const
{
   return Connection::instance()->getMediaSpaceName(uuid);
}

// The project's name and cookie as the server gives them ("name", "uuid").
Zb::Ptr<Zb::ProjectSummary> MediaRepository::getProjectSummary(const Zb::Ptr<JSON::Element>& project) const
{
   Zb::Ptr<Zb::ProjectSummary> summary(new Zb::ProjectSummary);
   if (!project)
      return summary;
   summary->name_ = project->getWString("name");
   Zb::UUID uuid;
   if (Zb::UUIDFromString(project->getWString("uuid"), uuid))
      summary->cookie_ = Cookie('P', uuid, 0);
   return summary;
}

} // namespace ZbSarn
