// Least forms of inbound operations that the import, local-metadata, media-link and notice
// work provides; they stand here until that work joins. The lookups give what the
// external-id manager holds; the others change nothing.

#include "outside/editing/EditModifier.h"
#include "zbd/Sarn/repository/MediaRepository.h"
#include "zbd/Sarn/repository/PublishRequests.h"

namespace ZbSarn {

using namespace Publish;

// The record's numeric type is passed on as eRemoteAssetType, so an id whose type is 0 takes the
// unfiltered path of the lookup.
Cookie MediaRepository::findLocalAsset(const TypedAssetID& id)
{
   return getLocalAssetID(L"id", id.dbID(), eRemoteAssetType(id.type()));
}

// Returns the first association, in the manager's order, that holds key and id. Type 0 accepts a
// cookie of any kind, eFile only kind 'D', and every other type any kind but 'D', so clip and
// sequence lookups accept the same cookies.
Cookie MediaRepository::getLocalAssetID(const LightweightString<wchar_t>& key, const DatabaseID& id, eRemoteAssetType type)
{
   for (const auto& [cookie, ext] : ExtIDMgr::getAssociations(L"Sarn"))
      if (CompoundID::contains(ext, key, id) && (type == 0 || (type == eFile) == (cookie.kind() == 'D')))
         return cookie;
   return Cookie();
}

Cookie MediaRepository::getLocalAssetID(const LightweightString<wchar_t>& key, const DatabaseID& id, char kind)
{
   for (const auto& [cookie, ext] : ExtIDMgr::getAssociations(L"Sarn"))
      if (cookie.kind() == kind && CompoundID::contains(ext, key, id))
         return cookie;
   return Cookie();
}

Cookie MediaRepository::getLocalAssetID(const LightweightString<wchar_t>& key, const DatabaseID& id)
{
   // The cast picks the overload that takes a type. A bare 0 would convert to char instead and
   // look for cookies of kind 0.
   return getLocalAssetID(key, id, eRemoteAssetType(0));
}

LightweightString<wchar_t> MediaRepository::makeExtID(const LightweightString<wchar_t>& key, const LightweightString<wchar_t>& value)
{
   return CompoundID::generate(key, value);
}

TypedAssetID MediaRepository::getRemoteAssetFromAMQPMessage(const Zb::Ptr<JSON::Element>& message)
{
   if (!message || !message->isObject())
      return TypedAssetID();
   // The order matters when a message holds several ids: with clip_id 7 and file_id 9 the result
   // is clip 7.
   static const std::pair<const char*, int32_t> kKeys[] = {
      {"clip_id", eClip}, {"sequence_id", eSequence}, {"file_id", eFile}, {"image_id", eImage}};
   // A missing key reads as -1 and fails the range test, as do 0 and values above INT32_MAX, which
   // the narrowing cast could not hold. The next key is then tried.
   for (const auto& [key, type] : kKeys)
      if (const int64_t id = message->getInt(key, -1); id > 0 && id <= INT32_MAX)
         return TypedAssetID(type, DatabaseID(int32_t(id)));
   return TypedAssetID();
}

void MediaRepository::addToProject(const std::vector<RemoteAsset>&, const Zb::Ptr<iTaskLog>&)
{
}

void MediaRepository::removeFromProject(const std::vector<Cookie>&)
{
}

void MediaRepository::updateLocalAsset(const Cookie&, const RemoteAsset&, const Zb::Ptr<iTaskLog>&)
{
}

void MediaRepository::addLocalMarker(EditModifier&, const Cue&)
{
}

void MediaRepository::setLocalMarkerValue(EditPtr, Cue*, const Zb::Ptr<JSON::Element>&)
{
}

ContainerModifier<::Document> MediaRepository::openLocalDocument(const Zb::Ptr<Document>&)
{
   return ContainerModifier<::Document>();
}

void MediaRepository::synchroniseProxySettings()
{
}

void MediaRepository::downloadImages(const std::vector<RemoteAsset>&, const LoggerHandle&)
{
}

} // namespace ZbSarn
