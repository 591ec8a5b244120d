// Least forms of the import, local-metadata and media-link operations that the notice
// handlers call, until their own versions arrive.

#include "outside/editing/Document.h"
#include "outside/editing/ExtIDMgr.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/utility/Journal.h"
#include "zbd/Sarn/assets/SarnID.h"
#include "zbd/Sarn/repository/MediaRepository.h"

namespace ZbSarn {

TypedAssetID MediaRepository::getRemoteAssetFromAMQPMessage(const Zb::Ptr<JSON::Element>& value)
{
   if (!value)
      return TypedAssetID(0, DatabaseID(-1));
   // Keys are tried in this order and the first usable one wins, so a message with both
   // sequence_id and file_id gives the sequence.
   const std::pair<const char*, int32_t> keys[] = {{"clip_id", 1}, {"sequence_id", 2}, {"file_id", 2048}, {"image_id", 4096}};
   for (const auto& [key, type] : keys) {
      // The number is read as a double and tested before the cast, because converting a double
      // outside the int32_t range is undefined. The upper bound is 2^31, so 2147483647 passes and
      // 2147483648 does not; 0.5 fails, and 12.9 is cut to 12.
      const double number = value->getDouble(key, -1);
      if (number >= 1 && number < 2147483648.0)
         return TypedAssetID(type, DatabaseID(int32_t(number)));
   }
   return TypedAssetID(0, DatabaseID(-1));
}

Cookie MediaRepository::findLocalAsset(const TypedAssetID& id)
{
   return getLocalAssetID(L"id", id.dbID(), eRemoteAssetType(id.type()));
}

Cookie MediaRepository::getLocalAssetID(const LightweightString<wchar_t>& key, const DatabaseID& id, eRemoteAssetType type)
{
   // The type is reduced to a cookie kind: eFile looks among 'D' cookies and every other type, 0
   // included, among 'E' cookies. For a match of any kind, use the overload without a type.
   return getLocalAssetID(key, id, type == eFile ? 'D' : 'E');
}

Cookie MediaRepository::getLocalAssetID(const LightweightString<wchar_t>& key, const DatabaseID& id, char kind)
{
   for (const auto& [cookie, text] : ExtIDMgr::getAssociations(CompoundID::kProvider))
      if (cookie.kind() == kind && CompoundID::contains(text, key, id))
         return cookie;
   return Cookie();
}

Cookie MediaRepository::getLocalAssetID(const LightweightString<wchar_t>& key, const DatabaseID& id)
{
   // No kind is tested here, so when a document and an edit both hold the component, the one
   // listed first is returned.
   for (const auto& [cookie, text] : ExtIDMgr::getAssociations(CompoundID::kProvider))
      if (CompoundID::contains(text, key, id))
         return cookie;
   return Cookie();
}

LightweightString<wchar_t> MediaRepository::makeExtID(const LightweightString<wchar_t>& key, const LightweightString<wchar_t>& value)
{
   return CompoundID::generate(key, value);
}

void MediaRepository::updateLocalMetadata(EditModifier&, const Zb::Ptr<Asset>&) const
{
}

void MediaRepository::synchroniseMediaFiles(EditModifier&, const Zb::Ptr<Clip>&) const
{
}

void MediaRepository::initLocalClip(EditModifier&, const Zb::Ptr<Clip>&) const
{
}

void MediaRepository::updateLocalDocument(ContainerModifier<::Document>&, const Zb::Ptr<Document>&) const
{
}

EditModifier MediaRepository::openLocalSequence(const Zb::Ptr<Sequence>&) const
{
   // The modifier is default-made and the sequence is not looked at.
   return EditModifier();
}

void MediaRepository::updateLocalSequence(EditModifier&, const Zb::Ptr<Sequence>&) const
{
}

void MediaRepository::downloadImages(const std::vector<Cookie>&, const LoggerHandle&) const
{
}

bool MediaRepository::updateClipDuration(const DatabaseID&, const EditLabel&)
{
   return false;
}

void MediaRepository::synchroniseProxySettings()
{
}

} // namespace ZbSarn

void Document::setLocations(const std::vector<LightweightString<wchar_t>>& paths)
{
   // The new list replaces the old one whole; an empty vector leaves no locations.
   locations_ = paths;
}

void ProjectSpacesManager::refreshCurrentLobby()
{
   // The call leaves a journal entry and changes nothing else.
   Journal::record("ProjectSpacesManager::refreshCurrentLobby");
}
