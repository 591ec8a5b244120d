#pragma once

#include "OS/Credentials.h"
#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/XY.h"
#include "OS/iHostImage.h"
#include "OSPrivate/iHTTPServer.h"
#include "Zb/Callback.h"
#include "ZbResourcesBase/iParam.h"
#include "misc/Identified.h"
#include "outside/editing/ContainerModifier.h"
#include "outside/editing/Document.h"
#include "outside/editing/Edit.h"
#include "outside/editing/LogAttribute.h"
#include "outside/editing/LogAttributeMap.h"
#include "outside/utility/Cookie.h"
#include "outside/utility/LoggerHandle.h"
#include "Zb/NotifierBase.h"
#include "Zb/NotifyMsg.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/configb.h"
#include "outside/utility/DateRange.h"

#include <cstdint>
#include <map>
#include <vector>

// A source of media the editor browses and imports from (a media server, a music service).
// The operations below that have a body are the answers of a repository that does not
// override them.
class iMediaFileRepository : public iObject
{
public:
   enum eRemoteAssetType : int32_t
   {
      eClip = 1,
      eSequence = 2,
      eSubClip = 16,
      eFile = 2048, // a document
      eImage = 4096
   };

   // Results of connect and signIn. Repositories give further values of their own.
   enum eLogInRC : int32_t
   {
      eLogInSuccess = 0,
      eLogInRefused = 2,             // user name or password refused
      eLogInMaxUsers = 3,            // the server has reached its maximum number of users
      eLogInNotEnabled = 4,          // the application is not enabled for the user
      eLogInIncompatibleServer = 10, // the server runs incompatible software
      eLogInUnreachable = 11,        // not connected: unreachable or no usable answer
      eLogInAlreadySignedIn = 12,    // a user is already signed in, here or elsewhere
      eLogInWrongServer = 15,        // the address answered for another server (lobby only)
      eLogInTimedOut = 16,           // the server did not answer in time
      eLogInFailed = 17,             // any other failure
      eLogInUntrustedServer = 18     // not connected: the server's certificate does not prove it is that server
   };

   // An asset as a repository reports it. Copies (moves too) keep the identity stamp,
   // share the texts and the payload and copy the attribute maps.
   class RemoteAsset : public iObject, public Identified
   {
   public:
      RemoteAsset() = default;
      RemoteAsset(const RemoteAsset& other) = default;
      // Copies: the source keeps every field.
      RemoteAsset(RemoteAsset&& other) : RemoteAsset(static_cast<const RemoteAsset&>(other)) {}
      RemoteAsset& operator=(const RemoteAsset& other) = default;
      RemoteAsset& operator=(RemoteAsset&& other) { return *this = static_cast<const RemoteAsset&>(other); }
      ~RemoteAsset() override = default;

      eRemoteAssetType type_ = eClip;
      // The repository's own object for the asset.
      Zb::Ptr<iObject> payload_;
      // The asset's id within the repository.
      LightweightString<wchar_t> id_;
      // The id under which the asset is, or would be, known in the local project.
      Cookie cookie_;
      uint32_t flags_ = 1;
      // Values shown while browsing.
      LogAttributeMap browseAttributes_;
      // Metadata (UTF-8) given to the imported item.
      LogAttributeMap logAttributes_;
      LightweightString<wchar_t> text1_;
      LightweightString<wchar_t> text2_;
      // Bytes of a document's file.
      int64_t fileSize_ = 0;
      // Extension of the full media file.
      LightweightString<wchar_t> mediaType_;
      // Where a preview can be read (a virtual file name of the repository's provider).
      LightweightString<wchar_t> previewLocation_;
      int64_t value1_ = 0;
      // Extension of the preview.
      LightweightString<wchar_t> previewType_;
      // 0 for documents and images.
      int32_t frameRate_ = 0;
      int64_t value2_ = 0;
      int64_t value3_ = 0;
      XY<int> size_;
      int64_t value4_ = 0;
      // Where a search hit lies in the asset, in seconds (0 for other than clips).
      double startTime_ = 0;
   };

   // What a repository tells about itself. Copyable and assignable member by member; a
   // move takes over the connection's option list.
   class Description
   {
   public:
      LightweightString<wchar_t> name_;
      LightweightString<wchar_t> description_;
      LightweightString<wchar_t> text2_;
      LightweightString<wchar_t> shortName_;
      // The id of the server behind the repository; empty while not connected.
      LightweightString<wchar_t> serverID_;
      LightweightString<wchar_t> productLink_;
      LightweightString<wchar_t> helpLink_;
      LightweightString<wchar_t> text7_;
      // Where the description came from, or the repository is connected to, and as whom.
      iHTTPServer::ConnectionRequest connection_;
      int32_t number0_ = 0;
      int32_t number1_ = 1;
      int32_t number2_ = 0;
      int32_t number3_ = 0;
      // File name of the repository's icon.
      LightweightString<wchar_t> icon_;
      float aspectRatio_ = 16.0f / 9.0f;
      // Of a canConnect that found no server: why (eLogInUntrustedServer when the address's
      // certificate did not prove it, eLogInUnreachable otherwise); eLogInSuccess else.
      int32_t refusal_ = eLogInSuccess;

      // A copy for a caller that only shows it: the connection keeps host, port, user name
      // and secure flag, but not the password (or token), the request options or the body.
      Description forDisplay() const
      {
         Description copy(*this);
         copy.connection_.credentials = Credentials(connection_.credentials.getUserName(), LightweightString<wchar_t>());
         copy.connection_.params = iHTTPServer::RequestParams();
         return copy;
      }
   };

   // The payload of the repository events 8 (server items added) and 16 (removed): the
   // media-space folders concerned. Defined with MediaSpaceFolder
   // ("outside/importexport/RepositoryEvents.h").
   class ItemLocations;
   // The payload of the media-space events 256, 512 and 1024: the event, the repository's
   // id, texts and one media-space folder. Defined with ItemLocations.
   class Event;

   // How search and browse results are ordered.
   struct SortOrder
   {
      LogAttribute attribute_; // none when its type is 0
      int32_t direction_ = 0;  // 0 ascending, other values descending
   };

   // One search of the browser. The stamp (Identified) stays the same while the user pages
   // through one search.
   class SearchQuery : public Identified
   {
   public:
      uint32_t typeMask_ = 0;          // wanted eRemoteAssetType bits
      // What each attribute must match, in the map's order.
      std::map<LogAttribute, TextSearch::Criteria> criteria_;
      LightweightString<char> text_;   // free text, UTF-8
      uint16_t page_ = 1;              // first page 1
      uint16_t pageSize_ = 0;
      SortOrder sortOrder_;
   };

   // One page of the contents of a folder.
   class BrowseQuery
   {
   public:
      LightweightString<wchar_t> folderID_;
      uint16_t page_ = 1;
      uint16_t pageSize_ = 0;
      uint32_t typeMask_ = 0;
      SortOrder sortOrder_;
      bool includeSubFolders_ = false;
   };

   // One page of results of search or getFiles.
   class SearchResults
   {
   public:
      std::vector<RemoteAsset> assets_;
      uint16_t pageCount_ = 0;
      uint16_t totalCount_ = 0; // counts above 65535 keep their low 16 bits
      uint16_t page_ = 0;
      LightweightString<wchar_t> text1_;
      LightweightString<wchar_t> text2_;
      uint32_t typeMask_ = 0;
   };

   // A command the browser offers for a repository, with the parameters it shows for it.
   class CustomCommand
   {
   public:
      LightweightString<wchar_t> name_;
      std::vector<Zb::Ptr<GenericParam::iParam>> params_;
   };

   ~iMediaFileRepository() override = default;

   // The operations below, in this order, are the interface's slots; those with a body are
   // the answers of a repository that does not override them.
   virtual eLogInRC connect(const iHTTPServer::ConnectionRequest&, const LoggerHandle&) { return eLogInUnreachable; }
   virtual Description canConnect(const iHTTPServer::ConnectionRequest&) const { return Description(); }
   virtual void disconnect() {}
   virtual bool isConnected() const { return false; }
   // Holds the repository's credentials: see getDisplayDescription.
   virtual Description getDescription() const = 0;
   virtual std::vector<LogAttribute> getDisplayAttributes() const { return std::vector<LogAttribute>(); }
   virtual LightweightString<wchar_t> getName() const { return getDescription().name_; }
   virtual LightweightString<wchar_t> getID() const { return getDescription().connection_.host; }
   virtual std::vector<int32_t> getImportModes() const { return std::vector<int32_t>{0}; }
   virtual std::vector<CustomCommand> getCustomCommands() { return std::vector<CustomCommand>(); }
   virtual std::vector<CustomCommand> getCustomCommands(const std::vector<RemoteAsset>&)
   {
      return std::vector<CustomCommand>();
   }
   virtual SearchResults search(const SearchQuery&) const { return SearchResults(); }
   virtual SearchResults getFiles(const BrowseQuery&, bool) const { return SearchResults(); }
   virtual std::vector<LightweightString<wchar_t>> getRootFolderIDs() const
   {
      return std::vector<LightweightString<wchar_t>>{LightweightString<wchar_t>()};
   }
   virtual LightweightString<wchar_t> getDisplayName(const LightweightString<wchar_t>&) const
   {
      return LightweightString<wchar_t>();
   }
   // The asset's picture; null when it has none.
   virtual Zb::Ptr<iHostImage> getThumbnail(const RemoteAsset&) { return Zb::Ptr<iHostImage>(); }
   virtual EditPtr openEdit(const RemoteAsset&, eOpenFlags) const { return EditPtr(); }
   virtual ContainerModifier<Document> openDocument(const RemoteAsset&) const
   {
      return ContainerModifier<Document>(Zb::Ptr<Document>(), LightweightString<wchar_t>());
   }
   virtual Cookie findLocalItem(const RemoteAsset&) const { return Cookie(); }
   // Makes the local items of the assets; 0 when every one was made.
   virtual int import(const std::vector<RemoteAsset>&, int32_t /*importMode*/, const LoggerHandle&) { return 1; }
   virtual RemoteAsset findRemoteItem(const Cookie&) const { return RemoteAsset(); }
   // Fetches the media of the assets into the project; runs inside a background task.
   virtual int downloadMediaFiles(const std::vector<RemoteAsset>&, const std::vector<int32_t>& /*mediaTypes*/,
                                  const LoggerHandle&)
   {
      return 0;
   }
   // Writes the values to the asset's local item; whether they were written.
   virtual bool setAttributes(RemoteAsset&, const LogAttributeMap&) { return false; }
   // The asset's metadata value of attribute as wide text; empty when it has none.
   virtual LightweightString<wchar_t> getAttribute(const RemoteAsset& asset, const LogAttribute& attribute)
   {
      return fromUTF8(asset.logAttributes_.find(attribute));
   }
   virtual eLogInRC signIn(const Credentials&) { return eLogInRefused; }
   virtual void signOut() {}
   // form: the values of the fields that getRegistrationParameters describes, by name.
   virtual int registerNewUser(const configb&) { return 1; }
   // JSON text describing the fields of the registration form; empty when there is none.
   virtual LightweightString<wchar_t> getRegistrationParameters() const { return LightweightString<wchar_t>(); }
   virtual void externalSignIn() {}
   // True while the description carries a password.
   virtual bool isAuthenticated() const { return !getDescription().connection_.credentials.getPassword().empty(); }
   virtual std::vector<RemoteAsset> getPurchases() { return std::vector<RemoteAsset>(); }
   virtual int requestExternalPurchase(const std::vector<RemoteAsset>&) { return 0; }
   virtual int upload(const std::vector<Cookie>& /*items*/, const LoggerHandle&) { return 0; }
   virtual int upload(const std::vector<LightweightString<wchar_t>>& /*paths*/, const LoggerHandle&) { return 0; }
   // Registers callback for the repository's change notices; the registration lasts as
   // long as the guard. Null when the repository sends none.
   virtual Zb::Ptr<Zb::Guard> addListener(const Zb::Ptr<iCallbackBase<int, NotifyMsg>>&)
   {
      return Zb::Ptr<Zb::Guard>();
   }
   // connect found the server of a server space out of reach and the person works offline as
   // that user: the repository tries the addresses again on its own and, once one answers for
   // the server with serverID, connects there and signs in with the credentials, telling its
   // listeners as when a lost connection comes back. connect and disconnect end the waiting.
   // A repository that does not wait ignores it.
   virtual void workOffline(const std::vector<iHTTPServer::ConnectionRequest>& /*addresses*/,
                            const LightweightString<wchar_t>& /*serverID*/, const Credentials& /*credentials*/)
   {
   }

   // The description without its secrets, for callers that only show it.
   Description getDisplayDescription() const { return getDescription().forDisplay(); }
};
