#pragma once

#include "OS/Credentials.h"
#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "OS/iFileProvider.h"
#include "OS/iHostImage.h"
#include "OSPrivate/JSONServer.h"
#include "Zb/Notifier.h"
#include "outside/utility/FilespecUtils.h"
#include "edit/iMediaFileRepository.h"
#include "outside/editing/EditModifier.h"
#include "Zb/CriticalSection.h"
#include "outside/utility/JSON.h"
#include "Zb/NotifyMsg.h"

#include <vector>

// The common part of the editor's media repositories that are web services: one JSON
// server connection, the elements of the last search, a notifier for the browser, the
// stored credentials, a folder of cached thumbnails and the repository's file provider.
// A repository derives from it, gives its description and id, and fills the hooks
// (searchInternal, createClip, the media locations); the base answers the interface
// operations that only need those.
//
// Threads: the operations may be called from any thread. The cue list and the credentials
// are guarded by the base's lock; the JSON server is safe for requests from several
// threads (connect, which rebinds it, must not run beside them).
//
// Local paths: a name that comes from a server becomes part of a local path only when it
// is a single safe file name (isSafeFileName), so no server can make the repository write
// outside its folders.
class IMPORTEXPORT_API MediaFileRepositoryBase : public iMediaFileRepository
{
public:
   using CueList = std::vector<Zb::Ptr<JSON::Element>>;

   // The repository's JSON server, which also hands out its connection (to set its
   // standing headers, or make streaming requests on it).
   class RepositoryServer : public JSONServer
   {
   public:
      // The bound connection; null when none is bound.
      Zb::Ptr<iHTTPServer> getConnection() const { return server_; }
   };

   // Media types of the media locations.
   enum eMediaType
   {
      eThumbnailMedia = 0,
      eFullMedia = 1
   };

   MediaFileRepositoryBase();
   ~MediaFileRepositoryBase() override;

   // iMediaFileRepository: the base's answers.
   // Unbinds the connection.
   void disconnect() override;
   // A connection is bound and no reply has shown the server unreachable.
   bool isConnected() const override;
   // searchInternal's page, with the query's page number as the result's page.
   SearchResults search(const SearchQuery& query) const override;
   // getFilesInternal's page.
   SearchResults getFiles(const BrowseQuery& query, bool flag) const override;
   // The asset's local clip: the one found by findLocalItem, else a new one from
   // createClip, which is then associated with the asset's id under getID() (ExtIDMgr).
   EditPtr openEdit(const RemoteAsset& asset, eOpenFlags flags) const override;
   // The local clip associated with the asset's id under getID(); null when there is none
   // or its edit is gone.
   Cookie findLocalItem(const RemoteAsset& asset) const override;
   // Opens (making where needed) the clip of each asset, in order; 0 when every clip was
   // made, 1 otherwise. The mode and log are not used.
   int import(const std::vector<RemoteAsset>& assets, int32_t importMode, const LoggerHandle& log) override;
   // Registers callback on the repository's notifier for every message type.
   Zb::Ptr<Zb::Guard> addListener(const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback) override;

   // Hooks for the repository; the defaults give nothing.
   virtual SearchResults searchInternal(const SearchQuery& query) const;
   virtual SearchResults getFilesInternal(const BrowseQuery& query) const;
   // The local clip of an asset; an empty modifier when none can be made.
   virtual EditModifier createClip(const RemoteAsset& asset) const;
   // Where the asset's media of mediaType (eMediaType) is on the server (an absolute URL),
   // and where it is kept locally; empty when there is none.
   virtual LightweightString<wchar_t> getRemoteMediaLocation(const RemoteAsset& asset, int mediaType) const;
   virtual LightweightString<wchar_t> getLocalMediaLocation(const RemoteAsset& asset, int mediaType) const;
   // The virtual file name under which the repository's provider serves remote; remote
   // itself without a provider.
   virtual LightweightString<wchar_t> remoteToVirtualLocal(const LightweightString<wchar_t>& remote) const;
   // The extension of the repository's proxy media, without the dot.
   virtual LightweightString<wchar_t> getProxyExtension() const;
   // The project is being left: forgets the last search.
   virtual void handleProjectExit();

   // Sets the thumbnail prefix to the repository's thumbnail folder, "Thumbnails/<getID()>/"
   // under the user-data folder (an id that is not a safe file name gives "Repository"),
   // creating the folder. Call from the repository's constructor, once getID() answers.
   void thumbInit();
   // The thumbnail prefix: the thumbnail folder, ending in the path separator; empty
   // before thumbInit.
   LightweightString<wchar_t> getThumbnailPrefix() const;

   // The local thumbnail of the asset (getLocalMediaLocation, media type 0) when that file
   // exists; else empty.
   LightweightString<wchar_t> getCachedThumbnail(const RemoteAsset& asset) const;
   // The local thumbnail of the asset, fetched first from getRemoteMediaLocation (media
   // type 0) when it is not there. Empty when there is no remote or local location, the
   // local location is not a safe name directly in the thumbnail folder, or the fetch
   // fails (no partial file is left).
   LightweightString<wchar_t> downloadThumbnail(const RemoteAsset& asset) const;
   // The image of downloadThumbnail (a waveform picture for sound); null without one.
   Zb::Ptr<iHostImage> downloadAudioThumbnail(const RemoteAsset& asset) const;

   // Makes the file at path the media that plays for clip. False for an empty clip or path.
   static bool replaceProxyMedia(const EditPtr& clip, const LightweightString<wchar_t>& path);
   // Links the clip's media to files (recorded "MediaFileRepositoryBase::createMediaFileLinks"
   // with the clip's cookie and the files).
   static void createMediaFileLinks(const EditPtr& clip, const std::vector<LightweightString<wchar_t>>& files);
   // Links the clip's proxy to a file of a height (recorded
   // "MediaFileRepositoryBase::createProxyFileLink" with the clip's cookie, path and height).
   static void createProxyFileLink(const EditPtr& clip, const LightweightString<wchar_t>& path, int height);

   // Splits an absolute http or https URL into host (with ":port" when the URL names one),
   // path (everything after the host's "/", query included) and whether it is https.
   // False, with all three cleared, for any other text: another scheme, no host, a user
   // part ("user@host"), or a host that is not a plain name or address.
   static bool parseURI(const LightweightString<wchar_t>& uri, LightweightString<wchar_t>& host,
                        LightweightString<wchar_t>& path, bool& secure);

   // Standard Base64 (RFC 4648, with '=' padding) of the bytes of text.
   static LightweightString<char> base64Encode(const LightweightString<char>& text);

   // The free text of a query as the words to search for: its UTF-8 text as wide text,
   // without leading and trailing white space, every run of white space made one space.
   static LightweightString<wchar_t> getSearchPattern(const SearchQuery& query);

   // Whether name can be used as one file name in a local folder (the one rule of
   // FilespecUtils' isSafeFileName).
   static bool isSafeFileName(const LightweightString<wchar_t>& name) { return ::isSafeFileName(name); }

   // The elements of the last search; searchInternal replaces them.
   CueList getCueList() const;
   void setCueList(const CueList& cues) const;

   Credentials getCredentials() const;
   void setCredentials(const Credentials& credentials);

protected:
   // The repository's connection (connect binds it with setServer).
   RepositoryServer jsonServer_;
   // Change notices for the browser (addListener).
   GenericNotifier<NotifyMsg> notifier_;
   // The repository's file provider, registered by the repository; may be null.
   iFileProvider* fileProvider_ = nullptr;

private:
   // Whether path is one safe file name directly inside the thumbnail folder.
   bool isInThumbnailFolder(const LightweightString<wchar_t>& path) const;

   mutable CriticalSection lock_;
   LightweightString<wchar_t> thumbPrefix_;
   mutable CueList cueList_;
   Credentials credentials_;
};
