#include "zbd/Sarn/repository/SpaceActions.h"

#include "misc/ResourceStrings.h"
#include "outside/editing/DocumentManager.h"
#include "outside/editing/EditInfo.h"
#include "outside/editing/ExtIDMgr.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/MessageBase.h"
#include "zbd/Sarn/assets/SarnClip.h"
#include "zbd/Sarn/assets/SarnDocument.h"
#include "zbd/Sarn/panels/SarnRestorePanels.h"
#include "zbd/Sarn/panels/ServerLogPanel.h"
#include "zbd/Sarn/repository/MediaRepository.h"
#include "zbd/Sarn/server/SarnServer.h"
#include "zbd/Sarn/system/AutomationJobs.h"

namespace ZbSarn {

namespace {

const ResId kAutomationCategory = 13794;

bool isSequence(const Cookie& item)
{
   return item.kind() == 'E' && EditInfo(item).getLogType() == 2;
}

std::vector<MountPointInfo> mediaDrives(iRemoteProjectSpace* space)
{
   const auto* repository = dynamic_cast<const MediaRepository*>(space);
   return repository ? repository->getMediaDrives() : std::vector<MountPointInfo>();
}

} // namespace

// --- Automation ---

void AutomationActionBase::execute()
{
   const Zb::Ptr<iServerJob> job = createJob();
   if (!job)
      return;
   ServerJobQueue::instance().queue(job);
   StatusMessage::make(UIString(resourceStrW(13791)));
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
   const std::vector<MountPointInfo> drives = mediaDrives(space);
   for (iRemoteProjectSpace::AssetInstance& asset : assets_) {
      const MediaSpaceFolder folder = MediaSpaceFolder::fromPath(asset.path_);
      if (folder.getUUID().empty())
         continue;
      for (const MountPointInfo& drive : drives)
         if (drive.args_.uuid_ == folder.getUUID()) {
            if (drive.accessibility_ == MountPointInfo::eOnline)
               asset.path_ = LightweightString<wchar_t>();
            break;
         }
   }
   bool anyRange = false;
   for (const iRemoteProjectSpace::AssetInstance& asset : assets_)
      anyRange = anyRange || asset.hasRange();
   for (const iRemoteProjectSpace::AssetInstance& asset : assets_) {
      if (isSequence(asset.cookie_)) {
         active_ = true;
         return;
      }
      if (asset.cookie_.kind() == 'G' || !space_)
         continue;
      if (space_->getFileLocations(asset.cookie_, MountPointInfo::eNearline).empty() &&
          space_->getFileLocations(asset.cookie_, MountPointInfo::eArchive).empty())
         continue;
      active_ = type_ == eFullRestore || anyRange;
      return;
   }
}

LightweightString<wchar_t> RestoreAction::getName() const
{
   const bool plural = assets_.size() > 1 || (assets_.size() == 1 && isSequence(assets_.front().cookie_));
   if (plural)
      return ellipsisResourceStrW(type_ == eFullRestore ? 14302 : 14303);
   return ellipsisResourceStrW(type_ == eFullRestore ? 14304 : 14305);
}

LightweightString<wchar_t> RestoreAction::getCategory() const
{
   return resourceStrW(11015);
}

void RestoreAction::execute()
{
   bool online = false;
   for (const MountPointInfo& drive : mediaDrives(space_))
      online = online || drive.accessibility_ == MountPointInfo::eOnline;
   if (!online) {
      makeMessage(UIString(resourceStrW(13964)));
      return;
   }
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
   for (const iRemoteProjectSpace::AssetInstance& asset : assets) {
      const Cookie& item = asset.cookie_;
      if (item.kind() == 'D') {
         const Zb::Ptr<::Document> document = DocumentManager::getDocument(item);
         const LightweightString<wchar_t> remote = ExtIDMgr::getAssociatedID(item, CompoundID::kProvider);
         if (document && !remote.empty() && space_ && !space_->getFileLocations(item, 0).empty())
            items_.push_back(TypedAssetID(iMediaFileRepository::eFile, DatabaseID(CompoundID::getComponent(remote, L"id"))));
      } else if (item.kind() == 'E') {
         const EditInfo info(item);
         if ((info.getLogType() != 1 && info.getLogType() != 1024) || (info.getFlags() & EditInfo::eImage))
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
   return resourceStrW(14093);
}

void RescanAction::execute()
{
   for (const Zb::Ptr<Asset>& asset : MediaRepository::server().getItems(items_, true)) {
      if (const Zb::Ptr<Clip> clip = Zb::dynamicCast<Clip>(asset))
         ServerJobQueue::instance().queue(Zb::Ptr<iServerJob>(new ScanAssetJob(clip, ScanJobBase::eNormal)));
      else if (const Zb::Ptr<Document> document = Zb::dynamicCast<Document>(asset))
         ServerJobQueue::instance().queue(Zb::Ptr<iServerJob>(new ScanAssetJob(document, ScanJobBase::eNormal)));
   }
   StatusMessage::make(UIString(resourceStrW(13750)));
}

// --- Archive, folders, scans, server log ---

LightweightString<wchar_t> ArchiveAction::getName() const
{
   return ellipsisResourceStrW(10084);
}

LightweightString<wchar_t> ArchiveAction::getCategory() const
{
   return resourceStrW(11015);
}

void MediaSpaceFolderArchiveAction::execute()
{
   GlobManager::createModal<SarnFolderArchivePanel>(SarnFolderArchivePanel::InitArgs(space_, folders_), Glob::Centre(0, 0, 2));
}

LightweightString<wchar_t> MediaSpaceFolderArchiveAction::getName() const
{
   return ellipsisResourceStrW(10084);
}

LightweightString<wchar_t> MediaSpaceFolderArchiveAction::getCategory() const
{
   return resourceStrW(13043);
}

void MediaSpaceScanAction::execute()
{
   for (const MediaSpaceFolder& folder : folders_)
      ServerJobQueue::instance().queue(Zb::Ptr<iServerJob>(new ScanMediaSpaceJob(folder, type_)));
}

LightweightString<wchar_t> MediaSpaceScanAction::getCategory() const
{
   return resourceStrW(13742);
}

void RevealServerLogAction::execute()
{
   server_.setRecordMask(31);
   ServerLogPanel::create(server_);
}

LightweightString<wchar_t> RevealServerLogAction::getCategory() const
{
   return resourceStrW(13997);
}

} // namespace ZbSarn
