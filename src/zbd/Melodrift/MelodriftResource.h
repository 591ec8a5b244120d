#pragma once

#include "OS/LightweightString.h"
#include "OS/iFileProvider.h"
#include "OSPrivate/HTTPRequest.h"
#include "ZbResourcesBase/ZbResourceTypeBase.h"
#include "outside/importexport/MediaFileRepositoryBase.h"
#include "Zb/CriticalSection.h"

#include <cstdint>
#include <string_view>
#include <vector>

// The Melodrift music service as a media file repository of the editor: sign-in and
// registration, search by pages, previews served as virtual files, purchase through the
// service's web site and download of bought tracks (cues) into the user's music folder.
//
// The editor's repository browser and import framework call it from any thread; the file
// manager calls its provider part from any thread, each open making its own connection.
// The access token is the only state of its own and is read and replaced under a lock, as
// downloads read it while the browser signs in or out.
class MelodriftResource : public MediaFileRepositoryBase, public ZbResourceTypeBase, public iFileProvider
{
public:
   // Result codes of the operations, as the editor's repository framework reads them.
   enum eResult : int32_t
   {
      eOK = 0,
      eMissingField = 1, // registerNewUser
      eDownloaded = 1,   // downloadMediaFiles: every asset's track is in place
      ePurchaseInBrowser = 2,
      eRejected = 4,     // registration refused by the service
      eBadCredentials = 8,
      eNotConnected = 11,
      eFailed = 17
   };

   MelodriftResource();
   ~MelodriftResource() override;

   // iMediaFileRepository ----------------------------------------------------------------
   eLogInRC connect(const iHTTPServer::ConnectionRequest& request, const LoggerHandle& log) override;
   Description getDescription() const override;
   std::vector<LogAttribute> getDisplayAttributes() const override;
   // Also the file provider's id: "MDT".
   LightweightString<wchar_t> getID() const override;
   std::vector<CustomCommand> getCustomCommands() override;
   using iMediaFileRepository::getCustomCommands;
   Zb::Ptr<iHostImage> getThumbnail(const RemoteAsset& asset) override;
   RemoteAsset findRemoteItem(const Cookie& cookie) const override;
   int downloadMediaFiles(const std::vector<RemoteAsset>& assets, const std::vector<int32_t>& mediaTypes,
                          const LoggerHandle& log) override;
   eLogInRC signIn(const Credentials& credentials) override;
   void signOut() override;
   int registerNewUser(const configb& form) override;
   LightweightString<wchar_t> getRegistrationParameters() const override;
   // Signed in: a token is held. Registering alone stores credentials but signs no one in.
   bool isAuthenticated() const override;
   std::vector<RemoteAsset> getPurchases() override;
   int requestExternalPurchase(const std::vector<RemoteAsset>& assets) override;

   // Repository hooks ----------------------------------------------------------------------
   SearchResults searchInternal(const SearchQuery& query) const override;
   EditModifier createClip(const RemoteAsset& asset) const override;
   // Media type 0: the cue's waveform picture; others: none.
   LightweightString<wchar_t> getRemoteMediaLocation(const RemoteAsset& asset, int mediaType) const override;
   // Media type 1: "<music folder>Melodrift/<id>.wav"; others: "<thumbnail prefix><id>.png".
   // Empty for an id that is not a single safe file name.
   LightweightString<wchar_t> getLocalMediaLocation(const RemoteAsset& asset, int mediaType) const override;
   LightweightString<wchar_t> remoteToVirtualLocal(const LightweightString<wchar_t>& remote) const override;
   LightweightString<wchar_t> getProxyExtension() const override;

   // iFileProvider: the previews, named by their addresses --------------------------------
   // "Virtual:MDT " followed by the address.
   LightweightString<wchar_t> makeVirtualFileName(const LightweightString<wchar_t>& path) override;
   Zb::Ptr<iFile> openFile(const LightweightString<wchar_t>& name, uint32_t access, iFile::eOpenBehaviour behaviour,
                           iFile::eShareMode share, uint32_t attributes) override;
   bool fileExists(const LightweightString<wchar_t>& name) override;
   int copyFile(const LightweightString<wchar_t>& source, const LightweightString<wchar_t>& destination,
                bool failIfExists, iFileManager::ProgressCallback progress) override;
   LightweightString<wchar_t> getRealFilename(const LightweightString<wchar_t>& name) override;
   bool isStreamingFile(const LightweightString<wchar_t>& name) override;
   LightweightString<wchar_t> getMountedFilename(const LightweightString<wchar_t>& name) override;
   LightweightString<wchar_t> getDisplayFilename(const LightweightString<wchar_t>& name) override;

   // The remote asset of one cue of a reply; audioRate: the project's default audio frame
   // rate, which a reply of many cues reads once.
   RemoteAsset makeRemoteAsset(const Zb::Ptr<JSON::Element>& cue) const;
   RemoteAsset makeRemoteAsset(const Zb::Ptr<JSON::Element>& cue, Zb::FrameRate audioRate) const;
   // The same, written into a new asset in place (a remote asset's move is a copy).
   void fillRemoteAsset(RemoteAsset& asset, const Zb::Ptr<JSON::Element>& cue, Zb::FrameRate audioRate) const;
   // The page of the web site where the user pays for the cart: site's "affiliate" page
   // with the token and the affiliate id as query options.
   static LightweightString<wchar_t> getPurchasePageAddress(const LightweightString<wchar_t>& site,
                                                            const LightweightString<wchar_t>& token);
   // Stores the licence type and tells the listeners (message type 32).
   void handleLicenseSelection(const LightweightString<char>& id, const int& value);

   // The format downloads ask for, which also names the downloaded file.
   static const wchar_t* const kDownloadFormat;

private:
   // remoteToVirtualLocal of the UTF-8 address.
   LightweightString<wchar_t> previewLocation(std::string_view address) const;
   LightweightString<wchar_t> getToken() const;
   void setToken(const LightweightString<wchar_t>& token);
   // A connection for request when the service may be reached that way; null otherwise.
   static Zb::Ptr<iHTTPServer> makeConnection(const iHTTPServer::ConnectionRequest& request);
   // POSTs a form to the service; null without a connection.
   Zb::Ptr<iHTTPResponse> postForm(const wchar_t* path, const HTTPRequest& form) const;
   // Downloads one bought cue to path and links it to clip; false when it is not in place.
   bool downloadCue(const Zb::Ptr<iHTTPServer>& connection, const RemoteAsset& asset, const EditPtr& clip,
                    const LightweightString<wchar_t>& path, const LoggerHandle& log) const;

   mutable CriticalSection tokenLock_;
   LightweightString<wchar_t> token_;
};
