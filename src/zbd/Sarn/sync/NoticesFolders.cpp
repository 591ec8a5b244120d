// Server notices on the project's folders and entries: local bins made, renamed, moved and
// destroyed, and items put into, moved between and taken out of them.

#include "outside/editing/CookieJar.h"
#include "outside/editing/DocumentManager.h"
#include "outside/editing/RackManager.h"
#include "zbd/Sarn/repository/LocalSync.h"
#include "zbd/Sarn/repository/MediaRepository.h"
#include "zbd/Sarn/repository/RepositorySearch.h"
#include "zbd/Sarn/repository/PublishRequests.h"
#include "zbd/Sarn/server/SarnConversions.h"
#include "zbd/Sarn/sync/EntryHelpers.h"
#include "zbd/Sarn/sync/ServerNotices.h"

namespace ZbSarn {

using namespace Publish;
using namespace Sync;

namespace {

// The notice is about the project open here.
bool forCurrentProject(const Zb::Ptr<JSON::Element>& value)
{
   // A null value counts as another project, so code that has passed this test may use the value
   // without checking it again.
   return value && idOf(value, "project_id") == Connection::instance()->getCurrentProjectID();
}

// This looks up the "fid" association that addLocalFolder writes, so both must use the same key
// and the same decimal form of the id.
Cookie binOfFolder(int32_t folder)
{
   return MediaRepository::getLocalAssetID(L"fid", DatabaseID(folder));
}

WString folderServerPath(int32_t folder)
{
   return URIBuilder::join(Server::getEndPoint(eProjectFolders), DatabaseID(folder).asWString());
}

} // namespace

// Only the item is tested; a bin that yields no modifier is simply passed over.
void ServerNotices::handleFolderItemRemoval(const Cookie& bin, const Cookie& item)
{
   if (!isLocalCookie(item))
      return;
   const ContainerModifier<BinData> modifier(BinManager::instance()->getData(bin), L"Sarn");
   if (modifier)
      modifier->remove(item);
}

void ServerNotices::handleFolderItemAddition(const Cookie& bin, const Cookie& item)
{
   if (!isLocalCookie(item) || !isLocalCookie(bin))
      return;
   const ContainerModifier<BinData> modifier(BinManager::instance()->getData(bin), L"Sarn");
   // The contains test lets the same notice arrive twice without listing the item twice. New items
   // are placed at time 0.0.
   if (modifier && !modifier->contains(item, false))
      modifier->addItem(item, 0.0);
}

// The end of the key selects the action. A notice for another project changes nothing but still
// reaches stamp().
int ServerNotices::handleRemoteFolderChange(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>&)
{
   const Zb::Ptr<JSON::Element> value = valueOf(message);
   if (!forCurrentProject(value)) {
      stamp();
      return 1;
   }
   const LightweightString<char> key = keyOf(message);
   const int32_t folder = idOf(value, "project_folder_id");
   if (endsWith(key, "renamed")) {
      const ContainerModifier<BinData> modifier(BinManager::instance()->getData(binOfFolder(folder)), L"Sarn");
      if (modifier)
         modifier->setName(value->getWString("name"));
   } else if (endsWith(key, "added")) {
      addLocalFolder(value, DatabaseID(folder));
   } else if (endsWith(key, "removed")) {
      // The test for "removed" has to come before the one for "moved": "removed" itself ends in
      // "moved", so in the other order a deletion would be handled as a move.
      const Cookie cookie = binOfFolder(folder);
      if (isLocalCookie(cookie)) {
         const ContainerModifier<BinData> rack(RackManager::instance()->getContainingRack(cookie), L"Sarn");
         if (rack)
            rack->remove(cookie);
         // Items that exist only locally are moved out before the bin is destroyed; afterwards
         // there would be no bin left to take them from.
         moveLocalOnlyItemsToRoot(cookie);
         BinManager::instance()->destroy(cookie, "Sarn");
      }
   } else if (endsWith(key, "moved")) {
      const Cookie cookie = binOfFolder(folder);
      if (isLocalCookie(cookie)) {
         // The bin leaves its old parent first and then joins the new one, unless that already
         // contains it. Each parent is handled on its own, so one without a local bin does not
         // stop the other step.
         if (const ContainerModifier<BinData> from(
                BinManager::instance()->getData(binOfFolder(idOf(value, "original_parent_folder_id"))), L"Sarn");
             from)
            from->remove(cookie);
         if (const ContainerModifier<BinData> to(BinManager::instance()->getData(binOfFolder(idOf(value, "parent_folder_id"))),
                                                 L"Sarn");
             to && !to->contains(cookie, false))
            to->addItem(cookie, 0.0);
      }
   }
   stamp();
   return 1;
}

// The bin is built in full, associated with its server id and only then put into its parent. The
// server is asked only whether the folder is a multicam group; if that request fails, a plain bin
// is still made with the name from the notice.
void ServerNotices::addLocalFolder(const Zb::Ptr<JSON::Element>& value, const DatabaseID& folder)
{
   // A folder the project already has is not made a second time.
   if (isLocalCookie(binOfFolder(folder)))
      return;
   std::vector<BinData::Item> items;
   bool syncGroup = false;
   const auto [reply, response] = server().getEx(folderServerPath(folder));
   if (reply && succeeded(response) && reply->isObject()) {
      const Zb::Ptr<JSON::Element> metadata = reply->getObject("json_metadata");
      // The presence of a "multicam" object alone makes this a sync group, even if it is empty.
      // Its member names are the clips' UUIDs and its member values are their label texts.
      if (const Zb::Ptr<JSON::Element> multicam = metadata ? metadata->getObject("multicam") : Zb::Ptr<JSON::Element>()) {
         syncGroup = true;
         for (unsigned i = 0, n = multicam->getNumChildren(); i < n; ++i) {
            Zb::UUID uuid;
            // A member whose name is not a UUID cannot name a clip and is skipped; the rest of the
            // group is still read.
            if (!Zb::UUIDFromString(fromUTF8(multicam->getName(int(i))), uuid))
               continue;
            const Cookie cookie(Cookie::eEdit, uuid, 0);
            EditPtr edit;
            edit.i_open(cookie, eOpenNormal);
            // A clip the project does not hold stays out of the group.
            if (!edit)
               continue;
            BinData::Item item{cookie, 0.0};
            const EditLabel label = Conversions::makeLabel(multicam->getChild(int(i))->asString());
            // The label's start is a frame count, turned into a time with the clip's own frame
            // time: 250 frames of 0.04 give 10.0. An invalid label leaves the clip at 0.0.
            if (label.valid())
               item.time = edit->getFrameTime() * double(label.start_);
            items.push_back(item);
         }
      }
   }
   const Cookie made = CookieJar::makeCookie(Cookie::eBin);
   // Plain bins and groups share this class, and the kind of cookie tells them apart. A group
   // keeps the number just made for the bin, so only one cookie is drawn.
   const Zb::Ptr<BinData> bin(new SyncGroupData(syncGroup ? Cookie(Cookie::eSyncGroup, made.number()) : made));
   {
      // The block ends the modifier's life before the bin is added to its parent below.
      const ContainerModifier<BinData> modifier(bin, L"Sarn");
      modifier->setContents(items);
      modifier->setRemoteID(repository_.makeExtID(L"fid", folder.asWString()));
      // This association is what binOfFolder finds later. It makes a repeated "added" notice stop
      // at the top of this method and lets later renames, moves and removals reach the bin.
      ExtIDMgr::associate(bin->getID(), L"Sarn", CompoundID::generate(L"fid", folder.asWString()));
      modifier->setName(value->getWString("name"));
      modifier->setPermanent(true);
      BinManager::instance()->addBin(bin);
   }
   // A parent of 0, or a missing one read as -1, means that there is no parent bin to fill.
   if (idOf(value, "parent_folder_id") > 0)
      handleFolderItemAddition(binOfFolder(idOf(value, "parent_folder_id")), bin->getID());
}

// Each lookup falls back to an empty result, so another project, a missing entry, an unknown asset
// or an item not held here all lead past the changes to the same stamp().
int ServerNotices::handleRemoteProjectEntryRemoved(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>&)
{
   const Zb::Ptr<JSON::Element> value = valueOf(message);
   const Zb::Ptr<JSON::Element> entry = forCurrentProject(value) ? value->getObject("entry") : Zb::Ptr<JSON::Element>();
   const TypedAssetID id = entry ? repository_.getRemoteAssetFromAMQPMessage(entry) : TypedAssetID();
   const Cookie item = id.type() != 0 ? repository_.findLocalAsset(id) : Cookie();
   if (isLocalCookie(item)) {
      if (idOf(entry, "parent_folder_id") > 0)
         handleFolderItemRemoval(binOfFolder(idOf(entry, "parent_folder_id")), item);
      // Leaving the folder and deleting the item are separate: the item itself goes only when the
      // notice says this was its last reference. A missing flag reads as false and keeps it.
      if (value->getBool("last_reference", false)) {
         if (item.kind() == Cookie::eImageDocument || item.kind() == Cookie::eDocument) {
            DocumentManager::destroy(item, "Sarn");
         } else if (item.kind() == Cookie::eEdit) {
            EditManager::deleteEditFileAndBackups(item, "Sarn", 1);
            ExtIDMgr::removeItem(item);
         }
      }
   }
   stamp();
   return 1;
}

// The notice carries only the entry's id, so the asset behind it is read from the server before
// the key is looked at. If that fails, nothing changes locally.
int ServerNotices::handleRemoteProjectContentsChange(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>& log)
{
   const Zb::Ptr<JSON::Element> value = valueOf(message);
   if (!forCurrentProject(value)) {
      stamp();
      return 1;
   }
   const auto [reply, response] =
      server().getEx(URIBuilder::join(Server::getEndPoint(eProjectEntries), DatabaseID(idOf(value, "project_entry_id")).asWString()));
   const TypedAssetID id = reply && succeeded(response) ? repository_.getRemoteAssetFromAMQPMessage(reply) : TypedAssetID();
   if (id.type() == 0) {
      stamp();
      return 1;
   }
   const int32_t parent = idOf(value, "parent_folder_id");
   // Without a positive parent id the bin stays empty.
   const Cookie bin = parent > 0 ? binOfFolder(parent) : Cookie();
   Cookie item = repository_.findLocalAsset(id);
   const LightweightString<char> key = keyOf(message);
   if (endsWith(key, "added")) {
      // An item already held locally is not retrieved again; it only has to be put into the bin.
      if (!isLocalCookie(item)) {
         const iMediaFileRepository::RemoteAsset remote = repository_.searcher().retrieveMetadata(id, false);
         switch (id.type()) {
         case MediaRepository::eClip:
         case MediaRepository::eSequence:
         case MediaRepository::eSubClip:
         case MediaRepository::eImage:
            if (const EditModifier modifier(repository_.openEdit(remote, eOpenNormal), L"Sarn"); modifier) {
               modifier->setImported(true);
               item = modifier->getCookie();
               // Opening the edit does not bring the picture itself, so images need this further
               // download.
               if (id.type() == MediaRepository::eImage)
                  repository_.local().downloadImages({remote}, LoggerHandle(log));
            }
            break;
         case MediaRepository::eFile:
            // Files become documents rather than edits, and they are opened from the payload of
            // the retrieved metadata.
            if (const ContainerModifier<::Document> document =
                   repository_.local().openLocalDocument(Zb::dynamicCast<Document>(remote.payload_));
                document) {
               document->setImported(true);
               item = document->getCookie();
            }
            break;
         default:
            break;
         }
         // Checked a second time because the attempt above may have produced nothing, or the type
         // may be one that is not brought in. There is then no item to file.
         if (!isLocalCookie(item)) {
            stamp();
            return 1;
         }
      }
      handleFolderItemAddition(bin, item);
   } else if (endsWith(key, "moved") && isLocalCookie(item)) {
      const int32_t original = idOf(value, "original_parent_folder_id");
      const Cookie from = original > 0 ? binOfFolder(original) : Cookie();
      // The item joins the new bin before it leaves the old one. Either side may have no local
      // bin, and then only the other step is done.
      if (isLocalCookie(bin))
         handleFolderItemAddition(bin, item);
      if (isLocalCookie(from))
         handleFolderItemRemoval(from, item);
   }
   stamp();
   return 1;
}

} // namespace ZbSarn
