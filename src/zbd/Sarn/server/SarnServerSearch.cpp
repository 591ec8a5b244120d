/*
 * Creates searches on the server, remembers their ids by request and fetches pages of hits from
 * them. createServerCachedSearch answers from queryCache() or posts the request;
 * performSearchRange then reads a range by the id and, when no page comes, has
 * refreshServerCachedSearch post the remembered request again. notifierLock() guards the query
 * map, while cacheSerialiser() covers turning hits into results and filling assetCache(). An empty
 * cacheID_ is the sign of failure: such a search is not stored, and reading from it gives no
 * results.
 */
#include "OSPrivate/HTTPRequest.h"
#include "outside/utility/LogBoth.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/URIBuilder.h"
#include "zbd/Sarn/server/SarnConversions.h"
#include "zbd/Sarn/server/SarnServer.h"
#include "zbd/Sarn/server/SearchQueryComponent.h"

#include <utility>
#include <vector>

namespace ZbSarn {

namespace {

// The URL of a cached search: its id escaped as one path segment.
LightweightString<wchar_t> cachedSearchURL(const LightweightString<wchar_t>& cacheID)
{
   return URIBuilder::join(Server::getEndPoint(eCachedSearch), OSPrivate()->network()->escapeURL(cacheID));
}

// Escaping keeps the dots of "." and "..", which as a path segment step to another path.
bool isDotSegment(const LightweightString<wchar_t>& cacheID)
{
   return cacheID == L"." || cacheID == L"..";
}

} // namespace

// Copies the entry out under the lock, so the result stays usable when another thread erases it; a
// miss gives a default CachedSearch, known by its empty id.
CachedSearch Server::getCachedSearch(const CachedSearchRequest& request) const
{
   CriticalSectionScope hold(notifierLock());
   const auto& cache = queryCache();
   const auto entry = cache.find(request);
   return entry == cache.end() ? CachedSearch() : entry->second;
}

// Posts without touching the map or its lock: storing is left to the two callers, one of which
// already holds notifierLock(). No response, an empty body or a refused id gives a search with an
// empty id.
CachedSearch Server::createServerCachedSearchInternal(const CachedSearchRequest& request) const
{
   LightweightString<wchar_t> url = getEndPoint(eCachedSearch);
   if (!request.options().empty())
      url = url + L"?" + request.options();
   const Zb::Ptr<iHTTPResponse> response = post(request.body(), url);
   const Zb::Ptr<iMemHolder> body = response ? response->getBody() : Zb::Ptr<iMemHolder>();
   const Zb::Ptr<JSON::Element> reply = body && body->getUsed() ? JSON::parse(body) : Zb::Ptr<JSON::Element>();
   CachedSearch search;
   if (reply && isDotSegment(reply->getWString("cache_id")))
      LogBoth("Server::createServerCachedSearch : the search id '%s' is not one path segment; no search\n",
              reply->getString("cache_id").c_str());
   else if (reply) {
      search.cacheID_ = reply->getWString("cache_id");
      // -1 stands for a count the server did not give; performSearchRange skips the request for 0
      // alone, so an unknown count still gets its page fetched.
      search.count_ = reply->hasNum("results") ? int32_t(reply->getInt("results")) : -1;
   }
   return search;
}

CachedSearch Server::createServerCachedSearch(const CachedSearchRequest& request, bool refresh) const
{
   const CachedSearch stored = getCachedSearch(request);
   if (stored.cacheID_.empty()) {
      // The lock is not held while posting, so two threads may post the same request; emplace then
      // keeps the entry stored first, and the later caller still gets the id it posted.
      const CachedSearch posted = createServerCachedSearchInternal(request);
      if (!posted.cacheID_.empty()) {
         CriticalSectionScope hold(notifierLock());
         queryCache().emplace(request, posted);
      }
      return posted;
   }
   return refresh ? refreshServerCachedSearch(stored) : stored;
}

// Finds the entry by id, since the caller passes no request. An id no longer in the map, for
// instance after clearCachedSearches, posts nothing and gives an empty search.
CachedSearch Server::refreshServerCachedSearch(const CachedSearch& search) const
{
   CriticalSectionScope hold(notifierLock());
   auto& cache = queryCache();
   for (auto entry = cache.begin(); entry != cache.end(); ++entry) {
      if (entry->second.cacheID_ != search.cacheID_)
         continue;
      // Copied because the erase destroys the key. As the erase comes first, a failed post leaves
      // no entry, and the next createServerCachedSearch for this request posts afresh.
      const CachedSearchRequest request = entry->first;
      cache.erase(entry);
      const CachedSearch posted = createServerCachedSearchInternal(request);
      if (!posted.cacheID_.empty())
         cache.emplace(request, posted);
      return posted;
   }
   return CachedSearch();
}

// Clips and subclips come first in the result, then the sequences, files and images together, both
// groups in the server's order. There may be fewer results than hits, as a hit without data or a
// known id is dropped.
std::vector<SearchResult> Server::performSearchRange(const CachedSearch& search, uint32_t start, uint32_t count,
                                                     const iMediaFileRepository::SortOrder& order) const
{
   std::vector<SearchResult> results;
   if (search.cacheID_.empty() || search.count_ == 0)
      return results;
   const auto pageURL = [&](const LightweightString<wchar_t>& cacheID) {
      HTTPRequest request(cachedSearchURL(cacheID));
      request.addOpt(L"start", Zb::WStringFromInteger(start));
      request.addOpt(L"max_results", Zb::WStringFromInteger(count));
      request.addOpt(L"wait_for_results", L"true");
      if (order.attribute_.getType() != 0) {
         // The sort field is named as for a clip whatever the hits are: attribute type 1 sends
         // sort_by=CLIPNAME.
         request.addOpt(L"sort_by", SearchQueryComponent::getSearchFieldName(order.attribute_, iMediaFileRepository::eClip));
         request.addOpt(L"sort_order", order.direction_ != 0 ? L"descending" : L"ascending");
      }
      return request.asString(HTTPRequest::eEscaped);
   };
   // A page comes only with a success status: an error reply's JSON is no page.
   const auto page = [this, &pageURL](const LightweightString<wchar_t>& cacheID) {
      const auto [reply, response] = getEx(pageURL(cacheID));
      return response && isSuccess(response->getStatus()) ? reply : Zb::Ptr<JSON::Element>();
   };
   Zb::Ptr<JSON::Element> reply = page(search.cacheID_);
   if (!reply) {
      // The server may have dropped the result set: make it again and ask once more.
      const CachedSearch refreshed = refreshServerCachedSearch(search);
      if (!refreshed.cacheID_.empty())
         reply = page(refreshed.cacheID_);
   }
   const Zb::Ptr<JSON::Element> hits = reply ? reply->getChild("results") : Zb::Ptr<JSON::Element>();
   if (!hits)
      return results;

   CriticalSectionScope hold(cacheSerialiser());
   const JSON::Element::Children elements = hits->getChildren();
   std::vector<std::pair<TypedAssetID, LightweightString<char>>> clipHits;
   IDVector clipIDs;
   // Each hit's "data", looked up once for both passes.
   std::vector<Zb::Ptr<JSON::Element>> datas;
   datas.reserve(elements.size());
   for (const Zb::Ptr<JSON::Element>& element : elements)
      datas.push_back(element ? element->getChild("data") : Zb::Ptr<JSON::Element>());
   for (size_t i = 0; i < elements.size(); ++i) {
      const Zb::Ptr<JSON::Element>& element = elements[i];
      const Zb::Ptr<JSON::Element>& data = datas[i];
      // A null element was given null data above, so this test also guards the use of element.
      if (!data || !element->hasNum("clip_id"))
         continue;
      const Clip clip(data);
      const int type = clip.getParentClipID().id_ >= 1 ? iMediaFileRepository::eSubClip : iMediaFileRepository::eClip;
      const TypedAssetID id(type, clip.getDatabaseID());
      clipHits.emplace_back(id, element->getString("in"));
      clipIDs.push_back(id);
   }
   if (!clipHits.empty()) {
      // Asks for the metadata of the page's clips in one call, ahead of the getItem calls that
      // need them one by one.
      retrieveMetadataFromServer(clipIDs);
      for (const auto& hit : clipHits) {
         const Zb::Ptr<Clip> clip = Zb::dynamicCast<Clip>(getItem(hit.first, true));
         if (!clip)
            continue;
         double time = 0;
         if (!hit.second.empty()) {
            const EditLabel label = Conversions::makeLabel(hit.second);
            // The clip's own rate wins; the label's serves when the clip has none. A label start
            // of 50 frames at 0.04 seconds a frame gives a time of 2.0.
            const Zb::FrameRate rate = clip->getFrameRate() != Zb::eFrameRateNone ? clip->getFrameRate() : label.rate_;
            time = double(label.start_) * Conversions::frameDuration(rate);
         }
         results.emplace_back(hit.first, time);
      }
   }
   auto& cache = assetCache();
   results.reserve(results.size() + elements.size());
   for (size_t i = 0; i < elements.size(); ++i) {
      const Zb::Ptr<JSON::Element>& element = elements[i];
      const Zb::Ptr<JSON::Element>& data = datas[i];
      if (!data)
         continue;
      TypedAssetID id;
      Zb::Ptr<Asset> record;
      if (element->hasNum("sequence_id")) {
         id = TypedAssetID(iMediaFileRepository::eSequence, int32_t(element->getInt("sequence_id")));
         record = Zb::Ptr<Asset>(new Sequence(data));
      } else if (element->hasNum("file_id")) {
         id = TypedAssetID(iMediaFileRepository::eFile, int32_t(element->getInt("file_id")));
         record = Zb::Ptr<Asset>(new Document(data));
      } else if (element->hasNum("image_id")) {
         id = TypedAssetID(iMediaFileRepository::eImage, int32_t(element->getInt("image_id")));
         record = Zb::Ptr<Asset>(new Image(data));
      } else
         continue;
      results.emplace_back(id, 0.0);
      cache.emplace(id, record);
   }
   return results;
}

void Server::clearCachedSearches(bool deleteOnServer) const
{
   std::map<CachedSearchRequest, CachedSearch> removed;
   {
      // Swapping empties the map under the lock, and the delete requests below run without it, so
      // other threads can use the map meanwhile. The ids are forgotten here even when the server
      // keeps its result sets.
      CriticalSectionScope hold(notifierLock());
      removed.swap(queryCache());
   }
   if (!deleteOnServer)
      return;
   for (const auto& entry : removed)
      del(cachedSearchURL(entry.second.cacheID_));
}

} // namespace ZbSarn
