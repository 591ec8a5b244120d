/*
 * Joins the shared server connection to the open project. Listeners set up at construction pass
 * local changes to the publisher, the asset groups and the project entry, which the repository
 * owns together with a search and a local sync; many members here just forward to them. Work for
 * the server is wrapped in tasks and queued on the connection. Connecting, signing in and
 * disconnecting run under one lock, and connecting has to come before signing in. While offline, a
 * waiting try can connect and sign in again, reaching the repository through a gate that the
 * destructor shuts.
 */
#include "zbd/Sarn/repository/MediaRepository.h"

#include "OS/iHardwareManager.h"
#include "OS/iOperatingSystem.h"
#include "OSPrivate/JSONServer.h"
#include "OSPrivate/OSPrivate.h"
#include "Zb/Callback.h"
#include "misc/ResourceStrings.h"
#include "outside/editing/AssetAssociationGroupManager.h"
#include "outside/editing/BinManager.h"
#include "outside/editing/CookieJar.h"
#include "outside/editing/DocumentManager.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/editing/VobManager.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/importexport/RepositorySyncer.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/GlobalConfig.h"
#include "outside/utility/LogBoth.h"
#include "outside/utility/StringConversion.h"
#include "zbd/Sarn/assets/MediaSpaceFileProvider.h"
#include "zbd/Sarn/assets/ProxyFileProvider.h"
#include "zbd/Sarn/panels/ServerLogPanel.h"
#include "zbd/Sarn/repository/RemoteImageLoader.h"
#include "zbd/Sarn/repository/RepositoryPublisher.h"
#include "zbd/Sarn/repository/RepositorySearch.h"
#include "zbd/Sarn/server/SarnConnection.h"
#include "zbd/Sarn/repository/AssetGroups.h"
#include "zbd/Sarn/repository/LocalSync.h"
#include "zbd/Sarn/repository/ProjectEntry.h"
#include "zbd/Sarn/system/ServerJobQueue.h"
#include "zbd/Sarn/texts/SarnTaskTexts.h"

#include <algorithm>
#include <cstring>

namespace ZbSarn {

bool Cfg_uploadNativeEdits = config_int("upload_native_edits", 1) != 0;
bool Cfg_updateSarnSequences = config_int("update_sarn_sequences", 0) != 0;
bool Cfg_ewcDebug = config_int("ewcDebug", 1) != 0;

namespace {

const ResId kNoDescription = 999999;
// iThreadEvent::wait's answer when the time ran out.
const unsigned kTimedOut = 1;
// The hardware manager's device kinds the repository hears.
const iRemovableDevice::eType kDeviceKinds = iRemovableDevice::eType(3);

// The object goes in as a plain pointer, often this, so it must stay alive for as long as the
// callback can be called.
template <class T>
Zb::Ptr<iCallbackBase<int, NotifyMsg>> callback(T* object, int (T::*method)(const NotifyMsg&))
{
   return Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new MethodCallback<T, NotifyMsg, int>(object, method));
}

// The length comes from the converted text, not the wide one, as the two can differ: an accented e
// is one wide character but two bytes in UTF-8.
std::string utf8Of(const LightweightString<wchar_t>& text)
{
   const LightweightString<char> utf8 = toUTF8(text);
   return std::string(utf8.c_str(), utf8.size());
}

} // namespace

// --- SyncTask ---

MediaRepository::SyncTask::SyncTask(MediaRepository& owner, TaskMethod method, const NotifyMsg& msg, ResId description)
   : BackgroundTaskBase(1, eUnseen), msg_(msg), owner_(&owner), method_(method), descriptionId_(description)
{
}

// Sets publishMethod_ where the other constructor sets method_; run tests publishMethod_ to decide
// whether the publisher or the repository gets the call.
MediaRepository::SyncTask::SyncTask(MediaRepository& owner, PublishMethod method, const NotifyMsg& msg, ResId description)
   : BackgroundTaskBase(1, eUnseen), msg_(msg), owner_(&owner), publishMethod_(method), descriptionId_(description)
{
}

LightweightString<wchar_t> MediaRepository::SyncTask::getDescription() const
{
   // This id stands for no text at all, so the resource lookup is skipped for it.
   return descriptionId_ == kNoDescription ? LightweightString<wchar_t>() : resourceStrW(descriptionId_);
}

MediaRepository::SyncTask::~SyncTask()
{
   // For a task destroyed without having run, this is where its refresh is released. After a run
   // it is the second call, so releaseRefresh has to bear being called twice.
   releaseRefresh();
}

int MediaRepository::SyncTask::run()
{
   // From now on a notice asking for the same refresh may change what this run reads: it
   // gets a task of its own.
   releaseRefresh();
   // Either way the method gets the notice the task was queued with and the task's own log, and
   // its result becomes the task's result.
   if (publishMethod_)
      return (owner_->publisher().*publishMethod_)(msg_, getLog());
   return ((*owner_).*method_)(msg_, getLog());
}

// --- Construction ---

MediaRepository::MediaRepository()
   : ZbResourceTypeBase("Sarn::MediaRepository", makeKind("SRMR"), 26), publisher_(new RepositoryPublisher(*this)),
     search_(new RepositorySearch(*this)), local_(new LocalSync(*this)),
     entry_(new ProjectEntry(*this)), groups_(new AssetGroups(*this))
{
   initDescription();
   RepositoryPublisher* publisher = publisher_.get();
   const int general = NotifyMsgTypeDictionary::instance().generalType();
   // The guards gathered here stay through connecting and disconnecting, unlike those in
   // connectionGuards_, which disconnectNow clears.
   guards_.push_back(BinManager::instance()->addListener(
      callback<RepositoryPublisher>(publisher, &RepositoryPublisher::handleLocalBinModifications), general));
   guards_.push_back(ProjectSpacesManager::instance()->addListener(
      callback<RepositoryPublisher>(publisher, &RepositoryPublisher::handleLocalProjectRemoval),
      ProjectSpacesManager::eLocalProjectRemoved));
   guards_.push_back(ProjectSpacesManager::instance()->addListener(
      callback<MediaRepository>(this, &MediaRepository::handleProjectSpaceChange), general));
   guards_.push_back(DocumentManager::instance()->addListener(
      callback<RepositoryPublisher>(publisher, &RepositoryPublisher::handleLocalDocumentModification), general));
   guards_.push_back(AssetAssociationGroupManager::instance()->addListener(
      callback<RepositoryPublisher>(publisher, &RepositoryPublisher::handleLocalAssetAssociationsChange), general));
   // The focus notice is wrapped in a UIThreadCallback because handleLocalFocusChange is written
   // for the user-interface thread; the other listeners here are called directly by their
   // notifiers.
   guards_.push_back(VobManager::machineNotifier().addListener(
      Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new UIThreadCallback<NotifyMsg>(
         callback<AssetGroups>(groups_.get(), &AssetGroups::handleLocalFocusChange), true)),
      VobManager::focusChangeMsgType_));
   guards_.push_back(EditManager::registerNotification(
      callback<RepositoryPublisher>(publisher, &RepositoryPublisher::handleLogStorage), EditManager::editStoredMsgType_));
   guards_.push_back(Connection::instance()->addListener(callback<MediaRepository>(this, &MediaRepository::handleConnectionBack),
                                                         Connection::eConnectionBack));
   // The closure that workOffline hands to the connection shares this gate and may outlive the
   // repository, so it finds the repository through this pointer and not through a captured this.
   waitGate_->repository = this;
   OS()->hardwareMgr()->registerForDeviceEvents(this, kDeviceKinds);
   // The listener above hears changes of the project space, not the space that is already current,
   // so the settings for that one are made here.
   initForProjectSpace();
   makeNotices();
   imageLoader_.reset(new RemoteImageLoader);
   // The registry is given a plain pointer while imageLoader_ keeps the ownership, so the
   // destructor has to deregister the loader before the member goes.
   ZbImage::Loader::registerImageLoader(L"SarnRemoteImage", imageLoader_.get());
   // The person hears when the marks of changes still to be sent cannot be read or kept.
   RepositorySyncer::setMarksTroubleHandler([](const LightweightString<wchar_t>& file, RepositorySyncer::MarksTrouble trouble) {
      const ResId text = trouble == RepositorySyncer::MarksTrouble::eUnreadable ? SarnTaskTexts::kChangesRecordUnreadable
                                                                                 : SarnTaskTexts::kChangesRecordUnwritable;
      makeMessage(UIString(resourceStrW(text).substitute(L"$FILE$", file)));
   });
}

MediaRepository::~MediaRepository()
{
   RepositorySyncer::setMarksTroubleHandler(nullptr);
   {
      // signInAgain runs with this lock held, so the destructor waits here for a try in progress;
      // later tries find null and answer eNotYet. The order is gate first, then lock_: code that
      // holds lock_ must not wait for the gate, or it could deadlock with a try.
      std::lock_guard<std::mutex> closed(waitGate_->lock);
      waitGate_->repository = nullptr;
   }
   Connection::instance()->endAwaitingServer();
   ZbImage::Loader::deregisterImageLoader(imageLoader_.get());
   OS()->hardwareMgr()->deregisterForDeviceEvents(this, kDeviceKinds);
   if (Connection::instance()->getServer().getHTTPServer())
      disconnect();
}

void MediaRepository::initDescription()
{
   description_.name_ = L"Sarn";
   description_.shortName_ = L"Sarn";
   description_.productLink_ = L"https://sarn.example/";
   description_.helpLink_ = L"https://sarn.example/faq/";
   description_.connection_.secure = prefs().getPreference("Sarn Server Protocol", true);
   description_.number0_ = 1117;
   description_.number1_ = 4;
   description_.number2_ = 0;
}

namespace {

// A Sarn space works in the fixed layout. The arrangement the user chose is kept aside
// meanwhile (in the preferences, so a restart there keeps it too) and comes back in any
// other space.
void keepWindowArrangement(bool isSarn)
{
   static const char* const kArrangement = "UI : Window Arrangement";
   static const char* const kChosen = "UI : Window Arrangement Outside Sarn";
   EditorPreferences& preferences = prefs();
   if (isSarn) {
      // The -1 stands for a preference never set, and is not kept aside. An arrangement already
      // kept is not replaced either: on a move from one Sarn space to another, or a restart in
      // one, the current value may be the fixed layout forced below. So a user with floating
      // windows who visits two Sarn spaces in a row still has eFloating kept.
      const int chosen = preferences.getPreference(kArrangement, -1);
      if (!preferences.hasPreference(kChosen) && (chosen == UifStd::eFloating || chosen == UifStd::eFixed))
         preferences.setPreference(kChosen, chosen);
      UifStd::instance()->setWindowArrangement(UifStd::eFixed);
      return;
   }
   // With nothing kept aside there is nothing to bring back, and the current arrangement is left
   // alone.
   if (!preferences.hasPreference(kChosen))
      return;
   const int chosen = preferences.getPreference(kChosen, int(UifStd::eFixed));
   // Without the removal, the next entry into a Sarn space would find the key present and hold on
   // to this old choice instead of the one current by then.
   preferences.removePreference(kChosen);
   UifStd::instance()->setWindowArrangement(chosen == UifStd::eFixed ? UifStd::eFixed : UifStd::eFloating);
}

} // namespace

void MediaRepository::initForProjectSpace()
{
   const bool isSarn = Connection::isSarnProjectSpace();
   keepWindowArrangement(isSarn);
   // The default version follows the current space, 1 in a Sarn space and 0 elsewhere. connectTo
   // sets 1 again when it succeeds in a Sarn space.
   CookieJar::instance()->setDefaultCookieVersion(isSarn ? 1 : 0);
   const bool off = !isSarn;
   // These keys are written in both directions, false in a Sarn space and true in any other. A
   // value set by hand for one of them therefore lasts until the repository is next constructed or
   // the space changes.
   static const char* const kOffWhenSarn[] = {
      "Behaviour : flexible layout",      "Behaviour : Advanced Video",    "Behaviour : Menu Pins",
      "Behaviour : Prints",               "Behaviour : Tracing",           "Behaviour : Chequerboarding",
      "Behaviour : Batch fill",           "Behaviour : Bin search/replace", "Behaviour : Bin to text",
      "Behaviour : Timecode calculator",  "Behaviour : Assistant Apps",    "Behaviour : Custom Effects",
      "Behaviour : Film",                 "Behaviour : Advanced Audio Setup", "Behaviour : Stereoscopic 3D",
      "Behaviour : Passwords",            "Behaviour : Frame reuse",       "Behaviour : Timeline keyframes",
      "Behaviour : Modifiable Timecode",  "Behaviour : Advanced import opts", "Behaviour : Export",
      "Behaviour : Visible clipboard",    "Behaviour : Rendering",         "Behaviour : Track sync",
      "Behaviour : Undelete",             "Behaviour : Compact tiles",     "Behaviour : Multicam",
      "Behaviour : Syncs",                "Behaviour : Advanced appearance"};
   EditorPreferences& preferences = prefs();
   for (const char* key : kOffWhenSarn)
      preferences.setPreference(key, off);
   preferences.setPreference("Behaviour : Hold last frame", isSarn);
   preferences.setPreference("Behaviour : Cue colour defaults", off);
   preferences.setPreference("Behaviour : Advanced video tools", off);
   preferences.setPreference("Behaviour : Editing", true);
   preferences.setPreference("Behaviour : Complex Filters", true);
   preferences.setPreference("Behaviour : Advanced marks", false);
   preferences.setPreference("Behaviour : BITC", true);
   preferences.setPreference("Behaviour : Documents", isSarn);
   preferences.setPreference("Behaviour : Nested bins", isSarn);
   // Has to follow the loop, which writes this key too: the configuration value wins in every
   // space. With its default of 1, a Sarn space gets false from the loop and then true here.
   preferences.setPreference("Behaviour : Multicam", config_int("multicam", 1) != 0);
   preferences.setPreference("Behaviour : Consolidate", config_int("consolidate", 0) != 0);
}

void MediaRepository::queueSyncTask(TaskMethod method, const NotifyMsg& msg, int importance, ResId description)
{
   Connection::instance()->queueTask(Zb::Ptr<iBackgroundTask>(new SyncTask(*this, method, msg, description)), importance);
}

// The class of the method pointer selects the overload: a publisher method comes here, a
// repository method goes to the one above. They differ in the SyncTask constructor they reach.
void MediaRepository::queueSyncTask(PublishMethod method, const NotifyMsg& msg, int importance, ResId description)
{
   Connection::instance()->queueTask(Zb::Ptr<iBackgroundTask>(new SyncTask(*this, method, msg, description)), importance);
}

// --- Project entry and full synchronisation ---

void MediaRepository::handleProjectEntry()
{
   entry_->handleProjectEntry();
}

void MediaRepository::handleProjectExit()
{
   entry_->handleProjectExit();
}

void MediaRepository::handleLobbyEntry()
{
   entry_->handleLobbyEntry();
}

ZbResult MediaRepository::synchroniseProjectContents(const NotifyMsg& msg, const Zb::Ptr<iTaskLog>& log)
{
   return entry_->synchroniseProjectContents(msg, log);
}

void MediaRepository::setDefaultTableViewColumns()
{
   entry_->setDefaultTableViewColumns();
}

// --- Asset groups ---

ZbResult MediaRepository::synchroniseAssetAssociations(const NotifyMsg& msg, const Zb::Ptr<iTaskLog>& log)
{
   // AssetGroups queues a pointer to this member and not to its own method, because a SyncTask can
   // call methods of the repository or the publisher but not of AssetGroups.
   return groups_->synchroniseAssetAssociations(msg, log);
}

Zb::Ptr<AssetAssociationGroup> MediaRepository::creatLocalAssetGroup(const Zb::Ptr<JSON::Element>& collection) const
{
   return groups_->creatLocalAssetGroup(collection);
}

void MediaRepository::synchroniseLocalAssetGroup(const Zb::Ptr<AssetAssociationGroup>& group) const
{
   groups_->synchroniseLocalAssetGroup(group);
}

// --- Publishing ---

void MediaRepository::handleLogsModification(const std::vector<EditManager::Modification>& batch)
{
   publisher_->handleLogsModification(batch);
}

void MediaRepository::handleLogsDeletion(const std::vector<Cookie>& logs, LightweightString<char> tag)
{
   publisher_->handleLogsDeletion(logs, tag);
}

void MediaRepository::deleteAssets(const std::vector<iRemoteProjectSpace::DeletionRequest>& requests)
{
   publisher_->deleteAssets(requests);
}

FileData MediaRepository::getSarnFileData(const Cookie& cookie) const
{
   return publisher_->getSarnFileData(cookie);
}

bool MediaRepository::getSarnFileData(const LightweightString<wchar_t>& path, FileData& record) const
{
   return publisher_->getSarnFileData(path, record);
}

LightweightVector<TypedAssetID> MediaRepository::findRemoteAssetsForLocalAssets(const std::vector<Cookie>& cookies) const
{
   return publisher_->findRemoteAssetsForLocalAssets(cookies);
}

TypedAssetID MediaRepository::findRemoteAssetForLocalAsset(const Cookie& cookie) const
{
   return publisher_->findRemoteAssetForLocalAsset(cookie);
}

Zb::Ptr<JSON::Element> MediaRepository::getFileAssetDataByHash(const LightweightString<wchar_t>& hash) const
{
   return publisher_->getFileAssetDataByHash(hash);
}

int MediaRepository::handleProjectSpaceChange(const NotifyMsg& message)
{
   // The listener is registered for the general type, so other events of the manager can arrive
   // here and are passed over.
   if (ProjectSpacesManager::eventOf(message) == ProjectSpacesManager::eCurrentSpaceChanged)
      handleProjectSpaceChange();
   return 0;
}

void MediaRepository::handleProjectSpaceChange()
{
   initForProjectSpace();
}

// --- Connection ---

Server& MediaRepository::server()
{
   return Connection::instance()->getServer();
}

LightweightString<wchar_t> MediaRepository::getEndPoint(int endPoint)
{
   return Server::getEndPoint(endPoint);
}

// The default id is the answer for a failure status, an empty or blank body, and a body with
// anything but digits between its white space. For " 42\r\n", first becomes 1 and end becomes 3,
// which leaves 42; "4 2" and "-1" are turned down.
DatabaseID MediaRepository::getCreatedID(int status, const LightweightString<wchar_t>& body)
{
   if (!LoggingJSONServer::isSuccess(status))
      return DatabaseID();
   // Servers end a bare body with a line break now and then: white space around the
   // number is not part of it. Anything else in the body is.
   const auto space = [](wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; };
   const wchar_t* text = body.c_str();
   uint32_t first = 0;
   uint32_t end = body.size();
   while (first < end && space(text[first]))
      ++first;
   // The bound is first, not 0, so that a body of white space alone, where first has already
   // reached end, leaves the two equal for the test below.
   while (end > first && space(text[end - 1]))
      --end;
   if (first == end)
      return DatabaseID();
   for (uint32_t i = first; i < end; ++i)
      if (text[i] < L'0' || text[i] > L'9')
         return DatabaseID();
   // DatabaseID gives -1 for a number beyond 32 bits.
   return DatabaseID(LightweightString<wchar_t>(text + first, end - first));
}

LightweightString<wchar_t> MediaRepository::escapePathSegments(const LightweightString<wchar_t>& path)
{
   LightweightString<wchar_t> escaped;
   uint32_t start = 0;
   // The comparison is <= so that a round still runs after a final slash. For "a/", the first
   // round adds "a" and moves start to 2, which equals the size; the second adds the slash and an
   // empty segment, giving "a/" again. An empty path takes one round and has no slash added.
   while (start <= path.size()) {
      const int32_t slash = path.find(L"/", start);
      const uint32_t end = slash < 0 ? path.size() : uint32_t(slash);
      if (start != 0)
         escaped = escaped + L"/";
      // Each segment is escaped by itself and the slashes are put back by hand, so the separators
      // never pass through escapeURL.
      escaped = escaped + OSPrivate()->network()->escapeURL(path.substr(start, end - start));
      start = end + 1;
   }
   return escaped;
}

LightweightString<wchar_t> MediaRepository::getCurrentUser()
{
   const Connection* connection = Connection::instance();
   if (!connection->getServer().getHTTPServer())
      return LightweightString<wchar_t>();
   return connection->getConnectionDetails().credentials.getUserName();
}

bool MediaRepository::isSyncEnabled() const
{
   // Rests on the user and not on isConnected, so a session kept through a lost connection still
   // counts as enabled.
   return Connection::instance()->getUser().valid();
}

bool MediaRepository::isFeatureAllowed(const LightweightString<char>& feature) const
{
   return Connection::instance()->getUser().isAllowed(feature);
}

LightweightString<wchar_t> MediaRepository::getThumbnailFolder(const iMediaFileRepository* repository)
{
   if (!repository)
      return LightweightString<wchar_t>();
   const LightweightString<wchar_t> serverID = repository->getDescription().serverID_;
   // The folder belongs to one server, so there is none to name before connecting or after
   // disconnectNow has emptied the id.
   if (serverID.empty())
      return LightweightString<wchar_t>();
   return RepositorySyncer::getTempFolder(L"Sarn", serverID);
}

iMediaFileRepository::eLogInRC MediaRepository::connect(const iHTTPServer::ConnectionRequest& request, const LoggerHandle&)
{
   // Ending the wait and connecting happen under one hold of lock_. signInAgain checks its ticket
   // under the same lock, so a try that was just about to start finds its wait ended and gives up
   // instead of replacing this connection.
   CriticalSectionScope hold(lock_);
   Connection::instance()->endAwaitingServer();
   return connectTo(request);
}

iMediaFileRepository::eLogInRC MediaRepository::connectTo(const iHTTPServer::ConnectionRequest& request)
{
   // The callers connect and signInAgain already hold lock_, and isConnected below takes it once
   // more. It must therefore stay a lock that one thread can enter repeatedly.
   CriticalSectionScope hold(lock_);
   // A session kept through a lost connection ends here too: the connection starts over.
   if (isConnected() || Connection::instance()->getUser().valid())
      disconnectNow();
   Connection* connection = Connection::instance();
   const int rc = connection->connect(request);
   if (rc == eLogInSuccess) {
      // From here on the description tells what the connection ended up with, not what the request
      // asked for.
      description_.connection_ = connection->getConnectionDetails();
      description_.serverID_ = connection->getInstanceID();
      // These two listeners belong to this connection, so their guards are kept apart from guards_
      // and go when disconnectNow clears them.
      connectionGuards_.push_back(
         connection->addAMQPListener(callback<MediaRepository>(this, &MediaRepository::handleAMQPMessage)));
      connectionGuards_.push_back(
         connection->addUDPListener(callback<MediaRepository>(this, &MediaRepository::handleUDPMessage)));
      // Has to come after serverID_ is set, because getThumbnailFolder reads the id back from the
      // description and gives an empty path without one.
      thumbnailFolder_ = getThumbnailFolder(this);
      if (Connection::isSarnProjectSpace())
         CookieJar::instance()->setDefaultCookieVersion(1);
   }
   return eLogInRC(rc);
}

// Asks an address for its server id without touching the current session. On success the result is
// a full description carrying the probed address; on failure it has an empty host and a refusal
// code.
iMediaFileRepository::Description MediaRepository::canConnect(const iHTTPServer::ConnectionRequest& request) const
{
   Description result;
   iHTTPServer::ConnectionRequest probe(request);
   // The probe is a copy, so these changes do not reach the caller's request: the connection is
   // made secure whatever was asked for, and port 0 is replaced by the gateway port.
   probe.secure = true;
   if (probe.port == 0)
      probe.port = int32_t(Connection::getGatewayPort());
   const Zb::Ptr<iHTTPServer> http = OSPrivate()->network()->createHTTPServer(probe);
   if (!http)
      return result;
   // A client of its own keeps the probe away from the connection's shared server, which may be in
   // use for a session with another address.
   JSONServer client;
   client.setServer(http);
   const Zb::Ptr<iHTTPResponse> response = client.getHTTP(getEndPoint(eAdmin) + L"cluster");
   const Zb::Ptr<iMemHolder> body = response ? response->getBody() : Zb::Ptr<iMemHolder>();
   if (response && JSONServer::isSuccess(response->getStatus()) && body && body->getUsed() != 0) {
      const Zb::Ptr<JSON::Element> json = JSON::parse(body);
      const Zb::Ptr<JSON::Element> uuid = json ? json->getChild("uuid") : Zb::Ptr<JSON::Element>();
      if (uuid && uuid->getType() == JSON::Element::eString) {
         // Starts from the repository's own description to carry over its names and links, then
         // replaces the address and the id with what the probe found.
         result = getDescription();
         result.connection_ = probe;
         result.serverID_ = uuid->asWString();
      }
   }
   // The empty host is the sign of failure, as it is filled in above when the reply held a uuid
   // string. A server that answers with success but without a uuid is thus reported as
   // unreachable, while an untrusted one has a code of its own.
   if (result.connection_.host.empty()) {
      result.refusal_ = response && response->getStatus() == iHTTPResponse::eUntrustedServer ? eLogInUntrustedServer
                                                                                             : eLogInUnreachable;
      const std::string host = utf8Of(probe.host);
      // The body is copied by its length because a byte buffer need not end in a zero. The
      // temporary string lives until the LogBoth call is over, so the pointer taken from it stays
      // valid for that long.
      if (!response)
         LogBoth("MediaRepository::canConnect( %s ) : failed\n", host.c_str());
      else if (body && body->getUsed() != 0)
         LogBoth("MediaRepository::canConnect( %s ) : code %d, error '%s'\n", host.c_str(), response->getStatus(),
                 std::string(static_cast<const char*>(body->getBuffer()), body->getUsed()).c_str());
      else
         LogBoth("MediaRepository::canConnect( %s ) : code %d\n", host.c_str(), response->getStatus());
   }
   return result;
}

void MediaRepository::disconnect()
{
   CriticalSectionScope hold(lock_);
   Connection::instance()->endAwaitingServer();
   disconnectNow();
}

// Unlike disconnect, this leaves the wait for the server running: signInAgain calls it to undo a
// failed try, after which the wait has to be able to go on. Callers hold lock_.
void MediaRepository::disconnectNow()
{
   signOut();
   connectionGuards_.clear();
   proxyFileProvider_.reset();
   mediaSpaceFileProvider_.reset();
   Connection::instance()->disconnect();
   // The id alone is emptied; the address in connection_ stays from the last successful
   // connection.
   description_.serverID_ = LightweightString<wchar_t>();
}

bool MediaRepository::isConnected() const
{
   CriticalSectionScope hold(lock_);
   return Connection::instance()->isConnected();
}

iMediaFileRepository::Description MediaRepository::getDescription() const
{
   // Returns at once unless beginDiscovery has created its event, in which case the host may still
   // be on its way.
   waitForDiscovery();
   return description_;
}

iMediaFileRepository::eLogInRC MediaRepository::signIn(const Credentials& credentials)
{
   CriticalSectionScope hold(lock_);
   Connection* connection = Connection::instance();
   // Needs a connection made before: the proxy provider is built from the connection's instance
   // id, and the location of the restored jobs is looked up through this repository.
   const int rc = connection->signIn(credentials);
   if (rc == eLogInSuccess) {
      description_.connection_.credentials = credentials;
      ServerJobQueue::instance().restoreProjectSpaceJobs(RepositorySyncer::getLocalProjectsLocation(this));
      // Both providers are replaced at each successful sign-in. signOut by itself leaves them in
      // place; disconnectNow drops them.
      proxyFileProvider_.reset(new ProxyFileProvider(connection->getInstanceID()));
      mediaSpaceFileProvider_.reset(new MediaSpaceFileProvider(this));
   }
   return eLogInRC(rc);
}

void MediaRepository::signOut()
{
   Connection::instance()->signOut();
   // The user name is kept and the password is replaced by an empty one.
   description_.connection_.credentials =
      Credentials(description_.connection_.credentials.getUserName(), LightweightString<wchar_t>());
}

Zb::Ptr<Zb::Guard> MediaRepository::addListener(const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback)
{
   // Listeners join the connection's notifier directly, so they hear what the connection sends and
   // the repository keeps no list of them.
   return Connection::instance()->addListener(callback, NotifyMsgTypeDictionary::instance().generalType());
}

namespace {

// The server id that the server at the address answers with; empty when none answers. Reads
// nothing of the repository, so that a try may ask while the repository goes.
LightweightString<wchar_t> serverIDAt(iHTTPServer::ConnectionRequest address)
{
   // The address is taken by value, so signInAgain later gets it as it was given to workOffline,
   // without the port filled in here.
   address.secure = true;
   if (address.port == 0)
      address.port = int32_t(Connection::getGatewayPort());
   const Zb::Ptr<iHTTPServer> http = OSPrivate()->network()->createHTTPServer(address);
   if (!http)
      return LightweightString<wchar_t>();
   JSONServer client;
   client.setServer(http);
   const Zb::Ptr<JSON::Element> reply = client.get(Server::getEndPoint(eAdmin) + L"cluster");
   return reply ? reply->getWString("uuid") : LightweightString<wchar_t>();
}

bool isOutOfReach(int result)
{
   // These two results may change by themselves, so signInAgain lets the wait go on after them;
   // any other failure ends it as a refusal.
   return result == iMediaFileRepository::eLogInUnreachable || result == iMediaFileRepository::eLogInTimedOut;
}

} // namespace

void MediaRepository::workOffline(const std::vector<iHTTPServer::ConnectionRequest>& addresses,
                                  const LightweightString<wchar_t>& serverID, const Credentials& credentials)
{
   CriticalSectionScope hold(lock_);
   // The session is that server's meanwhile: a project entered offline is found in its folder.
   description_.serverID_ = serverID;
   description_.connection_.credentials = credentials;
   // The closure holds copies of the addresses, id and credentials and a share of the gate, but no
   // pointer to the repository, since it can run after the repository has gone.
   Connection::instance()->awaitServer([gate = waitGate_, addresses, serverID, credentials](const RequestThread::Ticket& ticket) {
      for (const iHTTPServer::ConnectionRequest& address : addresses) {
         // The id has to match, so an address that now belongs to a different server is passed
         // over. The question is asked before the gate is locked, which keeps a slow answer to it
         // from holding up the destructor.
         if (serverIDAt(address) != serverID)
            continue;
         // Held until signInAgain has returned, so the repository cannot be destroyed under it.
         // The first address with the right id settles this try, even with eNotYet; the addresses
         // after it are not asked.
         std::lock_guard<std::mutex> entered(gate->lock);
         return gate->repository ? gate->repository->signInAgain(ticket, address, serverID, credentials) : ServerWait::eNotYet;
      }
      return ServerWait::eNotYet;
   });
}

ServerWait::eOutcome MediaRepository::signInAgain(const RequestThread::Ticket& ticket, const iHTTPServer::ConnectionRequest& address,
                                                  const LightweightString<wchar_t>& serverID, const Credentials& credentials)
{
   CriticalSectionScope hold(lock_);
   // Under the lock that connect and disconnect end the wait under: one ended meanwhile stays so.
   if (!ticket.current())
      return ServerWait::eNotYet;
   const std::string host = utf8Of(address.host);
   // Calls connectTo and not connect, which would end the very wait this try belongs to.
   const int connected = connectTo(address);
   if (connected != eLogInSuccess) {
      if (isOutOfReach(connected))
         return ServerWait::eNotYet;
      LogBoth("MediaRepository::workOffline() : %s refused the connection (%d); working offline\n", host.c_str(), connected);
      return ServerWait::eRefused;
   }
   // The id is compared again because another server may have taken the address since serverIDAt
   // asked. That connection is undone and no credentials are sent to it.
   if (description_.serverID_ != serverID) {
      disconnectNow();
      return ServerWait::eNotYet;
   }
   const int signedIn = signIn(credentials);
   if (signedIn == eLogInSuccess)
      return ServerWait::eSignedIn;
   // A connection without a sign-in is not kept, so a later try starts again from connectTo. A
   // time-out here then gives eNotYet, and a refusal gives eRefused.
   disconnectNow();
   if (isOutOfReach(signedIn))
      return ServerWait::eNotYet;
   LogBoth("MediaRepository::workOffline() : %s refused the sign-in (%d); working offline\n", host.c_str(), signedIn);
   return ServerWait::eRefused;
}

int MediaRepository::handleConnectionBack(const NotifyMsg&)
{
   // The user can stay valid through a lost connection, so a link that comes back leads to a
   // synchronisation without a new sign-in.
   if (isSyncedProjectOpen() && isSyncEnabled() && !EditManager::isOpenForDeletion())
      entry_->queueSynchronisation(false);
   return 0;
}

void MediaRepository::toggleServerLogging()
{
   Connection* connection = Connection::instance();
   Server& server = connection->getServer();
   // The mask itself is the on and off state. Closing the log panel sets it to 0 as well, so the
   // next call after that turns logging on again and opens a new panel.
   if (server.getRecordMask() != 0) {
      server.setRecordMask(0);
      return;
   }
   server.setRecordMask(31);
   // Without a connection the recording starts but no panel opens, and the next call switches the
   // recording off again.
   if (connection->isConnected())
      ServerLogPanel::create(server);
}

// --- LAN discovery: never started (the connection never delivers broadcasts) ---

void MediaRepository::beginDiscovery()
{
   discoveryGroup_ = UserConfig().getValue(LightweightString<char>("Configuration"), "Sarn Default group", "dot82");
   discoveryEvent_ = OS()->threadMgr()->createEvent(true, false, nullptr);
   if (discoveryEvent_)
      discoveryEvent_->reset();
}

void MediaRepository::waitForDiscovery() const
{
   // When the wait runs out, discovery is closed with whatever has been found so far. With no
   // event there is nothing to wait for.
   if (discoveryEvent_ && discoveryEvent_->wait(3000) == kTimedOut)
      endDiscovery();
}

void MediaRepository::endDiscovery() const
{
   auto* self = const_cast<MediaRepository*>(this);
   CriticalSectionScope hold(lock_);
   if (!discoveredServices_.empty()) {
      // The configured group is preferred and the first one in the container stands in for it. A
      // group without a gateway entry leaves the host as it was but still gives the description
      // its name.
      auto group = discoveredServices_.find(discoveryGroup_);
      if (group == discoveredServices_.end())
         group = discoveredServices_.begin();
      const auto gateway = group->second.find("gateway");
      if (gateway != group->second.end())
         self->description_.connection_.host = gateway->second.host;
      self->description_.description_ = fromUTF8(group->first);
   }
   if (discoveryEvent_)
      discoveryEvent_->set();
}

int MediaRepository::handleUDPMessage(const NotifyMsg& message)
{
   CriticalSectionScope hold(lock_);
   // A host that is already known, from an earlier connection or from discovery, makes further
   // broadcasts pointless.
   if (!description_.connection_.host.empty())
      return 0;
   const Zb::Ptr<JSON::Element> json = message.getData<JSON::Element>();
   if (!json)
      return 0;
   const LightweightString<char> group = json->getString("group_name");
   const Zb::Ptr<JSON::Element> data = json->getChild("data");
   if (discoveredServices_.count(group) || !data)
      return 0;
   const LightweightString<wchar_t> host = json->getWString("ip");
   std::multimap<LightweightString<char>, Service> services;
   for (const Zb::Ptr<JSON::Element>& child : data->getChildren()) {
      if (!child)
         continue;
      const LightweightString<char> name = child->getString("name");
      if (name.empty())
         continue;
      bool known = false;
      // All entries of a message share its one host, so a name that comes twice is taken once,
      // with the port of its first entry.
      for (auto [at, end] = services.equal_range(name); at != end && !known; ++at)
         known = at->second.host == host;
      if (known)
         continue;
      const Zb::Ptr<JSON::Element> port = child->getChild("port");
      // A port that is absent or not a number is stored as -1, and the service is kept all the
      // same.
      services.insert({name, Service{port && port->getType() == JSON::Element::eNumber ? int32_t(port->asDouble(-1)) : -1, host}});
   }
   // A group is recorded once a message names both services. Until then it stays out of
   // discoveredServices_, so a later message from the same group is looked at afresh and not
   // dropped by the count test above.
   if (services.count("amqp") && services.count("gateway") && !Connection::instance()->isConnected()) {
      discoveredServices_[group] = services;
      // The configured group ends the wait early; any other group is held until the wait runs out,
      // in case the configured one still answers.
      if (group == discoveryGroup_)
         endDiscovery();
   }
   return 0;
}

} // namespace ZbSarn
