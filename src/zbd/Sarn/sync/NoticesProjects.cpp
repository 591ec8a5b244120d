// The server's notices about the server as a whole and the open project's structure:
// templates, media spaces, projects, forced disconnection, asset collections, sequences and
// proxy settings.

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "OSPrivate/OSPrivate.h"
#include "OSPrivate/iNetworkServices.h"
#include "outside/editing/AssetAssociationGroupManager.h"
#include "outside/editing/ContainerModifier.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/ExtIDMgr.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/importexport/RepositoryEvents.h"
#include "outside/importexport/RepositorySyncer.h"
#include "outside/utility/AppPaths.h"
#include "outside/utility/FilespecUtils.h"
#include "outside/utility/Log.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/URIBuilder.h"
#include "zbd/Sarn/repository/AssetGroups.h"
#include "zbd/Sarn/repository/LocalSync.h"
#include "zbd/Sarn/repository/MediaRepository.h"
#include "zbd/Sarn/repository/RepositorySearch.h"
#include "zbd/Sarn/repository/PublishRequests.h"
#include "zbd/Sarn/server/PermissionsManager.h"
#include "zbd/Sarn/server/SarnConversions.h"
#include "zbd/Sarn/server/SarnSequence.h"
#include "zbd/Sarn/sync/NoticeValues.h"
#include "zbd/Sarn/sync/ServerNotices.h"

#include <cwctype>

namespace ZbSarn {

using namespace Notice;
using WString = LightweightString<wchar_t>;

namespace {

bool endsWith(const LightweightString<char>& text, const char* suffix)
{
   const std::string_view whole(text.c_str(), text.size());
   const std::string_view end(suffix);
   return whole.size() >= end.size() && whole.substr(whole.size() - end.size()) == end;
}

bool equalIgnoringCase(const WString& a, const wchar_t* b)
{
   const std::wstring_view other(b);
   if (a.size() != other.size())
      return false;
   for (size_t i = 0; i < other.size(); ++i)
      if (std::towlower(a[unsigned(i)]) != std::towlower(other[i]))
         return false;
   return true;
}

// The reply of a GET when it succeeded; null otherwise.
Zb::Ptr<JSON::Element> getRecord(const WString& path)
{
   const auto [reply, response] = Connection::instance()->getServer().getEx(path);
   return Publish::succeeded(response) ? reply : Zb::Ptr<JSON::Element>();
}

bool hasLocalFolder(const Zb::ProjectSummary& summary)
{
   return summary.isValid() &&
          OS()->fileMgr()->fileExists(joinPaths(getProjectsBaseDirectory(), fromUTF8(summary.cookie_.asString())));
}

std::vector<WString> texts(const Zb::Ptr<JSON::Element>& list)
{
   std::vector<WString> out;
   if (list)
      for (const Zb::Ptr<JSON::Element>& child : list->getChildren())
         if (child && child->getType() == JSON::Element::eString)
            out.push_back(child->asWString());
   return out;
}

} // namespace

std::vector<DatabaseID> Notice::collectionMembers(const Zb::Ptr<JSON::Element>& collection)
{
   std::vector<DatabaseID> ids;
   const Zb::Ptr<JSON::Element> members = collection ? collection->getArray("members") : Zb::Ptr<JSON::Element>();
   if (!members || !members->isArray())
      return ids;
   const JSON::Element::Children children = members->getChildren();
   bool objects = false;
   for (const Zb::Ptr<JSON::Element>& child : children)
      objects = objects || (child && child->isObject());
   for (const Zb::Ptr<JSON::Element>& child : children) {
      if (!child)
         continue;
      if (objects)
         ids.push_back(child->isObject() ? idOf(child, "asset_id") : DatabaseID(-1));
      else if (child->getType() == JSON::Element::eNumber)
         ids.push_back(idOf(child->asDouble()));
   }
   return ids;
}

// ---- Templates, media spaces, projects ------------------------------------------------------

bool ServerNotices::changesTemplates(const LightweightString<char>& key)
{
   return endsWith(key, "added") || endsWith(key, "removed") || endsWith(key, "changed");
}

int ServerNotices::handleRemoteTemplatesChange(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>&)
{
   if (!message || !changesTemplates(message->getString("key")))
      return 1;
   if (repository_.isSyncedProjectOpen()) {
      repository_.deferProjectSpaceUpdate();
      return 1;
   }
   Connection::instance()->getCustomMetadata(true);
   RepositorySyncer::updateProjectSpace(&repository_, true, LoggerHandle());
   return 1;
}

int ServerNotices::handleRemoteMediaLocationChange(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>&)
{
   const Zb::Ptr<JSON::Element> value = valueOf(message);
   if (!value)
      return 1;
   Connection* connection = Connection::instance();
   const LightweightString<char> key = message->getString("key");
   int type = 0;
   WString uuid;
   WString path;
   if (key == "mediaspace:folders:added") {
      uuid = value->getWString("mediaspace_id");
      path = value->getWString("path");
   } else if (key == "mediaspace:added") {
      uuid = value->getWString("uuid");
      type = connection->handleMediaSpaceAdded(uuid);
   } else if (key == "mediaspace:updated") {
      if (!equalIgnoringCase(value->getWString("changed"), L"used_size")) {
         uuid = value->getWString("uuid");
         type = connection->handleMediaSpaceUpdated(uuid);
      }
   } else if (key == "mediaspace:deleted") {
      uuid = value->getWString("uuid");
      type = connection->handleMediaSpaceDeleted(uuid);
   } else if (startsWith(key, "mediaspace:users:")) {
      const WString user = connection->getUser().credentials_.getUserName();
      if (const Zb::Ptr<JSON::Element> users = value->getArray("users"))
         for (const Zb::Ptr<JSON::Element>& entry : users->getChildren())
            if (entry && entry->isObject() && !user.empty() && entry->getWString("username") == user) {
               type = connection->handleMediaSpaceUpdated(WString());
               break;
            }
   }
   if (type == 0)
      return 1;
   Zb::Ptr<iMediaFileRepository::Event> event(new iMediaFileRepository::Event(
      type, repository_.iMediaFileRepository::getID(), MediaSpaceFolder(uuid, repository_.getMediaSpaceName(uuid), path)));
   static_cast<Notifier*>(connection)->issueNotification(NotifyMsg(Zb::Ptr<iObject>(event)), type);
   return 1;
}

void ServerNotices::handleRemoteProjectCreation()
{
   RepositorySyncer::updateProjectSpace(&repository_, true, LoggerHandle());
}

bool ServerNotices::updateLocalProject(const Zb::Ptr<Zb::ProjectSummary>& summary)
{
   if (!hasLocalFolder(*summary))
      return false;
   // The summary's change is recorded on the project edit under this tag: not published back.
   const EditModifier modifier(EditManager::getProjectEdit(), L"Sarn");
   if (EditManager::updateProject(*summary, WString()) && EditManager::inLobby())
      ProjectSpacesManager::refreshCurrentLobby();
   RepositorySyncer::updateLastSyncTime();
   return true;
}

int ServerNotices::handleRemoteProjectMetadataChange(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>&)
{
   const Zb::Ptr<JSON::Element> value = valueOf(message);
   if (!value)
      return 1;
   const DatabaseID id = idOf(value, "project_id");
   const Zb::Ptr<JSON::Element> reply =
      id >= 0 ? getRecord(URIBuilder::join(Server::getEndPoint(eProjects), id.asWString())) : Zb::Ptr<JSON::Element>();
   // A refresh of every project that waits reads the list after this.
   if ((!reply || !updateLocalProject(repository_.getProjectSummary(reply))) && !everyProjectRefreshWaits())
      handleRemoteProjectCreation();
   return 1;
}

void ServerNotices::refreshEveryProject()
{
   const Zb::Ptr<JSON::Element> list = getRecord(Server::getEndPoint(eProjects));
   if (list)
      for (const Zb::Ptr<JSON::Element>& listed : list->getChildren()) {
         const Zb::Ptr<Zb::ProjectSummary> summary = repository_.getProjectSummary(listed);
         const DatabaseID id = idOf(listed, "project_id");
         // Only projects this machine has read their own record, as one project's notice does.
         if (id < 0 || !hasLocalFolder(*summary))
            continue;
         if (const Zb::Ptr<JSON::Element> reply = getRecord(URIBuilder::join(Server::getEndPoint(eProjects), id.asWString())))
            updateLocalProject(repository_.getProjectSummary(reply));
      }
   handleRemoteProjectCreation();
}

int ServerNotices::handleRemoteProjectCreation(const Zb::Ptr<JSON::Element>&, const Zb::Ptr<iTaskLog>&)
{
   if (repository_.isSyncedProjectOpen()) {
      repository_.deferProjectSpaceUpdate();
      return 1;
   }
   handleRemoteProjectCreation();
   RepositorySyncer::updateLastSyncTime();
   return 1;
}

// ---- Forced disconnection ---------------------------------------------------------------------

bool ServerNotices::namesThisSession(const Zb::Ptr<JSON::Element>& value, const std::vector<WString>& addresses,
                                     const WString& user)
{
   const Zb::Ptr<JSON::Element> sessions = value ? value->getArray("sessions") : Zb::Ptr<JSON::Element>();
   if (!sessions || !sessions->isArray())
      return false;
   // A notice that names a user disconnects only that user's sessions.
   const auto userMatches = [&](const Zb::Ptr<JSON::Element>& element) {
      return !element->hasString("username") || (!user.empty() && element->getWString("username") == user);
   };
   if (!userMatches(value))
      return false;
   for (const Zb::Ptr<JSON::Element>& session : sessions->getChildren()) {
      if (!session || !session->isObject() || !equalIgnoringCase(session->getWString("app"), L"fable") || !userMatches(session))
         continue;
      const WString host = session->getWString("host");
      for (const WString& address : addresses)
         if (!host.empty() && host == address)
            return true;
   }
   return false;
}

int ServerNotices::handleDisconnectionRequest(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>&)
{
   const Zb::Ptr<JSON::Element> value = valueOf(message);
   if (!value)
      return 1;
   std::vector<WString> addresses;
   for (const IPAddress& address : OSPrivate()->network()->getLocalIPAddresses())
      addresses.push_back(address.asString());
   if (!namesThisSession(value, addresses, Connection::instance()->getUser().credentials_.getUserName()))
      return 1;
   Log("MediaRepository::handleDisconnectionRequest() : Server forced disconnection\n");
   repository_.disconnect();
   ProjectSpacesManager::issueDisconnectionNotification();
   return 1;
}

// ---- Asset collections ------------------------------------------------------------------------

int ServerNotices::handleRemoteAssetGroupCreated(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>& log)
{
   return handleRemoteAssetGroupUpdated(message, log);
}

int ServerNotices::handleRemoteAssetGroupUpdated(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>&)
{
   const Zb::Ptr<AssetAssociationGroup> group = repository_.creatLocalAssetGroup(valueOf(message));
   if (!group)
      return 1;
   if (group->numItems(0) > 0 || AssetAssociationGroupManager::instance()->getGroup(group->getID()))
      repository_.synchroniseLocalAssetGroup(group);
   return 1;
}

int ServerNotices::handleRemoteAssetGroupDeleted(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>&)
{
   const Zb::Ptr<JSON::Element> value = valueOf(message);
   Zb::UUID uuid;
   if (!value || !Zb::UUIDFromString(value->getWString("asset_collection_uuid"), uuid))
      return 1;
   AssetAssociationGroupManager* manager = AssetAssociationGroupManager::instance();
   if (const Zb::Ptr<AssetAssociationGroup> group = manager->getGroup(Cookie(Cookie::eAssetGroup, uuid, 0)))
      manager->removeGroup(group, "Sarn");
   return 1;
}

// ---- Sequences and proxy settings -------------------------------------------------------------

int ServerNotices::handleRemoteSequenceChange(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>&)
{
   const Zb::Ptr<JSON::Element> value = valueOf(message);
   if (!value || !isCurrentProject(value))
      return 1;
   const DatabaseID id = idOf(value, "sequence_id");
   const Cookie cookie = repository_.getLocalAssetID(L"id", id, MediaRepository::eSequence);
   const Zb::Ptr<Sequence> sequence = repository_.server().getSequence(id, false);
   if (cookie.isNull() || cookie.kind() == Cookie::eInvalid || !sequence) {
      const EditModifier modifier = repository_.local().openLocalSequence(sequence);
      if (modifier)
         modifier->setImported(true);
   } else {
      EditModifier modifier = openModifier(cookie);
      if (modifier)
         repository_.local().updateLocalSequence(modifier, sequence);
   }
   RepositorySyncer::updateLastSyncTime();
   return 1;
}

namespace {

void setSequenceOwner(const Zb::Ptr<JSON::Element>& value, const WString& owner)
{
   if (value && isCurrentProject(value)) {
      const EditModifier modifier = openModifier(MediaRepository::getLocalAssetID(L"id", idOf(value, "sequence_id"),
                                                                                  iMediaFileRepository::eSequence));
      if (modifier)
         PermissionsManager::sarnSetOwner(modifier.getEdit(), owner);
   }
   RepositorySyncer::updateLastSyncTime();
}

} // namespace

int ServerNotices::handleRemoteSequenceLock(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>&)
{
   const Zb::Ptr<JSON::Element> value = valueOf(message);
   setSequenceOwner(value, value ? value->getWString("owner_name") : WString());
   return 1;
}

int ServerNotices::handleRemoteSequenceRelease(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>&)
{
   setSequenceOwner(valueOf(message), iPermissionsManager::kNoOwner);
   return 1;
}

int ServerNotices::handleRemoteSequenceDeletion(const Zb::Ptr<JSON::Element>&, const Zb::Ptr<iTaskLog>&)
{
   return 1;
}

int ServerNotices::handleProxySettingsChange(const Zb::Ptr<JSON::Element>&, const Zb::Ptr<iTaskLog>&)
{
   repository_.local().synchroniseProxySettings();
   return 1;
}

// ---- Project records and asset groups -------------------------------------------------------

Zb::Ptr<Zb::ProjectSummary> MediaRepository::getProjectSummary(const Zb::Ptr<JSON::Element>& record)
{
   Zb::Ptr<Zb::ProjectSummary> summary(new Zb::ProjectSummary);
   if (!record || !record->isObject())
      return summary;
   Zb::UUID uuid;
   if (!Zb::UUIDFromString(record->getWString("project_uuid"), uuid))
      uuid = Zb::UUID();
   summary->cookie_ = Cookie(Cookie::eProject, uuid, 0);
   summary->name_ = record->getWString("name");
   summary->description_ = record->getWString("description");
   // When the server made the project, in the editor's time units (0: not said).
   const std::tm created = Conversions::parseSarnDateString(record->getString("created"));
   if (created.tm_mday != 0)
      summary->created_ = int64_t(Conversions::makeLogTime(created)) * 10000000;
   summary->ownerName_ = record->getWString("owner_name");
   summary->readOnly_ = record->getBool("is_readonly", false);
   summary->public_ = record->getBool("is_public", false);
   summary->members_ = texts(record->getArray("members"));
   summary->editors_ = texts(record->getArray("editors"));
   summary->attributes_.push_back(Zb::AttribValuePair(L"id", idOf(record, "project_id").asWString(), '='));
   return summary;
}

Zb::Ptr<AssetAssociationGroup> AssetGroups::creatLocalAssetGroup(const Zb::Ptr<JSON::Element>& collection) const
{
   if (!collection || !collection->isObject())
      return {};
   const DatabaseID collectionID = idOf(collection, "asset_collection_id");
   Zb::UUID uuid;
   if (collectionID <= 0 || !collection->hasString("asset_collection_uuid") ||
       !Zb::UUIDFromString(collection->getWString("asset_collection_uuid"), uuid))
      return {};
   std::vector<Cookie> members;
   std::vector<DatabaseID> missing;
   for (const DatabaseID& id : collectionMembers(collection)) {
      if (id <= 0)
         continue;
      const Cookie cookie = MediaRepository::getLocalAssetID(L"asset", id);
      if (!cookie.isNull() && cookie.kind() != Cookie::eInvalid)
         members.push_back(cookie);
      else
         missing.push_back(id);
   }
   if (!members.empty() && !missing.empty()) {
      LightweightVector<TypedAssetID> ids;
      for (const DatabaseID& id : missing)
         if (const Zb::Ptr<JSON::Element> reply = getRecord(URIBuilder::join(Server::getEndPoint(eAssets), id.asWString())))
            ids.push_back(Conversions::getTypedAsset(reply));
      for (const iMediaFileRepository::RemoteAsset& asset : repository_.searcher().retrieveMetadata(ids, false)) {
         if (asset.type_ == iMediaFileRepository::eFile) {
            const ContainerModifier<::Document> document = repository_.openDocument(asset);
            if (document)
               members.push_back(document->getCookie());
         } else if (const EditPtr edit = repository_.openEdit(asset, eOpenNormal)) {
            members.push_back(edit->getCookie());
         }
      }
   }
   Zb::Ptr<AssetAssociationGroup> group(new AssetAssociationGroup(Cookie(Cookie::eAssetGroup, uuid, 0)));
   const ContainerModifier<AssetAssociationGroup> modifier(group, L"Sarn");
   modifier->setName(collection->getWString("name"));
   for (const Cookie& member : members)
      modifier->addItem(member, 0);
   modifier->setRemoteID(MediaRepository::makeExtID(L"id", collectionID.asWString()));
   return group;
}

void AssetGroups::synchroniseLocalAssetGroup(const Zb::Ptr<AssetAssociationGroup>& group) const
{
   if (!group)
      return;
   AssetAssociationGroupManager* manager = AssetAssociationGroupManager::instance();
   const Zb::Ptr<AssetAssociationGroup> existing = manager->getGroup(group->getID());
   if (!existing) {
      const ContainerModifier<AssetAssociationGroup> modifier(group, L"Sarn");
      manager->addGroup(group);
      return;
   }
   const ContainerModifier<AssetAssociationGroup> modifier(existing, L"Sarn");
   modifier->setName(group->getName());
   while (modifier->numItems(0) > 0)
      modifier->remove(modifier->getItem(0).cookie);
   for (uint32_t i = 0; i < group->numItems(0); ++i)
      modifier->addItem(group->getItem(i).cookie, 0);
}

} // namespace ZbSarn
