// The project's folder tree mirrored as bins during the full synchronisation.

#include "OSPrivate/HTTPRequest.h"
#include "outside/editing/BinUtils.h"
#include "outside/editing/CookieJar.h"
#include "outside/editing/RackManager.h"
#include "outside/utility/Log.h"
#include "zbd/Sarn/repository/MediaRepository.h"
#include "zbd/Sarn/repository/ProjectEntry.h"
#include "zbd/Sarn/repository/RepositoryPublisher.h"
#include "zbd/Sarn/repository/PublishRequests.h"
#include "zbd/Sarn/server/SarnConversions.h"
#include "zbd/Sarn/sync/EntryHelpers.h"

#include <algorithm>
#include <set>

namespace ZbSarn {

using namespace Publish;
using Sync::isLocalCookie;

namespace {

// Wraps a container as the object of a notice with an empty message, the form in which the
// publisher's folder calls take it.
NotifyMsg containerNotice(const Zb::Ptr<BinData>& container)
{
   return NotifyMsg(LightweightString<char>(), Zb::Ptr<iObject>(container));
}

// The multicam member of a folder record that names the item, by the item's UUID.
LightweightString<char> syncTimecode(const Zb::Ptr<JSON::Element>& multicam, const Cookie& item)
{
   // The member names are edit UUIDs and the values timecodes. Names that do not parse as a UUID
   // are passed over, and an item without a member gets an empty string.
   for (unsigned i = 0, n = multicam->getNumChildren(); i < n; ++i) {
      const LightweightString<char> name = multicam->getName(int(i));
      Zb::UUID uuid;
      if (Zb::UUIDFromString(fromUTF8(name), uuid) && Cookie(Cookie::eEdit, uuid, 0) == item)
         return multicam->getChild(int(i))->asString();
   }
   return LightweightString<char>();
}

// Takes the items out of the bin, untagged: the bins that listed a destroyed bin.
void removeItems(const Zb::Ptr<BinData>& bin, const std::vector<Cookie>& items)
{
   static const LightweightString<wchar_t> untagged;
   const ContainerModifier<BinData> modifier(bin, untagged);
   if (modifier)
      for (const Cookie& cookie : items)
         modifier->remove(cookie);
}

} // namespace

// Rescues items without a Sarn id from a bin about to be destroyed by adding them to the default
// bin. The source bin itself is not changed, so this must run while the bin can still be looked
// up.
void Sync::moveLocalOnlyItemsToRoot(const Cookie& binCookie)
{
   BinManager* bins = BinManager::instance();
   const Zb::Ptr<BinData> bin = bins->getData(binCookie);
   if (!bin)
      return;
   std::vector<Cookie> localOnly;
   for (uint32_t i = 0, n = bin->numItems(0); i < n; ++i) {
      const Cookie item = bin->getItem(i).cookie;
      if (ExtIDMgr::getAssociatedID(item, L"Sarn").empty())
         localOnly.push_back(item);
   }
   if (localOnly.empty())
      return;
   const Cookie rootCookie = BinUtils::getDefaultBin();
   Zb::Ptr<BinData> root = bins->getData(rootCookie);
   if (!root) {
      root = Zb::Ptr<BinData>(new BinData(rootCookie));
      bins->addBin(root);
   }
   const ContainerModifier<BinData> modifier(root, L"Sarn");
   // An item already in the default bin is not added twice, and its time there stays; a newly
   // added one brings its time from the old bin.
   for (const Cookie& item : localOnly)
      if (!modifier->contains(item, false))
         modifier->addItem(item, bin->getItem(uint32_t(bin->find(item))).time);
}

Zb::Ptr<BinData> ProjectEntry::getContainer(const Cookie& cookie)
{
   return cookie.kind() == Cookie::eRack ? RackManager::instance()->getData(cookie) : BinManager::instance()->getData(cookie);
}

// Sends folders the server does not know yet, reads the server's tree, brings each listed folder
// in line, and last destroys bins whose server folder is gone. Deletion comes at the end because
// it works on what the earlier steps left over.
void ProjectEntry::synchroniseFolders(Zb::Ptr<iTaskLog> log, const ListedLocalItems* listedItems)
{
   if (log)
      log->write(L"Synchronising folders", iTaskLog::eInformation);
   const std::set<Cookie> unsyncedGroups = RepositorySyncer::findUnsyncedLocalGroups();
   const std::vector<Zb::Ptr<BinData>> allBins = BinManager::instance()->getAllBins();
   // Starts as the bins without unsent changes and loses each one the server lists; the rest are
   // candidates for deletion. With bins A, B and C, where C is unsynced and the server lists A,
   // only B remains.
   std::set<Cookie> localSynced;
   for (const Zb::Ptr<BinData>& bin : allBins)
      if (!unsyncedGroups.count(bin->getID()))
         localSynced.insert(bin->getID());
   // Only groups without a server id are created here; unsynced ones that have an id are sent by
   // synchroniseBin when their folder turns up in the tree.
   for (const Cookie& cookie : unsyncedGroups)
      if (ExtIDMgr::getAssociatedID(cookie, L"Sarn").empty())
         repository_.publisher().createRemoteFolder(containerNotice(getContainer(cookie)), log);
   bool listed = false;
   const std::vector<RemoteBin> remoteBins = getRemoteBins(listed);
   for (const RemoteBin& remote : remoteBins) {
      synchroniseBin(remote, unsyncedGroups, listedItems);
      localSynced.erase(remote.cookie);
   }
   // Bins are destroyed only on the strength of a folder tree the server really listed.
   if (!listed || localSynced.empty())
      return;
   // Only bins tied to a server folder can have been removed there; the project's own
   // bins (never published) stay.
   std::vector<Cookie> toDelete;
   for (const Cookie& cookie : localSynced) {
      const Zb::Ptr<BinData> bin = BinManager::instance()->getData(cookie);
      // The bin's own remote id takes precedence, with the stored external id as the fallback.
      // Without a folder id in it the bin was never tied to a server folder.
      const WString remote = bin ? bin->getRemoteID() : WString();
      if (!CompoundID::getComponent(remote.empty() ? sarnID(cookie) : remote, L"fid").empty())
         toDelete.push_back(cookie);
   }
   // References are removed before the bins they name are destroyed. Each bin is fetched again by
   // its id, as the synchronising above may have changed what the manager holds.
   for (const Zb::Ptr<BinData>& bin : allBins)
      if (bin->numItems(0) > 0 && !localSynced.count(bin->getID()))
         removeItems(BinManager::instance()->getData(bin->getID()), toDelete);
   for (const Cookie& cookie : toDelete) {
      Sync::moveLocalOnlyItemsToRoot(cookie);
      BinManager::instance()->destroy(cookie, "Sarn");
   }
}

std::vector<ProjectEntry::RemoteBin> ProjectEntry::getRemoteBins() const
{
   bool listed = false;
   return getRemoteBins(listed);
}

// Sets listed only once the reply has proved to hold a children array. An empty result with listed
// true therefore means a project without folders, while a failed request leaves it false and keeps
// synchroniseFolders from deleting.
std::vector<ProjectEntry::RemoteBin> ProjectEntry::getRemoteBins(bool& listed) const
{
   listed = false;
   HTTPRequest request(Server::getEndPoint(eProjects));
   request.append(DatabaseID(Connection::instance()->getCurrentProjectID()).asWString());
   request.addOpt(L"folders", L"true");
   request.addOpt(L"tree", L"true");
   const auto [reply, response] = server().getEx(request.asString(HTTPRequest::eEncoding(0)));
   if (!reply || !succeeded(response) || !reply->isObject())
      return {};
   const Zb::Ptr<JSON::Element> children = reply->getArray("children");
   if (!children)
      return {};
   listed = true;
   std::vector<RemoteBin> bins = getRemoteBinContents(children, 0);
   // Links the flat list by folder id: folder 7 with parent 3 puts its cookie into the childBins
   // of folder 3. The id comparison keeps a folder that names itself as parent from becoming its
   // own child.
   for (RemoteBin& q : bins)
      for (const RemoteBin& p : bins)
         if (p.id != q.id && p.parentId == q.id)
            q.childBins.push_back(p.cookie);
   return bins;
}

std::vector<ProjectEntry::RemoteBin> ProjectEntry::getRemoteBinContents(const Zb::Ptr<JSON::Element>& node) const
{
   return getRemoteBinContents(node, 0);
}

// Flattens the tree depth first, each folder ahead of its subfolders: folder 3 holding 7 and 9
// gives 3, 7, 9. synchroniseBin relies on this order, since it looks up a folder's parent among
// the bins already made. A node without a folder record is itself taken as the list to walk.
std::vector<ProjectEntry::RemoteBin> ProjectEntry::getRemoteBinContents(const Zb::Ptr<JSON::Element>& node, int depth) const
{
   std::vector<RemoteBin> bins;
   if (!node)
      return bins;
   Zb::Ptr<JSON::Element> list = node;
   if (const Zb::Ptr<JSON::Element> folder = node->getObject("folder")) {
      // A folder at the limit is dropped with its whole subtree, because the return comes before
      // its children are read.
      if (depth >= kMaxFolderDepth) {
         Log("getRemoteBinContents : folder %d lies deeper than %d folders; left out\n",
             int(folder->getInt("project_folder_id", -1)), kMaxFolderDepth);
         return bins;
      }
      RemoteBin bin;
      bin.id = int32_t(folder->getInt("project_folder_id", -1));
      bin.parentId = int32_t(node->getInt("parent_folder_id", -1));
      bin.name = folder->getWString("name");
      const Zb::Ptr<JSON::Element> metadata = folder->getObject("json_metadata");
      bin.multicam = metadata ? metadata->getObject("multicam") : Zb::Ptr<JSON::Element>();
      // A folder already tied to a local item keeps that cookie; an unknown one gets a fresh bin
      // cookie, which its parent's childBins and synchroniseBin then share.
      bin.cookie = MediaRepository::getLocalAssetID(L"fid", DatabaseID(bin.id));
      if (!isLocalCookie(bin.cookie))
         bin.cookie = CookieJar::makeCookie(Cookie::eBin);
      // Multicam data turns the bin into a sync group under the same number, so only the kind of
      // the cookie changes.
      if (bin.multicam)
         bin.cookie = Cookie(Cookie::eSyncGroup, bin.cookie.number());
      bins.push_back(bin);
      list = node->getArray("children");
      ++depth;
   }
   if (!list || !list->isArray())
      return bins;
   for (const Zb::Ptr<JSON::Element>& element : list->getChildren()) {
      std::vector<RemoteBin> below = getRemoteBinContents(element, depth);
      bins.insert(bins.end(), below.begin(), below.end());
   }
   return bins;
}

void ProjectEntry::synchroniseBin(const RemoteBin& remote, const std::set<Cookie>& unsyncedGroups,
                                  const ListedLocalItems* listedItems)
{
   Cookie local = remote.cookie;
   // Unsent local changes win: the name and contents go to the server, and its listing is not
   // applied to this bin in this run.
   if (unsyncedGroups.count(local)) {
      const NotifyMsg msg = containerNotice(getContainer(local));
      repository_.publisher().updateRemoteFolderName(msg, Zb::Ptr<iTaskLog>());
      repository_.publisher().updateRemoteBin(msg, Zb::Ptr<iTaskLog>());
      return;
   }
   HTTPRequest request(Server::getEndPoint(eProjectFolders));
   request.append(DatabaseID(remote.id).asWString());
   request.addOpt(L"contents", L"true");
   const auto [reply, response] = server().getEx(request.asString(HTTPRequest::eEncoding(0)));
   // A folder whose contents were not listed is left as it is.
   if (!reply || !succeeded(response) || !reply->isArray())
      return;
   // A rack standing for this folder gives way to a bin with a new cookie. This waits until the
   // contents have arrived, so a failed request does not cost the rack.
   if (local.kind() == Cookie::eRack) {
      RackManager::instance()->destroy(local, "Sarn");
      local = Cookie();
   }
   Zb::Ptr<BinData> bin = BinManager::instance()->getData(local);
   if (!bin)
      bin = Zb::Ptr<BinData>(new BinData(isLocalCookie(local) ? local : CookieJar::makeCookie(Cookie::eBin)));
   const ContainerModifier<BinData> modifier(bin, L"Sarn");
   modifier->setRemoteID(MediaRepository::makeExtID(L"fid", DatabaseID(remote.id).asWString()));
   // Each association is a save of the project's external ids: only a new one is stored.
   const WString compound = CompoundID::generate(L"fid", DatabaseID(remote.id).asWString());
   if (ExtIDMgr::getAssociatedID(bin->getID(), L"Sarn") != compound)
      ExtIDMgr::associate(bin->getID(), L"Sarn", compound);
   modifier->setName(remote.name);
   modifier->setPermanent(true);
   // The listing's items stand only while no external id changed since (this bin's own
   // association above included).
   const ListedLocalItems* known = listedItems && listedItems->current() ? listedItems : nullptr;
   // Sets, not lists: a folder may hold thousands of items.
   std::set<Cookie> found;
   std::set<Cookie> held;
   for (uint32_t i = 0, n = modifier->numItems(0); i < n; ++i)
      held.insert(modifier->getItem(i).cookie);
   for (const Zb::Ptr<JSON::Element>& child : reply->getChildren()) {
      const Cookie cookie = MediaRepository::findLocalAsset(MediaRepository::getRemoteAssetFromAMQPMessage(child), known);
      // Assets with no local counterpart are skipped and do not enter found.
      if (!isLocalCookie(cookie))
         continue;
      found.insert(cookie);
      // The insert succeeds only for a cookie not yet held, so an item listed twice, or in the bin
      // already, is not added again.
      if (held.insert(cookie).second)
         modifier->addItem(cookie, 0);
      if (local.kind() == Cookie::eSyncGroup && remote.multicam) {
         EditPtr edit;
         edit.i_open(cookie, eOpenNormal);
         if (!edit)
            continue;
         const EditLabel label = Conversions::makeLabel(syncTimecode(remote.multicam, cookie));
         // The label's start times the edit's frame time gives the item's position: a start of 50
         // at a frame time of 0.04 gives 2.0. Without a valid label the item keeps the time it
         // has.
         if (label.valid())
            modifier->setItemTime(cookie, double(label.start_) * edit->getFrameTime());
      }
   }
   // Gathered first and removed afterwards, since removing inside the indexed loop would shift the
   // items still to be visited.
   std::vector<Cookie> drop;
   for (uint32_t i = 0, n = modifier->numItems(0); i < n; ++i) {
      const Cookie item = modifier->getItem(i).cookie;
      // Sub-bins are judged by the folder tree and everything else by the contents just listed, as
      // the two come from separate requests.
      const bool keep = item.kind() == Cookie::eBin ? std::count(remote.childBins.begin(), remote.childBins.end(), item) > 0
                                                    : found.count(item) > 0;
      if (!keep)
         drop.push_back(item);
   }
   for (const Cookie& item : drop)
      modifier->remove(item);
   // A missing parent id was read as -1, so a top-level folder skips this. The contains test keeps
   // a bin already listed by its parent from being added twice.
   if (remote.parentId > 0) {
      const Zb::Ptr<BinData> parent = BinManager::instance()->getData(MediaRepository::getLocalAssetID(L"fid", DatabaseID(remote.parentId)));
      if (parent && !parent->contains(bin->getID(), false)) {
         const ContainerModifier<BinData> parentModifier(parent, L"Sarn");
         parentModifier->addItem(bin->getID(), 0);
      }
   }
   // A bin created above reaches the manager only now, with its name, id and items in place; one
   // that was found there is managed already.
   if (!BinManager::instance()->isManaged(bin->getID()))
      BinManager::instance()->addBin(bin);
}

} // namespace ZbSarn
