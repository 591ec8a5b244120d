/*
 * Answers searches and folder browsing for a media server, and turns the assets it returns into
 * RemoteAsset records for the rest of the program. MediaRepository's search and browse methods
 * forward to search_, a RepositorySearch, which shares the repository's lock and settings. A
 * search or browse becomes JSON or URL options, the server makes a CachedSearch from them, and
 * retrieveSearchResults reads one range of it and fills a record for each hit. Ids of past queries
 * are kept under rememberedQueriesLock_, so that the server is told whether a query is new.
 * Records lead back to local items through cookies built from asset UUIDs.
 */
#include "zbd/Sarn/repository/MediaRepository.h"
#include "zbd/Sarn/repository/RepositorySearch.h"

#include "OSPrivate/HTTPRequest.h"
#include "OSPrivate/OSPrivate.h"
#include "misc/ResourceStrings.h"
#include "outside/editing/CookieJar.h"
#include "outside/editing/CurrentProject.h"
#include "outside/editing/DocumentManager.h"
#include "outside/editing/Edit.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/ExtIDMgr.h"
#include "outside/editing/FrameRate.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/HTMLUtils.h"
#include "outside/toolkit/ToolkitTexts.h"
#include "outside/utility/AppPaths.h"
#include "outside/utility/FilespecUtils.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/URIBuilder.h"
#include "outside/utility/WrappedData.h"
#include "outside/utility/UUIDText.h"
#include "zbd/Sarn/assets/SarnFolder.h"
#include "zbd/Sarn/panels/SarnBatchMetadataUpdatePanel.h"
#include "zbd/Sarn/server/SarnClip.h"
#include "zbd/Sarn/server/SarnConnection.h"
#include "zbd/Sarn/server/SarnConversions.h"
#include "zbd/Sarn/server/SarnDocument.h"
#include "zbd/Sarn/server/SarnImage.h"
#include "zbd/Sarn/server/SarnSequence.h"
#include "zbd/Sarn/server/SearchQueryComponent.h"
#include "zbd/Sarn/texts/SarnPanelTexts.h"
#include "zbd/Sarn/texts/SarnTaskTexts.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace ZbSarn {

using eRemoteAssetType = iMediaFileRepository::eRemoteAssetType;
using enum iMediaFileRepository::eRemoteAssetType;

namespace {

// The name of the batch metadata command.
const ResId kBatchMetadataCommand = SarnPanelTexts::kChangeMetadata;
// LogAttribute type numbers, in the order in which getDisplayAttributes returns them; the
// project's custom attributes come after them.
const int32_t kDefaultAttributes[] = {1, 13, 11, 20, 21, 22, 23, 45, 18, 2, 3, 4, 51, 7, 56, 61, 58, 60, 15};
// These also stand in kDefaultAttributes. getDisplayAttributes clears the editable flag for them
// and sets it for the others, so a type added only to the list above becomes editable.
const int32_t kReadOnlyColumns[] = {11, 18, 45, 56, 61};
// Offered as search criteria for clips and subclips.
const int32_t kSharedAttributes[] = {7, 51};
// Offered for clips alone. A query that uses one of these drops the other asset types, because
// canSearch wants each criterion to apply.
const int32_t kClipAttributes[] = {4, 23, 2, 3, 60};
const wchar_t* const kSarnFrameRates[] = {L"23.98", L"24", L"25", L"29.97", L"30", L"50", L"59.94", L"60"};
const wchar_t* const kSarnCodecs[] = {
   L"AJA Uncompressed", L"ArriRaw", L"AVC-Intra", L"Cobaltrine 1:1x", L"Cobaltrine Packed Codec", L"Cobaltrine Proxy",
   L"Cobaltrine Uncompressed", L"BMP", L"Cineon", L"Digital Negative (DNG)", L"Digital Picture Exchange (DPX)",
   L"Cobalt HD", L"Cobalt HDx", L"Cobalt HR", L"DV", L"GoPro CineForm Codec", L"H.264", L"IMX", L"JFIF", L"JPEG",
   L"JPEG 2000", L"MiscAvCodec", L"Mjpg", L"Mpeg1", L"Mpeg4", L"OpenEXR", L"PNG", L"Vellum", L"QuickTime Uncompressed",
   L"R3D", L"RLE", L"SVQ3", L"Targa", L"TIFF", L"WMV", L"XAVC", L"XDCAM"};
const wchar_t* const kDimensions[] = {L"SD", L"HD 720", L"HD 1080", L"UHD"};
const wchar_t* const kStatuses[] = {L"online", L"offline", L"archived"};
// The order in which a structured search visits the asset types.
const int32_t kAllTypes[] = {iMediaFileRepository::eClip, iMediaFileRepository::eSubClip, iMediaFileRepository::eSequence,
                             iMediaFileRepository::eFile, iMediaFileRepository::eImage};
// The asset types that an attribute applies to when it is not limited to clips or subclips. The
// default criterion of an empty structured search uses it too.
const uint32_t kAllSearchable = 6161;
const uint32_t kFolderFlag = 16;
const uint32_t kRootFlag = 1024;

// Callers pass the result of a bit test such as typeMask_ & eClip. The conversion to bool turns a
// nonzero value of whatever size into the text "true".
LightweightString<wchar_t> boolText(bool value)
{
   return value ? L"true" : L"false";
}

// A choice attribute whose choices are texts.
LogAttribute choiceAttribute(const LightweightString<wchar_t>& label, const char* internalName,
                             const std::vector<LightweightString<wchar_t>>& choices, int32_t type)
{
   // The attribute is built without a type so that it carries the label and internal name given
   // here; the type number is attached at the end, once the choices are in place.
   LogAttribute attribute(UIString(label), internalName, 'w', 1, 3, LogAttribute::eNoType);
   std::vector<LogAttribute::ListItem> items;
   for (const LightweightString<wchar_t>& choice : choices)
      items.push_back({choice, {}, {}});
   attribute.setAllowedValues(std::move(items));
   attribute.setType(LogAttribute::eType(type));
   return attribute;
}

// N is deduced from the array itself, so a table can grow or shrink without a separate count to
// keep in step.
template <size_t N>
std::vector<LightweightString<wchar_t>> texts(const wchar_t* const (&table)[N])
{
   return std::vector<LightweightString<wchar_t>>(std::begin(table), std::end(table));
}

// Takes the attribute by value and returns the changed copy, so that it can wrap a temporary
// inside a push_back or emplace call.
LogAttribute applying(LogAttribute attribute, uint32_t types)
{
   attribute.setApplicableTypes(types);
   return attribute;
}

// The first media space whose uuid starts the folder id, and the rest of the id after it
// and one separator.
const MountPointInfo* findSpace(const std::vector<MountPointInfo>& spaces, const LightweightString<wchar_t>& folderID,
                                LightweightString<wchar_t>& subPath)
{
   // The result points into the caller's vector, so that vector must outlive it and stay
   // unchanged. When no space matches, the result is null and subPath keeps its old value.
   for (const MountPointInfo& space : spaces) {
      const LightweightString<wchar_t>& uuid = space.args_.uuid_;
      // Without the test for an empty uuid, a space that has none could match as a prefix of any
      // folder id.
      if (uuid.empty() || !folderID.startsWith(uuid.c_str(), true))
         continue;
      // With uuid "ab" and id "ab/x/y", the sizes are 2 and 6, so 3 characters are taken from
      // position 3, giving "x/y". The ids "ab" and "ab/" both give an empty path, which means the
      // root of the space.
      subPath = folderID.size() > uuid.size() + 1 ? folderID.substr(uuid.size() + 1, folderID.size() - uuid.size() - 1)
                                                  : LightweightString<wchar_t>();
      return &space;
   }
   return nullptr;
}

// Returns a fresh vector by value. Callers that keep a pointer from findSpace must therefore hold
// the vector in a variable of their own.
std::vector<MountPointInfo> mediaSpaces()
{
   return Connection::instance()->getMediaSpaces(false, LoggerHandle());
}

// A count of results as the 16-bit fields of a page show it.
uint16_t clamp16(uint64_t count)
{
   // A plain cast would wrap: 70000 results would show as 4464, whereas this shows 65535.
   return uint16_t(std::min<uint64_t>(count, 0xFFFF));
}

// What every kind of asset record holds: the asset, its persistent id and its local cookie.
void fillIdentity(iMediaFileRepository::RemoteAsset& record, const Zb::Ptr<ZbSarn::Asset>& asset, char kind)
{
   // The payload keeps the asset reachable from the record; makeCookieForSarnItem and
   // findLocalItem later read it back from there. The cookie is empty if the asset's UUID text
   // cannot be parsed.
   record.payload_ = Zb::Ptr<iObject>(asset);
   record.id_ = asset->makePersistableID();
   record.cookie_ = ZbSarn::RepositorySearch::makeCookieForSarnItem(asset, kind);
}

// A number as the UTF-8 text of an attribute, written without a wide string between.
LightweightString<char> decimal(int64_t value)
{
   // The longest 64-bit value takes 20 characters, sign included, so 24 is enough. to_chars writes
   // no terminating zero, which is why the length is passed explicitly.
   char text[24];
   const auto end = std::to_chars(text, text + sizeof(text), value).ptr;
   return LightweightString<char>(text, unsigned(end - text));
}

// Adds one unnamed object to the "filters" array, which the caller must have open. The object
// holds a nested "field" object, then the match kind and the text to compare with; each startChild
// needs its own endChild.
void writeFilesClause(JSON::Builder& builder, const wchar_t* field, const LightweightString<wchar_t>& search)
{
   builder.startChild("");
   builder.startChild("field");
   builder.add("fixed_field", field);
   builder.add("group", L"SEARCH_FILES");
   builder.add("type", L"QString");
   builder.endChild();
   builder.add("match", L"EQUAL_TO");
   builder.add("search", search);
   builder.endChild();
}

} // namespace

// --- Attributes ---

iMediaFileRepository::SearchResults MediaRepository::search(const SearchQuery& query) const
{
   return search_->search(query);
}

std::vector<LogAttribute> MediaRepository::getSearchableAttributes() const
{
   return search_->getSearchableAttributes();
}

// The unnamed bool has no effect here: the call passes on the browse query alone.
iMediaFileRepository::SearchResults MediaRepository::getFiles(const BrowseQuery& browse, bool) const
{
   return search_->getFiles(browse);
}

// As with getFiles, the second argument is ignored.
std::vector<iMediaFileRepository::RemoteAsset> MediaRepository::getFolders(const LightweightString<wchar_t>& folderID, bool) const
{
   return search_->getFolders(folderID);
}

std::vector<LightweightString<wchar_t>> MediaRepository::getRootFolderIDs() const
{
   return search_->getRootFolderIDs();
}

iMediaFileRepository::RemoteAsset MediaRepository::getParentFolder(const LightweightString<wchar_t>& folderID) const
{
   return search_->getParentFolder(folderID);
}

LightweightString<wchar_t> MediaRepository::getDisplayName(const LightweightString<wchar_t>& folderID) const
{
   return search_->getDisplayName(folderID);
}

void MediaRepository::clearCachedSearches() const
{
   search_->clearCachedSearches();
}

std::vector<LogAttribute> MediaRepository::getDisplayAttributes() const
{
   std::vector<LogAttribute> attributes;
   for (int32_t type : kDefaultAttributes) {
      LogAttribute attribute{LogAttribute::eType(type)};
      // The engine's own attributes start with no flags: the writable columns say so.
      if (std::find(std::begin(kReadOnlyColumns), std::end(kReadOnlyColumns), type) != std::end(kReadOnlyColumns))
         attribute.setFlags(attribute.getFlags() & ~uint32_t(LogAttribute::eEditable));
      else
         attribute.setFlags(attribute.getFlags() | uint32_t(LogAttribute::eEditable));
      attributes.push_back(attribute);
   }
   // Custom attributes are taken only if the lowest bit of their flags is set, and their editable
   // flag is left as the project defines it.
   for (const LogAttribute& custom : Zb::CurrentProject::getCustomAttributes())
      if (custom.getFlags() & 1)
         attributes.push_back(custom);
   return attributes;
}

std::vector<LogAttribute> RepositorySearch::getSearchableAttributes() const
{
   std::vector<LogAttribute> attributes;
   attributes.push_back(applying(LogAttribute(LogAttribute::eType(1)), kAllSearchable));
   for (int32_t type : kSharedAttributes)
      attributes.push_back(applying(LogAttribute(LogAttribute::eType(type)), eClip | eSubClip));
   for (int32_t type : kClipAttributes)
      attributes.push_back(applying(LogAttribute(LogAttribute::eType(type)), eClip));
   // For these three the applicable types are not set here, so they keep what LogAttribute gives
   // them. The attributes wrapped in applying() state theirs.
   attributes.push_back(choiceAttribute(resourceStrW(SarnPanelTexts::kFrameRate), "SarnFrameRate", texts(kSarnFrameRates), 18));
   attributes.push_back(choiceAttribute(resourceStrW(SarnTaskTexts::kType), "SarnCodec", texts(kSarnCodecs), 28));
   attributes.push_back(choiceAttribute(resourceStrW(SarnTaskTexts::kDimensions, 3), "SarnDimensions", texts(kDimensions), 45));
   attributes.push_back(applying(choiceAttribute(resourceStrW(SarnTaskTexts::kProxy), "RemoteProxy",
                                                 {resourceStrW(ToolkitTexts::kOk), resourceStrW(ToolkitTexts::kCancel)}, 58),
                                 eClip));
   // Held until the method returns, so it covers the request for the media spaces and the reading
   // of the custom attributes as well.
   CriticalSectionScope hold(repository_.lock_);
   const std::vector<MountPointInfo> spaces = mediaSpaces();
   // The location choice is offered only when there are spaces to choose from. The names are
   // sorted for display, so their order differs from that of the spaces.
   if (!spaces.empty()) {
      std::vector<LightweightString<wchar_t>> names;
      for (const MountPointInfo& space : spaces)
         names.push_back(space.args_.name_);
      std::sort(names.begin(), names.end());
      attributes.push_back(
         applying(choiceAttribute(resourceStrW(SarnTaskTexts::kLocation), "Location", names, 19), kAllSearchable));
   }
   attributes.push_back(
      applying(choiceAttribute(resourceStrW(SarnTaskTexts::kSearchStatus), "SarnStatus", texts(kStatuses), 61), kAllSearchable));
   for (const LogAttribute& custom : Zb::CurrentProject::getCustomAttributes())
      if (custom.getFlags() & 1)
         attributes.push_back(custom);
   return attributes;
}

// One criterion that does not apply rules the type out entirely, since the filters are combined
// with MATCH_ALL. For example, a query on name and attribute 4 visits clips but skips images. An
// empty map passes for every type.
bool RepositorySearch::canSearch(const std::map<LogAttribute, TextSearch::Criteria>& criteria, int32_t type)
{
   return std::all_of(criteria.begin(), criteria.end(), [type](const auto& entry) { return canSearch(entry.first, type); });
}

bool RepositorySearch::canSearch(const LogAttribute& attribute, int32_t type)
{
   return attribute.isApplicableTo(type);
}

// Gives one component for each criterion. The caller loops over the vector, so a criterion could
// expand to several clauses without a change there.
std::vector<SearchQueryComponent> RepositorySearch::buildSearchQueryComponents(const LogAttribute& attribute,
                                                                             const TextSearch::Criterion& criterion,
                                                                             int32_t type)
{
   return {SearchQueryComponent(attribute, criterion, eRemoteAssetType(type))};
}

// --- Search ---

bool RepositorySearch::isNewQuery(const SearchQuery& query) const
{
   // The lock covers just the lookup. The query is not recorded here; search() does that at its
   // end, so a repeat that starts before the first run has finished also counts as new.
   std::lock_guard<std::mutex> hold(rememberedQueriesLock_);
   return rememberedQueries_.count(query.id()) == 0;
}

// Non-empty text selects a single free-text search and leaves the structured criteria unread.
// Otherwise there is one structured search for each asset type that the mask and the criteria
// allow, and their results are joined into one paged list.
iMediaFileRepository::SearchResults RepositorySearch::search(const SearchQuery& query) const
{
   SearchResults results;
   // The page count below divides by pageSize_, so a zero must leave here. Such a call is not
   // remembered as a query either.
   if (!repository_.isSyncEnabled() || query.pageSize_ == 0)
      return results;
   // Done before fetching, because retrieveSearchResults asks for items with cached copies allowed
   // and should not get ones left from before this search.
   Server::clearAssetCache();
   const bool isNew = isNewQuery(query);
   std::vector<CachedSearch> searches;
   if (!query.text_.empty()) {
      // The address is empty because the request object serves only to collect and escape options;
      // asString turns them into the text that goes into the CachedSearchRequest.
      HTTPRequest options{LightweightString<wchar_t>()};
      options.addOpt(L"q", fromUTF8(query.text_));
      options.addOpt(L"clips", boolText(query.typeMask_ & eClip));
      options.addOpt(L"subclips", boolText(query.typeMask_ & eSubClip));
      options.addOpt(L"images", boolText(query.typeMask_ & eImage));
      options.addOpt(L"files", boolText(query.typeMask_ & eFile));
      options.addOpt(L"markers", L"true");
      options.addOpt(L"sequences", L"false");
      const LightweightString<wchar_t> current = repository_.getCustomAttributeTemplate();
      if (!current.empty())
         options.addOpt(L"template", current);
      // Free text travels in the options and leaves the JSON part empty. The structured branch
      // does the reverse, and getFiles uses both parts.
      searches.push_back(MediaRepository::server().createServerCachedSearch(
         CachedSearchRequest(LightweightString<wchar_t>(), options.asString(HTTPRequest::eEscaped)), isNew));
   } else {
      std::map<LogAttribute, TextSearch::Criteria> criteria = query.criteria_;
      // canSearch accepts every type for an empty map, and the filters array would then be written
      // empty. One begins-with clause on attribute 1 gives each search a filter to send.
      if (criteria.empty()) {
         TextSearch::Criteria any;
         any.criteria_.push_back({LightweightString<char>(), TextSearch::Criterion::eBeginsWith});
         criteria.emplace(applying(LogAttribute(LogAttribute::eType(1)), kAllSearchable), any);
      }
      // The order matters: the searches are paged as one list, so clips come before subclips, and
      // so on to images. The sort order applies within each search and does not merge them.
      for (int32_t type : kAllTypes) {
         if (!(query.typeMask_ & uint32_t(type)) || !canSearch(criteria, type))
            continue;
         JSON::Builder builder;
         builder.startChild("");
         // Each type has its own search group, which is why a structured query needs a separate
         // server search for each type instead of one for the whole mask.
         builder.add("group", SearchQueryComponent::getSearchGroup(type));
         builder.startChild("search");
         builder.add("combine", L"MATCH_ALL");
         builder.startArray("filters");
         for (const auto& [attribute, each] : criteria)
            if (attribute.isApplicableTo(type))
               for (const SearchQueryComponent& clause : buildSearchQueryComponents(attribute, each.asCriterion(), type))
                  clause.write(builder);
         builder.endArray();
         builder.endChild();
         builder.endChild();
         searches.push_back(MediaRepository::server().createServerCachedSearch(
            CachedSearchRequest(builder.getOutput(), LightweightString<wchar_t>()), isNew));
      }
   }

   // The searches' results form one list, in order; offsets count in 32 bits.
   uint64_t offset = uint64_t(query.page_ > 0 ? query.page_ - 1 : 0) * query.pageSize_;
   // Say page 2 with 50 per page, over searches of 30 and 100 results. The offset starts at 50;
   // the first search is skipped and lowers it to 20; the second is read from 20 for 50 records.
   // The total is 130, which makes 3 pages.
   uint32_t remaining = query.pageSize_;
   uint64_t total = 0;
   for (const CachedSearch& search : searches) {
      // A negative count is treated as zero, since its conversion to an unsigned type would give a
      // huge total.
      const uint64_t count = search.count_ > 0 ? uint64_t(search.count_) : 0;
      total += count;
      // Once the page is full the loop goes on without fetching, because the later searches still
      // have to be added to the total.
      if (remaining == 0)
         continue;
      // The page starts beyond this search, so its whole count is taken off and the offset becomes
      // relative to the next one.
      if (offset >= count) {
         offset -= count;
         continue;
      }
      // The offset is below this search's count here. The server may give fewer records than asked
      // for, and the next search then fills the rest of the page.
      std::vector<RemoteAsset> page = retrieveSearchResults(search, uint32_t(offset), remaining, query.sortOrder_);
      // The minimum keeps the unsigned subtraction from wrapping if more records come back than
      // were requested.
      remaining -= std::min<uint32_t>(remaining, uint32_t(page.size()));
      if (results.assets_.empty())
         results.assets_.swap(page);
      else
         results.assets_.insert(results.assets_.end(), page.begin(), page.end());
      // After the first search that contributes, each later one is read from its beginning.
      offset = 0;
   }
   results.totalCount_ = clamp16(total);
   // Rounds up in 64 bits before the clamp: 101 results at 50 per page give 150 / 50 = 3 pages,
   // and no results give 0.
   results.pageCount_ = clamp16((total + query.pageSize_ - 1) / query.pageSize_);
   results.page_ = std::min(query.page_, results.pageCount_);
   {
      std::lock_guard<std::mutex> hold(rememberedQueriesLock_);
      // Recorded only after the server searches were made, so isNew was true for the first run.
      // emplace leaves an entry with the same id as it is.
      rememberedQueries_.emplace(query.id(), query);
   }
   return results;
}

// Returns one record for each hit, in the order of the hits, so callers can append pages without
// sorting. The start is relative to this one search, not to a list joined from several.
std::vector<iMediaFileRepository::RemoteAsset> RepositorySearch::retrieveSearchResults(const CachedSearch& search,
                                                                                     uint32_t start, uint32_t count,
                                                                                     const SortOrder& order) const
{
   const std::vector<SearchResult> hits = MediaRepository::server().performSearchRange(search, start, count, order);
   std::vector<RemoteAsset> records(hits.size());
   for (size_t i = 0; i < hits.size(); ++i) {
      // The hit itself serves as the typed id that selects the fill method. The start time is set
      // afterwards because it belongs to the hit, not to the asset.
      fillRemoteFile(records[i], hits[i], MediaRepository::server().getItem(hits[i], true));
      records[i].startTime_ = hits[i].time_;
   }
   return records;
}

void RepositorySearch::clearCachedSearches() const
{
   // The remembered ids are dropped along with the server's searches. If they stayed, a repeated
   // query would be reported as not new although its cached search had gone.
   MediaRepository::server().clearCachedSearches(true);
   std::lock_guard<std::mutex> hold(rememberedQueriesLock_);
   rememberedQueries_.clear();
}

// --- Browse ---

iMediaFileRepository::SearchResults RepositorySearch::getFiles(const BrowseQuery& browse) const
{
   SearchResults results;
   // Set before the early returns, so that even an empty result tells the caller which types can
   // be searched.
   results.typeMask_ = repository_.getSearchableTypes();
   if (!repository_.isSyncEnabled() || browse.folderID_.empty() || browse.pageSize_ == 0)
      return results;
   const std::vector<MountPointInfo> spaces = mediaSpaces();
   LightweightString<wchar_t> subPath;
   const MountPointInfo* space = findSpace(spaces, browse.folderID_, subPath);
   if (!space)
      return results;
   Server::clearAssetCache();
   JSON::Builder builder;
   builder.startChild("");
   builder.add("combine", L"MATCH_ALL");
   builder.startArray("filters");
   // Limits the files to one media space. The server is given the uuid in braces, while folder ids
   // start with the bare uuid.
   writeFilesClause(builder, L"MEDIA_SPACES_UUIDS", LightweightString<wchar_t>(L"{") + space->args_.uuid_ + L"}");
   // Adds a second condition on the directory; with MATCH_ALL both have to hold.
   if (!browse.includeSubFolders_)
      writeFilesClause(builder, L"DIR", subPath);
   builder.endArray();
   builder.endChild();
   HTTPRequest options{LightweightString<wchar_t>()};
   options.addOpt(L"clips", boolText(browse.typeMask_ & eClip));
   options.addOpt(L"subclips", boolText(browse.typeMask_ & eSubClip));
   options.addOpt(L"images", boolText(browse.typeMask_ & eImage));
   options.addOpt(L"files", boolText(browse.typeMask_ & eFile));
   // Browsing passes false for the new-query argument and does not touch rememberedQueries_, which
   // serves search() alone.
   const CachedSearch search = MediaRepository::server().createServerCachedSearch(
      CachedSearchRequest(builder.getOutput(), options.asString(HTTPRequest::eEscaped)), false);
   if (search.cacheID_.empty() || search.count_ <= 0)
      return results;
   const uint64_t offset = uint64_t(browse.page_ > 0 ? browse.page_ - 1 : 0) * browse.pageSize_;
   // The product is formed in 64 bits and capped at the 32-bit maximum. A bare cast could wrap a
   // very high page round to an early offset and show the wrong files.
   results.assets_ = retrieveSearchResults(search, uint32_t(std::min<uint64_t>(offset, UINT32_MAX)), browse.pageSize_,
                                           browse.sortOrder_);
   results.totalCount_ = clamp16(uint64_t(search.count_));
   results.pageCount_ = clamp16((uint64_t(search.count_) + browse.pageSize_ - 1) / browse.pageSize_);
   results.page_ = browse.page_;
   return results;
}

std::vector<LightweightString<wchar_t>> RepositorySearch::getRootFolderIDs() const
{
   std::vector<LightweightString<wchar_t>> ids;
   for (const MountPointInfo& space : mediaSpaces())
      ids.push_back(space.args_.uuid_);
   return ids;
}

std::vector<iMediaFileRepository::RemoteAsset> RepositorySearch::getFolders(const LightweightString<wchar_t>& folderID) const
{
   std::vector<RemoteAsset> folders;
   if (!repository_.isSyncEnabled())
      return folders;
   const std::vector<MountPointInfo> spaces = mediaSpaces();
   // An empty id asks for the top level, which is built from the list of media spaces without a
   // folder request. These records get both flags and, unlike ordinary folders, no payload or
   // cookie.
   if (folderID.empty()) {
      for (const MountPointInfo& space : spaces) {
         RemoteAsset root;
         root.type_ = eRemoteAssetType(0);
         root.id_ = space.args_.uuid_;
         root.flags_ = kFolderFlag | kRootFlag;
         root.browseAttributes_.add(LogAttribute(LogAttribute::eType(1)), toUTF8(space.args_.name_));
         root.logAttributes_.add(LogAttribute(LogAttribute::eType(1)), toUTF8(space.args_.name_));
         folders.push_back(root);
      }
      return folders;
   }
   LightweightString<wchar_t> subPath;
   const MountPointInfo* space = findSpace(spaces, folderID, subPath);
   if (!space)
      return folders;
   // Builds endpoint/uuid/folders, followed by the sub path if there is one. The uuid and the sub
   // path are escaped before joining, so that special characters in a folder name do not alter the
   // address.
   LightweightString<wchar_t> path =
      URIBuilder::join(URIBuilder::join(MediaRepository::getEndPoint(eMediaSpaces), MediaRepository::escapePathSegments(space->args_.uuid_)), L"folders");
   if (!subPath.empty())
      path = URIBuilder::join(path, MediaRepository::escapePathSegments(subPath));
   return makeFolderRecords(MediaRepository::server().get(path), *space, subPath);
}

std::vector<iMediaFileRepository::RemoteAsset> RepositorySearch::makeFolderRecords(const Zb::Ptr<JSON::Element>& reply,
                                                                                 const MountPointInfo& space,
                                                                                 const LightweightString<wchar_t>& subPath)
{
   std::vector<RemoteAsset> folders;
   // A missing reply gives an empty list, so callers cannot tell a failed request from a folder
   // without children. Null children are skipped in the same way.
   if (!reply)
      return folders;
   for (const Zb::Ptr<JSON::Element>& element : reply->getChildren()) {
      if (!element)
         continue;
      const LightweightString<wchar_t> name = element->getWString("display_name");
      RemoteAsset folder;
      // Type 0 marks a folder. It matches no asset case in makeCookieForSarnItem, so findLocalItem
      // returns an empty cookie for a folder.
      folder.type_ = eRemoteAssetType(0);
      folder.id_ = element->getWString("id");
      folder.flags_ = kFolderFlag;
      // The payload keeps the space, the parent's path and the folder's own name, while id_ is
      // taken unchanged from the server.
      folder.payload_ = Zb::Ptr<iObject>(new Folder(space, subPath, name));
      folder.cookie_ = newCookie(Cookie::eBin, 0);
      folder.browseAttributes_.add(LogAttribute(LogAttribute::eType(1)), toUTF8(name));
      folder.browseAttributes_.add(LogAttribute(LogAttribute::eType(11)), toUTF8(resourceStrW(SarnPanelTexts::kFolderAttribute)));
      folder.logAttributes_.add(LogAttribute(LogAttribute::eType(1)), toUTF8(name));
      folders.push_back(folder);
   }
   return folders;
}

// An empty record means that there is no parent to show: the id is empty, its space is not in the
// current list, or the parent carries no uuid.
iMediaFileRepository::RemoteAsset RepositorySearch::getParentFolder(const LightweightString<wchar_t>& folderID) const
{
   RemoteAsset record;
   if (folderID.empty())
      return record;
   const MediaSpaceFolder folder = MediaSpaceFolder::fromPath(folderID);
   const std::vector<MountPointInfo> spaces = mediaSpaces();
   // Compares the whole uuid that MediaSpaceFolder took from the id, where findSpace tests for a
   // prefix.
   const auto space = std::find_if(spaces.begin(), spaces.end(),
                                   [&folder](const MountPointInfo& each) { return each.args_.uuid_ == folder.getUUID(); });
   if (space == spaces.end())
      return record;
   const MediaSpaceFolder parent = folder.parent();
   if (parent.getUUID().empty())
      return record;
   record.type_ = eRemoteAssetType(0);
   record.flags_ = kFolderFlag;
   record.cookie_ = newCookie(Cookie::eBin, 0);
   record.id_ = parent.asPath();
   LightweightString<wchar_t> name = parent.getPath();
   // An empty path means that the parent is the space itself. It then takes the root flag and the
   // space's name, as it would otherwise have no name to show.
   if (name.empty()) {
      record.flags_ |= kRootFlag;
      name = space->args_.name_;
   }
   record.browseAttributes_.add(LogAttribute(LogAttribute::eType(1)), toUTF8(name));
   return record;
}

LightweightString<wchar_t> RepositorySearch::getDisplayName(const LightweightString<wchar_t>& folderID) const
{
   for (const MountPointInfo& space : mediaSpaces()) {
      const LightweightString<wchar_t>& uuid = space.args_.uuid_;
      // The text after the uuid is kept with its separator: with uuid "ab" and a space named
      // "Media", the id "ab/x" becomes "Media/x". An id that fits no space gives an empty name.
      if (!uuid.empty() && folderID.startsWith(uuid.c_str(), true))
         return space.args_.name_ + folderID.substr(uuid.size(), folderID.size() - uuid.size());
   }
   return LightweightString<wchar_t>();
}

// --- Remote assets ---

iMediaFileRepository::RemoteAsset RepositorySearch::makeRemoteFile(const TypedAssetID& id, const Zb::Ptr<Asset>& asset) const
{
   RemoteAsset record;
   fillRemoteFile(record, id, asset);
   return record;
}

// Records are filled in place: a RemoteAsset's copy (and move) copies its attribute maps.
void RepositorySearch::fillRemoteFile(RemoteAsset& record, const TypedAssetID& id, const Zb::Ptr<Asset>& asset) const
{
   // The id's type chooses the cast. If the asset is null or of another class the cast gives null,
   // and fill then returns without touching the record.
   switch (id.type()) {
   case eClip:
   case eSubClip:
      fill(record, Zb::dynamicCast<Clip>(asset));
      break;
   case eSequence:
      fill(record, Zb::dynamicCast<SequenceBase>(asset));
      break;
   case eFile:
      fill(record, Zb::dynamicCast<Document>(asset));
      break;
   case eImage:
      fill(record, Zb::dynamicCast<Image>(asset));
      break;
   default:
      break;
   }
   // Runs even when nothing was filled, so a record for an asset that could not be fetched still
   // carries the id it was requested with.
   record.id(id.id());
}

iMediaFileRepository::RemoteAsset RepositorySearch::makeRemoteFile(const Zb::Ptr<Clip>& clip) const
{
   RemoteAsset record;
   fill(record, clip);
   return record;
}

void RepositorySearch::fill(RemoteAsset& record, const Zb::Ptr<Clip>& clip)
{
   if (!clip)
      return;
   // The type comes from the clip, not from the requested id: a parent id of 1 or more makes it a
   // subclip. That is why both types can share one case in fillRemoteFile.
   record.type_ = clip->getParentClipID().id_ >= 1 ? eSubClip : eClip;
   fillIdentity(record, clip, Cookie::eEdit);
   record.mediaType_ = getExtension(clip->getMediaFileName());
   record.frameRate_ = int32_t(clip->getFrameRate());
   // Its name, so that a clip the project does not hold is shown by the server's name.
   if (!clip->getName().empty())
      record.browseAttributes_.add(LogAttribute(LogAttribute::eType(1)), toUTF8(clip->getName()));
}

iMediaFileRepository::RemoteAsset RepositorySearch::makeRemoteFile(const Zb::Ptr<SequenceBase>& sequence) const
{
   RemoteAsset record;
   fill(record, sequence);
   return record;
}

void RepositorySearch::fill(RemoteAsset& record, const Zb::Ptr<SequenceBase>& sequence)
{
   if (!sequence)
      return;
   record.type_ = eSequence;
   fillIdentity(record, sequence, Cookie::eEdit);
   record.frameRate_ = int32_t(sequence->getFrameRate());
   record.browseAttributes_.add(LogAttribute(LogAttribute::eType(1)), toUTF8(sequence->getName()));
   // A sequence without a frame rate shows the "unknown" text in the warning colour instead of an
   // empty field. The value is HTML, unlike the plain name above it.
   const LightweightString<wchar_t> format =
      sequence->getFrameRate() != Zb::eFrameRateNone ? makeHTML(UIString(Zb::getDisplayString(sequence->getFrameRate())), nullptr)
                                                     : makeHTML(UIString(resourceStrW(SarnPanelTexts::kUnknown)), L"warning");
   record.browseAttributes_.add(LogAttribute(LogAttribute::eType(45)), toUTF8(format));
}

iMediaFileRepository::RemoteAsset RepositorySearch::makeRemoteFile(const Zb::Ptr<Document>& document) const
{
   RemoteAsset record;
   fill(record, document);
   return record;
}

void RepositorySearch::fill(RemoteAsset& record, const Zb::Ptr<Document>& document)
{
   if (!document)
      return;
   record.type_ = eFile;
   // Documents get a document cookie, where clips, sequences and images get an edit cookie.
   // findLocalItem relies on this to decide where to look.
   fillIdentity(record, document, Cookie::eDocument);
   record.mediaType_ = getExtension(document->getName());
   record.fileSize_ = int64_t(document->getFileSize());
   std::tm created = document->getCreated();
   record.browseAttributes_.add(LogAttribute(LogAttribute::eType(1)), toUTF8(document->getName()));
   record.browseAttributes_.add(LogAttribute(LogAttribute::eType(7)), toUTF8(document->getComment()));
   record.browseAttributes_.add(LogAttribute(LogAttribute::eType(2)), decimal(Conversions::makeLogTime(created)));
   record.browseAttributes_.add(LogAttribute(LogAttribute::eType(11)), toUTF8(resourceStrW(SarnTaskTexts::kServerAsset)));
   record.browseAttributes_.add(LogAttribute(LogAttribute::eType(61)), toUTF8(document->getLogAttribute(61)));
}

iMediaFileRepository::RemoteAsset RepositorySearch::makeRemoteFile(const Zb::Ptr<Image>& image) const
{
   RemoteAsset record;
   fill(record, image);
   return record;
}

void RepositorySearch::fill(RemoteAsset& record, const Zb::Ptr<Image>& image)
{
   if (!image)
      return;
   record.type_ = eImage;
   fillIdentity(record, image, Cookie::eEdit);
   record.mediaType_ = getExtension(image->getName());
   std::tm created = image->getCreated();
   record.browseAttributes_.add(LogAttribute(LogAttribute::eType(1)), toUTF8(image->getName()));
   char size[32];
   // The width may use at most 12 of the 32 characters, which leaves 19 for the height after the
   // 'x'. A picture of 1920 by 1080 gives "1920x1080", 9 characters long.
   char* end = std::to_chars(size, size + 12, image->getWidth()).ptr;
   *end++ = 'x';
   end = std::to_chars(end, size + sizeof(size), image->getHeight()).ptr;
   record.browseAttributes_.add(LogAttribute(LogAttribute::eType(45)), LightweightString<char>(size, unsigned(end - size)));
   record.browseAttributes_.add(LogAttribute(LogAttribute::eType(2)), decimal(Conversions::makeLogTime(created)));
   record.browseAttributes_.add(LogAttribute(LogAttribute::eType(11)), toUTF8(resourceStrW(SarnTaskTexts::kImage)));
}

iMediaFileRepository::RemoteAsset RepositorySearch::retrieveMetadata(const TypedAssetID& id, bool cached) const
{
   return makeRemoteFile(id, MediaRepository::server().getItem(id, cached));
}

std::vector<iMediaFileRepository::RemoteAsset> RepositorySearch::retrieveMetadata(const LightweightVector<TypedAssetID>& ids,
                                                                                  bool cached) const
{
   std::vector<RemoteAsset> records;
   const Server::AssetVector assets = MediaRepository::server().getItems(ids, cached);
   // Only when the sizes agree can asset i be paired with id i. Otherwise the positions mean
   // nothing, and the loop below works out each type from the asset's class and takes the id from
   // the asset.
   if (assets.size() == ids.size()) {
      for (unsigned i = 0; i < ids.size(); ++i)
         records.push_back(makeRemoteFile(ids[i], assets[i]));
      return records;
   }
   for (const Zb::Ptr<Asset>& asset : assets) {
      int32_t type = 0;
      if (Zb::dynamicCast<Clip>(asset))
         type = eClip;
      else if (Zb::dynamicCast<Sequence>(asset))
         type = eSequence;
      else if (Zb::dynamicCast<Image>(asset))
         type = eImage;
      else if (Zb::dynamicCast<Document>(asset))
         type = eFile;
      // An asset that matched none of the casts is left out, so the result can be shorter than the
      // list of ids.
      if (type != 0)
         records.push_back(makeRemoteFile(TypedAssetID(type, asset->getDatabaseID()), asset));
   }
   return records;
}

Cookie RepositorySearch::makeCookieForSarnItem(const Zb::Ptr<Asset>& asset, char kind)
{
   Zb::UUID uuid;
   // The tests run in order, so a null asset is never read and the uuid is checked only after it
   // has been parsed. Each failure gives an empty cookie.
   if (!asset || !Zb::UUIDFromString(fromUTF8(asset->getUUID()), uuid) || !Zb::isValid(uuid))
      return Cookie();
   return Cookie(kind, uuid, 0);
}

Cookie RepositorySearch::makeCookieForSarnItem(const RemoteAsset& record)
{
   // Works only on records whose payload is an Asset; those made by findRemoteItem have none and
   // give an empty cookie.
   const Zb::Ptr<Asset> asset = Zb::dynamicCast<Asset>(record.payload_);
   if (!asset)
      return Cookie();
   switch (record.type_) {
   case eClip:
   case eSequence:
   case eSubClip:
   case eImage:
      return makeCookieForSarnItem(asset, Cookie::eEdit);
   case eFile:
      return makeCookieForSarnItem(asset, Cookie::eDocument);
   default:
      return Cookie();
   }
}

iMediaFileRepository::RemoteAsset MediaRepository::findRemoteItem(const Cookie& item) const
{
   RemoteAsset record;
   // Other kinds of cookie give an empty record. For these two, only the cookie and the associated
   // id are filled in, without asking the server for the asset.
   if (item.kind() != Cookie::eDocument && item.kind() != Cookie::eEdit)
      return record;
   record.cookie_ = item;
   record.id_ = ExtIDMgr::getAssociatedID(item, CompoundID::kProvider);
   return record;
}

Cookie MediaRepository::findLocalItem(const RemoteAsset& record) const
{
   // The cookie is computed from the asset's UUID alone and so does not prove that a local item
   // exists. Each branch therefore looks the item up or opens it, and returns an empty cookie if
   // that fails.
   const Cookie cookie = RepositorySearch::makeCookieForSarnItem(record);
   if (cookie.kind() == Cookie::eDocument)
      return DocumentManager::getDocument(cookie) ? cookie : Cookie();
   if (cookie.kind() == Cookie::eEdit) {
      EditPtr edit;
      edit.i_open(cookie, eOpenNormal);
      return edit ? cookie : Cookie();
   }
   return Cookie();
}

std::vector<LightweightString<wchar_t>> RepositorySearch::getHighResMediaFiles(const RemoteMediaFileHolder& holder) const
{
   CriticalSectionScope hold(repository_.lock_);
   std::vector<LightweightString<wchar_t>> names;
   // chosen points into this vector, so it has to live until the loop over the files has ended.
   const std::vector<MountPointInfo> spaces = mediaSpaces();
   const MountPointInfo* chosen = nullptr;
   const auto locationOn = [](const RemoteMediaFile& file, const MountPointInfo& space) -> const RemoteMediaFile::Location* {
      for (const RemoteMediaFile::Location& location : file.locations)
         if (!space.args_.uuid_.empty() && location.mediaSpaceUUID == space.args_.uuid_)
            return &location;
      return nullptr;
   };
   for (const RemoteMediaFile& file : holder.getMediaFiles()) {
      if (file.locations.empty())
         continue;
      // The space is chosen once, by the first file with a copy on a listed space, and then serves
      // all later files. If A is on S1 and S2, B only on S2, and S1 is mounted and listed first,
      // S1 is chosen and B is left out.
      if (!chosen) {
         for (const MountPointInfo& space : spaces)
            if (space.isMounted() && locationOn(file, space)) {
               chosen = &space;
               break;
            }
         // Reached with chosen still null when no mounted space holds the file; the first listed
         // space with a copy is then accepted, mounted or not.
         for (const MountPointInfo& space : spaces)
            if (!chosen && locationOn(file, space))
               chosen = &space;
         if (!chosen)
            continue;
      }
      // A file that has no copy on the chosen space is left out: its name would name no file.
      const RemoteMediaFile::Location* location = locationOn(file, *chosen);
      if (!location || !repository_.mediaSpaceFileProvider_)
         continue;
      names.push_back(repository_.mediaSpaceFileProvider_->makeVirtualFileName(joinPaths(chosen->args_.uuid_, location->path)));
   }
   return names;
}

LightweightString<wchar_t> RepositorySearch::makeHTML(const UIString& text, const wchar_t* colourName)
{
   LightweightString<wchar_t> html = text.getString();
   // A null colour name skips the colour tags. They are added before the paragraph tags, so that
   // they lie inside the paragraph.
   if (colourName)
      html = HTMLUtils::addColourTags(html, toUTF8(colourName).c_str(), -1, -1);
   return HTMLUtils::addParagraphTags(html, -1, -1);
}

std::vector<iMediaFileRepository::CustomCommand> MediaRepository::getCustomCommands(const std::vector<RemoteAsset>& assets)
{
   if (assets.empty())
      return {};
   using GenericParam::ActionParam;
   CustomCommand command;
   command.name_ = ellipsisResourceStrW(kBatchMetadataCommand, 0);
   // The command is bound to the RepositorySearch object in search_, so choosing it calls
   // batchMetadataUpdate there. The assets serve only to decide whether the command is offered;
   // the handler reads its records from the callback's payload.
   command.params_.push_back(Zb::Ptr<GenericParam::iParam>(
      new ActionParam(UIString(command.name_), "batchMetadataUpdate", UIString(),
                      Zb::Ptr<ActionParam::Callback>(new MethodCallback<RepositorySearch, ActionParam::CallbackData, bool>(
                         search_.get(), &RepositorySearch::batchMetadataUpdate)))));
   return {command};
}

bool RepositorySearch::batchMetadataUpdate(const GenericParam::ActionParam::CallbackData& data)
{
   using Records = ::WrappedData<std::vector<RemoteAsset>>;
   // A payload of another type, or none at all, makes the cast null. That case and an empty list
   // both return true without opening the panel.
   const auto* records = dynamic_cast<const Records*>(data.payload.get());
   if (!records || records->get().empty())
      return true;
   GlobManager::createModal<BatchMetadataUpdatePanel>(BatchMetadataUpdatePanel::InitArgs(records->get()), Glob::Centre(0, 0, 2));
   return true;
}

} // namespace ZbSarn
