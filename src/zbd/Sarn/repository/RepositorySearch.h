#pragma once

#include "zbd/Sarn/repository/MediaRepository.h"

#include <map>
#include <mutex>
#include <vector>

namespace ZbSarn {

// The browser's search and browse of a Sarn server: structured and text searches through
// the server's cached searches, the media spaces' folders, and the records the browser
// lists for server assets. The repository owns it and forwards its interface members.
//
// Threads: the caller's (the browser's). rememberedQueries_ has a lock of its own.
class RepositorySearch
{
public:
   using RemoteAsset = iMediaFileRepository::RemoteAsset;
   using SearchResults = iMediaFileRepository::SearchResults;
   using SearchQuery = iMediaFileRepository::SearchQuery;
   using BrowseQuery = iMediaFileRepository::BrowseQuery;
   using SortOrder = iMediaFileRepository::SortOrder;

   explicit RepositorySearch(MediaRepository& repository) : repository_(repository) {}
   RepositorySearch(const RepositorySearch&) = delete;
   RepositorySearch& operator=(const RepositorySearch&) = delete;

   // --- Search ---
   SearchResults search(const SearchQuery& query) const;
   std::vector<LogAttribute> getSearchableAttributes() const;
   std::vector<RemoteAsset> retrieveSearchResults(const CachedSearch& search, uint32_t start, uint32_t count,
                                                  const SortOrder& order) const;
   void clearCachedSearches() const;
   bool isNewQuery(const SearchQuery& query) const;
   static bool canSearch(const std::map<LogAttribute, TextSearch::Criteria>& criteria, int32_t type);
   static bool canSearch(const LogAttribute& attribute, int32_t type);
   static std::vector<SearchQueryComponent> buildSearchQueryComponents(const LogAttribute& attribute,
                                                                      const TextSearch::Criterion& criterion, int32_t type);

   // --- Browse ---
   SearchResults getFiles(const BrowseQuery& browse) const;
   std::vector<RemoteAsset> getFolders(const LightweightString<wchar_t>& folderID) const;
   std::vector<LightweightString<wchar_t>> getRootFolderIDs() const;
   RemoteAsset getParentFolder(const LightweightString<wchar_t>& folderID) const;
   LightweightString<wchar_t> getDisplayName(const LightweightString<wchar_t>& folderID) const;
   // The folder records of a reply listing the folders at subPath of a media space.
   static std::vector<RemoteAsset> makeFolderRecords(const Zb::Ptr<JSON::Element>& reply, const MountPointInfo& space,
                                                     const LightweightString<wchar_t>& subPath);

   // --- Records of server assets ---
   RemoteAsset makeRemoteFile(const TypedAssetID& id, const Zb::Ptr<Asset>& asset) const;
   RemoteAsset makeRemoteFile(const Zb::Ptr<Clip>& clip) const;
   RemoteAsset makeRemoteFile(const Zb::Ptr<SequenceBase>& sequence) const;
   RemoteAsset makeRemoteFile(const Zb::Ptr<Document>& document) const;
   RemoteAsset makeRemoteFile(const Zb::Ptr<Image>& image) const;
   void fillRemoteFile(RemoteAsset& record, const TypedAssetID& id, const Zb::Ptr<Asset>& asset) const;
   RemoteAsset retrieveMetadata(const TypedAssetID& id, bool cached) const;
   std::vector<RemoteAsset> retrieveMetadata(const LightweightVector<TypedAssetID>& ids, bool cached) const;
   static Cookie makeCookieForSarnItem(const Zb::Ptr<Asset>& asset, char kind);
   static Cookie makeCookieForSarnItem(const RemoteAsset& record);
   std::vector<LightweightString<wchar_t>> getHighResMediaFiles(const RemoteMediaFileHolder& holder) const;
   static LightweightString<wchar_t> makeHTML(const UIString& text, const wchar_t* colourName);

   // --- Commands on a selection ---
   // The batch metadata command: opens the batch metadata panel, modal and centred, for the
   // records of the payload (a WrappedData of a vector of RemoteAsset). A payload that holds
   // no records opens nothing. True.
   bool batchMetadataUpdate(const GenericParam::ActionParam::CallbackData& data);

private:
   static void fill(RemoteAsset& record, const Zb::Ptr<Clip>& clip);
   static void fill(RemoteAsset& record, const Zb::Ptr<SequenceBase>& sequence);
   static void fill(RemoteAsset& record, const Zb::Ptr<Document>& document);
   static void fill(RemoteAsset& record, const Zb::Ptr<Image>& image);

   MediaRepository& repository_;
   mutable std::map<IdStamp, SearchQuery> rememberedQueries_;
   mutable std::mutex rememberedQueriesLock_;
};

} // namespace ZbSarn
