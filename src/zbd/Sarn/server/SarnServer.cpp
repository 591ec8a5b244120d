/*
 * Fetches asset records by id from the REST interface and serves lookups from one cache shared by
 * the whole process. The typed getters go through getItem() and getItems(), which find out what is
 * missing, have retrieveMetadataFromServer() fill the cache, and then read the answer back from
 * it. Fetching sequences calls getItems() again for the clips they refer to, so the lock is taken
 * again by the thread that already holds it and has to be recursive.
 */
#include "zbd/Sarn/server/SarnServer.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "OS/iSystemInfo.h"
#include "OSPrivate/HTTPRequest.h"
#include "outside/utility/GlobalConfig.h"
#include "outside/utility/LogBoth.h"
#include "outside/utility/StringConversion.h"

#include <set>

namespace ZbSarn {

namespace {

// The position in this table is the eEndPoint value minus one, so both must keep the same order:
// eClips is 9 and picks index 8, "database/clips". An entry inserted here without its enumerator
// shifts all the paths after it.
const wchar_t* const kEndPoints[] = {
   L"database/",
   L"database/projects",
   L"database/project_folders",
   L"database/project_entries",
   L"database/project_clips",
   L"database/assets",
   L"database/metadata",
   L"database/captures",
   L"database/clips",
   L"database/sequences",
   L"database/log_entries",
   L"database/markers",
   L"database/sequence_markers",
   L"database/sequence_entries",
   L"search",
   L"search/cached",
   L"database/files",
   L"database/images",
   L"admin/users/",
   L"database/custom_metadata_fields",
   L"database/custom_metadata_configurations",
   L"admin/mediaspaces",
   L"admin/mountpoints",
   L"database/assets/associations/",
   L"daemon/",
   L"orvendale/",
   L"admin/",
   L"admin/service-details/amqp",
   L"admin/clients",
   L"files",
   L"admin/login/",
   L"admin/logout/",
   L"scan/asset",
   L"scan/mediaspace",
   L"scan/stopmediaspace",
   L"transfer/",
   L"automation/jobs",
   L"automation/templates/external",
   L"database/shared_resources/",
};

unsigned batchSize()
{
   // Read once, on the first call, so a later change of the setting has no effect in a running
   // process. Zero and negative settings fall back to 100, because a batch of zero would keep the
   // fetch loop from advancing.
   static const unsigned size = [] {
      const int configured = config_int("server_batch_size", 100);
      return unsigned(configured > 0 ? configured : 100);
   }();
   return size;
}

const char* recordWord(int type)
{
   return type == iMediaFileRepository::eFile ? "document" : type == iMediaFileRepository::eImage ? "image" : "clip";
}

Zb::Ptr<Asset> makeRecord(int type, const Zb::Ptr<JSON::Element>& data)
{
   switch (type) {
   case iMediaFileRepository::eClip:
   case iMediaFileRepository::eSubClip:
      return Zb::Ptr<Asset>(new Clip(data));
   case iMediaFileRepository::eSequence:
      return Zb::Ptr<Asset>(new Sequence(data));
   case iMediaFileRepository::eFile:
      return Zb::Ptr<Asset>(new Document(data));
   default:
      return Zb::Ptr<Asset>(new Image(data));
   }
}

} // namespace

Server::Server(const Zb::Ptr<iHTTPServer>& connection)
{
   setServer(connection);
}

CriticalSection& Server::cacheSerialiser()
{
   static CriticalSection* lock = new CriticalSection; // outlives every user at exit
   return *lock;
}

std::map<TypedAssetID, Zb::Ptr<Asset>>& Server::assetCache()
{
   // The map is handed out by reference without locking. Callers hold cacheSerialiser() for as
   // long as they use the map or an iterator into it.
   static std::map<TypedAssetID, Zb::Ptr<Asset>> cache;
   return cache;
}

std::map<CachedSearchRequest, CachedSearch>& Server::queryCache()
{
   static std::map<CachedSearchRequest, CachedSearch> cache;
   return cache;
}

LightweightString<wchar_t> Server::getEndPoint(int endPoint)
{
   if (endPoint < 1 || endPoint > int(sizeof kEndPoints / sizeof kEndPoints[0]))
      return LightweightString<wchar_t>();
   return LightweightString<wchar_t>(L"api/v2/") + kEndPoints[endPoint - 1];
}

LightweightString<wchar_t> Server::getSearchEndPoint(int assetType)
{
   switch (assetType) {
   case iMediaFileRepository::eClip:
   case iMediaFileRepository::eSubClip:
      return getEndPoint(eClips);
   case iMediaFileRepository::eSequence:
      return getEndPoint(eSequences);
   case iMediaFileRepository::eFile:
      return getEndPoint(eFiles);
   case iMediaFileRepository::eImage:
      return getEndPoint(eImages);
   default:
      return LightweightString<wchar_t>();
   }
}

Server::AssetVector Server::getItems(const IDVector& ids, bool cached) const
{
   // Held from the check for missing ids to the final read, so no other thread can drop a record
   // between its arrival and its collection here.
   CriticalSectionScope hold(cacheSerialiser());
   auto& cache = assetCache();
   if (!cached) {
      // Old records have to go before the fetch, because the fetch inserts with emplace(), which
      // keeps an entry already present. If a request then fails, its records are absent rather
      // than stale.
      cache.clear();
      retrieveMetadataFromServer(ids);
   } else {
      IDVector missing;
      for (const TypedAssetID& id : ids)
         if (cache.find(id) == cache.end())
            missing.push_back(id);
      if (!missing.empty())
         retrieveMetadataFromServer(missing);
   }
   AssetVector found;
   // Walking the ids rather than the cache gives the caller's order, and an id asked for twice
   // yields its record twice. Ids left out shift the later ones, so positions in the result need
   // not match those in ids.
   for (const TypedAssetID& id : ids) {
      const auto entry = cache.find(id);
      if (entry != cache.end())
         found.push_back(entry->second);
   }
   return found;
}

Zb::Ptr<Asset> Server::getItem(const TypedAssetID& id, bool cached) const
{
   CriticalSectionScope hold(cacheSerialiser());
   if (!cached) {
      // Only this entry is dropped, which makes the cached lookup below fetch it anew while the
      // other records stay. When the server can't supply it, the result is null and the previous
      // record is gone from the cache.
      removeFromAssetCache(id);
   } else {
      // A cached record is returned as it is: no list is made for it.
      const auto& cache = assetCache();
      const auto entry = cache.find(id);
      if (entry != cache.end())
         return entry->second;
   }
   IDVector ids;
   ids.push_back(id);
   const AssetVector found = getItems(ids, true);
   return found.empty() ? Zb::Ptr<Asset>() : found[0];
}

Zb::Ptr<Clip> Server::getClip(const DatabaseID& id, bool cached) const
{
   // The cast gives null when the cached record is of another class, so a caller has one null
   // check for both a missing and an unsuitable record.
   return Zb::dynamicCast<Clip>(getItem(TypedAssetID(iMediaFileRepository::eClip, id), cached));
}

Zb::Ptr<Sequence> Server::getSequence(const DatabaseID& id, bool cached) const
{
   return Zb::dynamicCast<Sequence>(getItem(TypedAssetID(iMediaFileRepository::eSequence, id), cached));
}

Zb::Ptr<Document> Server::getDocument(const DatabaseID& id, bool cached) const
{
   return Zb::dynamicCast<Document>(getItem(TypedAssetID(iMediaFileRepository::eFile, id), cached));
}

Zb::Ptr<Image> Server::getImage(const DatabaseID& id, bool cached) const
{
   return Zb::dynamicCast<Image>(getItem(TypedAssetID(iMediaFileRepository::eImage, id), cached));
}

void Server::removeFromAssetCache(const TypedAssetID& id)
{
   CriticalSectionScope hold(cacheSerialiser());
   assetCache().erase(id);
}

void Server::removeFromAssetCache(const DatabaseID& assetID)
{
   CriticalSectionScope hold(cacheSerialiser());
   auto& cache = assetCache();
   // The cache is keyed by record id, not asset id, so the entries are searched one by one.
   // Sequences and documents are passed over even when their asset id matches.
   for (auto entry = cache.begin(); entry != cache.end(); ++entry) {
      const int type = entry->first.type();
      const bool candidate = ((type == iMediaFileRepository::eClip || type == iMediaFileRepository::eSubClip) &&
                              Zb::dynamicCast<Clip>(entry->second)) ||
                             (type == iMediaFileRepository::eImage && Zb::dynamicCast<Image>(entry->second));
      if (candidate && entry->second->getAssetID().id_ == assetID.id_) {
         cache.erase(entry);
         // Erasing invalidates the iterator, so the loop must not go on to advance it.
         return;
      }
   }
}

void Server::clearAssetCache()
{
   CriticalSectionScope hold(cacheSerialiser());
   assetCache().clear();
}

void Server::retrieveMetadataFromServer(const IDVector& ids) const
{
   if (ids.empty())
      return;
   // Ids are grouped by type because each type has its own end point, and each group is then cut
   // into batches: 250 clip ids at a batch size of 100 make three requests of 100, 100 and 50.
   // Sequences are remembered along the way so that their clips can be attached after all the
   // requests. Ids of a type not in this list are not requested and only show up in the final
   // count.
   const unsigned batch = batchSize();
   const int order[] = {iMediaFileRepository::eClip, iMediaFileRepository::eSubClip, iMediaFileRepository::eSequence,
                        iMediaFileRepository::eFile, iMediaFileRepository::eImage};
   unsigned counted = 0;
   std::vector<Zb::Ptr<Sequence>> sequences;
   for (const int type : order) {
      std::vector<int32_t> wanted;
      for (const TypedAssetID& id : ids)
         if (id.type() == type)
            wanted.push_back(id.dbID().id_);
      for (std::size_t first = 0; first < wanted.size(); first += batch) {
         LightweightString<wchar_t> list;
         for (std::size_t i = first; i < wanted.size() && i < first + batch; ++i) {
            if (i != first)
               list.push_back(L',');
            const LightweightString<wchar_t> number = Zb::WStringFromInteger(wanted[i]);
            list.append(number.c_str(), number.size());
         }
         HTTPRequest request(getSearchEndPoint(type));
         request.addOpt(L"ids", list);
         if (type == iMediaFileRepository::eClip || type == iMediaFileRepository::eSubClip) {
            request.addOpt(L"always_list", L"true");
            request.addOpt(L"markers", L"true");
            request.addOpt(L"marker_comments", L"true");
            request.addOpt(L"proxy_details", L"true");
            request.addOpt(L"display", L"false");
            request.addOpt(L"custom_types", L"false");
            request.addOpt(L"asset_site", L"false");
         } else if (type != iMediaFileRepository::eSequence)
            request.addOpt(L"always_list", L"true");
         const Zb::Ptr<JSON::Element> reply = get(request.asString(HTTPRequest::eEscaped));
         // A failed batch is given up on its own; the remaining batches and types are still
         // requested.
         if (!reply)
            continue;
         // getItems() already holds this lock, but a direct caller may not, and the map must not
         // change under another thread's lookup.
         CriticalSectionScope hold(cacheSerialiser());
         auto& cache = assetCache();
         for (const Zb::Ptr<JSON::Element>& child : reply->getChildren()) {
            if (!child)
               continue;
            // A sequence reply lists the records themselves, whereas the other types wrap each
            // record in an object with "id", "data" and "result_code". That is why the key comes
            // from the parsed sequence here and from the wrapper below.
            if (type == iMediaFileRepository::eSequence) {
               Zb::Ptr<Sequence> sequence(new Sequence(child));
               // An entry already under this key is kept and the new record is not stored, so a
               // refetch takes effect only if the old entry was removed first, as getItems() and
               // getItem() do.
               cache.emplace(TypedAssetID(type, sequence->getDatabaseID()), sequence);
               sequences.push_back(sequence);
               ++counted;
               continue;
            }
            const Zb::Ptr<JSON::Element> data = child->getChild("data");
            const int32_t id = int32_t(child->getInt("id", -1));
            // A record the server couldn't deliver is logged with its result code and not cached,
            // so a later lookup of its id asks the server again.
            if (!data || !data->isObject()) {
               LogBoth("retrieveMetadataFromServer : Failed to retrieve %s (id %d, code %d)\n", recordWord(type),
                       child->hasNum("id") ? id : -1, int(child->getInt("result_code", -1)));
               continue;
            }
            cache.emplace(TypedAssetID(type, child->hasNum("id") ? id : -1), makeRecord(type, data));
            ++counted;
         }
      }
   }
   if (!sequences.empty()) {
      // The set removes duplicates, so a clip used by ten entries is requested once.
      std::set<int32_t> clipIDs;
      for (const Zb::Ptr<Sequence>& sequence : sequences)
         for (int i = 0; i < sequence->getNumSegments(); ++i)
            clipIDs.insert(sequence->getSegmentClipID(i).id_);
      IDVector clips;
      for (const int32_t id : clipIDs)
         clips.push_back(TypedAssetID(iMediaFileRepository::eClip, id));
      // Called for its effect on the cache: it requests just the clips not yet there. The
      // recursion stops after this level, since only clip ids are passed and clips add nothing to
      // the sequences list.
      getItems(clips, true);
      CriticalSectionScope hold(cacheSerialiser());
      const auto& cache = assetCache();
      for (const Zb::Ptr<Sequence>& sequence : sequences)
         for (int i = 0; i < sequence->getNumSegments(); ++i) {
            const auto entry = cache.find(TypedAssetID(iMediaFileRepository::eClip, sequence->getSegmentClipID(i)));
            // An entry whose clip could not be fetched stays without one, and its
            // getSegmentClipRegion() then answers (-1, -1).
            if (entry != cache.end())
               sequence->setSegmentClip(i, Zb::dynamicCast<Clip>(entry->second));
         }
   }
   // A shortfall is only logged; callers notice it by the records missing from the cache. Clips
   // fetched for sequences are counted by their own nested call, not here.
   if (counted < ids.size())
      LogBoth("retrieveMetadataFromServer : expected %d assets, retrieved %d\n", int(ids.size()), int(counted));
}

LightweightString<wchar_t> Server::responseToString(const Zb::Ptr<iHTTPResponse>& response)
{
   return getResponseAsString(response);
}

LightweightString<wchar_t> Server::getRemotePath(const MountPointInfo& mount)
{
   const MountPointArgs& args = mount.args_;
   if (args.host_.empty() || args.share_.empty())
      return LightweightString<wchar_t>();
   // The separator is the platform's own, so host "media1" and share "video" give "//media1/video"
   // where it is a slash.
   const wchar_t separator = OS()->fileMgr()->getPathSeparator();
   LightweightString<wchar_t> path;
   path.push_back(separator);
   path.push_back(separator);
   path = path + args.host_;
   path.push_back(separator);
   path = path + args.share_;
   return path;
}

LightweightString<wchar_t> Server::getMediaSpaceDefaultDir(const LightweightString<wchar_t>& uuid) const
{
   const Zb::Ptr<iHTTPServer> connection = getHTTPServer();
   if (!connection)
      return LightweightString<wchar_t>();
   // The uuid and the computer's name are escaped so that neither can change the path or
   // add options.
   const iNetworkServices* network = OSPrivate()->network();
   const LightweightString<wchar_t> url = getEndPoint(eDatabase) + L"mediaspaces/" + network->escapeURL(uuid) +
                                          L"/defaultDir?hostname=" + network->escapeURL(OS()->systemInfo()->getComputerName()) +
                                          L"&os=mac";
   const Zb::Ptr<iHTTPResponse> response = connection->get(url);
   if (!response || !isSuccess(response->getStatus()))
      return LightweightString<wchar_t>();
   const LightweightString<wchar_t> text = responseToString(response);
   // The body is a quoted string, and the first and last characters are cut off as its quotes:
   // "/media/a" arrives as 10 characters and leaves the 8 between them. A body shorter than two
   // characters can't hold both quotes and counts as no folder.
   return text.size() < 2 ? LightweightString<wchar_t>() : text.substr(1, text.size() - 2);
}

} // namespace ZbSarn
