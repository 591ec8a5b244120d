/*
 * Carries out the commands offered on a selection: automation, restore, rescan, archive, media
 * space scans, the server log and swaps of one local item for another. Automation and scan
 * commands turn the selection into jobs and hand them to the shared ServerJobQueue. Restore and
 * archive open modal panels that receive the space and the selection; restore and asset archive
 * first check that a suitable drive exists. The swaps instead work directly on local bins, edits
 * and documents, under one modification tag. They check that the replacement is usable first and
 * delete the old item only after the references to it have been moved.
 */
#include "zbd/Sarn/repository/SpaceActions.h"

#include "misc/ResourceStrings.h"
#include "outside/editing/BinManager.h"
#include "outside/editing/BinUtils.h"
#include "outside/editing/Cel.h"
#include "outside/editing/ContainerModifier.h"
#include "outside/editing/ConvertCookie.h"
#include "outside/editing/DocumentManager.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/EditingEngine.h"
#include "outside/editing/ProjectFilterManager.h"
#include "outside/editing/Vob.h"
#include "outside/editing/VobManager.h"
#include "outside/media/PlayFileCache.h"
#include "outside/media/SampleCache.h"
#include "outside/media/Vidplay.h"
#include "outside/utility/LogBoth.h"
#include "outside/editing/EditInfo.h"
#include "outside/editing/ExtIDMgr.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/MessageBase.h"
#include "zbd/Sarn/panels/SarnRestorePanels.h"
#include "zbd/Sarn/panels/ServerLogPanel.h"
#include "zbd/Sarn/repository/MediaRepository.h"
#include "zbd/Sarn/server/SarnClip.h"
#include "zbd/Sarn/server/SarnDocument.h"
#include "zbd/Sarn/server/SarnServer.h"
#include "zbd/Sarn/system/AutomationJobs.h"
#include "zbd/Sarn/texts/SarnTaskTexts.h"

namespace ZbSarn {

namespace {

const ResId kAutomationCategory = SarnTaskTexts::kAutomation;

// The kind is tested first, so EditInfo is built only for cookies that are edits.
bool isSequence(const Cookie& item)
{
   return item.kind() == Cookie::eEdit && EditInfo(item).getLogType() == eLogSequence;
}

// The drives come from MediaRepository, not from the space interface, hence the cast. A null space
// or another kind of space gives an empty list, which the restore and archive commands treat as
// having no suitable drive.
std::vector<MountPointInfo> mediaDrives(iRemoteProjectSpace* space)
{
   const auto* repository = dynamic_cast<const MediaRepository*>(space);
   return repository ? repository->getMediaDrives() : std::vector<MountPointInfo>();
}

} // namespace

// --- Automation ---

void AutomationActionBase::execute()
{
   // The derived action decides which job carries the template and its selection. A null job ends
   // the command here, with nothing queued and no status message.
   const Zb::Ptr<iServerJob> job = createJob();
   if (!job)
      return;
   ServerJobQueue::instance().queue(job);
   StatusMessage::make(UIString(resourceStrW(SarnTaskTexts::kJobQueued)));
}

LightweightString<wchar_t> AutomationActionBase::getCategory() const
{
   return resourceStrW(kAutomationCategory);
}

Zb::Ptr<iServerJob> AssetAutomationAction::createJob() const
{
   return Zb::Ptr<iServerJob>(new AssetAutomationJob(template_, assets_));
}

Zb::Ptr<iServerJob> MarkerAutomationAction::createJob() const
{
   return Zb::Ptr<iServerJob>(new MarkerAutomationJob(template_, item_, cues_));
}

Zb::Ptr<iServerJob> ProjectAutomationAction::createJob() const
{
   return Zb::Ptr<iServerJob>(new ProjectAutomationJob(template_, projects_));
}

Zb::Ptr<iServerJob> MediaSpaceAutomationAction::createJob() const
{
   return Zb::Ptr<iServerJob>(new MediaSpaceAutomationJob(template_, folders_));
}

// --- Restore ---

RestoreAction::RestoreAction(iRemoteProjectSpace* space, const std::vector<iRemoteProjectSpace::AssetInstance>& assets,
                             eRestoreType type)
   : assets_(assets), space_(space), type_(type)
{
   // Works on the action's own copy of the assets. An asset whose path lies in a media space that
   // is online now has its path cleared; other paths stay as given. For example, with one asset on
   // an online space and one on a nearline space, only the second keeps its path.
   const std::vector<MountPointInfo> drives = mediaDrives(space);
   for (iRemoteProjectSpace::AssetInstance& asset : assets_) {
      const MediaSpaceFolder folder = MediaSpaceFolder::fromPath(asset.path_);
      // A path that yields no media space id cannot be matched to a drive, so it is left
      // untouched.
      if (folder.getUUID().empty())
         continue;
      for (const MountPointInfo& drive : drives)
         if (drive.args_.uuid_ == folder.getUUID()) {
            // The first drive with the folder's id settles the matter, whether or not it is
            // online, and the search stops there.
            if (drive.accessibility_ == MountPointInfo::eOnline)
               asset.path_ = LightweightString<wchar_t>();
            break;
         }
   }
   // Collected over the whole selection before the next loop, because that loop stops at the first
   // asset that decides, while the range may belong to a later one.
   bool anyRange = false;
   for (const iRemoteProjectSpace::AssetInstance& asset : assets_)
      anyRange = anyRange || asset.hasRange();
   for (const iRemoteProjectSpace::AssetInstance& asset : assets_) {
      // A sequence enables the action at once, for both restore types, with no check of file
      // locations or ranges.
      if (isSequence(asset.cookie_)) {
         active_ = true;
         return;
      }
      // Bins are passed over, and without a space there is nobody to ask for locations.
      if (asset.cookie_.kind() == Cookie::eBin || !space_)
         continue;
      // One nearline or archive location is enough; an asset with neither is skipped and the next
      // one is tried.
      if (space_->getFileLocations(asset.cookie_, MountPointInfo::eNearline).empty() &&
          space_->getFileLocations(asset.cookie_, MountPointInfo::eArchive).empty())
         continue;
      // The first asset with such a location decides. A full restore is then active; a partial one
      // needs a range somewhere in the selection. Two archived clips of which only the second has
      // a range therefore enable both types, and two without ranges only the full restore.
      active_ = type_ == eFullRestore || anyRange;
      return;
   }
}

LightweightString<wchar_t> RestoreAction::getName() const
{
   // A single sequence takes the plural wording too, as does any selection of two or more; one
   // clip gets the singular.
   const bool plural = assets_.size() > 1 || (assets_.size() == 1 && isSequence(assets_.front().cookie_));
   if (plural)
      return ellipsisResourceStrW(type_ == eFullRestore ? SarnTaskTexts::kRestoreAll : SarnTaskTexts::kRestorePartsOfAll);
   return ellipsisResourceStrW(type_ == eFullRestore ? SarnTaskTexts::kRestore : SarnTaskTexts::kRestorePart);
}

LightweightString<wchar_t> RestoreAction::getCategory() const
{
   return resourceStrW(SarnTaskTexts::kRestoringAProject);
}

void RestoreAction::execute()
{
   bool online = false;
   // The drives are read again here, since their state may have changed after the constructor
   // looked at them. Restoring needs at least one online space as its destination.
   for (const MountPointInfo& drive : mediaDrives(space_))
      online = online || drive.accessibility_ == MountPointInfo::eOnline;
   if (!online) {
      makeMessage(UIString(resourceStrW(SarnTaskTexts::kNoOnlineSpace)));
      return;
   }
   // Either panel gets the assets as the constructor left them, with the paths on online spaces
   // already cleared.
   const GlobPlacement centre = Glob::Centre(0, 0, 2);
   if (type_ == ePartialRestore)
      GlobManager::createModal<SarnPartialRestorePanel>(SarnPartialRestorePanel::InitArgs(space_, assets_), centre);
   else
      GlobManager::createModal<SarnRestorePanel>(SarnRestorePanel::InitArgs(space_, assets_), centre);
}

// --- Rescan ---

RescanAction::RescanAction(iRemoteProjectSpace* space, const std::vector<iRemoteProjectSpace::AssetInstance>& assets)
   : space_(space)
{
   // Keeps only items that can be rescanned: those with a server id and at least one file
   // location. The rest of the selection is dropped silently.
   for (const iRemoteProjectSpace::AssetInstance& asset : assets) {
      const Cookie& item = asset.cookie_;
      if (item.kind() == Cookie::eDocument) {
         const Zb::Ptr<::Document> document = DocumentManager::getDocument(item);
         const LightweightString<wchar_t> remote = ExtIDMgr::getAssociatedID(item, CompoundID::kProvider);
         // Documents are addressed on the server as files, whereas the edits below are addressed
         // as clips, so the two branches build differently typed ids.
         if (document && !remote.empty() && space_ && !space_->getFileLocations(item, 0).empty())
            items_.push_back(TypedAssetID(iMediaFileRepository::eFile, DatabaseID(CompoundID::getComponent(remote, L"id"))));
      } else if (item.kind() == Cookie::eEdit) {
         const EditInfo info(item);
         // Among edits, only clip and document logs qualify, and those flagged as images are left
         // out even then. Sequences drop out here as well.
         if ((info.getLogType() != eLogClip && info.getLogType() != eLogDocument) || (info.getFlags() & EditInfo::eImage))
            continue;
         const LightweightString<wchar_t> id =
            CompoundID::getComponent(ExtIDMgr::getAssociatedID(item, CompoundID::kProvider), L"id");
         if (!id.empty() && space_ && !space_->getFileLocations(item, 0).empty())
            items_.push_back(TypedAssetID(iMediaFileRepository::eClip, DatabaseID(id)));
      }
   }
}

LightweightString<wchar_t> RescanAction::getName() const
{
   return resourceStrW(SarnTaskTexts::kRescan);
}

void RescanAction::execute()
{
   // The stored ids are resolved to server objects only now, when the command runs. The casts pick
   // out clips and documents, each getting a scan job of its own; an asset of another type is
   // ignored.
   for (const Zb::Ptr<Asset>& asset : MediaRepository::server().getItems(items_, true)) {
      if (const Zb::Ptr<Clip> clip = Zb::dynamicCast<Clip>(asset))
         ServerJobQueue::instance().queue(Zb::Ptr<iServerJob>(new ScanAssetJob(clip, ScanJobBase::eNormal)));
      else if (const Zb::Ptr<Document> document = Zb::dynamicCast<Document>(asset))
         ServerJobQueue::instance().queue(Zb::Ptr<iServerJob>(new ScanAssetJob(document, ScanJobBase::eNormal)));
   }
   StatusMessage::make(UIString(resourceStrW(SarnTaskTexts::kScanQueued)));
}

// --- Archive, folders, scans, server log ---

void ArchiveAction::execute()
{
   bool archive = false;
   // Either a nearline or an archive space will do as a destination; with neither, the person gets
   // a message and no panel opens.
   for (const MountPointInfo& drive : mediaDrives(space_))
      archive = archive || drive.accessibility_ == MountPointInfo::eNearline || drive.accessibility_ == MountPointInfo::eArchive;
   if (!archive) {
      makeMessage(UIString(resourceStrW(SarnTaskTexts::kNoNearlineSpace)));
      return;
   }
   GlobManager::createModal<SarnArchivePanel>(SarnArchivePanel::InitArgs(space_, assets_), Glob::Centre(0, 0, 2));
}

LightweightString<wchar_t> ArchiveAction::getName() const
{
   return ellipsisResourceStrW(SarnTaskTexts::kArchiveTransfer);
}

LightweightString<wchar_t> ArchiveAction::getCategory() const
{
   return LightweightString<wchar_t>();
}

bool ArchiveAction::isActive() const
{
   // One asset that is not a bin and has an online file is enough to enable the action, even if
   // the rest have none.
   for (const iRemoteProjectSpace::AssetInstance& asset : assets_)
      if (asset.cookie_.kind() != Cookie::eBin && space_ &&
          !space_->getFileLocations(asset.cookie_, MountPointInfo::eOnline).empty())
         return true;
   return false;
}

void MediaSpaceFolderArchiveAction::execute()
{
   GlobManager::createModal<SarnFolderArchivePanel>(SarnFolderArchivePanel::InitArgs(space_, folders_), Glob::Centre(0, 0, 2));
}

LightweightString<wchar_t> MediaSpaceFolderArchiveAction::getName() const
{
   return ellipsisResourceStrW(SarnTaskTexts::kArchive);
}

LightweightString<wchar_t> MediaSpaceFolderArchiveAction::getCategory() const
{
   return resourceStrW(SarnTaskTexts::kMedia);
}

void MediaSpaceScanAction::execute()
{
   // Each selected folder becomes a separate job, all with the scan type this action was made
   // with.
   for (const MediaSpaceFolder& folder : folders_)
      ServerJobQueue::instance().queue(Zb::Ptr<iServerJob>(new ScanMediaSpaceJob(folder, type_)));
}

LightweightString<wchar_t> MediaSpaceScanAction::getCategory() const
{
   return resourceStrW(SarnTaskTexts::kScan);
}

void RevealServerLogAction::execute()
{
   server_.setRecordMask(31);
   ServerLogPanel::create(server_);
}

LightweightString<wchar_t> RevealServerLogAction::getCategory() const
{
   return resourceStrW(SarnTaskTexts::kShowServerLog);
}

} // namespace ZbSarn

// --- Swaps ---

namespace {

const wchar_t kSarnTag[] = L"Sarn";

} // namespace

// Puts the new item in the old one's place in every bin that lists the old one. Clip and document
// swaps share it, and both call it while the old item still exists.
void AssetSwapActionBase::fixBins(const Cookie& oldItem, const Cookie& newItem)
{
   BinManager* bins = BinManager::instance();
   for (const Zb::Ptr<BinData>& summary : bins->getAllBins()) {
      // Empty bins are ruled out from the summary, before the bin's full data is requested.
      if (!summary || summary->numItems(0) == 0)
         continue;
      const Zb::Ptr<BinData> bin = bins->getData(summary->getID());
      if (!bin || bin->find(oldItem) < 0)
         continue;
      ContainerModifier<BinData> modifier(bin, kSarnTag);
      // A bin that already lists the new item only loses the old one; replacing there would list
      // the new item twice.
      if (bin->find(newItem) >= 0)
         bin->remove(oldItem);
      else
         bin->replace(oldItem, newItem);
      // The bin's listeners hear of it under the tag, so publishing leaves it alone.
      bins->issueNotification(NotifyMsg(Zb::Ptr<iObject>(new ContainerManagerBase::Modification<BinData>(
                                 bin, ContainerBase::Modifications(ContainerBase::Modifications::eItems), "Sarn"))),
                              NotifyMsgTypeDictionary::instance().generalType());
   }
}

void ClipSwapAction::execute()
{
   // Swapping a clip with itself must stop here, as the last step would otherwise delete the very
   // clip being kept.
   if (!oldEdit_ || !newEdit_ || oldEdit_->getCookie() == newEdit_->getCookie())
      return;
   const Cookie oldCookie = oldEdit_->getCookie();
   const Cookie newCookie = newEdit_->getCookie();
   Glib::UpdateDeferrer deferrer(nullptr);
   // The new clip must be in place before anything is pointed at it.
   EditModifier replacement(EditManager::openEdit(newCookie), kSarnTag);
   if (!replacement) {
      LogBoth("ClipSwapAction : clip %s cannot be opened, %s kept\n", newCookie.asString().c_str(), oldCookie.asString().c_str());
      return;
   }
   // The cached pictures and sound of the old clip are flushed before its media files are renamed.
   // The move comes before any view, bin or edit is changed, so a failure can simply return with
   // all references still on the old clip.
   if (moveMedia_) {
      Vidplay::flushCache(oldCookie, 3);
      Aud::SampleCache::Shared()->flushReferences(oldCookie);
      if (!PlayFileCache::renameMediaFiles(oldCookie, newCookie)) {
         LogBoth("ClipSwapAction : the media of %s cannot be moved to %s, nothing swapped\n", oldCookie.asString().c_str(),
                 newCookie.asString().c_str());
         return;
      }
   }
   for (const Zb::Ptr<Vob>& view : VobManager::getAllVobs(oldCookie))
      view->setEdit(replacement.getEdit(), true);
   fixBins(oldCookie, newCookie);
   // Sequences and subclips hold events that refer to the old clip, so both groups are repointed
   // before it is deleted.
   if (const Zb::Ptr<BinData> sequences = ProjectFilterManager::instance()->getFilterResults(LogsFilter::getBinID(eLogSequence)))
      for (uint32_t i = 0; i < sequences->numItems(0); ++i)
         fixEditRefs(sequences->getItem(i).cookie);
   for (const Cookie& subclip : BinUtils::findSubClips(oldCookie))
      fixEditRefs(subclip);
   replacement->setImported(true);
   // Last: until here the old clip is what everything falls back on.
   EditManager::deleteEditFileAndBackups(oldCookie, "Sarn", 1);
}

// Repoints the events of one edit from the old clip to the new one. Returns true only when an
// event was changed; an edit that cannot be opened is left as it is and gives false.
bool ClipSwapAction::fixEditRefs(const Cookie& cookie) const
{
   EditModifier modifier(EditManager::openEdit(cookie), kSarnTag);
   if (!modifier)
      return false;
   const Cookie oldCookie = oldEdit_->getCookie();
   const Cookie newCookie = newEdit_->getCookie();
   bool changed = false;
   for (const int32_t type : {eChanVideo, eChanAudio})
      for (int32_t channel = modifier->getFirstChan(type, 0xf); channel != 0x8000;
           channel = modifier->getNextChan(channel, type, 0xf))
         for (ce_handle event = modifier->get_edit_cel_p(channel).get_start_ceh(); event.valid(); event = event.get_next_ceh(1)) {
            // The strip may refer to the clip through a cookie of another kind, so it is converted
            // to the edit kind for the comparison only. If the old clip is number 17 and the new
            // one 42, a matching strip keeps its kind and gets number 42.
            const Cookie strip = event.get_strip_cookie();
            if (convertCookie(strip, Cookie::eEdit, 0xff) != oldCookie)
               continue;
            // The event keeps its own kind of reference to the material.
            event.set_strip_cookie(Cookie(strip.kind(), newCookie.number()));
            changed = true;
         }
   // One modification is recorded for the whole edit however many events changed, and none when
   // nothing matched.
   if (changed)
      addModification(modifier.getEdit(), EditModification(EditModification::eKind(2)), true);
   return changed;
}

void DocumentSwapAction::execute()
{
   if (!oldDocument_ || !newDocument_ || oldDocument_->getCookie() == newDocument_->getCookie())
      return;
   // The old document goes only when the new one is the project's.
   if (!DocumentManager::exists(newDocument_->getCookie())) {
      LogBoth("DocumentSwapAction : document %s is not in the project, %s kept\n", newDocument_->getCookie().asString().c_str(),
              oldDocument_->getCookie().asString().c_str());
      return;
   }
   Glib::UpdateDeferrer deferrer(nullptr);
   // Bins are repointed while both documents exist; only then is the old one destroyed and the new
   // one marked imported.
   fixBins(oldDocument_->getCookie(), newDocument_->getCookie());
   DocumentManager::destroy(oldDocument_, "Sarn");
   ContainerModifier<::Document> modifier(newDocument_, kSarnTag);
   modifier->setImported(true);
}
