// Entering and leaving a Sarn project, and the full synchronisation that each entry queues.

#include "OS/iOperatingSystem.h"
#include "OS/iWindowManager.h"
#include "OSPrivate/HTTPRequest.h"
#include "outside/editing/BinUtils.h"
#include "outside/editing/ConvertCookie.h"
#include "outside/editing/CurrentProject.h"
#include "outside/editing/DocumentManager.h"
#include "outside/editing/ExtIDMgr.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/importexport/RepositorySyncer.h"
#include "outside/toolkit/Glib.h"
#include "outside/utility/Log.h"
#include "outside/utility/LogBoth.h"
#include "zbd/Sarn/repository/LocalSync.h"
#include "zbd/Sarn/repository/MediaRepository.h"
#include "zbd/Sarn/repository/RemoteProjectSpace.h"
#include "zbd/Sarn/repository/RepositorySearch.h"
#include "zbd/Sarn/repository/ProjectEntry.h"
#include "zbd/Sarn/repository/RepositoryPublisher.h"
#include "zbd/Sarn/repository/PublishRequests.h"
#include "zbd/Sarn/server/MediaSpacePriority.h"
#include "zbd/Sarn/server/SarnConversions.h"
#include "zbd/Sarn/server/SarnItemBase.h"
#include "zbd/Sarn/system/ServerJobQueue.h"
#include "zbd/Sarn/sync/EntryHelpers.h"
#include "zbd/Sarn/texts/SarnTaskTexts.h"

#include <algorithm>
#include <map>
#include <set>

namespace ZbSarn {

using namespace Publish;
using Sync::isLocalCookie;

namespace {

// The notice text of a synchronisation that fetches every listed item (Shift held at entry).
const char kForceFull[] = "force-full";

// The modifier bit of the Shift key.
const unsigned kShiftKey = 0x1000000;

// Hidden edits are never published, in a synchronisation as in the publishing of changes.
bool isHiddenEdit(const Cookie& cookie)
{
   const EditPtr edit = EditManager::openEdit(cookie);
   return edit && edit->isHidden();
}

std::string utf8(const WString& text)
{
   const LightweightString<char> narrow = toUTF8(text);
   return std::string(narrow.c_str(), narrow.size());
}

const char* typeWord(int32_t type)
{
   switch (type) {
   case iMediaFileRepository::eSequence:
      return "sequence";
   case iMediaFileRepository::eFile:
      return "document";
   case iMediaFileRepository::eImage:
      return "image";
   default:
      return "clip";
   }
}

// The key of a server record among the versions kept.
std::string versionKey(const TypedAssetID& id)
{
   return std::to_string(id.type()) + ":" + std::to_string(int32_t(id.dbID()));
}

// The versions to keep after a synchronisation: of the entries listed unchanged, and of those
// fetched whose record came back. A record that did not come back (gone, or a partial reply)
// keeps none; entries no longer listed are forgotten.
RepositorySyncer::ServerVersions takenVersions(const RepositorySyncer::ServerVersions& listed,
                                               const LightweightVector<TypedAssetID>& unchanged,
                                               const std::vector<iMediaFileRepository::RemoteAsset>& fetched)
{
   std::set<std::string> keys;
   for (const TypedAssetID& id : unchanged)
      keys.insert(versionKey(id));
   for (const iMediaFileRepository::RemoteAsset& record : fetched)
      if (const Zb::Ptr<Asset> asset = Zb::dynamicCast<Asset>(record.payload_)) {
         // A subclip is listed by its clip id.
         const int32_t type =
            record.type_ == iMediaFileRepository::eSubClip ? int32_t(iMediaFileRepository::eClip) : int32_t(record.type_);
         keys.insert(versionKey(TypedAssetID(type, asset->getDatabaseID())));
      }
   RepositorySyncer::ServerVersions kept;
   for (const std::string& key : keys)
      if (const auto found = listed.find(key); found != listed.end())
         kept.insert(*found);
   return kept;
}

// GET of the open project's record with the options; the reply when it is a success whose
// body is a JSON list, else null. gone: whether the server answered that it has no such
// project (404).
Zb::Ptr<JSON::Element> projectListing(std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> options,
                                      bool& gone)
{
   HTTPRequest request(Server::getEndPoint(eProjects));
   request.append(DatabaseID(Connection::instance()->getCurrentProjectID()).asWString());
   for (const auto& [key, value] : options)
      request.addOpt(key, value);
   const auto [reply, response] = server().getEx(request.asString(HTTPRequest::eEncoding(0)));
   gone = response && response->getStatus() == 404;
   return reply && succeeded(response) ? reply : Zb::Ptr<JSON::Element>();
}

// The open project's record was answered "no such project": when the server's project list
// confirms it, the project is marked removed from the server and the person is told; its
// local copy stays. One such reply alone changes nothing.
void sayProjectGone()
{
   const Cookie project = EditManager::getCurrentProjectID();
   const int32_t id = Connection::instance()->getCurrentProjectID();
   if (!RemoteProjectSpace::confirmProjectRemovedFromServer(
          RepositorySyncer::getResourceForRemoteProjectSpace(ProjectSpacesManager::getCurrentProjectSpace()), project, id)) {
      LogBoth("synchroniseProjectContents() : project %s (id %d) was not found, but the server's project list does "
              "not say it is gone\n",
              project.asString().c_str(), int(id));
      return;
   }
   const WString name = EditManager::getProjectSummary(project, WString()).name_;
   LogBoth("synchroniseProjectContents() : the server no longer has project %s (id %d)\n", project.asString().c_str(), int(id));
   makeMessage(UIString(resourceStrW(SarnTaskTexts::kProjectNotOnServer).substitute(L"$NAME$", name)));
}

// Which local items the server is to hear of. One never published (no server id) has nothing
// on the server to be compared with: it is to be published, never removed as no longer listed.
// With no time of a last synchronisation, nothing says that a document tied to a server record
// changed here: the server's state is taken rather than overwritten with a local copy of
// unknown age. An item the person changed here says so by its mark.
void sortByServerTie(BinData& unsynced, BinData& synced, uint32_t since)
{
   const auto move = [](BinData& from, BinData& to, bool tied) {
      std::vector<Cookie> moved;
      for (uint32_t i = 0, n = from.numItems(0); i < n; ++i)
         if (const Cookie cookie = from.getItem(i).cookie; ExtIDMgr::getAssociatedID(cookie, L"Sarn").empty() != tied &&
                                                           !(tied && RepositorySyncer::getLocalChange(cookie).generation))
            moved.push_back(cookie);
      for (const Cookie& cookie : moved) {
         from.remove(cookie);
         to.addItem(cookie, 0);
      }
   };
   move(synced, unsynced, false);
   if (since == 0)
      move(unsynced, synced, true);
}

} // namespace

// ---- Project listener ---------------------------------------------------------------------

void ProjectEntry::handleProjectEntry()
{
   Connection* connection = Connection::instance();
   connection->setCurrentProjectID(DatabaseID(-1));
   if (EditManager::inLobby() || !Connection::isSarnProjectSpace() ||
       RepositorySyncer::getResourceForRemoteProjectSpace(ProjectSpacesManager::getCurrentProjectSpace()) !=
          static_cast<iRemoteProjectSpace*>(&repository_))
      return;
   repository_.handleSarnProjectEntry();
   const Cookie project = EditManager::getCurrentProjectID();
   const Zb::OwnedAttribValuePairs metadata =
      RepositorySyncer::getProjectMetadata(RepositorySyncer::getLocalProjectsLocation(&repository_), project);
   repository_.syncedProjectUUID_ = SarnExportUploads::cookieUUID(project);
   connection->setCurrentProjectID(DatabaseID(fromUTF8(Zb::AttribValuePair::getValue("id", metadata))));
   // A project made current only to be deleted is not synchronised: its deletion is all the
   // server hears of it.
   if (!connection->getUser().valid() || EditManager::isOpenForDeletion())
      return;
   // Read here, on the thread of the project listeners (the user-interface thread), not on
   // "Sarn Tasks": the task only learns whether Shift was held when the project was entered.
   const bool forceFull = OS()->windowMgr()->isKeyPressed(kShiftKey);
   queueSynchronisation(forceFull);
   if (const Zb::Ptr<TaskQueue>& queue = connection->getTaskQueue()) {
      // Most tasks (the notices' and the publishing's) have no description: a line for them
      // would say nothing.
      for (const Zb::Ptr<iBackgroundTask>& task : queue->getQueuedTasks())
         if (const LightweightString<wchar_t> description = task->getDescription(); !description.empty())
            LogBoth("queued: %s\n", utf8(description).c_str());
      for (const iBackgroundTaskQueue::CompletedTask& done : queue->getCompletedTasks())
         if (!done.description.empty())
            LogBoth("completed: %s\n", utf8(done.description).c_str());
   }
}

void ProjectEntry::queueSynchronisation(bool forceFull)
{
   // One synchronisation waits at most: it synchronises the project open when it starts, and
   // reads all it reads of the server after this request, so a request while one waits joins
   // it. The running one may have read the server already: a new one waits behind it.
   // Requests come on this thread alone, so none is queued meanwhile.
   const Zb::Ptr<TaskQueue>& queue = Connection::instance()->getTaskQueue();
   if (queue)
      for (const Zb::Ptr<iBackgroundTask>& queued : queue->getQueuedTasks()) {
         const Zb::Ptr<MediaRepository::SyncTask> waiting =
            Zb::dynamicCast<MediaRepository::SyncTask>(TaskQueue::getWrappedTask(queued));
         if (waiting && waiting->getMethod() == &MediaRepository::synchroniseProjectContents &&
             waiting->getStatus() == iBackgroundTask::eNoOutcome &&
             (!forceFull || waiting->getMessage().getMessageName() == LightweightString<char>(kForceFull)))
            return;
      }
   repository_.queueSyncTask(&MediaRepository::synchroniseProjectContents, NotifyMsg(forceFull ? kForceFull : ""), 1,
                             SarnTaskTexts::kSynchronisingProject);
}

void ProjectEntry::handleProjectExit()
{
   if (!Connection::isSarnProjectSpace() || EditManager::inLobby())
      return;
   MediaSpacePriority::saveProjectUsage();
   repository_.syncedProjectUUID_ = Zb::UUID();
   Server::clearAssetCache();
   server().clearCachedSearches(true);
   repository_.fetchedAssociations_.clear();
}

void ProjectEntry::handleLobbyEntry()
{
   if (!Connection::isSarnProjectSpace() || !repository_.projectSpaceUpdatePending_)
      return;
   Connection::instance()->getCustomMetadata(true);
   RepositorySyncer::updateProjectSpace(&repository_, true, LoggerHandle());
   repository_.projectSpaceUpdatePending_ = false;
}

// ---- Full synchronisation -----------------------------------------------------------------

ZbResult ProjectEntry::synchroniseProjectContents(const NotifyMsg& msg, const Zb::Ptr<iTaskLog>& log)
{
   // Queued at an entry: the project entered must still be open. One left before the task
   // ran (the lobby current again) gets no server project of its own.
   if (!repository_.isSyncedProjectOpen())
      return 1;
   Zb::Ptr<BinData> unsynced;
   Zb::Ptr<BinData> synced;
   uint32_t since = 0; // the last synchronisation, read with the local lists
   if (Connection::instance()->getCurrentProjectID() == -1) {
      repository_.publisher().createRemoteProject(log);
   } else {
      unsynced = RepositorySyncer::findUnsyncedLocalLogs();
      synced = RepositorySyncer::findSyncedLocalLogs();
      since = uint32_t(RepositorySyncer::getLastSyncTime());
      for (const Zb::Ptr<::Document>& document : DocumentManager::getDocuments())
         (RepositorySyncer::getLocalChange(document->getCookie()).generation != 0 ? unsynced : synced)
            ->addItem(document->getCookie(), 0);
      sortByServerTie(*unsynced, *synced, since);
   }
   if (!repository_.isSyncedProjectOpen())
      return 1;
   // The project's own details changed here and not yet taken by the server go first.
   if (RepositorySyncer::getLocalChange(convertCookie(EditManager::getCurrentProjectID(), Cookie::eEdit)).generation != 0)
      repository_.publisher().updateRemoteProjectDetails(NotifyMsg(EditManager::getCurrentProjectID().asString()), log);
   repository_.local().synchroniseProxySettings();
   const bool forceFull = msg.getMessageName() == LightweightString<char>(kForceFull);
   if (log)
      log->write(resourceStrW(SarnTaskTexts::kLookingForChanges), iTaskLog::eInformation);
   bool listed = false;
   bool gone = false;
   ListedLocalItems listedItems;
   RepositorySyncer::ServerVersions listedVersions;
   const auto [changed, unchanged] = getRemoteProjectContents(forceFull, listed, listedItems, &gone, &listedVersions);
   if (gone && Connection::instance()->getCurrentProjectID() != -1)
      sayProjectGone();
   std::vector<RemoteAsset> assets;
   if (!changed.empty()) {
      if (log)
         log->write(
            resourceStrW(SarnTaskTexts::kAssetsChanged).substitute(L"$NUM$", DatabaseID(int32_t(changed.size())).asWString()),
            iTaskLog::eInformation);
      assets = repository_.searcher().retrieveMetadata(changed, false);
   }
   // Every changed item came back: nothing the listing named as changed is left to fetch.
   const bool allFetched = assets.size() == changed.size() &&
                           std::all_of(assets.begin(), assets.end(), [](const RemoteAsset& asset) { return bool(asset.payload_); });
   std::vector<Cookie> changedSequences;
   if (server().isUnreachable()) {
      ServerJobQueue::instance().restoreProjectJobs(Cookie());
      return 1;
   }
   const uint32_t total = uint32_t(assets.size()) + (unsynced ? unsynced->numItems(0) : 0) + (synced ? synced->numItems(0) : 0);
   if (total != 0) {
      if (log) {
         log->write(resourceStrW(SarnTaskTexts::kBringingInChanges), iTaskLog::eInformation);
         log->startSubTasks(int(total));
      }
      std::vector<RemoteAsset> added;
      std::vector<RemoteAsset> modified;
      for (const RemoteAsset& asset : assets)
         (isLocalCookie(repository_.findLocalItem(asset)) ? modified : added).push_back(asset);
      Log("synchroniseProjectContents() : %d new remote asset(s), %d modified remote asset(s), %d modified local asset(s)\n",
          int(added.size()), int(modified.size()), unsynced ? int(unsynced->numItems(0)) : 0);
      // Local items go only when the server answered a listing and every changed item came
      // back: a failed, partial or error reply removes nothing. Nor does a copy that keeps no time of a last synchronisation: nothing says the server
      // dropped its items since.
      if (synced && listed && allFetched && since != 0) {
         std::set<Cookie> keep;
         for (const RemoteAsset& asset : assets)
            keep.insert(RepositorySearch::makeCookieForSarnItem(asset));
         // A listed item stays also as the local item tied to its id, which may bear another
         // cookie than its record names.
         for (const TypedAssetID& id : changed)
            if (const Cookie local = MediaRepository::findLocalAsset(id); isLocalCookie(local))
               keep.insert(local);
         const ListedLocalItems* known = listedItems.current() ? &listedItems : nullptr;
         for (const TypedAssetID& id : unchanged)
            if (const Cookie local = MediaRepository::findLocalAsset(id, known); isLocalCookie(local))
               keep.insert(local);
         std::vector<Cookie> removal;
         for (uint32_t i = 0, n = synced->numItems(0); i < n; ++i) {
            const Cookie cookie = synced->getItem(i).cookie;
            if (!keep.count(cookie))
               removal.push_back(cookie);
            if (log)
               log->nextSubTask();
         }
         repository_.local().removeFromProject(removal);
      }
      repository_.addToProject(added, log);
      std::vector<Cookie> addedSequences;
      for (const RemoteAsset& asset : added)
         if (const Cookie cookie = repository_.findLocalItem(asset);
             asset.type_ == iMediaFileRepository::eSequence && isLocalCookie(cookie))
            addedSequences.push_back(cookie);
      keepReviewsSeen(addedSequences);
      for (const RemoteAsset& asset : modified) {
         const Cookie cookie = repository_.findLocalItem(asset);
         if (isLocalCookie(cookie)) {
            if (unsynced && unsynced->contains(cookie, false)) {
               sendLocalChange(cookie, log, &asset);
               unsynced->remove(cookie);
            } else {
               repository_.local().updateLocalAsset(cookie, asset, log);
               if (asset.type_ == iMediaFileRepository::eSequence)
                  changedSequences.push_back(cookie);
            }
         }
         if (log)
            log->nextSubTask();
      }
      if (unsynced) {
         for (uint32_t i = 0, n = unsynced->numItems(0); i < n; ++i) {
            const Cookie cookie = unsynced->getItem(i).cookie;
            // A viewer's placeholder clip or an edit made for a drag stays here.
            if (isHiddenEdit(cookie)) {
            } else if (ExtIDMgr::getAssociatedID(cookie, L"Sarn").empty()) {
               const RepositorySyncer::LocalChange mark = RepositorySyncer::getLocalChange(cookie);
               repository_.publisher().createRemoteAsset(cookie, log);
               if (!ExtIDMgr::getAssociatedID(cookie, L"Sarn").empty())
                  RepositorySyncer::settleLocalChange(cookie, mark.generation, true);
            } else {
               sendLocalChange(cookie, log);
            }
            if (log)
               log->nextSubTask();
         }
      }
      if (log)
         log->endSubTasks();
      repository_.local().downloadImages(added, LoggerHandle(log));
      repository_.local().downloadImages(modified, LoggerHandle(log));
   }
   synchroniseFolders(log, &listedItems);
   checkForReviews(changedSequences);
   // A listing that failed leaves what was kept as it was. Else each record taken keeps the
   // version the listing named, read before anything was fetched, so a change made meanwhile
   // differs from it; a record that did not come back keeps none and is asked for again.
   if (listed) {
      RepositorySyncer::setServerVersions(takenVersions(listedVersions, unchanged, assets));
      RepositorySyncer::updateLastFullSyncTime();
   }
   ServerJobQueue::instance().restoreProjectJobs(Cookie());
   return 1;
}

ProjectEntry::Contents ProjectEntry::getRemoteProjectContents(bool forceFull) const
{
   bool listed = false;
   return getRemoteProjectContents(forceFull, listed);
}

ProjectEntry::Contents ProjectEntry::getRemoteProjectContents(bool forceFull, bool& listed) const
{
   ListedLocalItems found;
   return getRemoteProjectContents(forceFull, listed, found);
}

ProjectEntry::Contents ProjectEntry::getRemoteProjectContents(bool forceFull, bool& listed, ListedLocalItems& found, bool* gone,
                                                              RepositorySyncer::ServerVersions* versions) const
{
   listed = false;
   found = ListedLocalItems();
   if (versions)
      versions->clear();
   bool missing = false;
   // The times are asked for also when every entry is fetched, so that they can be kept.
   const Zb::Ptr<JSON::Element> reply =
      projectListing({{L"contents", L"true"}, {L"include_modification_times", L"true"}}, missing);
   if (gone)
      *gone = missing;
   if (!reply || !reply->isArray())
      return {};
   listed = true;
   const uint64_t revision = ExtIDMgr::getRevision();
   // Whether an entry changed is told by its own record's version alone: the same text as
   // when it was last taken here, or not. Dates are never ordered, across records or against
   // a clock, so one dated ahead hides nothing.
   const RepositorySyncer::ServerVersions taken =
      forceFull ? RepositorySyncer::ServerVersions() : RepositorySyncer::getServerVersions();
   std::set<TypedAssetID> clips;
   std::set<TypedAssetID> sequences;
   std::set<TypedAssetID> documents;
   std::map<TypedAssetID, Cookie> unchanged; // with the local item found for each
   for (const Zb::Ptr<JSON::Element>& child : reply->getChildren()) {
      const TypedAssetID id = MediaRepository::getRemoteAssetFromAMQPMessage(child);
      if (id.type() == 0)
         continue;
      const std::string key = versionKey(id);
      const std::string version =
         child->hasString("last_modified") ? std::string(child->getStringView("last_modified")) : std::string();
      if (versions && !version.empty())
         (*versions)[key] = version;
      if (const auto kept = taken.find(key); !version.empty() && kept != taken.end() && kept->second == version) {
         if (const Cookie local = MediaRepository::findLocalAsset(id); isLocalCookie(local)) {
            unchanged.emplace(id, local);
            continue;
         }
         Log("getRemoteProjectContents : unexpected unsynced remote asset (%s %d)\n", typeWord(id.type()), int(id.dbID()));
      }
      switch (id.type()) {
      case iMediaFileRepository::eClip:
      case iMediaFileRepository::eSubClip:
      case iMediaFileRepository::eImage:
         clips.insert(id);
         break;
      case iMediaFileRepository::eSequence:
         sequences.insert(id);
         break;
      case iMediaFileRepository::eFile:
         documents.insert(id);
         break;
      default:
         break;
      }
   }
   Contents result;
   for (const std::set<TypedAssetID>* set : {&clips, &sequences, &documents})
      for (const TypedAssetID& id : *set)
         result.first.push_back(id);
   found.items.reserve(unchanged.size());
   for (const auto& [id, local] : unchanged) {
      result.second.push_back(id);
      found.items.emplace_back(id, local);
   }
   // Ids changed while the listing was read (on another thread) leave nothing to reuse.
   if (ExtIDMgr::getRevision() == revision)
      found.revision = revision;
   return result;
}

bool ProjectEntry::updateRemoteAsset(const Cookie& cookie, const Zb::Ptr<iTaskLog>& log)
{
   if (cookie.kind() == Cookie::eDocument) {
      return succeeded(repository_.publisher().updateRemoteDocument(DocumentManager::getDocument(cookie)));
   } else if (cookie.kind() == Cookie::eEdit) {
      EditPtr edit;
      edit.i_open(cookie, eOpenNormal);
      return updateRemoteLog(edit, log);
   }
   return true;
}

bool ProjectEntry::updateRemoteLog(const EditPtr& edit, const Zb::Ptr<iTaskLog>& log)
{
   return updateRemoteLog(edit, log, nullptr);
}

bool ProjectEntry::updateRemoteLog(const EditPtr& edit, const Zb::Ptr<iTaskLog>& log, Zb::Ptr<iHTTPResponse>* refusal)
{
   if (!edit)
      return true;
   if (log)
      log->write(paddedResourceStrW(SarnTaskTexts::kUpdatingOnServer, L"", L" : ") + edit->getName(), iTaskLog::eInformation);
   const int32_t type = int32_t(edit->getLogType());
   // The item's values, those it has: a field it holds no value for is not made on the server,
   // nor is a tape that is only the clip's name (what an import shows for a capture without one).
   LightweightVector<LogAttribute::eType> held;
   for (const LogAttribute::eType attribute : repository_.publisher().getSyncableAttributes(edit))
      if (const LightweightString<char> value = edit->getAttribute(Zb::CurrentProject::findAttribute(attribute));
          !value.empty() && !(int(attribute) == 23 && fromUTF8(value) == edit->getName()))
         held.push_back(attribute);
   bool sent = true;
   if (type == 2 || type == 4 || type == 8) {
      repository_.publisher().updateRemoteSequence(edit, log);
      sent = repository_.publisher().updateRemoteMetadata(edit->getCookie(), held, refusal);
   } else {
      sent = repository_.publisher().updateRemoteMetadata(edit->getCookie(), held, refusal);
      sent = repository_.publisher().reconcileMarkers(edit->getCookie(), refusal) && sent;
   }
   return sent;
}

void ProjectEntry::sendLocalChange(const Cookie& cookie, const Zb::Ptr<iTaskLog>& log, const RemoteAsset* server)
{
   const RepositorySyncer::LocalChange mark = RepositorySyncer::getLocalChange(cookie);
   Zb::Ptr<iHTTPResponse> refusal;
   bool sent = false;
   if (cookie.kind() == Cookie::eDocument) {
      refusal = repository_.publisher().updateRemoteDocument(DocumentManager::getDocument(cookie));
      sent = succeeded(refusal);
   } else if (cookie.kind() == Cookie::eEdit) {
      EditPtr edit;
      edit.i_open(cookie, eOpenNormal);
      const int32_t type = edit ? int32_t(edit->getLogType()) : 0;
      sent = mark.parts.whole || type == 2 || type == 4 || type == 8 ? updateRemoteLog(edit, log, &refusal)
                                                                    : sendChangedParts(edit, mark.parts, server, log, &refusal);
   } else {
      return;
   }
   if (sent)
      RepositorySyncer::settleLocalChange(cookie, mark.generation, true);
   else if (!component(cookie, L"id").empty()) // else nothing was sent: the mark waits
      repository_.publisher().keepChangeUnsent(cookie, refusal, log);
}

bool ProjectEntry::sendChangedParts(const EditPtr& edit, const RepositorySyncer::ChangedParts& parts, const RemoteAsset* server,
                                    const Zb::Ptr<iTaskLog>& log, Zb::Ptr<iHTTPResponse>* refusal)
{
   if (!edit)
      return true;
   const Cookie cookie = edit->getCookie();
   LightweightVector<LogAttribute::eType> fields;
   for (const LogAttribute::eType type : repository_.publisher().getSyncableAttributes(edit))
      if (parts.fields.count(int32_t(type)) != 0)
         fields.push_back(type);
   // The server changed the item too: what the person did not change is taken from it (the
   // person's fields and markers stay), and where the server's value of a field the person
   // changed differs, the person hears which value the change replaces.
   if (server) {
      repository_.local().updateLocalAsset(cookie, *server, log);
      if (const Zb::Ptr<Asset> record = Zb::dynamicCast<Asset>(server->payload_))
         for (const LogAttribute::eType type : fields) {
            const LogAttribute attribute = Zb::CurrentProject::findAttribute(type);
            const LightweightString<char> theirs = record->getAttributes().find(attribute);
            const LightweightString<char> ours = edit->getAttribute(attribute);
            if (theirs.empty() || theirs == ours)
               continue;
            const WString line = resourceStrW(SarnTaskTexts::kServerValueReplaced)
                                    .substitute(L"$NAME$", edit->getName())
                                    .substitute(L"$FIELD$", attribute.getDisplayName().getString().empty()
                                                               ? Conversions::getSarnAttributeName(edit, type)
                                                               : attribute.getDisplayName().getString())
                                    .substitute(L"$SERVER$", fromUTF8(theirs))
                                    .substitute(L"$VALUE$", fromUTF8(ours));
            LogBoth("synchroniseProjectContents() : %s: %s\n", cookie.asString().c_str(), toUTF8(line).c_str());
            LoggerHandle(log).write(line, iTaskLog::eWarning);
            makeMessage(UIString(line));
         }
   }
   if (log)
      log->write(paddedResourceStrW(SarnTaskTexts::kUpdatingOnServer, L"", L" : ") + edit->getName(), iTaskLog::eInformation);
   bool sent = true;
   if (fields.size() != 0)
      sent = repository_.publisher().updateRemoteMetadata(cookie, fields, refusal);
   if (parts.markers)
      sent = repository_.publisher().reconcileMarkers(cookie, refusal) && sent;
   return sent;
}

void ProjectEntry::setDefaultTableViewColumns()
{
   std::vector<LogAttribute> columns = BinUtils::getColumns();
   std::erase_if(columns, [](const LogAttribute& attribute) { return attribute.isCustomAttribute(); });
   for (const LogAttribute& attribute : Zb::CurrentProject::getCustomAttributes())
      if (attribute.getFlags() & 1)
         columns.push_back(attribute);
   BinUtils::setDefaultProjectTableViewColumns(columns);
}

} // namespace ZbSarn
