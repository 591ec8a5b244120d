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
   repository_.queueSyncTask(&MediaRepository::synchroniseProjectContents, NotifyMsg(forceFull ? kForceFull : ""), 1,
                             SarnTaskTexts::kSynchronisingProject);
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
   LightweightString<char> newest;
   const auto [changed, unchanged] = getRemoteProjectContents(forceFull, listed, listedItems, &gone, &newest);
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
      for (const RemoteAsset& asset : modified) {
         const Cookie cookie = repository_.findLocalItem(asset);
         if (isLocalCookie(cookie)) {
            if (unsynced && unsynced->contains(cookie, false)) {
               sendLocalChange(cookie, log);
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
   // A listing that failed leaves the last synchronisation where it was, so the next one asks
   // again for everything changed since then. What the server changed is told by its own
   // dates: the newest the listing named (read before anything was fetched, so a change made
   // meanwhile is later) is kept once every changed item came back; else the one kept before.
   if (listed)
      RepositorySyncer::updateLastSyncTime(allFetched && !newest.empty() ? newest
                                           : since != 0               ? RepositorySyncer::getLastServerModification()
                                                                      : LightweightString<char>());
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

ProjectEntry::Contents ProjectEntry::getRemoteProjectContents(bool forceFull, bool& listed, ListedLocalItems& found,
                                                             bool* gone, LightweightString<char>* newest) const
{
   listed = false;
   found = ListedLocalItems();
   if (newest)
      *newest = LightweightString<char>();
   const int64_t since = forceFull ? 0 : RepositorySyncer::getLastSyncTime();
   bool missing = false;
   const Zb::Ptr<JSON::Element> reply =
      since != 0 ? projectListing({{L"contents", L"true"}, {L"include_modification_times", L"true"}}, missing)
                 : projectListing({{L"contents", L"true"}}, missing);
   if (gone)
      *gone = missing;
   if (!reply || !reply->isArray())
      return {};
   listed = true;
   const uint64_t revision = ExtIDMgr::getRevision();
   // Whether an entry changed is told by the server's own dates, never against this machine's
   // clock: against the newest date the last listing named. An entry of that very second may
   // have changed again within it, so only an earlier one counts as unchanged.
   const WString lastSeen = since != 0 ? fromUTF8(RepositorySyncer::getLastServerModification()) : WString();
   WString newestSeen;
   std::set<TypedAssetID> clips;
   std::set<TypedAssetID> sequences;
   std::set<TypedAssetID> documents;
   std::map<TypedAssetID, Cookie> unchanged; // with the local item found for each
   for (const Zb::Ptr<JSON::Element>& child : reply->getChildren()) {
      const TypedAssetID id = MediaRepository::getRemoteAssetFromAMQPMessage(child);
      if (id.type() == 0)
         continue;
      const WString modified = child->hasString("last_modified") ? child->getWString("last_modified") : WString();
      if (LightweightString<wchar_t>::compare(modified.c_str(), newestSeen.c_str()) > 0)
         newestSeen = modified;
      if (!lastSeen.empty() && !modified.empty() &&
          LightweightString<wchar_t>::compare(modified.c_str(), lastSeen.c_str()) < 0) {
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
   if (newest)
      *newest = toUTF8(newestSeen);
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
   bool sent = true;
   if (type == 2 || type == 4 || type == 8) {
      repository_.publisher().updateRemoteSequence(edit, log);
      sent = repository_.publisher().updateRemoteMetadata(edit->getCookie(), repository_.publisher().getSyncableAttributes(edit), refusal);
   } else {
      sent = repository_.publisher().updateRemoteMetadata(edit->getCookie(), repository_.publisher().getSyncableAttributes(edit), refusal);
      sent = repository_.publisher().reconcileMarkers(edit->getCookie(), refusal) && sent;
   }
   return sent;
}

void ProjectEntry::sendLocalChange(const Cookie& cookie, const Zb::Ptr<iTaskLog>& log)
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
      sent = updateRemoteLog(edit, log, &refusal);
   } else {
      return;
   }
   if (sent)
      RepositorySyncer::settleLocalChange(cookie, mark.generation, true);
   else if (!component(cookie, L"id").empty()) // else nothing was sent: the mark waits
      repository_.publisher().keepChangeUnsent(cookie, refusal, log);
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
