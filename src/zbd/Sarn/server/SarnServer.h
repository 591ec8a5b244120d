#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/Ptr.h"
#include "Zb/CriticalSection.h"
#include "Zb/LightweightVector.h"
#include "edit/MountPointInfo.h"
#include "edit/iMediaFileRepository.h"
#include "outside/editing/DeepCelIterator.h"
#include "zbd/Sarn/server/CachedSearch.h"
#include "zbd/Sarn/server/LoggingJSONServer.h"
#include "zbd/Sarn/server/SarnAsset.h"

#include <map>

// The Sarn server client: the end points of the server's REST interface, the process-wide
// asset cache, cached searches, sequence entries and file transfers. Every request goes
// through the logged operations of LoggingJSONServer.
//
// The asset cache is shared by every server object and guarded by the recursive
// cacheSerialiser_, held for a whole fetch (its requests included): all lookups of the
// process wait while one fetch runs. The search cache is guarded by the notifier lock of
// the object a search runs on, so all searches go through one object (the connection's).
namespace ZbSarn {

enum eEndPoint
{
   eDatabase = 1,
   eProjects = 2,
   eProjectFolders = 3,
   eProjectEntries = 4,
   eProjectClips = 5,
   eAssets = 6,
   eMetadata = 7,
   eCaptures = 8,
   eClips = 9,
   eSequences = 10,
   eLogEntries = 11,
   eMarkers = 12,
   eSequenceMarkers = 13,
   eSequenceEntries = 14,
   eSearch = 15,
   eCachedSearch = 16,
   eFiles = 17,
   eImages = 18,
   eUsers = 19,
   eCustomMetadataFields = 20,
   eCustomMetadataConfigurations = 21,
   eMediaSpaces = 22,
   eMountPoints = 23,
   eAssociations = 24,
   eDaemon = 25,
   eOrvendale = 26,
   eAdmin = 27,
   eAMQPServiceDetails = 28,
   eClients = 29,
   eStoredFiles = 30,
   eLogin = 31,
   eLogout = 32,
   eScanAsset = 33,
   eScanMediaSpace = 34,
   eStopMediaSpaceScan = 35,
   eTransfer = 36,
   eAutomationJobs = 37,
   eAutomationTemplates = 38,
   eSharedResources = 39
};

class Server : public LoggingJSONServer
{
public:
   using AssetVector = LightweightVector<Zb::Ptr<Asset>>;
   using IDVector = LightweightVector<TypedAssetID>;

   explicit Server(const Zb::Ptr<iHTTPServer>& connection = Zb::Ptr<iHTTPServer>());

   // "api/v2/" and the end point's path; empty for a value outside the table.
   static LightweightString<wchar_t> getEndPoint(int endPoint);
   // The metadata end point of an asset type; empty for other types.
   static LightweightString<wchar_t> getSearchEndPoint(int assetType);

   // The cached record of each id in the order asked, after fetching what is missing (all
   // of them, the whole cache emptied first, when cached is false); ids the server did not
   // return are left out.
   AssetVector getItems(const IDVector& ids, bool cached) const;
   // One record, refetched alone when cached is false; null when the server has none.
   Zb::Ptr<Asset> getItem(const TypedAssetID& id, bool cached) const;
   Zb::Ptr<Clip> getClip(const DatabaseID& id, bool cached) const;
   Zb::Ptr<Sequence> getSequence(const DatabaseID& id, bool cached) const;
   Zb::Ptr<Document> getDocument(const DatabaseID& id, bool cached) const;
   Zb::Ptr<Image> getImage(const DatabaseID& id, bool cached) const;

   static void removeFromAssetCache(const TypedAssetID& id);
   // Drops the first clip, subclip or image entry whose record's asset id is assetID.
   static void removeFromAssetCache(const DatabaseID& assetID);
   static void clearAssetCache();
   // Fetches records into the cache in batches of "server_batch_size" (default 100) ids.
   void retrieveMetadataFromServer(const IDVector& ids) const;

   static LightweightString<wchar_t> responseToString(const Zb::Ptr<iHTTPResponse>& response);
   // "//host/share" for a mount with both; empty otherwise.
   static LightweightString<wchar_t> getRemotePath(const MountPointInfo& mount);
   // The default folder of a media space for this computer (an unlogged GET); empty on failure.
   LightweightString<wchar_t> getMediaSpaceDefaultDir(const LightweightString<wchar_t>& uuid) const;

   // Cached searches.
   CachedSearch createServerCachedSearch(const CachedSearchRequest& request, bool refresh) const;
   CachedSearch getCachedSearch(const CachedSearchRequest& request) const;
   CachedSearch createServerCachedSearchInternal(const CachedSearchRequest& request) const;
   CachedSearch refreshServerCachedSearch(const CachedSearch& search) const;
   std::vector<SearchResult> performSearch(const CachedSearch& search, unsigned short start, unsigned short count,
                                           const iMediaFileRepository::SortOrder& order) const
   {
      return performSearchRange(search, start, count, order);
   }
   // The same with a 32-bit start and count, for result sets past 65,535 hits.
   std::vector<SearchResult> performSearchRange(const CachedSearch& search, uint32_t start, uint32_t count,
                                                const iMediaFileRepository::SortOrder& order) const;
   void clearCachedSearches(bool deleteOnServer) const;

   // Sequence entries and files.
   // Makes the server's entries of the sequence record id match segments, one entry per
   // segment, in order; replies are not looked at.
   void updateRemoteSequenceContents(const LightweightString<wchar_t>& sequenceID,
                                     const std::vector<SequenceSegment>& segments) const;
   // The same for a local sequence edit: the sequence's server id from its Sarn external id,
   // one entry per simplified segment; a segment whose clip cannot be opened or has no Sarn
   // id is skipped.
   void updateRemoteSequenceContents(const EditPtr& sequence) const;
   // The cels of the edit's last picture track, gaps absorbed into their neighbours and
   // blanks dropped; empty for a null edit or one without picture tracks.
   static LightweightVector<VUtr> getSimplifiedContents(const EditPtr& edit);
   static LightweightString<wchar_t> getSequenceUploadEndPoint(int type, const LightweightString<wchar_t>& sequenceID);
   static LightweightString<wchar_t> makeFileURI(const LightweightString<wchar_t>& kind, const LightweightString<wchar_t>& name);
   // Sends a local file's bytes (zlib-compressed at level 5 when compress is set) with
   // the content type (empty: the connection's default); null when the file cannot be read
   // or no connection is bound. Not logged.
   Zb::Ptr<iHTTPResponse> uploadFile(const LightweightString<wchar_t>& path, const LightweightString<wchar_t>& url,
                                     bool compress,
                                     const LightweightString<wchar_t>& contentType = LightweightString<wchar_t>()) const;
   // Whether a successful response's body was written whole to a new file at path; an
   // existing file is left as it was.
   static bool saveResponseToFile(const Zb::Ptr<iHTTPResponse>& response, const LightweightString<wchar_t>& path);
   static bool saveBufferToFile(const Zb::Ptr<iMemHolder>& buffer, const LightweightString<wchar_t>& path);

   static CriticalSection& cacheSerialiser();

private:
   static std::map<TypedAssetID, Zb::Ptr<Asset>>& assetCache();
   static std::map<CachedSearchRequest, CachedSearch>& queryCache();
};

} // namespace ZbSarn
