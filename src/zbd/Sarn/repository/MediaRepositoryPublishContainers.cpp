// Publishing of bins (server project folders), documents (server files), asset groups
// (server asset collections), deleted logs and explicit deletion requests.

#include "OSPrivate/HTTPRequest.h"
#include "outside/editing/BinManager.h"
#include "outside/editing/ContainerBase.h"
#include "outside/editing/ContainerModifier.h"
#include "outside/editing/DocumentManager.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/editing/iPermissionsManager.h"
#include "outside/editing/EditInfo.h"
#include "outside/importexport/RepositorySyncer.h"
#include "outside/utility/JSON.h"
#include "outside/utility/LogBoth.h"
#include "outside/utility/StringConversion.h"
#include "zbd/Sarn/assets/MediaSpaceFileProvider.h"
#include "OS/PathFunctions.h"
#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "outside/importexport/RepositoryEvents.h"
#include "zbd/Sarn/repository/MediaRepository.h"
#include "zbd/Sarn/repository/RemoteProjectSpace.h"
#include "zbd/Sarn/repository/RepositoryPublisher.h"
#include "zbd/Sarn/repository/PublishRequests.h"
#include "zbd/Sarn/server/SarnConversions.h"
#include "zbd/Sarn/server/SarnDocument.h"
#include "zbd/Sarn/server/SarnImage.h"
#include "zbd/Sarn/server/SarnSequence.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <set>

namespace ZbSarn {

using namespace Publish;

namespace {

// Marks changes that come from the server side. The listeners skip changes with this source;
// without that, what synchronisation writes locally would be published back to the server.
const LightweightString<char> kSarnTag("Sarn");

// The same id as pid(), but as text, for addresses and query options.
WString projectID()
{
   return DatabaseID(Connection::instance()->getCurrentProjectID()).asWString();
}

int32_t pid()
{
   return Connection::instance()->getCurrentProjectID();
}

// The server's project id that the projects folder keeps for the project; empty when none.
WString serverProjectID(iRemoteProjectSpace* space, const Cookie& project)
{
   // Read from the projects folder and not from the connection, so it works for a project other
   // than the current one.
   const Zb::OwnedAttribValuePairs metadata =
      RepositorySyncer::getProjectMetadata(RepositorySyncer::getLocalProjectsLocation(space), project);
   return fromUTF8(Zb::AttribValuePair::getValue("id", metadata));
}

// A container's server id: its remote id, else its "Sarn" external id.
WString remoteIDOf(const ContainerBase& container)
{
   const WString remote = container.getRemoteID();
   return remote.empty() ? sarnID(container.getID()) : remote;
}

// The local item the project knows by a component of its server id; null when none.
Cookie localItemWith(const wchar_t* key, const WString& value)
{
   // An id that lacks the key gives an empty component, so an empty value would match the first
   // such item.
   if (value.empty())
      return Cookie();
   // The key keeps number ranges apart: "fid" 12 finds a folder and "id" 12 an item with that
   // server id. Values are compared as text, and the first association that fits is returned.
   for (const auto& [cookie, id] : ExtIDMgr::getAssociations(L"Sarn"))
      if (CompoundID::getComponent(id, key) == value)
         return cookie;
   return Cookie();
}

WString componentOf(const WString& id, const wchar_t* key)
{
   return CompoundID::getComponent(id, key);
}

template <class T> NotifyMsg containerNotice(const Zb::Ptr<T>& container)
{
   // The message has no name; the container itself is the payload, which the queued task takes out
   // again with getData.
   return NotifyMsg(LightweightString<char>(), Zb::Ptr<iObject>(container));
}

bool post(int which, JSON::Builder& body)
{
   return succeeded(server().post(body.getOutput(), Server::getEndPoint(which)));
}

// The body of an asset group: its uuid, name and members that the server holds.
WString groupBody(const AssetAssociationGroup& group)
{
   JSON::Builder body;
   body.startChild("");
   // This uuid is also what updateRemoteAssetGroup and destroyRemoteAssetGroup put in their
   // addresses.
   body.add("asset_collection_uuid", uuidOf(group.getID()));
   body.add("name", group.getName());
   if (group.numItems(0) > 0) {
      body.startArray("members");
      for (uint32_t i = 0; i < group.numItems(0); ++i) {
         const Cookie member = group.getItem(i).cookie;
         const WString asset = component(member, L"asset");
         // A member the server doesn't hold has no asset id to send, so the list may be shorter
         // than the local group, or empty.
         if (asset.empty())
            continue;
         body.startChild("");
         body.add("asset_id", asset);
         body.add("type", Conversions::getSarnAssetType(member));
         body.endChild();
      }
      body.endArray();
   }
   body.endChild();
   return body.getOutput();
}

} // namespace

// ---- Listeners --------------------------------------------------------------------------

int RepositoryPublisher::handleLocalBinModifications(const NotifyMsg& msg)
{
   const auto change = msg.getData<ContainerManagerBase::Modification<BinData>>();
   if (!repository_.isSyncedProjectOpen() || !change || !change->getContainer() || change->getSource() == kSarnTag)
      return 0;
   const Zb::Ptr<BinData>& bin = change->getContainer();
   const ContainerBase::Modifications& what = change->getModifications();
   // Signed out, a deletion is recorded for later, as the bin will no longer be there to compare
   // with. Other changes queue nothing here.
   if (!signedIn()) {
      if (what.includes(ContainerBase::Modifications::eDeleted))
         RepositorySyncer::recordOfflineDeletion(nullptr, bin->getID());
      return 0;
   }
   const WString remote = remoteIDOf(*bin);
   // A bin with a remote id is not created a second time, and one without is passed over for every
   // change except creation, since there is no server folder to address.
   if (what.includes(ContainerBase::Modifications::eCreated)) {
      if (remote.empty())
         repository_.queueSyncTask(&RepositoryPublisher::createRemoteFolder, containerNotice(bin), 0);
   } else if (remote.empty()) {
   } else if (what.includes(ContainerBase::Modifications::eDeleted)) {
      repository_.queueSyncTask(&RepositoryPublisher::destroyRemoteFolder, containerNotice(bin), 0);
   } else if (what.includesAttribute(1)) {
      repository_.queueSyncTask(&RepositoryPublisher::updateRemoteFolderName, containerNotice(bin), 0);
   } else if (what.includes(ContainerBase::Modifications::eBinItems) ||
              (bin->getID().kind() == Cookie::eSyncGroup && what.includes(ContainerBase::Modifications::eSyncData))) {
      // A sync group also comes here when its sync data changes, because updateRemoteBin sends the
      // offsets along with the contents.
      repository_.queueSyncTask(&RepositoryPublisher::updateRemoteBin, containerNotice(bin), 0);
   }
   return 0;
}

// Detail changes take their own path, with a local mark. Creation and deletion are queued only
// while signed in, and a change that is both a creation and a detail change counts as creation.
int RepositoryPublisher::handleLocalDocumentModification(const NotifyMsg& msg)
{
   const auto change = msg.getData<ContainerManagerBase::Modification<::Document>>();
   if (!repository_.isSyncedProjectOpen() || !change || !change->getContainer() || change->getSource() == kSarnTag)
      return 0;
   const Zb::Ptr<::Document>& document = change->getContainer();
   const ContainerBase::Modifications& what = change->getModifications();
   const bool online = signedIn();
   // A person's change of a document's details is marked here first: signed out it waits for
   // the next synchronisation, and a refusal keeps it.
   if (what.includes(ContainerBase::Modifications::eDetails) && !what.includes(ContainerBase::Modifications::eCreated) &&
       !what.includes(ContainerBase::Modifications::eDeleted)) {
      const Cookie cookie = document->getCookie();
      // The mark is set before the update is queued, and its generation is handed to the settling
      // step, which is queued after the update, so that step can tell which change it belongs to.
      const RepositorySyncer::LocalChange mark = RepositorySyncer::markLocalChange(cookie, !online);
      if (online) {
         repository_.queueSyncTask(&RepositoryPublisher::updateRemoteDocument, containerNotice(document), 0);
         queueSettleLocalChange(cookie, mark.generation);
      }
      return 0;
   }
   if (!online)
      return 0;
   if (what.includes(ContainerBase::Modifications::eCreated)) {
      // A document that already has a server id needs just a project entry; without one the file
      // record has to be made first.
      if (sarnID(document->getCookie()).empty())
         repository_.queueSyncTask(&RepositoryPublisher::createRemoteDocument, containerNotice(document), 0);
      else
         repository_.queueSyncTask(&RepositoryPublisher::addDocumentToRemoteProject, containerNotice(document), 0);
   } else if (what.includes(ContainerBase::Modifications::eDeleted)) {
      repository_.queueSyncTask(&RepositoryPublisher::removeRemoteDocument, containerNotice(document), 0);
   }
   return 0;
}

// The member count decides together with the remote id. A group the server holds is destroyed
// there once it is down to one member: taking one out of two leaves 1 and queues
// destroyRemoteAssetGroup. A group it doesn't hold is created when it has at least two.
int RepositoryPublisher::handleLocalAssetAssociationsChange(const NotifyMsg& msg)
{
   const auto change = msg.getData<ContainerManagerBase::Modification<AssetAssociationGroup>>();
   if (!repository_.isSyncedProjectOpen() || !change || !change->getContainer() || change->getSource() == kSarnTag ||
       !signedIn())
      return 0;
   const Zb::Ptr<AssetAssociationGroup>& group = change->getContainer();
   const uint32_t members = group->numItems(0);
   if (!group->getRemoteID().empty()) {
      if (change->getModifications().includes(ContainerBase::Modifications::eDeleted) || members <= 1)
         repository_.queueSyncTask(&RepositoryPublisher::destroyRemoteAssetGroup, containerNotice(group), 0);
      else if (change->getModifications().includes(ContainerBase::Modifications::eItems))
         repository_.queueSyncTask(&RepositoryPublisher::updateRemoteAssetGroup, containerNotice(group), 0);
   } else if (members >= 2) {
      // A group of fewer than two members is never created on the server.
      repository_.queueSyncTask(&RepositoryPublisher::createRemoteAssetGroup, containerNotice(group), 0);
   }
   return 0;
}

namespace {

// What a deleted log was, as far as its server request goes.
enum class DeletedLog
{
   eUnknown,
   eClip,     // clip or subclip: taken out of the project by its clip id
   eImage,    // still image: taken out of the project by its image id
   eSequence, // deleted on the server
   eOther     // not published
};

DeletedLog deletedLogKind(const Cookie& cookie, const WString& id)
{
   // The log is deleted by the time it is reported, its file with it; its kind is read
   // from what is left: the file when it is still there, else its server id and record.
   const EditInfo info(cookie);
   if (info.isValid()) {
      const int32_t type = int32_t(info.getLogType());
      // The image flag is looked at for type 1 alone; types 16 and 1024 count as clips whatever
      // their flags.
      if (type == 1 || type == 16 || type == 1024)
         return type == 1 && (info.getFlags() & EditInfo::eImage) ? DeletedLog::eImage : DeletedLog::eClip;
      return type == 2 || type == 4 || type == 8 ? DeletedLog::eSequence : DeletedLog::eOther;
   }
   // Only clips and subclips have a capture in their server id.
   if (!component(cookie, L"capture").empty())
      return DeletedLog::eClip;
   // Images and sequences have the same kind of id: the record whose asset is this item's
   // tells them apart.
   const WString uuid = uuidOf(cookie);
   // The uuid has to match as well, since an image and a sequence may carry the same id number.
   // This path costs up to two requests, and if neither record is this item the answer is
   // eUnknown.
   if (const Zb::Ptr<Sequence> sequence = server().getSequence(DatabaseID(id), true))
      if (fromUTF8(sequence->getUUID()) == uuid)
         return DeletedLog::eSequence;
   if (const Zb::Ptr<Image> image = server().getImage(DatabaseID(id), true))
      if (fromUTF8(image->getUUID()) == uuid)
         return DeletedLog::eImage;
   return DeletedLog::eUnknown;
}

} // namespace

// Sends one deletion request per log that has a server id, and moves the sync time on only if none
// of them failed. Signed out, the whole list is recorded for later instead.
void RepositoryPublisher::handleLogsDeletion(const std::vector<Cookie>& logs, LightweightString<char> tag)
{
   if (!repository_.isSyncedProjectOpen() || tag == kSarnTag)
      return;
   if (!signedIn()) {
      RepositorySyncer::recordOfflineDeletions(nullptr, logs);
      return;
   }
   bool ok = true;
   for (const Cookie& cookie : logs) {
      const WString id = component(cookie, L"id");
      // A log without a server id was not published, so skipping it does not count as a failure.
      if (id.empty())
         continue;
      const DeletedLog kind = deletedLogKind(cookie, id);
      switch (kind) {
      case DeletedLog::eClip:
      case DeletedLog::eImage: {
         // Addressed to the project with the item as an option: for project 7 and image 31 the
         // request goes to project 7 with image_id=31. The clip or image record itself is not the
         // target.
         HTTPRequest request(endPoint(eProjects, projectID()));
         request.addOpt(kind == DeletedLog::eImage ? L"image_id" : L"clip_id", id);
         // The request stands left of the && so that it is sent even after an earlier one failed;
         // the other way round, one failure would suppress the rest.
         ok = succeeded(server().del(request.asString(HTTPRequest::eEscaped))) && ok;
         break;
      }
      case DeletedLog::eSequence:
         ok = succeeded(server().del(endPoint(eSequences, id))) && ok;
         break;
      case DeletedLog::eUnknown:
         LogBoth("handleLogsDeletion: no server record of the deleted log %s (id %s); nothing sent\n",
                 cookie.asString().c_str(), toUTF8(id).c_str());
         // Keeps the sync time where it was, since this deletion has not reached the server.
         ok = false;
         break;
      case DeletedLog::eOther:
         break;
      }
   }
   if (ok)
      RepositorySyncer::updateLastSyncTime();
}

// Each check can end the call: wrong event or project space, no usable cookie, signed out, no
// right to delete. Only after all of them does destroyRemoteProject run.
int RepositoryPublisher::handleLocalProjectRemoval(const NotifyMsg& msg)
{
   if (ProjectSpacesManager::eventOf(msg) != ProjectSpacesManager::eLocalProjectRemoved || !Connection::isSarnProjectSpace())
      return 0;
   const Cookie project(msg.getMessageName());
   if (project.isNull() || project.kind() == Cookie::eInvalid)
      return 0;
   if (!signedIn()) {
      RepositorySyncer::recordOfflineDeletion(&repository_, project);
      return 0;
   }
   // As the lobby asks before it deletes: only a user who may delete the project deletes
   // the server's.
   if (!iPermissionsManager::instance()->canDeleteProject(ProjectSpacesManager::removedProjectOf(msg))) {
      LogBoth("MediaRepository::handleLocalProjectRemoval() : project %s kept on the server, not the user's to delete\n",
              project.asString().c_str());
      return 0;
   }
   destroyRemoteProject(project);
   RepositorySyncer::updateLastSyncTime();
   return 0;
}

// Looks for reasons to leave the server's project alone before it deletes: no server id, project
// already gone there, or another local project that shares the id.
void RepositoryPublisher::destroyRemoteProject(const Cookie& project)
{
   const WString id = serverProjectID(&repository_, project);
   if (id.empty())
      return;
   // Its id may name another project of the server by now.
   if (RemoteProjectSpace::isProjectRemovedFromServer(&repository_, project)) {
      LogBoth("MediaRepository::handleLocalProjectRemoval() : project %s removed here only, the server no longer has it\n",
              project.asString().c_str());
      return;
   }
   // Another project of the folder that keeps the same server id is that server project
   // too: deleting one of them locally leaves the server's for the other.
   const LightweightString<wchar_t> location = RepositorySyncer::getLocalProjectsLocation(&repository_);
   // If projects A and B both keep server id 42, removing A stops here because of B. The project
   // itself is excluded, as its own entry may still be in the folder and would otherwise block the
   // deletion.
   for (const auto& [kept, other] : RepositorySyncer::getProjectServerIDs(location))
      if (other != project && fromUTF8(kept) == id) {
         LogBoth("MediaRepository::handleLocalProjectRemoval() : project %s kept on the server, as %s is that project too\n",
                 project.asString().c_str(), other.asString().c_str());
         return;
      }
   server().del(endPoint(eProjects, id));
}

// ---- Folders ----------------------------------------------------------------------------

ZbResult RepositoryPublisher::createRemoteFolder(const NotifyMsg& msg, const Zb::Ptr<iTaskLog>& log)
{
   const Zb::Ptr<BinData> bin = msg.getData<BinData>();
   if (!bin)
      return 1;
   bool ok = true;
   // Checked again although the listener did so, because the task runs later and the bin may have
   // received its id in between.
   if (remoteIDOf(*bin).empty()) {
      JSON::Builder body;
      body.startChild("");
      body.add("name", bin->getName());
      // A new folder starts at the project's root. It gets its place when the bin that contains it
      // is sent by updateRemoteBin.
      body.addNull("parent_folder_id");
      body.add("project_id", projectID());
      if (bin->getID().kind() == Cookie::eSyncGroup)
         addMulticamMetadata(bin, body);
      body.endChild();
      const WString id = replyID(server().post(body.getOutput(), Server::getEndPoint(eProjectFolders)));
      if (id.empty()) {
         ok = false;
      } else {
         // Folder ids are kept under "fid" and those of other items under "id", and the lookups in
         // this file rely on that difference.
         const WString remote = CompoundID::generate(L"fid", id);
         const ContainerModifier<BinData> modifier(bin, L"Sarn");
         modifier->setRemoteID(remote);
         // The id is stored twice on purpose: remoteIDOf reads it from the bin first, while
         // localItemWith can find the bin only through this association.
         ExtIDMgr::associate(bin->getID(), L"Sarn", remote);
         // Has to follow setRemoteID, since updateRemoteBin returns without doing anything when
         // the bin has no folder id.
         if (bin->numItems(0) > 0)
            ok = updateRemoteBin(bin);
      }
   }
   (void)log;
   if (ok)
      RepositorySyncer::updateLastSyncTime();
   return 1;
}

ZbResult RepositoryPublisher::destroyRemoteFolder(const NotifyMsg& msg, const Zb::Ptr<iTaskLog>&)
{
   const Zb::Ptr<BinData> bin = msg.getData<BinData>();
   if (!bin)
      return 1;
   bool ok = true;
   const WString remote = remoteIDOf(*bin);
   if (!componentOf(remote, L"fid").empty()) {
      // Sub-folders go to the project's root first, so that they outlive their parent.
      for (uint32_t i = 0; i < bin->numItems(0); ++i) {
         const Cookie item = bin->getItem(i).cookie;
         const WString sub = component(item, L"fid");
         // Clips, documents and other items are not moved, and neither are sub-bins without a
         // server folder. Parent -1 makes reparentRemoteFolder send a null parent.
         if (item.kind() == Cookie::eBin && !sub.empty())
            ok = reparentRemoteFolder(DatabaseID(sub), DatabaseID(-1)) && ok;
      }
      ok = destroyRemoteFolder(remote) && ok;
   }
   if (ok)
      RepositorySyncer::updateLastSyncTime();
   return 1;
}

bool RepositoryPublisher::destroyRemoteFolder(const LightweightString<wchar_t>& remoteId)
{
   const WString folder = componentOf(remoteId, L"fid");
   // Having no folder id counts as success: there is nothing on the server to delete.
   return folder.empty() || succeeded(server().del(endPoint(eProjectFolders, folder)));
}

// Sends just the new name; contents and parent are left to updateRemoteBin and
// reparentRemoteFolder. A bin without a folder id sends nothing.
ZbResult RepositoryPublisher::updateRemoteFolderName(const NotifyMsg& msg, const Zb::Ptr<iTaskLog>&)
{
   const Zb::Ptr<BinData> bin = msg.getData<BinData>();
   if (!bin)
      return 1;
   const WString folder = componentOf(remoteIDOf(*bin), L"fid");
   bool ok = true;
   if (!folder.empty()) {
      JSON::Builder body;
      body.startChild("");
      body.add("name", bin->getName());
      body.add("project_folder_id", int64_t(number(folder)));
      body.endChild();
      ok = succeeded(server().put(body.getOutput(), endPoint(eProjectFolders, folder)));
   }
   if (ok)
      RepositorySyncer::updateLastSyncTime();
   return 1;
}

// Moves a folder below another one, or to the root when the parent is not positive: (12, 40) puts
// folder 12 into 40, and (12, -1) sends a null parent. A folder id that is not positive is ignored
// and reported as success.
bool RepositoryPublisher::reparentRemoteFolder(const DatabaseID& folder, const DatabaseID& parent) const
{
   if (!(folder > 0))
      return true;
   JSON::Builder body;
   body.startChild("");
   if (parent > 0)
      body.add("parent_folder_id", int32_t(parent));
   else
      body.addNull("parent_folder_id");
   body.add("project_folder_id", int32_t(folder));
   body.add("project_id", pid());
   body.endChild();
   const bool ok = succeeded(server().put(body.getOutput(), endPoint(eProjectFolders, folder.asWString())));
   if (ok)
      RepositorySyncer::updateLastSyncTime();
   return ok;
}

ZbResult RepositoryPublisher::updateRemoteBin(const NotifyMsg& msg, const Zb::Ptr<iTaskLog>&)
{
   if (const Zb::Ptr<BinData> bin = msg.getData<BinData>())
      updateRemoteBin(bin);
   return 1;
}

// Brings the server folder in line with the local bin: it lists the folder, takes out known items
// that the bin no longer has, adds those that are missing, and for a sync group sends the offsets.
// A failed request does not stop the later ones, but it makes the result false and leaves the sync
// time alone.
bool RepositoryPublisher::updateRemoteBin(const Zb::Ptr<BinData>& bin)
{
   if (!bin)
      return true;
   // Lives until the method returns, so the bin is guarded through all the requests and both
   // passes work on the same contents.
   const ContainerGuard reading{Zb::Ptr<ContainerBase>(bin)};
   const WString folder = componentOf(remoteIDOf(*bin), L"fid");
   bool ok = true;
   if (folder.empty())
      return ok;
   HTTPRequest listing(endPoint(eProjectFolders, folder));
   listing.addOpt(L"contents", L"true");
   const auto [contents, reply] = server().getEx(listing.asString(HTTPRequest::eEscaped));
   // Without the listing it can't be told what is missing or left over, so nothing is changed.
   if (!contents || !succeeded(reply))
      return false;
   std::set<int32_t> serverFolders;
   std::set<int32_t> serverEntries;
   for (const Zb::Ptr<JSON::Element>& child : contents->getChildren()) {
      const std::pair<const char*, int32_t> keys[] = {{"clip_id", 1}, {"sequence_id", 2}, {"file_id", 2048}, {"image_id", 4096}};
      int64_t asset = -1;
      for (const auto& [key, type] : keys)
         if (child->getInt(key, -1) > 0) {
            asset = child->getInt(key, -1);
            break;
         }
      // A child without any asset id may be a sub-folder; if it names no positive folder id
      // either, it is passed over.
      if (asset <= 0) {
         const Zb::Ptr<JSON::Element> sub = child->getChild("folder");
         const int64_t subID = sub ? sub->getInt("project_folder_id", -1) : -1;
         if (subID <= 0)
            continue;
         serverFolders.insert(int32_t(subID));
         const Cookie local = localItemWith(L"fid", DatabaseID(int32_t(subID)).asWString());
         // A known sub-folder that has left this bin is moved to the root, not deleted, so its
         // contents survive. Folders this project doesn't know stay where they are.
         if (!local.isNull() && !bin->contains(local, false))
            ok = reparentRemoteFolder(DatabaseID(int32_t(subID)), DatabaseID(-1)) && ok;
         continue;
      }
      // Remembered for the second pass, which skips edits that the folder already lists.
      serverEntries.insert(int32_t(asset));
      // Entries that other users put there stay: only items this project knows are taken out.
      const Cookie local = localItemWith(L"id", DatabaseID(int32_t(asset)).asWString());
      if (local.isNull() || bin->contains(local, false))
         continue;
      // A clip in a project consists of two records, an entry and a project clip, so both are
      // deleted. For other items there is no positive project_clip_id and the entry is enough.
      const int64_t entry = child->getInt("project_entry_id", -1);
      const int64_t projectClip = child->getInt("project_clip_id", -1);
      ok = succeeded(server().del(endPoint(eProjectEntries, DatabaseID(int32_t(entry)).asWString()))) && ok;
      if (projectClip > 0)
         ok = succeeded(server().del(endPoint(eProjectClips, DatabaseID(int32_t(projectClip)).asWString()))) && ok;
   }
   // Serves the kinds whose own id goes straight into the entry: files, images and sequences.
   // Clips build their entry separately below.
   const auto postEntry = [&](const char* key, const WString& id) {
      JSON::Builder body;
      body.startChild("");
      body.add("project_id", pid());
      body.add("parent_folder_id", int64_t(number(folder)));
      body.add(key, int64_t(number(id)));
      body.endChild();
      return post(eProjectEntries, body);
   };
   for (uint32_t i = 0; i < bin->numItems(0); ++i) {
      const Cookie item = bin->getItem(i).cookie;
      switch (item.kind()) {
      case Cookie::eImageDocument:
      case Cookie::eDocument: {
         const Zb::Ptr<::Document> document = DocumentManager::getDocument(item);
         // Documents go by the remote id on the document itself, not by the cookie's external id;
         // one that can't be opened or has no id is skipped.
         const WString id = document ? componentOf(document->getRemoteID(), L"id") : WString();
         // Posted whether or not the folder lists it already.
         if (!id.empty())
            ok = postEntry("file_id", id) && ok;
         break;
      }
      case Cookie::eEdit: {
         const WString id = component(item, L"id");
         if (id.empty() || serverEntries.count(int32_t(number(id))))
            break;
         const EditInfo info(item);
         const int32_t type = int32_t(info.getLogType());
         // Tested before the type, since a still image can have type 1 as well and would otherwise
         // be sent as a clip.
         if (info.getFlags() & EditInfo::eImage) {
            ok = postEntry("image_id", id) && ok;
         } else if (type == 1 || type == 16 || type == 1024) {
            JSON::Builder clip;
            clip.startChild("");
            clip.add("clip_id", int64_t(number(id)));
            clip.endChild();
            // The project clip has to exist first, because the entry below refers to its id and
            // not to the clip's.
            const WString projectClip = replyID(server().post(clip.getOutput(), Server::getEndPoint(eProjectClips)));
            if (projectClip.empty()) {
               ok = false;
               // Leaves the switch, not the loop, so the remaining items of the bin are still
               // sent.
               break;
            }
            JSON::Builder entry;
            entry.startChild("");
            entry.add("parent_folder_id", int64_t(number(folder)));
            entry.add("project_id", pid());
            entry.add("project_clip_id", int64_t(number(projectClip)));
            entry.endChild();
            ok = post(eProjectEntries, entry) && ok;
         } else {
            ok = postEntry("sequence_id", id) && ok;
         }
         break;
      }
      case Cookie::eBin: {
         const WString sub = component(item, L"fid");
         // A sub-folder already listed below this one needs no request; one that sits elsewhere on
         // the server is moved here.
         if (!sub.empty() && !serverFolders.count(int32_t(number(sub))))
            ok = reparentRemoteFolder(DatabaseID(sub), DatabaseID(folder)) && ok;
         break;
      }
      default:
         break;
      }
   }
   // Offsets are sent again on each update, after the members, because a change of one item's time
   // can shift the base for all of them.
   if (bin->getID().kind() == Cookie::eSyncGroup) {
      JSON::Builder offsets;
      offsets.startChild("");
      addMulticamMetadata(bin, offsets);
      offsets.endChild();
      ok = succeeded(server().put(offsets.getOutput(), endPoint(eProjectFolders, folder))) && ok;
   }
   if (ok)
      RepositorySyncer::updateLastSyncTime();
   return ok;
}

// Adds json_metadata.multicam to the object the caller has open, mapping each member's uuid to its
// offset as a timecode. A null group adds nothing, and an empty one adds an empty multicam object.
void RepositoryPublisher::addMulticamMetadata(const Zb::Ptr<SyncGroupData>& group, JSON::Builder& builder) const
{
   if (!group)
      return;
   builder.startChild("json_metadata");
   builder.startChild("multicam");
   const uint32_t count = group->numItems(0);
   if (count > 0) {
      // Offsets are counted from the earliest member, so none is negative: times 10.0, 12.5 and
      // 11.0 give base 10.0 and offsets 0.0, 2.5 and 1.0. The count check above keeps getItem(0)
      // valid.
      double base = group->getItem(0).time;
      for (uint32_t i = 1; i < count; ++i)
         base = std::min(base, group->getItem(i).time);
      for (uint32_t i = 0; i < count; ++i) {
         const BinData::Item item = group->getItem(i);
         EditPtr edit;
         edit.i_open(item.cookie, eOpenNormal);
         // A member that can't be opened is left out, as its timecode depends on the edit; its
         // time has still taken part in finding the base.
         if (!edit)
            continue;
         const LightweightString<char> key = toUTF8(uuidOf(item.cookie));
         builder.add(key.c_str(), Conversions::getSarnTimecodeString(edit, item.time - base));
      }
   }
   builder.endChild();
   builder.endChild();
}

// ---- Documents --------------------------------------------------------------------------

ZbResult RepositoryPublisher::createRemoteDocument(const NotifyMsg& msg, const Zb::Ptr<iTaskLog>&)
{
   // The listener passes the document as payload; a message that carries just a cookie as its name
   // works too.
   Zb::Ptr<::Document> document = msg.getData<::Document>();
   if (!document)
      document = DocumentManager::getDocument(Cookie(msg.getMessageName()));
   if (!document)
      return 1;
   const Cookie cookie = document->getCookie();
   if (!sarnID(cookie).empty())
      return 1; // already on the server
   const TypedAssetID found = findRemoteAssetForLocalAsset(cookie);
   if (found.type() != 0) {
      LogBoth("createRemoteDocument: Remote document %d exists - reusing it\n", int(found.dbID()));
      repository_.reuseExistingRemoteDocument(found.dbID(), document);
      return 1;
   }
   const WString location = DocumentManager::getLocalLocation(cookie);
   FileData file;
   if (!getSarnFileData(location, file))
      return 0;
   WString id;
   if (const Zb::Ptr<JSON::Element> existing = getFileAssetDataByHash(file.hash)) {
      // The server holds this content already: the document stands for that file.
      const LightweightString<char> type = existing->getString("asset_type_text");
      // The id found here is later sent as file_id, so an asset of another type can't be used. A
      // differing uuid, by contrast, is merely logged.
      if (!(type == LightweightString<char>("file"))) {
         LogBoth("createRemoteDocument() : type mismatch (expected %s, got %s). cannot continue!\n", "file", type.c_str());
         return 0;
      }
      if (fromUTF8(existing->getString("uuid")) != uuidOf(cookie))
         LogBoth("createRemoteDocument() : uuid mismatch (expected %s, got %s)\n", toUTF8(uuidOf(cookie)).c_str(),
                 existing->getString("uuid").c_str());
      const int64_t found = existing->getInt("asset_type_id", -1);
      // The upper bound keeps the 64-bit value within what the cast to int32_t can hold. Outside
      // the range the id stays empty and the document is not linked.
      if (found > 0 && found <= INT32_MAX)
         id = DatabaseID(int32_t(found)).asWString();
   } else {
      // The description is sent as the asset's comment, so a missing one is filled in before the
      // body is built. For a file named Notes.pdf it becomes "Notes", and the local document keeps
      // it.
      if (document->getDescription().empty())
         document->setDescription(stripPathAndExt(location));
      JSON::Builder body;
      body.startChild("");
      // The file's fields go directly into the outer object here, whereas createRemoteImage nests
      // them in "file".
      file.toJSON(body);
      body.startChild("asset");
      body.add("comment", document->getDescription());
      body.add("uuid", uuidOf(cookie));
      body.add("asset_type_text", "file");
      body.endChild();
      body.endChild();
      const Zb::Ptr<iHTTPResponse> reply = server().post(body.getOutput(), Server::getEndPoint(eFiles));
      id = replyID(reply);
      if (id.empty())
         LogBoth("createRemoteDocument() : Failed to create new file. %s\n", toUTF8(bodyOf(reply)).c_str());
   }
   if (id.empty())
      return 1;
   const WString remote = CompoundID::generate(L"id", id);
   // The link and the remote id are both needed: sarnID reads the first, and updateRemoteBin takes
   // a document's id from the second.
   ExtIDMgr::associate(cookie, L"Sarn", remote);
   document->setRemoteID(remote);
   addDocumentToRemoteProject(DatabaseID(id));
   return 1;
}

bool RepositoryPublisher::addDocumentToRemoteProject(const DatabaseID& fileId)
{
   JSON::Builder body;
   body.startChild("");
   body.add("project_id", pid());
   body.add("file_id", int32_t(fileId));
   body.endChild();
   return post(eProjectEntries, body);
}

// Queued for a new local document that already has a server id. The result is 0 if the document or
// its id is missing or the server refuses the entry.
ZbResult RepositoryPublisher::addDocumentToRemoteProject(const NotifyMsg& msg, const Zb::Ptr<iTaskLog>&)
{
   const Zb::Ptr<::Document> document = msg.getData<::Document>();
   const WString id = document ? component(document->getCookie(), L"id") : WString();
   if (id.empty())
      return 0;
   return addDocumentToRemoteProject(DatabaseID(id)) ? 1 : 0;
}

// Takes the document out of the current project; the request is addressed to the project, not to
// the file record. The id on the document is preferred, with the external id as the fallback.
ZbResult RepositoryPublisher::removeRemoteDocument(const NotifyMsg& msg, const Zb::Ptr<iTaskLog>&)
{
   const Zb::Ptr<::Document> document = msg.getData<::Document>();
   if (!document)
      return 1;
   const WString remote = document->getRemoteID();
   const WString id = componentOf(remote.empty() ? sarnID(document->getCookie()) : remote, L"id");
   if (id.empty())
      return 1;
   HTTPRequest request(endPoint(eProjects, projectID()));
   request.addOpt(document->getCookie().kind() == Cookie::eImageDocument ? L"image_id" : L"file_id", id);
   server().del(request.asString(HTTPRequest::eEscaped));
   return 1;
}

// An empty pointer tells the caller that nothing was sent, because the document is null or has no
// asset id. Otherwise the server's reply comes back for the caller to judge.
Zb::Ptr<iHTTPResponse> RepositoryPublisher::updateRemoteDocument(Zb::Ptr<::Document> document)
{
   // The server knows the document by the asset id kept with its link: a uuid folded into a
   // cookie cannot give the server's own back.
   const WString asset = document ? component(document->getCookie(), L"asset") : WString();
   if (asset.empty())
      return Zb::Ptr<iHTTPResponse>();
   JSON::Builder body;
   body.startChild("");
   body.add("comment", document->getDescription());
   body.endChild();
   return server().put(body.getOutput(), endPoint(eAssets, asset));
}

ZbResult RepositoryPublisher::updateRemoteDocument(const NotifyMsg& msg, const Zb::Ptr<iTaskLog>& log)
{
   const Zb::Ptr<::Document> document = msg.getData<::Document>();
   // A reply exists only if the document was not null, so the reply test also protects the
   // getCookie call.
   if (const Zb::Ptr<iHTTPResponse> reply = updateRemoteDocument(document); reply && !succeeded(reply))
      keepChangeUnsent(document->getCookie(), reply, log);
   return 1;
}

// ---- Asset groups -----------------------------------------------------------------------

ZbResult RepositoryPublisher::createRemoteAssetGroup(const NotifyMsg& msg, const Zb::Ptr<iTaskLog>&)
{
   const Zb::Ptr<AssetAssociationGroup> group = msg.getData<AssetAssociationGroup>();
   if (!group)
      return 1;
   const ContainerModifier<AssetAssociationGroup> modifier(group, L"Sarn");
   const Zb::Ptr<iHTTPResponse> reply = server().post(groupBody(*group), Server::getEndPoint(eAssociations));
   const Zb::Ptr<JSON::Element> json = succeeded(reply) ? JSON::parse(bodyOf(reply)) : Zb::Ptr<JSON::Element>();
   const int64_t id = json ? json->getInt("asset_collection_id", -1) : -1;
   if (id > 0) {
      modifier->setRemoteID(CompoundID::generate(L"id", DatabaseID(int32_t(id)).asWString()));
      RepositorySyncer::updateLastSyncTime();
   }
   return 1;
}

// Sends the whole group anew, not the difference, so the order and number of earlier changes don't
// matter. The address uses the group's uuid, not its remote id.
ZbResult RepositoryPublisher::updateRemoteAssetGroup(const NotifyMsg& msg, const Zb::Ptr<iTaskLog>&)
{
   const Zb::Ptr<AssetAssociationGroup> group = msg.getData<AssetAssociationGroup>();
   if (!group)
      return 1;
   const ContainerModifier<AssetAssociationGroup> modifier(group, L"Sarn");
   if (succeeded(server().put(groupBody(*group), endPoint(eAssociations, uuidOf(group->getID())))))
      RepositorySyncer::updateLastSyncTime();
   return 1;
}

ZbResult RepositoryPublisher::destroyRemoteAssetGroup(const NotifyMsg& msg, const Zb::Ptr<iTaskLog>&)
{
   const Zb::Ptr<AssetAssociationGroup> group = msg.getData<AssetAssociationGroup>();
   if (!group)
      return 1;
   const ContainerModifier<AssetAssociationGroup> modifier(group, L"Sarn");
   if (succeeded(server().del(endPoint(eAssociations, uuidOf(group->getID()))))) {
      // Cleared only after the server has confirmed. The listener then treats the group as
      // unpublished and creates it again if it returns to two members; after a failure the id
      // stays, so a later change can try once more.
      modifier->setRemoteID(WString());
      RepositorySyncer::updateLastSyncTime();
   }
   return 1;
}

// ---- Deletions --------------------------------------------------------------------------

void RepositoryPublisher::deleteAssets(const std::vector<iRemoteProjectSpace::DeletionRequest>& requests)
{
   // The deletion runs later as a queued task, so the requests are wrapped in an object that the
   // message keeps alive. An empty list queues nothing.
   if (!requests.empty())
      repository_.queueSyncTask(&RepositoryPublisher::deleteAssets,
                                NotifyMsg(LightweightString<char>(), Zb::Ptr<iObject>(new DeletionRequests(requests))), 0);
}

// Handles two kinds of deletion for each request: single file locations, and the asset itself as
// far as the flags say. Failures are logged and the remaining requests go on.
ZbResult RepositoryPublisher::deleteAssets(const NotifyMsg& msg, const Zb::Ptr<iTaskLog>&)
{
   const Zb::Ptr<DeletionRequests> payload = msg.getData<DeletionRequests>();
   if (!payload)
      return 1;
   // The right is checked where the deletion happens, not only where it was offered.
   if (!Connection::instance()->getUser().isAllowed("delete_all_files")) {
      LogBoth("deleteAssets() : the user may not delete files\n");
      return 1;
   }
   std::vector<WString> removed;
   for (const iRemoteProjectSpace::DeletionRequest& request : payload->requests) {
      if (request.cookie_.kind() == Cookie::eInvalid || request.cookie_.isNull() ||
          (request.flags_ == 0 && request.locations_.empty()))
         continue;
      for (const WString& file : request.locations_) {
         const MediaSpaceFolder location = MediaSpaceFileProvider::parseVirtualFilename(file);
         // A location is not deleted by file id: the address carries 0, and the media space's uuid
         // and the path name the file.
         HTTPRequest target(endPoint(eFiles, L"0"));
         target.addOpt(L"media_space_uuid", location.getUUID());
         target.addOpt(L"path", location.getPath());
         target.addOpt(L"online", BoolAsWString(true));
         const Zb::Ptr<iHTTPResponse> reply = server().del(target.asString(HTTPRequest::eEscaped));
         if (!succeeded(reply))
            LogBoth("deleteAssets() : Failed to delete asset location : %s (%s/%s). %s\n", request.cookie_.asString().c_str(),
                    toUTF8(location.getUUID()).c_str(), toUTF8(location.getPath()).c_str(), toUTF8(bodyOf(reply)).c_str());
      }
      if (request.flags_ == 0)
         continue;
      // The locations are collected before the deletion request goes out, while the repository can
      // still be asked for them.
      if (request.flags_ & 0x10)
         for (const WString& location : repository_.getFileLocations(request.cookie_, 0))
            removed.push_back(location);
      const WString id = component(request.cookie_, L"id");
      if (id.empty())
         continue;
      WString path;
      const EditInfo info(request.cookie_);
      const int32_t type = int32_t(info.getLogType());
      if (request.cookie_.kind() == Cookie::eDocument)
         path = endPoint(eFiles, id);
      else if (request.cookie_.kind() == Cookie::eEdit && (type == eLogClip || type == eLogSubclip || type == eLogDocument))
         path = endPoint((info.getFlags() & EditInfo::eImage) ? eImages : eClips, id);
      // Items without an address, such as sequences, are skipped. Their locations, if any were
      // given, have been dealt with above.
      if (path.empty())
         continue;
      HTTPRequest target(path);
      // Type 16 sends a single option. For the rest, each option is spelled out as true or false:
      // flags 0x11 give online and metadata as true, and archive, nearline and proxy as false.
      if (type == 16) {
         target.addOpt(L"proxy", BoolAsWString(false));
      } else {
         const std::pair<const wchar_t*, uint32_t> options[] = {
            {L"online", 0x1}, {L"metadata", 0x10}, {L"archive", 0x4}, {L"nearline", 0x8}, {L"proxy", 0x2}};
         for (const auto& [key, bit] : options)
            target.addOpt(key, BoolAsWString((request.flags_ & bit) != 0));
      }
      const Zb::Ptr<iHTTPResponse> reply = server().del(target.asString(HTTPRequest::eEscaped));
      if (reply && !succeeded(reply))
         LogBoth("deleteAssets() : Failed to delete asset : %s. %s\n", request.cookie_.asString().c_str(),
                 toUTF8(bodyOf(reply)).c_str());
   }
   if (!removed.empty()) {
      // The folders the deleted media lay in, each once: the browser looks at them again.
      std::set<std::wstring> folders;
      for (const WString& location : removed) {
         WString folder = getPath(OS()->fileMgr()->getVirtualTarget(location));
         // Without this, a folder written with and without its closing slash would be reported
         // twice. The size check leaves a bare "/" as it is.
         if (folder.size() > 1 && folder[folder.size() - 1] == L'/')
            folder = folder.substr(0, folder.size() - 1);
         folders.insert(folder.c_str());
      }
      const Zb::Ptr<iMediaFileRepository::ItemLocations> payload(new iMediaFileRepository::ItemLocations);
      for (const std::wstring& folder : folders)
         payload->folders_.push_back(MediaSpaceFolder::fromPath(WString(folder.c_str())));
      Connection::instance()->issueNotification(NotifyMsg(LightweightString<char>(), Zb::Ptr<iObject>(payload)), 16);
   }
   // Runs whether or not the deletions succeeded, since cached results may still list items that
   // are now gone.
   repository_.clearCachedSearches();
   return 1;
}

MediaSpaceFolder RepositoryPublisher::parseVirtualFilename(const LightweightString<wchar_t>& name)
{
   return MediaSpaceFileProvider::parseVirtualFilename(name);
}

} // namespace ZbSarn
