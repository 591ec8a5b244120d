/*
 * Works out which stretches of server clips a selection uses and queues a job that restores just
 * those. Selected edits go through buildRegions twice: at construction with no handle, to fill the
 * table, and on the action button with the handle from the box, to make the transfer items. The
 * table reads its rows back from the panel through the iTableAdaptor methods, so the region list
 * has to exist before the table does. Destination and handle are read from the preferences at
 * construction and written back by the destructor.
 */
#include "zbd/Sarn/panels/SarnPartialRestorePanel.h"

#include "misc/ResourceStrings.h"
#include "outside/editing/Edit.h"
#include "outside/editing/EditInfo.h"
#include "outside/editorpanels/CueDescriptionPanel.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/MessageBase.h"
#include "outside/toolkit/TableWidget.h"
#include "outside/toolkit/TitledComboBox.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/StringConversion.h"
#include "zbd/Sarn/panels/SarnPanelSupport.h"
#include "zbd/Sarn/panels/SarnTransferPanels.h"
#include "zbd/Sarn/system/ServerJobQueue.h"
#include "zbd/Sarn/system/transfer/PartialTransferJob.h"
#include "zbd/Sarn/system/transfer/TransferJobs.h"
#include "zbd/Sarn/texts/SarnPanelTexts.h"
#include "zbd/Sarn/texts/SarnTaskTexts.h"

namespace {

const char kDestinationKey[] = "Sarn : partial restore destination";
const char kHandleKey[] = "Sarn : partial restore handle";

// Tells edits that are restored by their own marks from those that buildRegions searches for the
// clips they use.
bool isClip(const Cookie& cookie)
{
   const int type = int(EditInfo(cookie).getLogType());
   return type == 1 || type == 1024;
}

} // namespace

SarnPartialRestorePanel::InitArgs::InitArgs(iRemoteProjectSpace* space, const std::vector<iRemoteProjectSpace::AssetInstance>& assets)
   : StandardPanel::InitArgs(calcSize().x, calcSize().y), assets_(assets), space_(space)
{
}

// With a row of 20 this asks for a user area of 420 by 300. Static, so InitArgs can call it before
// the panel exists.
XY<int> SarnPartialRestorePanel::calcSize()
{
   const int row = UifStd::getRowHeight();
   return StandardPanel::calcPanelSize(XY<int>(21 * row, 15 * row), 40, getDefaultBorder());
}

SarnPartialRestorePanel::SarnPartialRestorePanel(const InitArgs& args)
   : StandardPanel(args), assetInstances_(args.assets_), space_(args.space_)
{
   setIdString("SarnPartialRestorePanel");
   // Must precede the creation of the table, which is handed this panel as its adaptor and takes
   // its row count from regions_.
   regions_ = buildRegions(assetInstances_, 0.0);
   const int row = UifStd::getRowHeight();
   const int gap = UifStd::getRowGap();
   setBorder(getDefaultBorder());
   addStandardWidgets(41);
   setResizable(true);
   setTitle(resourceStrW(SarnPanelTexts::kPartialRestore, 5));

   const Zb::Rectangle<int> area = getUserArea();
   const int areaWidth = area.x1 - area.x0;
   // Leaves two rows and three gaps below the table for the destination and the handle box, the
   // same amount that resized() reserves.
   table_ = createChild<TableWidget>(TableWidget::InitArgs(this, areaWidth, area.y1 - area.y0 - 2 * row - 3 * gap, 0, 0),
                                     Glob::UserTopLeft(0, 0));
   table_->setHighlightFlags(0);

   // Shared by the drop-down and the check of the stored destination below, so both accept the
   // same spaces.
   const Zb::Ptr<MediaSpacesTreeView::iMediaSpaceFilter> filter(new RestoreMediaSpaceFilter);
   const int dropWidth = width() * 2 / 3;
   DropDownMediaSpacesButton::InitArgs drop(space_, MediaSpaceFolder(), WidgetCallback(), filter, dropWidth, row);
   destination_ = createChild<TitledGlob<DropDownMediaSpacesButton>>(
      TitledGlob<DropDownMediaSpacesButton>::InitArgs(UIString(SarnPanelTexts::kImportTo), drop, areaWidth, row,
                                                      std::max(0, areaWidth - dropWidth)),
      Glob::Below(gap, table_));

   SarnPanels::labelDoIt(*this, UIString(SarnTaskTexts::kStart));
   if (Button* doIt = getDoItButton()) {
      doIt->setCallback(SarnPanels::callbackTo(this, &SarnPartialRestorePanel::handleDoIt));
   }
   // An empty folder is a real choice here, shown under its own label, so the action button needs
   // no destination check.
   destination_->getWidget()->setCustomLocations({{MediaSpaceFolder(), UIString(SarnPanelTexts::kWhereItWas)}});

   std::vector<UIString> handles;
   // Ready-made choices only; the box also takes typed numbers, which is why handleDoIt reads its
   // value rather than an index into this list.
   for (const int value : {1, 2, 5, 10, 20, 30})
      handles.emplace_back(Zb::WStringFromInteger(value));
   handle_ =
      createChild<TitledComboBox>(TitledComboBox::InitArgs(UIString(SarnPanelTexts::kHandle),
                                                           UIString(LightweightString<wchar_t>()), handles, 3 * row, 0, row),
                                  Glob::Below(gap, destination_));
   handle_->setNumericEntry(true, 0, 60, false);

   // The stored destination counts only while it is still an online space of the server.
   MediaSpaceFolder stored = MediaSpaceFolder::fromJSON(prefs().getPreference(kDestinationKey, L""));
   bool allowed = false;
   for (const MountPointInfo& space : SarnPanels::mediaDrives(space_))
      allowed = allowed || (space.args_.uuid_ == stored.getUUID() && filter->isAllowed(space));
   // Falls back to the empty folder, the custom location set up above, when the stored space is
   // gone or is refused by the filter.
   if (!allowed)
      stored = MediaSpaceFolder();
   destination_->getWidget()->setSelectedPath(stored);
   // A handle of 2 is used when none has been stored yet.
   handle_->setString(Zb::WStringFromInteger(prefs().getPreference(kHandleKey, 2)));
   setMinSize(15 * row, 15 * row);
}

SarnPartialRestorePanel::~SarnPartialRestorePanel()
{
   // Runs before the base class is torn down, while the panel can still ask its widgets for their
   // values.
   prefs().setPreference(kDestinationKey, getDestination().asJSON());
   prefs().setPreference(kHandleKey, handle_->getAsInt());
}

void SarnPartialRestorePanel::resized()
{
   StandardPanel::resized();
   // The table and the destination are made in the constructor, so a resize that arrives earlier
   // has nothing to lay out.
   if (!table_ || !destination_)
      return;
   // The destination follows the panel's width while the handle box keeps its own. With a row of
   // 20 and a gap of 4, 52 is reserved and two rows of that height take 48 of it.
   SarnPanels::layOutTable(*this, *table_, 2 * UifStd::getRowHeight() + 3 * UifStd::getRowGap(),
                           {{destination_, true}, {handle_, false}});
}

MediaSpaceFolder SarnPartialRestorePanel::getDestination() const
{
   return destination_->getWidget()->getSelectedPath();
}

// Needs a server id and at least one nearline or archive location. A clip that has only online
// locations has nothing to restore and is dropped from table and job alike.
bool SarnPartialRestorePanel::isTransferable(const Cookie& cookie) const
{
   if (!space_ || !SarnTransferPanelBase::isSarnAsset(cookie))
      return false;
   return !space_->getFileLocations(cookie, MountPointInfo::eNearline).empty() ||
          !space_->getFileLocations(cookie, MountPointInfo::eArchive).empty();
}

// Regions come out in selection order and are not merged: a clip used in two places can appear
// twice. Items that are not edits are skipped, and an empty result is valid.
std::vector<AssetReference> SarnPartialRestorePanel::buildRegions(const std::vector<iRemoteProjectSpace::AssetInstance>& instances,
                                                                  double handle) const
{
   std::vector<AssetReference> regions;
   for (const iRemoteProjectSpace::AssetInstance& each : instances) {
      if (each.cookie_.kind() != Cookie::eEdit)
         continue;
      if (!isClip(each.cookie_)) {
         // An edit that is not a clip contributes the clips it uses, with the handle already given
         // to the detector; each is then tested on its own, so one edit may yield some of its
         // clips and not others.
         const ClipUsageDetector detector(each.cookie_, handle, 1);
         for (const AssetReference& used : detector.getReferences())
            if (isTransferable(used.cookie))
               regions.push_back(used);
      } else if (isTransferable(each.cookie_)) {
         std::pair<double, double> safe = ClipUsageDetector::getSafeClipRegion(each.cookie_, {each.in_, each.out_}, handle);
         // Puts the bounds in ascending order, since the range is built as start and end: a pair
         // of 12 and 8 becomes 8 to 12.
         if (safe.first > safe.second)
            std::swap(safe.first, safe.second);
         regions.push_back(AssetReference{each.cookie_, NumRange(safe.first, safe.second)});
      }
   }
   return regions;
}

// The order must match the cases of getFieldText: name, mark in, mark out.
std::vector<TableColumnDescription> SarnPartialRestorePanel::getColumnDefinitions() const
{
   TableColumnDescription name(UIString(SarnPanelTexts::kClipColumn), 'u', 10 * UifStd::getRowHeight(), false);
   name.setting = 117;
   return {name, TableColumnDescription(UIString(SarnPanelTexts::kMarkIn), 'u', 0, true),
           TableColumnDescription(UIString(SarnPanelTexts::kMarkOut), 'u', 0, true)};
}

LightweightString<wchar_t> SarnPartialRestorePanel::getFieldText(const XY<int>& cell) const
{
   // A row outside the region list gives empty text instead of reading past its end.
   if (cell.y < 0 || size_t(cell.y) >= regions_.size())
      return LightweightString<wchar_t>();
   const AssetReference& region = regions_[size_t(cell.y)];
   EditPtr edit;
   // The edit is opened for each cell because both its name and the timecode conversion need it;
   // one that cannot be opened shows blank cells.
   edit.i_open(region.cookie, eOpenNormal);
   if (!edit.get())
      return LightweightString<wchar_t>();
   switch (cell.x) {
   case 0:
      return edit->getName();
   case 1:
      return CueDescriptionPanel::getCueTimecode(edit, region.range.start);
   case 2:
      return CueDescriptionPanel::getCueTimecode(edit, region.range.end);
   default:
      return LightweightString<wchar_t>();
   }
}

int SarnPartialRestorePanel::handleDoIt(const NotifyMsg&)
{
   const double handle = double(handle_->getAsInt());
   std::vector<ZbSarn::TransferMediaJob::SourceItem> items;
   // Built afresh instead of using regions_, which was made with a handle of 0 and would ignore
   // the number in the box.
   for (const AssetReference& region : buildRegions(assetInstances_, handle)) {
      iRemoteProjectSpace::AssetInstance instance;
      instance.cookie_ = region.cookie;
      instance.in_ = region.range.start;
      instance.out_ = region.range.end;
      const ZbSarn::TransferMediaJob::SourceItem item = SarnTransferPanelBase::makeTransferItem(instance);
      // makeTransferItem answers with an invalid cookie when the clip has no usable numeric server
      // id; such a region is left out and the others still go.
      if (item.item_.cookie_.kind() != Cookie::eInvalid)
         items.push_back(item);
   }
   // Returning here leaves the panel and its settings as they are, so the user can change the
   // choice after reading the message.
   if (items.empty()) {
      makeMessage(UIString(SarnPanelTexts::kNothingTransferable));
      return 0;
   }
   // The job gets the original selection as well as the regions derived from it.
   ServerJobQueue::instance().queue(Zb::Ptr<iServerJob>(new ZbSarn::PartialTransferJob(assetInstances_, items, getDestination())));
   StatusMessage::make(UIString(SarnPanelTexts::kRestoreQueued));
   sendMsg(this, this, "poot");
   return 0;
}
