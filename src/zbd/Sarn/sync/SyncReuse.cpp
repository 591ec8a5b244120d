// Local items that come to stand for server items the server held already, and copies of
// server stills on the local import drive.

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "outside/editing/ConvertCookie.h"
#include "outside/editing/DocumentManager.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/EditingEngine.h"
#include "outside/editing/ExtIDMgr.h"
#include "outside/importexport/DiskManager.h"
#include "outside/importexport/MediaDrive.h"
#include "outside/media/SystemCache.h"
#include "outside/toolkit/Glib.h"
#include "outside/utility/AppPaths.h"
#include "outside/utility/FilespecUtils.h"
#include "outside/utility/LogBoth.h"
#include "zbd/Sarn/repository/LocalSync.h"
#include "zbd/Sarn/repository/MediaRepository.h"
#include "zbd/Sarn/repository/RepositorySearch.h"
#include "zbd/Sarn/repository/RepositoryPublisher.h"
#include "zbd/Sarn/repository/PublishRequests.h"
#include "zbd/Sarn/repository/RemoteProjectSpace.h"
#include "zbd/Sarn/repository/SpaceActions.h"
#include "zbd/Sarn/server/SarnClip.h"
#include "zbd/Sarn/server/SarnConversions.h"
#include "zbd/Sarn/server/SarnDocument.h"
#include "zbd/Sarn/server/SarnImage.h"
#include "zbd/Sarn/sync/SyncRequests.h"
#include "zbd/Sarn/texts/SarnTaskTexts.h"

#include <string>

namespace ZbSarn {

using eRemoteAssetType = iMediaFileRepository::eRemoteAssetType;
using enum iMediaFileRepository::eRemoteAssetType;

using namespace Publish;

namespace {

// Handed to EditModifier as the tag for the metadata change made below.
const WString kTag = L"Sarn";

// Whether the local item is the one the record was made from: the record's uuid gives its
// cookie.
bool sameItem(const Cookie& local, const Zb::Ptr<Asset>& record)
{
   // The cookie is built in the local item's own kind, so the comparison turns on the uuid and not
   // on a difference of kind. A null record or a null local cookie counts as a different item.
   return record && !local.isNull() && RepositorySearch::makeCookieForSarnItem(record, local.kind()) == local;
}

} // namespace

// Returns the edit to go on with: local itself, or the counterpart that takes its place. When the
// record cannot be fetched, joined to the remote project or opened locally, local comes back as it
// was, so the result is null only if local was.
EditPtr LocalSync::reuseExistingRemoteClip(const DatabaseID& id, EditPtr local)
{
   const Zb::Ptr<Clip> clip = MediaRepository::server().getClip(id, true);
   if (!clip) {
      LogBoth("reuseExistingRemoteClip: Failed to retrieve clip %d\n", int(id));
      return local;
   }
   // This comes before local is looked at, so the server clip joins the remote project even when
   // there is no local edit to match it with.
   if (!repository_.publisher().addClipToRemoteProject(id)) {
      LogBoth("reuseExistingRemoteClip: Failed to add clip to remote project\n");
      return local;
   }
   if (!local)
      return local;
   const Cookie cookie = local->getCookie();
   // Local already carries the record's identity, so no second item is needed. It is linked to the
   // server id and brought up to date in place: metadata, cues, start label and creation time.
   if (sameItem(cookie, clip)) {
      ExtIDMgr::associate(cookie, CompoundID::kProvider, clip->makePersistableID());
      EditModifier modifier(local, kTag);
      updateLocalMetadata(modifier, clip);
      createCuesForMarkers(cookie);
      local->addLabel(clip->getStartLabel(), true);
      local->setConfigValue("media_date",
                            LightweightString<char>(std::to_string(Conversions::makeLogTime(clip->getCreated())).c_str()));
      return local;
   }
   // The cookies differ, so the record has a local item of its own. That one is opened, and what
   // follows decides how it replaces local.
   const EditPtr counterpart = openLocalClip(clip).getEdit();
   if (!counterpart)
      return local;
   // An edit not yet imported can be replaced simply by returning the other one.
   if (!local->isImported())
      return counterpart;
   // An imported edit may already be in use, so the exchange is left to a deferred action and the
   // caller keeps local until it has run.
   defer(Zb::Ptr<iExecutableAction>(new ClipSwapAction(local, counterpart, clip->isPlaceholder())));
   return local;
}

// Follows the same path as the clip version, but collects the outcome in result instead of
// returning early, because the picture has to be fetched whichever edit is chosen.
EditPtr LocalSync::reuseExistingRemoteImage(const DatabaseID& id, EditPtr local)
{
   const Zb::Ptr<Image> image = MediaRepository::server().getImage(id, true);
   if (!image) {
      LogBoth("reuseExistingRemoteImage: Failed to retrieve image %d\n", int(id));
      return local;
   }
   if (!repository_.publisher().addImageToRemoteProject(id)) {
      LogBoth("reuseExistingRemoteImage: Failed to add image to remote project\n");
      return local;
   }
   if (!local)
      return local;
   EditPtr result = local;
   if (sameItem(local->getCookie(), image)) {
      ExtIDMgr::associate(local->getCookie(), CompoundID::kProvider, image->makePersistableID());
   } else if (const EditPtr counterpart = openLocalClip(image).getEdit()) {
      if (!local->isImported())
         result = counterpart;
      else
         defer(Zb::Ptr<iExecutableAction>(new ClipSwapAction(local, counterpart, false)));
   }
   // Reached both for a matching item and for a differing one. With a deferred swap, result is
   // still local at this point.
   downloadImage(result, LoggerHandle());
   return result;
}

// Same three outcomes as for clips: link in place, replace at once, or swap later. A document that
// already matches gets its server id and nothing more.
Zb::Ptr<::Document> LocalSync::reuseExistingRemoteDocument(const DatabaseID& id, Zb::Ptr<::Document> local)
{
   const Zb::Ptr<Document> document = MediaRepository::server().getDocument(id, true);
   if (!document) {
      LogBoth("reuseExistingRemoteDocument: Failed to retrieve document %d\n", int(id));
      return local;
   }
   if (!repository_.publisher().addDocumentToRemoteProject(id)) {
      LogBoth("reuseExistingRemoteDocument: Failed to add document to remote project\n");
      return local;
   }
   if (!local)
      return local;
   if (sameItem(local->getCookie(), document)) {
      ExtIDMgr::associate(local->getCookie(), CompoundID::kProvider, document->makePersistableID());
      return local;
   }
   const ContainerModifier<::Document> counterpart = openLocalDocument(document);
   if (!counterpart)
      return local;
   // A document not yet taken into the project is simply replaced; one that is gets swapped
   // on the user-interface thread.
   if (!local->isImported())
      return Zb::Ptr<::Document>(counterpart.get());
   defer(Zb::Ptr<iExecutableAction>(new DocumentSwapAction(local, Zb::Ptr<::Document>(counterpart.get()))));
   return local;
}

// Works in two passes: the first finds a source file for each still that lacks one, the second
// copies. The total is thus known before the first copy, and progress can be shown as "(1/3)",
// "(2/3)" and so on.
void LocalSync::downloadImages(const std::vector<Cookie>& cookies, const LoggerHandle& log) const
{
   // No handle is no drive.
   const Zb::Ptr<iDiskDrive> disk = DiskManager::getDriveForTask("import", true);
   if (!disk)
      return;
   MediaDrive drive(disk);
   if (!drive.prepareForMedia())
      return;
   SystemCache* cache = SystemCache::instance();
   iFileManager* files = OS()->fileMgr();
   // Null when the repository is not a RemoteProjectSpace; the thumbnail folder is then the one
   // place searched.
   const Zb::Ptr<RemoteProjectSpace> space = Zb::dynamicCast<RemoteProjectSpace>(Zb::Ptr<iObject>(&repository_));
   std::vector<std::pair<Cookie, WString>> pairs;
   for (const Cookie& cookie : cookies) {
      const EditPtr edit = EditManager::openEdit(cookie);
      if (!edit)
         continue;
      // The cache files media under the video cookie, not the edit's, so this form is used for the
      // lookup and for the later entry.
      const Cookie video = convertCookie(cookie, Cookie::eVideoMedia, 0xff);
      const WString extension = fromUTF8(edit->getConfig().read<LightweightString<char>>("video_cookie_ext"));
      if (const Zb::Ptr<FsysDirectoryEntry> entry = cache->findEntryForCookie(video)) {
         if (!files->isVirtual(entry->getPhysicalFilename(false)))
            continue; // a real file is there already
         // The entry stands for a virtual file, so it is dropped to make room for the real copy.
         cache->setEntry(video, Zb::Ptr<FsysDirectoryEntry>());
      }
      // The thumbnail is named by the item's uuid: with extension "jpg" it is "<uuid>.jpg",
      // without one the bare uuid. An empty path is treated like a missing file.
      WString source = joinPathsWithin(repository_.thumbnailFolder_, uuidOf(cookie) + (extension.empty() ? WString() : WString(L".") + extension));
      if (source.empty() || !files->fileExists(source)) {
         source = WString();
         // Falls back on the first location the project space reports. It is not tested here; a
         // bad one shows up as a failed copy below. A still with no source at all is left out of
         // the count.
         if (space)
            for (const WString& location : space->getFileLocations(cookie, 0)) {
               source = location;
               break;
            }
      }
      if (!source.empty())
         pairs.emplace_back(video, source);
   }
   for (size_t k = 0; k < pairs.size(); ++k) {
      const auto& [video, source] = pairs[k];
      log.write(resourceStrW(SarnTaskTexts::kDownloading) + L" : " + Sync::lastPiece(source) + L" (" + Zb::WStringFromAscii(std::to_string(k + 1).c_str()) +
                   L"/" + Zb::WStringFromAscii(std::to_string(pairs.size()).c_str()) + L")",
                0);
      // The copy is named by the still's cookie alone.
      const WString extension = getExtension(source);
      // The extension comes from the file actually found, not from the edit's configuration, since
      // the fallback location may hold another format.
      const WString target = joinPathsWithin(drive.getLocation(0), video.asWString() + (extension.empty() ? WString() : WString(L".") + extension));
      // One failed copy is logged and passed over; the remaining stills are still tried, and the
      // cache gets no entry for a file that was not written.
      if (target.empty() || files->copyFile(source, target, false, iFileManager::ProgressCallback()) != 0) {
         log.write(resourceStrW(SarnTaskTexts::kPictureNotCopied), iTaskLog::eError);
         continue;
      }
      // Set after the copy has succeeded, so the cache does not name a file before it is there.
      // The open edit is then told that its media changed.
      cache->setEntry(video, Zb::Ptr<FsysDirectoryEntry>(new FsysDirectoryEntry(target, false)));
      if (const EditPtr edit = EditManager::openEdit(convertCookie(video, Cookie::eEdit, 0xff)))
         addModification(edit, EditModification(EditModification::eMediaStatusChange), true);
   }
}

void LocalSync::downloadImages(const std::vector<RemoteAsset>& assets, const LoggerHandle& logger) const
{
   std::vector<Cookie> cookies;
   // Other asset types are dropped here, because the cookie version treats whatever it gets as a
   // still.
   for (const RemoteAsset& asset : assets)
      if (asset.type_ == eImage)
         cookies.push_back(repository_.findLocalItem(asset));
   downloadImages(cookies, logger);
}

// Forwards to LocalSync, which holds the rules on which document comes back.
Zb::Ptr<::Document> MediaRepository::reuseExistingRemoteDocument(const DatabaseID& id, Zb::Ptr<::Document> local)
{
   return local_->reuseExistingRemoteDocument(id, local);
}

} // namespace ZbSarn
