// The repository's side of the project space: projects removed from the lobby, the asset
// groups of an item in focus, the server project of a newly synchronised project, a clip's
// media coming and going, and the local items that stand for server items.

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "Zb/StringSplit.h"
#include "outside/editing/AssetAssociationGroupManager.h"
#include "outside/editing/CurrentProject.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/editing/Vob.h"
#include "outside/editing/iPermissionsManager.h"
#include "outside/importexport/RepositorySyncer.h"
#include "outside/media/SystemCache.h"
#include "outside/utility/JSON.h"
#include "outside/utility/LogBoth.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/URIBuilder.h"
#include "zbd/Sarn/assets/SarnClip.h"
#include "zbd/Sarn/repository/MediaRepository.h"
#include "zbd/Sarn/repository/PublishRequests.h"

#include <algorithm>

namespace ZbSarn {

using namespace Publish;

namespace {

bool signedIn()
{
   return Connection::instance()->getUser().valid();
}

// The server's project id that the projects folder keeps for the project; empty when none.
WString serverProjectID(iRemoteProjectSpace* space, const Cookie& project)
{
   // The id is looked up under the key "id", where createRemoteProject stored it after the server
   // accepted the project. A project that was never synchronised has no such entry.
   const Zb::OwnedAttribValuePairs metadata =
      RepositorySyncer::getProjectMetadata(RepositorySyncer::getLocalProjectsLocation(space), project);
   return fromUTF8(Zb::AttribValuePair::getValue("id", metadata));
}

void writeLine(const Zb::Ptr<iTaskLog>& log, const WString& text, int outputType)
{
   // The log is optional: without one the line is dropped, so callers needn't test for it.
   if (log)
      log->write(text, outputType);
}

// Whether a media location line lies on one of the connection's media spaces: its first
// piece, up to the path separator, is the space's uuid.
bool isOnKnownSpace(const WString& line, const std::vector<MountPointInfo>& spaces)
{
   Zb::StringToVec<WString>::VecT pieces;
   // For a line such as "abc/clip.mxf", with '/' as the separator, only "abc" is compared with the
   // spaces' uuids.
   Zb::splitIf(line, Zb::IsMatchingChar<wchar_t>(OS()->fileMgr()->getPathSeparator()), pieces, 1);
   if (pieces.empty())
      return false;
   // A space without a uuid is passed over, so an empty first piece can't match it.
   for (const MountPointInfo& space : spaces)
      if (!space.args_.uuid_.empty() && space.args_.uuid_ == pieces.front())
         return true;
   return false;
}

} // namespace

// ---- Projects removed from the lobby ------------------------------------------------------

int MediaRepository::handleLocalProjectRemoval(const NotifyMsg& msg)
{
   // Other project space events, and any event while the connection isn't in a Sarn project space,
   // are left alone.
   if (ProjectSpacesManager::eventOf(msg) != ProjectSpacesManager::eLocalProjectRemoved || !Connection::isSarnProjectSpace())
      return 0;
   const Cookie project(msg.getMessageName());
   if (project.isNull() || project.kind() == 'I')
      return 0;
   // The server can't be asked to delete without a signed-in user, so the deletion is recorded
   // instead. This comes before the permission check, which therefore applies only when signed in.
   if (!signedIn()) {
      RepositorySyncer::recordOfflineDeletion(this, project);
      return 0;
   }
   // As the lobby asks before it deletes: only a user who may delete the project deletes
   // the server's.
   if (!iPermissionsManager::instance()->canDeleteProject(ProjectSpacesManager::removedProjectOf(msg))) {
      LogBoth("MediaRepository::handleLocalProjectRemoval() : project %s kept on the server, not the user's to delete\n",
              project.asString().c_str());
      return 0;
   }
   // The server's id is read from the project's kept metadata, so that metadata must still exist
   // when this runs.
   destroyRemoteProject(project);
   RepositorySyncer::updateLastSyncTime();
   return 0;
}

// The local cookie is first turned into the server's own project id. With no id there is nothing
// to address, and no request is sent.
void MediaRepository::destroyRemoteProject(const Cookie& project)
{
   const WString id = serverProjectID(this, project);
   if (!id.empty())
      server().del(endPoint(eProjects, id));
}

// ---- Asset groups of the item in focus -------------------------------------------------------

int MediaRepository::handleLocalFocusChange(const NotifyMsg&)
{
   if (!signedIn())
      return 0;
   const Zb::Ptr<Vob> focused = Vob::getPlayMachine();
   if (!focused)
      return 0;
   const Cookie item = focused->getCookie();
   // The order of the two tests matters: an item with no "asset" component isn't entered in
   // fetchedAssociations_, so it can still be fetched on a later focus once it has one. An item
   // already entered is not queued again.
   if (component(item, L"asset").empty() || !fetchedAssociations_.insert(item))
      return 0;
   // The request to the server is left to the queued task. The item travels as its cookie's text,
   // which synchroniseAssetAssociations turns back into a cookie.
   queueSyncTask(&MediaRepository::synchroniseAssetAssociations, NotifyMsg(item.asString()), 0);
   return 0;
}

ZbResult MediaRepository::synchroniseAssetAssociations(const NotifyMsg& msg, const Zb::Ptr<iTaskLog>&)
{
   const Cookie item(msg.getMessageName());
   if (item.isNull() || item.kind() == 'I')
      return 1;
   const WString asset = component(item, L"asset");
   if (asset.empty())
      return 1;
   const auto [reply, response] = server().getEx(URIBuilder::join(endPoint(eAssets, asset), L"associations"));
   // Leaving here on a failed reply protects the local groups: going on with an empty list would
   // remove every group that contains the item.
   if (!reply || !succeeded(response))
      return 1;
   // Each group is kept beside the JSON it came from. The first pass obtains all the groups and
   // the second fills them in; the same list then decides which local groups stay.
   std::vector<std::pair<Zb::Ptr<AssetAssociationGroup>, Zb::Ptr<JSON::Element>>> groups;
   for (const Zb::Ptr<JSON::Element>& child : reply->getChildren())
      if (const Zb::Ptr<AssetAssociationGroup> group = creatLocalAssetGroup(child))
         groups.emplace_back(group, child);
   for (const auto& [group, child] : groups)
      synchroniseLocalAssetGroup(group, child);
   AssetAssociationGroupManager* manager = AssetAssociationGroupManager::instance();
   // Local groups holding the item are compared with the server's by ID. If the server lists A and
   // B while the item is locally in A and C, C is removed.
   for (const Zb::Ptr<AssetAssociationGroup>& local : manager->findGroupsContainingAsset(item, 0)) {
      const bool onServer = std::any_of(groups.begin(), groups.end(),
                                        [&](const auto& entry) { return entry.first->getID() == local->getID(); });
      if (!onServer)
         manager->removeGroup(local, "Sarn");
   }
   return 1;
}

// ---- The server project of a synchronised project ------------------------------------------

bool MediaRepository::createRemoteProject(Zb::Ptr<iTaskLog> log)
{
   // The project is whichever one is open now, so this must run while the project to be created is
   // still current.
   const Cookie project = EditManager::getCurrentProjectID();
   writeLine(log, WString(L"Create remote project for ") + project.asWString(), 0);
   const Zb::ProjectSummary summary = EditManager::getProjectSummary(project, WString());
   JSON::Builder body;
   body.startChild("");
   body.add("description", summary.description_);
   body.add("is_public", summary.public_);
   body.add("is_readonly", summary.readOnly_);
   body.add("name", summary.name_);
   body.add("owner_name", getCurrentUser());
   body.add("project_uuid", uuidOf(project));
   // Pointers to the two lists are paired with their JSON keys so that one loop writes both. An
   // empty list leaves its key out of the body altogether.
   for (const auto& [key, names] : {std::pair{"members", &summary.members_}, std::pair{"editors", &summary.editors_}}) {
      if (names->empty())
         continue;
      body.startArray(key);
      for (const WString& name : *names)
         body.add("", name);
      body.endArray();
   }
   body.endChild();
   const Zb::Ptr<iHTTPResponse> reply = server().post(body.getOutput(), endPoint(eProjects));
   const WString id = replyID(reply);
   // The reply must yield a positive number. "42" is accepted; "0" is refused, and so is an empty
   // id, which replyID gives for a missing reply or one not taken as a created id.
   if (id.empty() || number(id) <= 0) {
      const WString text = bodyOf(reply);
      writeLine(log, text.empty() ? WString(L"Unexpected server response") : WString(L"Unexpected server response (") + text + L")", 4);
      writeLine(log, L"Project is NOT synced", 4);
      return false;
   }
   // The saved summary carries just the project and the server's id, the entry serverProjectID
   // later reads.
   Zb::ProjectSummary metadata(project);
   metadata.attributes_->push_back(Zb::AttribValuePair(WString(L"id"), id, '='));
   if (!RepositorySyncer::saveProjectMetadata(this, metadata)) {
      writeLine(log, L"Unable to store UUID.  Project is NOT synced", 4);
      return false;
   }
   // The repository and the connection take up the new project only after its id has been saved. A
   // failure above leaves both as they were.
   syncedProjectUUID_ = SarnExportUploads::cookieUUID(project);
   Connection::instance()->setCurrentProjectID(DatabaseID(id));
   return true;
}

// ---- A clip's media --------------------------------------------------------------------------

ZbResult MediaRepository::handleLocalMediaStatusChange(const NotifyMsg& msg, const Zb::Ptr<iTaskLog>&)
{
   const Cookie cookie(msg.getMessageName());
   EditModifier modifier(EditManager::openEdit(cookie), L"Sarn");
   if (!modifier)
      return 1;
   // A clip without a server id has no server record to ask for media.
   const WString id = component(cookie, L"id");
   if (id.empty())
      return 1;
   bool hiResWanted = false;
   // The location lines are examined only when high-resolution media is missing. One line on a
   // known media space is enough, so the search stops at the first match.
   if (!MaterialManager::isHighResMediaAvailable(cookie)) {
      const std::vector<MountPointInfo> spaces = Connection::instance()->getMediaSpaces(false, LoggerHandle());
      Zb::StringToVec<WString>::VecT lines;
      Zb::splitIf(fromUTF8(modifier->getAttribute(Zb::CurrentProject::findAttribute(LogAttribute::eType(56)))),
                  Zb::IsMatchingChar<wchar_t>(L'\n'), lines, 1);
      for (const WString& line : lines)
         if (isOnKnownSpace(line, spaces)) {
            hiResWanted = true;
            break;
         }
   }
   // The proxy is fetched only when it isn't local and the clip's attribute says exactly "yes".
   const bool proxyWanted = !MaterialManager::isMediaLocal(cookie, MaterialManager::eProxy) &&
                            modifier->getAttribute(Zb::CurrentProject::findAttribute(LogAttribute::eType(58))) == "yes";
   // Stopping here spares a server request when neither kind of media is needed.
   if (!hiResWanted && !proxyWanted)
      return 1;
   // One fetched clip record serves both the high-resolution files and the proxy.
   const Zb::Ptr<Clip> clip = server().getClip(DatabaseID(id), false);
   if (!clip)
      return 1;
   if (hiResWanted)
      synchroniseHiResMediaFiles(modifier, getHighResMediaFiles(*clip));
   if (proxyWanted)
      synchroniseProxyFile(modifier, clip);
   return 1;
}

// ---- Local items that stand for server items -------------------------------------------------
// Linking a local item to the server's copy comes with the publishing of clips, images and
// documents; until then the local item stands for itself.

EditPtr MediaRepository::reuseExistingRemoteClip(const DatabaseID&, EditPtr local)
{
   // The caller gets back the very item it passed in, and the server id has no influence on the
   // result.
   return local;
}

EditPtr MediaRepository::reuseExistingRemoteImage(const DatabaseID&, EditPtr local)
{
   return local;
}

Zb::Ptr<::Document> MediaRepository::reuseExistingRemoteDocument(const DatabaseID&, Zb::Ptr<::Document> local)
{
   return local;
}

} // namespace ZbSarn
