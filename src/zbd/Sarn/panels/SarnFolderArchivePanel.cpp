/*
 * Lets the user pick a destination space for a set of media-space folders and turns the choice
 * into one queued transfer job. The constructor builds a destination drop-down and a sub-folder
 * checkbox, then restores the last destination from the preferences. Each selection change runs
 * through the same check that guards the restored folder and the start of the job, so button state
 * and job agree on what is allowed. Starting a job requests the panel's deletion, and the
 * destructor stores the destination for next time.
 */
#include "zbd/Sarn/panels/SarnFolderArchivePanel.h"

#include "misc/ResourceStrings.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/Checkbox.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/EditorPreferences.h"
#include "zbd/Sarn/panels/SarnPanelSupport.h"
#include "zbd/Sarn/panels/SarnTransferPanels.h"
#include "zbd/Sarn/system/ServerJobQueue.h"
#include "zbd/Sarn/system/transfer/TransferJobs.h"
#include "zbd/Sarn/texts/SarnPanelTexts.h"

namespace {
const char kDestinationKey[] = "Sarn : last folder archive destination";
} // namespace

SarnFolderArchivePanel::InitArgs::InitArgs(iRemoteProjectSpace* space, const std::vector<MediaSpaceFolder>& folders)
   : StandardPanel::InitArgs(calcSize().x, calcSize().y), folders_(folders), space_(space)
{
}

// Static, because InitArgs needs the size before a panel exists. With a row of 20 and a gap of 4
// the user area asked for is 300 by 48.
XY<int> SarnFolderArchivePanel::calcSize()
{
   const int row = UifStd::getRowHeight();
   return StandardPanel::calcPanelSize(XY<int>(15 * row, 2 * row + 2 * UifStd::getRowGap()), 41, getDefaultBorder());
}

SarnFolderArchivePanel::SarnFolderArchivePanel(const InitArgs& args)
   : StandardPanel(args), folders_(args.folders_), space_(args.space_),
     filter_(new ZbSarn::ArchiveMediaSpaceFilter)
{
   setIdString("SarnFolderArchivePanel");
   const int row = UifStd::getRowHeight();
   const int gap = UifStd::getRowGap();
   setBorder(getDefaultBorder());
   addStandardWidgets(41);
   setTitle(resourceStrW(SarnPanelTexts::kArchiveFolders, 5));
   setResizable(false);

   const Zb::Rectangle<int> area = getUserArea();
   const int areaWidth = area.x1 - area.x0;
   // Two thirds of the whole panel width, not of the user area; the title gets what is left of the
   // user area, never below 0. A panel 330 wide with a 300 wide area gives 220 to the drop-down
   // and 80 to the title.
   const int dropWidth = width() * 2 / 3;
   DropDownMediaSpacesButton::InitArgs drop(space_, MediaSpaceFolder(),
                                            SarnPanels::callbackTo(this, &SarnFolderArchivePanel::handleMediaSpaceSelection),
                                            filter_, dropWidth, row);
   destination_ = createChild<TitledGlob<DropDownMediaSpacesButton>>(
      TitledGlob<DropDownMediaSpacesButton>::InitArgs(UIString(SarnPanelTexts::kImportTo), drop, areaWidth, row,
                                                      std::max(0, areaWidth - dropWidth)),
      Glob::UserTopLeft(0, 0));
   recursive_ = createChild<Checkbox>(GlobCreationInfo(areaWidth, row), Glob::Below(gap, destination_));
   recursive_->setLabel(UIString(SarnPanelTexts::kIncludeSubFolders));

   if (Button* doIt = getDoItButton())
      doIt->setCallback(SarnPanels::callbackTo(this, &SarnFolderArchivePanel::startArchiveJob));

   // A stored destination is taken only while it is still an allowed archive folder.
   const MediaSpaceFolder stored = MediaSpaceFolder::fromJSON(prefs().getPreference(kDestinationKey, L""));
   if (isAllowed(stored))
      destination_->getWidget()->setSelectedPath(stored);
   // Reads the selection back from the widget, so the button is also set correctly when no stored
   // folder was taken.
   updateButton(destination_->getWidget()->getSelectedPath());
}

SarnFolderArchivePanel::~SarnFolderArchivePanel()
{
   // Stores whatever is selected, allowed or not; the constructor checks it again on the next
   // opening.
   prefs().setPreference(kDestinationKey, destination_->getWidget()->getSelectedPath().asJSON());
}

void SarnFolderArchivePanel::resized()
{
   StandardPanel::resized();
   // A resize may come before the constructor has made the drop-down, hence the null test.
   if (destination_)
      destination_->resize(getUserArea().x1 - getUserArea().x0, destination_->height());
}

bool SarnFolderArchivePanel::isAllowed(const MediaSpaceFolder& folder) const
{
   if (folder.getUUID().empty())
      return false;
   // The space list is fetched anew on each call, and the first space with the folder's UUID
   // decides. A folder whose space is no longer listed is refused.
   for (const MountPointInfo& space : SarnPanels::mediaDrives(space_))
      if (space.args_.uuid_ == folder.getUUID())
         return filter_->isAllowed(space);
   return false;
}

void SarnFolderArchivePanel::updateButton(const MediaSpaceFolder& folder)
{
   if (Button* doIt = getDoItButton()) {
      doIt->setActive(isAllowed(folder));
      doIt->redraw();
   }
}

int SarnFolderArchivePanel::handleMediaSpaceSelection(const NotifyMsg&)
{
   updateButton(destination_->getWidget()->getSelectedPath());
   return 0;
}

int SarnFolderArchivePanel::startArchiveJob(const NotifyMsg&)
{
   const MediaSpaceFolder destination = destination_->getWidget()->getSelectedPath();
   // Nothing to archive, or nowhere allowed to put it: no job.
   if (folders_.empty() || !isAllowed(destination))
      return 0;
   ServerJobQueue::instance().queue(
      Zb::Ptr<iServerJob>(new ZbSarn::TransferFolderJob(folders_, destination, recursive_->getState())));
   // Comes after the job has been given its copies of the panel's state; the panel is not used
   // again here.
   GlobManager::requestDeletion(this);
   return 0;
}
