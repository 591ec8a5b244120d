#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/UUID.h"
#include "OS/iFileProvider.h"
#include "OS/iMIDI.h"
#include "OS/iRemovableDevice.h"
#include "OS/iThreadManager.h"
#include "Zb/CriticalSection.h"
#include "Zb/LightweightVector.h"
#include "Zb/NotifyMsg.h"
#include "ZbResourcesBase/ActionParam.h"
#include "ZbResourcesBase/ZbResourceTypeBase.h"
#include "edit/ImportResult.h"
#include "edit/MountPointInfo.h"
#include "edit/iMediaFileRepository.h"
#include "misc/ResourceStrings.h"
#include "outside/editing/BinData.h"
#include "outside/editing/ContainerModifier.h"
#include "outside/editing/Cue.h"
#include "outside/editing/CueList.h"
#include "outside/editing/Document.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/EditModification.h"
#include "outside/editing/LogAttribute.h"
#include "outside/editing/ProjectListener.h"
#include "outside/editing/ProjectSummary.h"
#include "outside/editing/iRemoteProjectSpace.h"
#include "outside/importexport/MediaSpaceFolder.h"
#include "outside/utility/BackgroundTaskBase.h"
#include "outside/utility/Cookie.h"
#include "outside/utility/JSON.h"
#include "outside/utility/SafeSet.h"
#include "outside/utility/UUIDText.h"
#include "outside/utility/iTaskLog.h"
#include "zbd/Sarn/server/CachedSearch.h"
#include "zbd/Sarn/server/SarnID.h"
#include "zbd/Sarn/server/SarnServer.h"
#include "zbd/Sarn/server/ServerWait.h"

#include <atomic>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <set>
#include <string>
#include <vector>

class RemoteImageLoader;

namespace ZbSarn {

class Asset;
class Clip;
class Document;
class Image;
class SequenceBase;
class RemoteMediaFileHolder;
class ProxyFileProvider;
class Server;
class SearchQueryComponent;
class RepositoryPublisher;
class RepositorySearch;
class LocalSync;
class ProjectEntry;
class AssetGroups;
class Sequence;
class ServerNotices;

// One local media file as a server file record describes it.
struct FileData
{
   LightweightString<wchar_t> created;  // "YYYY-MM-DDThh:mm:ssZ"; empty when unknown
   LightweightString<wchar_t> modified; // same form
   LightweightString<wchar_t> owner;
   LightweightString<wchar_t> type; // the file name's extension
   int64_t size = 0;
   LightweightString<wchar_t> hash;
   bool isPlaceholder = false; // the server record stands for media that stays local

   void toJSON(JSON::Builder& builder) const;
};

// One service a server group offers on the LAN (port -1 when the broadcast gives none).
struct Service
{
   int32_t port = -1;
   LightweightString<wchar_t> host;
};

// The module's flags read once at load (configuration value not 0: true).
extern bool Cfg_uploadNativeEdits;   // "upload_native_edits", 1
extern bool Cfg_updateSarnSequences; // "update_sarn_sequences", 0
extern bool Cfg_ewcDebug;            // "ewcDebug", 1

// The editor's face of one Sarn server: the media repository (resource type 26) that the
// browser searches and imports from, and, through RemoteProjectSpace, the remote project
// space of the lobby. All network work goes through the process-wide Connection.
//
// The server's bus notices, their key table and handlers, are ServerNotices' (sync/), which
// the repository owns.
//
// Threads: bus notices arrive on the bus client's thread and are only turned into
// SyncTasks there; every handler of the key table runs on "Sarn Tasks". The browser's
// operations (search, browse) run on the caller's thread. lock_ (recursive) serialises
// connect, isConnected, signIn and the discovery intake; disconnect, signOut,
// getDescription and canConnect take no lock. RepositoryPublisher's pending sequences have a
// lock of their own, as have RepositorySearch's remembered queries.
class MediaRepository : public iMediaFileRepository,
                        public iRemoteProjectSpace,
                        public iDeviceEventHandler,
                        public ZbResourceTypeBase,
                        public ProjectListener
{
public:
   using TaskMethod = int (MediaRepository::*)(const NotifyMsg& message, const Zb::Ptr<iTaskLog>& log);
   // A task body of the publishing (RepositoryPublisher.h).
   using PublishMethod = int (RepositoryPublisher::*)(const NotifyMsg& message, const Zb::Ptr<iTaskLog>& log);
   // A handler of a server notice (sync/ServerNotices.h holds them and the key table).
   using HandlerMethod = int (ServerNotices::*)(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>& log);

   // One row of the message-bus key table: a notice whose key starts with keyPrefix
   // (case-sensitive) goes to handler, which runs only while a synced project is open
   // unless alwaysRun is set. A row without handler drops its notices.
   struct AMQPHandler
   {
      const char* keyPrefix;
      HandlerMethod handler;
      bool alwaysRun;
   };

   // Runs one member function of the repository (or of its publisher) on "Sarn Tasks" with a
   // copy of a notice and the task's own log. Holds the repository counted, so the repository
   // outlives it.
   class SyncTask : public BackgroundTaskBase
   {
   public:
      SyncTask(MediaRepository& owner, TaskMethod method, const NotifyMsg& msg, ResId description);
      SyncTask(MediaRepository& owner, PublishMethod method, const NotifyMsg& msg, ResId description);

      LightweightString<char> getID() const override { return LightweightString<char>(); }
      // Empty for ResId 999999, else the resource text.
      LightweightString<wchar_t> getDescription() const override;
      bool isAbortable() const override { return true; }
      ~SyncTask() override;
      TaskMethod getMethod() const { return method_; }
      const NotifyMsg& getMessage() const { return msg_; }
      // The refresh (ServerNotices::refreshOf) this task stands for while it waits: given
      // up when it starts, or when it goes without running.
      void holdRefresh(const std::string& refresh) { refresh_ = refresh; }

   protected:
      int run() override;

   private:
      void releaseRefresh();

      NotifyMsg msg_;
      Zb::Ptr<MediaRepository> owner_;
      TaskMethod method_ = nullptr;
      PublishMethod publishMethod_ = nullptr;
      ResId descriptionId_;
      std::string refresh_;
   };

   MediaRepository();
   ~MediaRepository() override;

   // --- iMediaFileRepository (slot order) ---
   eLogInRC connect(const iHTTPServer::ConnectionRequest& request, const LoggerHandle& logger) override;
   Description canConnect(const iHTTPServer::ConnectionRequest& request) const override;
   void disconnect() override;
   bool isConnected() const override;
   // Holds the credentials: callers that show or log it use getDisplayDescription().
   Description getDescription() const override;
   std::vector<LogAttribute> getDisplayAttributes() const override;
   // For a selection of server assets, the batch metadata command: one action parameter that
   // calls batchMetadataUpdate with the press's payload (the browser's selection).
   std::vector<CustomCommand> getCustomCommands(const std::vector<RemoteAsset>& assets) override;
   SearchResults search(const SearchQuery& query) const override;
   std::vector<LogAttribute> getSearchableAttributes() const;
   uint32_t getSearchableTypes() const { return eClip | eSubClip | eFile | eImage; }
   SearchResults getFiles(const BrowseQuery& browse, bool) const override;
   std::vector<RemoteAsset> getFolders(const LightweightString<wchar_t>& folderID, bool) const;
   std::vector<LightweightString<wchar_t>> getRootFolderIDs() const override;
   RemoteAsset getParentFolder(const LightweightString<wchar_t>& folderID) const;
   LightweightString<wchar_t> getDisplayName(const LightweightString<wchar_t>& folderID) const override;
   Cookie findLocalItem(const RemoteAsset& asset) const override;
   RemoteAsset findRemoteItem(const Cookie& item) const override;
   eLogInRC signIn(const Credentials& credentials) override;
   void signOut() override;
   Zb::Ptr<Zb::Guard> addListener(const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback) override;
   // The session waits for its server (Connection::awaitServer): each try asks the addresses
   // in order for the server's id without holding anything, and at the first that answers
   // with serverID connects and signs in under the repository's lock. A server that answers
   // and refuses the connection or the sign-in ends the wait, with a log line. Meanwhile the
   // description names that server and keeps the password, as a signed-in session's does: the
   // projects of the session's folder are found as signed in.
   void workOffline(const std::vector<iHTTPServer::ConnectionRequest>& addresses, const LightweightString<wchar_t>& serverID,
                    const Credentials& credentials) override;

   // --- iRemoteProjectSpace slots that the repository itself fills ---
   LightweightString<wchar_t> getMediaSpaceName(const LightweightString<wchar_t>& uuid) const override;
   // The connection's media spaces, a copy (no refresh).
   virtual std::vector<MountPointInfo> getMediaDrives() const = 0;

   // --- iDeviceEventHandler ---
   void handleDeviceArrival(Zb::Ptr<iRemovableDevice> device) override;
   void handleDevicePreRemoval(const LightweightString<wchar_t>& path) override;
   void handleDeviceRemoval(const LightweightString<wchar_t>& path) override;

   // Called when a Sarn project is entered; nothing here.
   virtual void handleSarnProjectEntry() {}
   // --- ProjectListener ---
   void handleProjectEntry() override;
   void handleProjectExit() override;
   void handleLobbyEntry() override;
   // Adapts the editor to the current project space.
   virtual void handleProjectSpaceChange();

   // --- Connection and dispatch ---
   static Server& server();
   static LightweightString<wchar_t> getCurrentUser();
   static LightweightString<wchar_t> getEndPoint(int endPoint);
   // The id a creation answers with: the body, when the status is a success and the body
   // is a decimal number that fits 32 bits, white space around it left out; -1 otherwise.
   // Every reply read as an id goes through here.
   static DatabaseID getCreatedID(int status, const LightweightString<wchar_t>& body);
   // The path with each of its '/'-separated segments URL-escaped.
   static LightweightString<wchar_t> escapePathSegments(const LightweightString<wchar_t>& path);
   bool isSyncEnabled() const;
   bool isFeatureAllowed(const LightweightString<char>& feature) const;
   // The folder of the server's cached thumbnails and image copies: the temporary folder of
   // "Sarn" for the repository's server instance (its description's server id). Empty
   // without a repository or server id.
   static LightweightString<wchar_t> getThumbnailFolder(const iMediaFileRepository* repository);
   static void initForProjectSpace();
   // The bus listener (notices().handleAMQPMessage).
   int handleAMQPMessage(const NotifyMsg& message);
   // The SyncTask body that dispatches one notice (notices().dispatch). Returns 1.
   int handleAMQPMessage(const NotifyMsg& message, const Zb::Ptr<iTaskLog>& log);
   // The SyncTask body of project notices merged once too many wait (notices().refreshEveryProject).
   int refreshEveryProject(const NotifyMsg& message, const Zb::Ptr<iTaskLog>& log);
   // The key table and its handlers.
   ServerNotices& notices() const { return *notices_; }
   int handleProjectSpaceChange(const NotifyMsg& message);
   // The server answers again after a loss, or a session that worked offline signed in
   // (message 129, on the thread that noticed): the open synced project is synchronised, as
   // at its entry, so that what was marked meanwhile is sent. Returns 0.
   int handleConnectionBack(const NotifyMsg& message);
   static void toggleServerLogging();
   // Whether a synced project is open.
   bool isSyncedProjectOpen() const { return Zb::isValid(syncedProjectUUID_); }
   void setSyncedProjectUUID(const Zb::UUID& uuid) { syncedProjectUUID_ = uuid; }
   const Zb::UUID& getSyncedProjectUUID() const { return syncedProjectUUID_; }
   // A project-space refresh that waits for the next lobby entry (a synced project is open).
   void deferProjectSpaceUpdate() { projectSpaceUpdatePending_ = true; }
   // The file providers made at sign-in; null while signed out.
   iFileProvider* getMediaSpaceFileProvider() const { return mediaSpaceFileProvider_.get(); }
   ProxyFileProvider* getProxyFileProvider() const { return proxyFileProvider_.get(); }

   // LAN discovery: present, never started.
   void waitForDiscovery() const;
   void beginDiscovery();
   void endDiscovery() const;
   int handleUDPMessage(const NotifyMsg& message);

   // --- Search, browse and remote assets (RepositorySearch) ---
   RepositorySearch& searcher() const { return *search_; }
   void clearCachedSearches() const;

   // --- Inbound synchronisation ---
   // The server's project record as the lobby shows it; the invalid cookie without a record.
   static Zb::Ptr<Zb::ProjectSummary> getProjectSummary(const Zb::Ptr<JSON::Element>& project);
   void setDefaultTableViewColumns();
   // The project's custom marker field of a server field name ("field..." names match the
   // database keys, others the internal names); type 0 when there is none.
   static LogAttribute findCustomCueAttribute(const LightweightString<char>& fieldName);
   static int getSarnID(const Cookie& cookie, const wchar_t* key);

   // --- Publishing: local changes sent to the server (RepositoryPublisher) ---
   RepositoryPublisher& publisher() const { return *publisher_; }
   void handleLogsModification(const std::vector<EditManager::Modification>& batch) override;
   void handleLogsDeletion(const std::vector<Cookie>& logs, LightweightString<char> tag) override;
   void deleteAssets(const std::vector<iRemoteProjectSpace::DeletionRequest>& requests) override;
   FileData getSarnFileData(const Cookie& cookie) const;
   bool getSarnFileData(const LightweightString<wchar_t>& path, FileData& record) const;
   LightweightVector<TypedAssetID> findRemoteAssetsForLocalAssets(const std::vector<Cookie>& cookies) const;
   TypedAssetID findRemoteAssetForLocalAsset(const Cookie& cookie) const;
   // The "asset" object of the server's file with that content hash; null when the server
   // has none or its reply is not one.
   Zb::Ptr<JSON::Element> getFileAssetDataByHash(const LightweightString<wchar_t>& hash) const;

   // Payload of a task about one cue of an edit.
   class CueModification : public iObject
   {
   public:
      CueModification(const EditPtr& e, const IdStamp& id) : edit(e), cueID(id) {}
      EditPtr edit;
      IdStamp cueID;
   };

   // A cue with its position in its edit's cue list and its stamp there.
   struct IndexedCue : public Cue
   {
      IndexedCue() = default;
      IndexedCue(const Cue& cue, uint32_t i, const IdStamp& id = IdStamp()) : Cue(cue), index(i), cueID(id) {}
      uint32_t index = 0xFFFFFFFF;
      IdStamp cueID;
   };

   // Payload of a copy of the edit to upload.
   template <class T> class WrappedData : public iObject
   {
   public:
      explicit WrappedData(const T& d) : data(d) {}
      T data;
   };

   // Payload of a task deleting server assets.
   class DeletionRequests : public iObject
   {
   public:
      explicit DeletionRequests(const std::vector<iRemoteProjectSpace::DeletionRequest>& r) : requests(r) {}
      std::vector<iRemoteProjectSpace::DeletionRequest> requests;
   };

   // --- Project space: asset groups (AssetGroups), linking local items ---
   // The task body fetching the asset groups of the item in focus. Returns 1.
   ZbResult synchroniseAssetAssociations(const NotifyMsg& msg, const Zb::Ptr<iTaskLog>& log);
   Zb::Ptr<::Document> reuseExistingRemoteDocument(const DatabaseID& id, Zb::Ptr<::Document> local);
   // The local group a server asset collection stands for; synchroniseLocalAssetGroup adds
   // it to the project or brings the existing group in line with it.
   Zb::Ptr<AssetAssociationGroup> creatLocalAssetGroup(const Zb::Ptr<JSON::Element>& collection) const;
   void synchroniseLocalAssetGroup(const Zb::Ptr<AssetAssociationGroup>& group) const;

   // --- Import of server assets into local items (LocalSync) ---
   // Every change made on the server's behalf goes through a modifier tagged "Sarn".
   LocalSync& local() const { return *local_; }
   using iMediaFileRepository::import;
   // Opens or makes the local items of the assets; the items made are reported also when a
   // later asset fails (code 2003).
   ImportResult import(const std::vector<RemoteAsset>& assets, const LoggerHandle& log) const;
   // The interface's form: 0 when every asset was brought in, else the failure code.
   int import(const std::vector<RemoteAsset>& assets, int32_t importMode, const LoggerHandle& log) override;
   EditPtr openEdit(const RemoteAsset& asset, eOpenFlags flags) const override;
   ContainerModifier<::Document> openDocument(const RemoteAsset& asset) const override;
   void addToProject(const std::vector<RemoteAsset>& assets, const Zb::Ptr<iTaskLog>& log) const;
   void addToProject(const RemoteAsset& asset, const Zb::Ptr<iTaskLog>& log) const;
   // Local items by the components of their "Sarn" external ids, through an index that is
   // rebuilt only when the external ids change.
   static Cookie findLocalAsset(const TypedAssetID& id);
   // The local items a full synchronisation's contents listing found for its unchanged server
   // items, by id. They stand while the external ids stay at the revision they were found at;
   // after any change the later steps look each item up again.
   struct ListedLocalItems
   {
      uint64_t revision = 0; // 0: none found
      std::vector<std::pair<TypedAssetID, Cookie>> items;
      // Whether the external ids are still those the items were found at.
      bool current() const;
   };
   // The item listed for id in known (taken as current), else found as findLocalAsset does.
   static Cookie findLocalAsset(const TypedAssetID& id, const ListedLocalItems* known);
   static Cookie getLocalAssetID(const LightweightString<wchar_t>& key, const DatabaseID& id, eRemoteAssetType type);
   static Cookie getLocalAssetID(const LightweightString<wchar_t>& key, const DatabaseID& id, char kind);
   static Cookie getLocalAssetID(const LightweightString<wchar_t>& key, const DatabaseID& id);
   static LightweightString<wchar_t> makeExtID(const LightweightString<wchar_t>& key, const LightweightString<wchar_t>& value);
   bool isModifiable(const RemoteAsset& asset, const LogAttribute& attribute) const;
   LightweightString<wchar_t> getAttribute(const RemoteAsset& asset, const LogAttribute& attribute) override;
   // A batch change from the browser, published like a user's: whether it was applied.
   bool setAttributes(RemoteAsset& asset, const LogAttributeMap& attributes) override;

   // --- Thumbnails ---
   Zb::Ptr<iHostImage> getThumbnail(const RemoteAsset& asset) override;
   Zb::Ptr<iHostImage> getThumbnail(const Cookie& project) override;
   static TypedAssetID getRemoteAssetFromAMQPMessage(const Zb::Ptr<JSON::Element>& value);

   // --- Project entry and full synchronisation (ProjectEntry) ---
   ProjectEntry& entry() const { return *entry_; }
   // One server project folder as the folder tree gives it.
   struct RemoteBin
   {
      int32_t id = -1;       // "project_folder_id"
      int32_t parentId = -1; // the tree node's "parent_folder_id"
      LightweightString<wchar_t> name;
      Cookie cookie; // the local bin ('G', or 'M' for a multicam folder)
      std::vector<Cookie> childBins;
      Zb::Ptr<JSON::Element> multicam; // "json_metadata" "multicam"; null for a plain folder
   };
   // The full synchronisation: a task body on "Sarn Tasks" (importance 1). Returns 1.
   ZbResult synchroniseProjectContents(const NotifyMsg& msg, const Zb::Ptr<iTaskLog>& log);

   // Queues a SyncTask running method with the notice on "Sarn Tasks".
   void queueSyncTask(TaskMethod method, const NotifyMsg& msg, int importance, ResId description = 999999);
   void queueSyncTask(PublishMethod method, const NotifyMsg& msg, int importance, ResId description = 999999);
   // The folder of the connected server's cached thumbnails; empty while not connected.
   const LightweightString<wchar_t>& thumbnailFolder() const { return thumbnailFolder_; }

protected:

   LightweightString<wchar_t> thumbnailFolder_;
   Description description_;
   mutable CriticalSection lock_;
   std::map<LightweightString<char>, std::multimap<LightweightString<char>, Service>> discoveredServices_;
   LightweightString<char> discoveryGroup_;
   Zb::Ptr<iThreadEvent> discoveryEvent_;
   Zb::UUID syncedProjectUUID_;
   // Not counted objects: registered with the file manager while they live.
   std::unique_ptr<ProxyFileProvider> proxyFileProvider_;
   std::unique_ptr<iFileProvider> mediaSpaceFileProvider_;
   SafeSet<Cookie> fetchedAssociations_;
   // Set on "Sarn Tasks", read and cleared by lobby entry on the user-interface thread.
   std::atomic<bool> projectSpaceUpdatePending_{false};
   std::list<Zb::Ptr<Zb::Guard>> connectionGuards_;

private:
   // Reads the media spaces under lock_ for its searchable attributes and the high-resolution
   // files of a record, whose names the media-space file provider makes.
   friend class RepositorySearch;
   // Works with the repository's file providers, image loader and thumbnail folder.
   friend class LocalSync;
   // Sets and clears the synced project's id and the pending project-space refresh, and
   // empties the fetched asset groups at project exit.
   friend class ProjectEntry;
   // Marks the items whose groups were fetched.
   friend class AssetGroups;

   void initDescription();
   // connect and disconnect without ending a wait for the server: the wait's own tries use them.
   eLogInRC connectTo(const iHTTPServer::ConnectionRequest& request);
   void disconnectNow();
   // One try of a session waiting for its server, at the address that answered with serverID.
   ServerWait::eOutcome signInAgain(const RequestThread::Ticket& ticket, const iHTTPServer::ConnectionRequest& address,
                                    const LightweightString<wchar_t>& serverID, const Credentials& credentials);
   // What the tries of a wait reach the repository through: the repository while it lives.
   // The destructor empties it, waiting for a try inside.
   struct WaitGate
   {
      std::mutex lock;
      MediaRepository* repository = nullptr;
   };
   std::shared_ptr<WaitGate> waitGate_ = std::make_shared<WaitGate>();
   // Made and destroyed where the class is complete (sync/), which the repository's folder
   // does not include.
   void makeNotices();
   struct NoticesDeleter
   {
      void operator()(ServerNotices* notices) const;
   };
   std::unique_ptr<ServerNotices, NoticesDeleter> notices_;
   std::unique_ptr<RepositoryPublisher> publisher_;
   std::unique_ptr<RepositorySearch> search_;
   std::unique_ptr<LocalSync> local_;
   std::unique_ptr<ProjectEntry> entry_;
   std::unique_ptr<AssetGroups> groups_;
   // Registered with the image library as "SarnRemoteImage" for the repository's life.
   std::unique_ptr<RemoteImageLoader> imageLoader_;
};

} // namespace ZbSarn
