/*
 * Provides the shared behaviour of the restore and archive panels, then the two panels themselves.
 * The InitArgs of each panel reduce the user's selection to items known to the server and choose
 * the destination filter; the base constructor then builds the table, drop-down and optional
 * checkbox from them. The action button sends the items through isTransferable, makeTransferItem
 * and startJob, the first and last of which differ by panel. The derived constructors finish the
 * set-up by calling setDestination, which first decides whether the button is active.
 */
#include "zbd/Sarn/panels/SarnTransferPanels.h"

#include "OS/PathFunctions.h"
#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "misc/ResourceStrings.h"
#include "outside/editing/ClipUsageDetector.h"
#include "outside/editing/Document.h"
#include "outside/editing/DocumentManager.h"
#include "outside/editing/Edit.h"
#include "outside/editing/EditInfo.h"
#include "outside/editing/ExtIDMgr.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/Checkbox.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/HTMLUtils.h"
#include "outside/toolkit/MessageBase.h"
#include "outside/toolkit/TableWidget.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/FilespecUtils.h"
#include "zbd/Sarn/panels/SarnPanelSupport.h"
#include "zbd/Sarn/server/SarnID.h"
#include "zbd/Sarn/system/ServerJobQueue.h"
#include "zbd/Sarn/texts/SarnPanelTexts.h"
#include "zbd/Sarn/texts/SarnTaskTexts.h"

#include <cwctype>

namespace {

const char kRestoreKey[] = "Sarn : last restore destination";
const char kArchiveKey[] = "Sarn : last archive destination";
// Used for both in and out when an item is meant as a whole. As the two are equal, the ordering
// step in makeTransferItem leaves them alone.
const double kWhole = 1e99;

// An edit of any other log type is not listed itself; the InitArgs below replace it by the clips
// it uses.
bool isClip(const Cookie& cookie)
{
   const int type = int(EditInfo(cookie).getLogType());
   return type == 1 || type == 1024;
}

// Empty both when the document manager does not have the document and when it has no server id, so
// callers need a single test.
LightweightString<wchar_t> documentID(const Cookie& cookie)
{
   if (!DocumentManager::getDocument(cookie))
      return LightweightString<wchar_t>();
   return ExtIDMgr::getAssociatedID(cookie, ZbSarn::CompoundID::kProvider);
}

// The whole text is a decimal number of 32 bits.
bool readNumber(const LightweightString<wchar_t>& text, int32_t& value)
{
   // Ten digits are enough for 2147483647 and few enough that the 64-bit sum below cannot
   // overflow.
   if (text.empty() || text.size() > 10)
      return false;
   int64_t number = 0;
   for (unsigned i = 0; i < text.size(); ++i) {
      // Signs, spaces and points are refused too, so a negative number never gets through.
      if (!std::iswdigit(text[i]))
         return false;
      number = number * 10 + (text[i] - L'0');
   }
   // Ten digits can still be too large: 3000000000 passes the length test and is refused here,
   // with value left untouched.
   if (number > INT32_MAX)
      return false;
   value = int32_t(number);
   return true;
}

iRemoteProjectSpace::AssetInstance instance(const Cookie& cookie, double in, double out, const LightweightString<wchar_t>& path)
{
   iRemoteProjectSpace::AssetInstance made;
   made.cookie_ = cookie;
   made.in_ = in;
   made.out_ = out;
   made.path_ = path;
   return made;
}

} // namespace

// --- Base ---

SarnTransferPanelBase::InitArgs::InitArgs(iRemoteProjectSpace* space, const std::vector<iRemoteProjectSpace::AssetInstance>& instances)
   : StandardPanel::InitArgs(calcSize().x, calcSize().y), assetInstances_(instances), space_(space)
{
}

// Allows for two rows and two gaps below the table, enough for the checkbox even when the
// constructor does not make one.
XY<int> SarnTransferPanelBase::calcSize()
{
   const int row = UifStd::getRowHeight();
   const int gap = UifStd::getRowGap();
   const XY<int> user(20 * row, TableWidget::calcHeight(15, 6, 0) + 2 * gap + 2 * row);
   return StandardPanel::calcPanelSize(user, 40, getDefaultBorder());
}

// The filter and the item list must be complete in args by now, since the widgets are built from
// them. The body avoids deciding on a destination, because a derived constructor may still have to
// set allowNoMediaSpace_.
SarnTransferPanelBase::SarnTransferPanelBase(const InitArgs& args)
   : StandardPanel(args), space_(args.space_), assetInstances_(args.assetInstances_), filter_(args.filter_)
{
   setIdString("SarnTransferPanel");
   const int row = UifStd::getRowHeight();
   const int gap = UifStd::getRowGap();
   setBorder(getDefaultBorder());
   addStandardWidgets(41);
   setResizable(true);

   const Zb::Rectangle<int> area = getUserArea();
   const int areaWidth = area.x1 - area.x0;
   // The table is given this panel as its source of columns, texts and row heights, and reads
   // assetInstances_ through it.
   table_ = createChild<TableWidget>(TableWidget::InitArgs(this, areaWidth, area.y1 - area.y0 - 2 * row - 2 * gap, 0, 0),
                                     Glob::UserTopLeft(0, 0));
   table_->setHighlightFlags(0);

   const int dropWidth = width() * 2 / 3;
   // The callback reaches setMediaSpace by way of handleMediaSpaceChoice, so a derived panel can
   // react to the user's choice by overriding it.
   DropDownMediaSpacesButton::InitArgs drop(space_, MediaSpaceFolder(),
                                            SarnPanels::callbackTo(this, &SarnTransferPanelBase::handleMediaSpaceChoice), filter_,
                                            dropWidth, row);
   destination_ = createChild<TitledGlob<DropDownMediaSpacesButton>>(
      TitledGlob<DropDownMediaSpacesButton>::InitArgs(UIString(SarnPanelTexts::kImportTo), drop, areaWidth, row,
                                                      std::max(0, areaWidth - dropWidth)),
      Glob::Below(gap, table_));

   bool anyPath = false;
   for (const iRemoteProjectSpace::AssetInstance& each : assetInstances_)
      anyPath = anyPath || !each.path_.empty();
   // Keeping folders means something only for items that carry a path. Without one there is no
   // checkbox, which is why the other methods test keepFolders_ before using it.
   if (anyPath) {
      keepFolders_ = createChild<Checkbox>(GlobCreationInfo(areaWidth, row), Glob::Below(gap, destination_));
      keepFolders_->setLabel(UIString(SarnPanelTexts::kKeepFolders));
   }

   SarnPanels::labelDoIt(*this, UIString(SarnTaskTexts::kStart));
   if (Button* doIt = getDoItButton()) {
      doIt->setCallback(SarnPanels::callbackTo(this, &SarnTransferPanelBase::handleDoIt));
      // Stays inactive until a derived constructor calls setDestination with a folder that is
      // allowed.
      doIt->setActive(false);
   }
   setMinSize(15 * row, 15 * row);
}

SarnTransferPanelBase::~SarnTransferPanelBase() = default;

void SarnTransferPanelBase::resized()
{
   StandardPanel::resized();
   if (!table_ || !destination_)
      return;
   const int rowAndGap = UifStd::getRowHeight() + UifStd::getRowGap();
   // Reserves space for the checkbox only if it exists: with a row of 20 and a gap of 4 that is 48
   // with it and 24 without, the table getting the rest.
   SarnPanels::layOutTable(*this, *table_, rowAndGap + (keepFolders_ ? rowAndGap : 0),
                           {{destination_, true}, {keepFolders_, true}});
}

// Having an associated id is not enough; it must also contain a non-empty "id" component. Whether
// that is a number is checked later, in makeTransferItem.
bool SarnTransferPanelBase::isSarnAsset(const Cookie& cookie)
{
   const LightweightString<wchar_t> id = ExtIDMgr::getAssociatedID(cookie, ZbSarn::CompoundID::kProvider);
   return !id.empty() && !ZbSarn::CompoundID::getComponent(id, L"id").empty();
}

ZbSarn::TransferMediaJob::SourceItem SarnTransferPanelBase::makeTransferItem(const iRemoteProjectSpace::AssetInstance& item)
{
   // Starts as an item with an invalid cookie and is replaced only when a numeric id is found, so
   // callers recognise failure by the cookie's kind.
   ZbSarn::TransferMediaJob::SourceItem made(instance(Cookie(Cookie::eInvalid, 0), kWhole, kWhole, LightweightString<wchar_t>()),
                                             ZbSarn::TypedAssetID(0, ZbSarn::DatabaseID(-1)));
   LightweightString<wchar_t> id;
   int32_t type = 0;
   if (item.cookie_.kind() == Cookie::eEdit) {
      id = ZbSarn::CompoundID::getComponent(ExtIDMgr::getAssociatedID(item.cookie_, ZbSarn::CompoundID::kProvider), L"id");
      // The type sent with the id depends on the item: 4096 for an image edit, 1 for any other
      // edit and 2048 for a document. An edit with id "57" that is no image becomes type 1, number
      // 57.
      type = (EditInfo(item.cookie_).getFlags() & EditInfo::eImage) ? 4096 : 1;
   } else if (item.cookie_.kind() == Cookie::eDocument) {
      id = ZbSarn::CompoundID::getComponent(documentID(item.cookie_), L"id");
      type = 2048;
   }
   // A server id that is not a number names no server asset: the item is left out.
   int32_t number = 0;
   if (!id.empty() && readNumber(id, number))
      made = ZbSarn::TransferMediaJob::SourceItem(item, ZbSarn::TypedAssetID(type, ZbSarn::DatabaseID(number)));
   // Marks may have been set in reverse; an in of 90 and an out of 30 go to the job as 30 to 90.
   if (made.item_.in_ > made.item_.out_)
      std::swap(made.item_.in_, made.item_.out_);
   return made;
}

MediaSpaceFolder SarnTransferPanelBase::getDestination() const
{
   return destination_->getWidget()->getSelectedPath();
}

// No destination is acceptable only where the panel says so through allowNoMediaSpace_. Otherwise
// the folder's space must still be listed, and must pass the filter if there is one.
bool SarnTransferPanelBase::isAllowed(const MediaSpaceFolder& folder) const
{
   if (folder.getUUID().empty())
      return allowNoMediaSpace_;
   for (const MountPointInfo& space : SarnPanels::mediaDrives(space_))
      if (space.args_.uuid_ == folder.getUUID())
         return !filter_ || filter_->isAllowed(space);
   return false;
}

// Sets selection and button together. A refused folder is replaced by the empty one, but the
// button follows the folder that was passed in, so it ends up inactive even in a panel that
// accepts an empty destination.
void SarnTransferPanelBase::setDestination(const MediaSpaceFolder& folder)
{
   const bool allowed = isAllowed(folder);
   destination_->getWidget()->setSelectedPath(allowed ? folder : MediaSpaceFolder());
   if (Button* doIt = getDoItButton()) {
      doIt->setActive(allowed);
      doIt->redraw();
   }
}

// Follows a choice already made in the widget, so it updates the button and leaves the selection
// alone.
void SarnTransferPanelBase::setMediaSpace(const MediaSpaceFolder& folder)
{
   if (Button* doIt = getDoItButton()) {
      doIt->setActive(isAllowed(folder));
      doIt->redraw();
   }
}

int SarnTransferPanelBase::handleMediaSpaceChoice(const NotifyMsg&)
{
   setMediaSpace(destination_->getWidget()->getSelectedPath());
   return 0;
}

int SarnTransferPanelBase::handleDoIt(const NotifyMsg&)
{
   std::vector<ZbSarn::TransferMediaJob::SourceItem> items;
   for (const iRemoteProjectSpace::AssetInstance& each : assetInstances_) {
      // Items with no copy in the right kind of storage are passed over without a message; the
      // user hears of it only when nothing at all remains.
      if (!isTransferable(each.cookie_))
         continue;
      const ZbSarn::TransferMediaJob::SourceItem item = makeTransferItem(each);
      if (item.item_.cookie_.kind() != Cookie::eInvalid)
         items.push_back(item);
   }
   if (items.empty()) {
      makeMessage(UIString(SarnPanelTexts::kNothingTransferable));
      return 0;
   }
   startJob(items);
   return 0;
}

void SarnTransferPanelBase::startJob(const std::vector<ZbSarn::TransferMediaJob::SourceItem>& items)
{
   // Folders are kept only if the checkbox was made and is ticked.
   const bool keep = keepFolders_ && keepFolders_->getState();
   ServerJobQueue::instance().queue(
      Zb::Ptr<iServerJob>(new ZbSarn::TransferMediaJob(items, getDestination(), ZbSarn::DatabaseID(-1), keep)));
   sendMsg(this, this, "poot");
}

// The column order must match getFieldText, where 0 is the name and 1 the locations.
std::vector<TableColumnDescription> SarnTransferPanelBase::getColumnDefinitions() const
{
   const int row = UifStd::getRowHeight();
   TableColumnDescription name(UIString(SarnPanelTexts::kAssetColumn), 'u', 10 * row, false);
   name.setting = 117;
   TableColumnDescription locations(UIString(SarnPanelTexts::kLocations), 'u', 0, true);
   locations.setting = 83;
   return {name, locations};
}

LightweightString<wchar_t> SarnTransferPanelBase::getFieldText(const XY<int>& cell) const
{
   if (cell.y < 0 || size_t(cell.y) >= assetInstances_.size())
      return LightweightString<wchar_t>();
   const Cookie& cookie = assetInstances_[size_t(cell.y)].cookie_;
   if (cell.x == 0) {
      // Documents are looked up in the document manager, while other items have to be opened as
      // edits to learn their name. Either way, failure gives an empty cell.
      if (cookie.kind() == Cookie::eDocument) {
         const Zb::Ptr<Document> document = DocumentManager::getDocument(cookie);
         return document ? document->getName() : LightweightString<wchar_t>();
      }
      EditPtr edit;
      edit.i_open(cookie, eOpenNormal);
      return edit.get() ? edit->getName() : LightweightString<wchar_t>();
   }
   if (cell.x != 1 || !space_)
      return LightweightString<wchar_t>();
   iFileManager* files = OS()->fileMgr();
   const wchar_t separator = files->getPathSeparator();
   LightweightString<wchar_t> text;
   // Adds one paragraph per location. getRowHeight makes the same query to size the row, so a
   // change to one must be made to the other or lines will not fit.
   for (const LightweightString<wchar_t>& location : space_->getFileLocations(cookie, 0)) {
      std::wstring folder(fixForeignOSFileName(getPath(files->getRealFilename(location))).c_str());
      // Drops trailing separators, so "/vol/a/" becomes "/vol/a". A folder made of nothing but
      // separators is kept whole, as trimming would change what it names.
      while (folder.size() > 1 && folder.back() == separator && folder.find_first_not_of(separator) != std::wstring::npos)
         folder.pop_back();
      const size_t first = folder.find(separator);
      LightweightString<wchar_t> shown(folder.c_str());
      // Leaves the part before the first separator in the normal colour and greys the rest:
      // "Drive/news" shows "Drive" plainly and "/news" as inactive. A folder that starts with a
      // separator is greyed entirely.
      if (first != std::wstring::npos)
         shown = LightweightString<wchar_t>(folder.substr(0, first).c_str()) +
                 HTMLUtils::addColourTags(LightweightString<wchar_t>(folder.substr(first).c_str()), "inactive", -1, -1);
      text = text + HTMLUtils::addParagraphTags(shown, -1, -1);
   }
   return text;
}

int SarnTransferPanelBase::getRowHeight(unsigned row) const
{
   // Without a remote space no locations can be asked for, so the row has the standard height.
   if (row >= assetInstances_.size() || !space_)
      return TableWidget::kRowHeight;
   // An item without a location still gets one row, so it can be seen and read.
   const size_t count = space_->getFileLocations(assetInstances_[row].cookie_, 0).size();
   // Three locations give three times the standard height.
   return int(std::max<size_t>(count, 1)) * TableWidget::kRowHeight;
}

// --- Restore ---

SarnRestorePanel::InitArgs::InitArgs(iRemoteProjectSpace* space, const std::vector<iRemoteProjectSpace::AssetInstance>& selection)
   : SarnTransferPanelBase::InitArgs(space, {})
{
   // The base was given an empty list on purpose: the loop below adds only the items that qualify,
   // so the table never shows the raw selection.
   filter_ = Zb::Ptr<MediaSpacesTreeView::iMediaSpaceFilter>(new RestoreMediaSpaceFilter);
   for (const iRemoteProjectSpace::AssetInstance& each : selection) {
      if (each.cookie_.kind() == Cookie::eDocument) {
         if (!documentID(each.cookie_).empty())
            assetInstances_.push_back(each);
      } else if (each.cookie_.kind() == Cookie::eEdit && isClip(each.cookie_)) {
         // The selected marks are replaced by kWhole, so a clip is restored in full whatever part
         // of it was marked; its path is kept for the folder option.
         if (isSarnAsset(each.cookie_))
            assetInstances_.push_back(instance(each.cookie_, kWhole, kWhole, each.path_));
      } else if (each.cookie_.kind() == Cookie::eEdit) {
         // Any other edit is expanded into the server clips it uses, again as whole clips. They
         // get no path, so they alone do not bring up the keep-folders checkbox. Repeated
         // references are not merged.
         const ClipUsageDetector detector(each.cookie_, 0.0, 0);
         for (const AssetReference& used : detector.getReferences())
            if (isSarnAsset(used.cookie))
               assetInstances_.push_back(instance(used.cookie, kWhole, kWhole, LightweightString<wchar_t>()));
      }
   }
}

SarnRestorePanel::SarnRestorePanel(const InitArgs& args) : SarnTransferPanelBase(args)
{
   setIdString("SarnRestorePanel");
   // Must be set before isAllowed and setDestination are called below, or an empty destination
   // would leave the button inactive.
   allowNoMediaSpace_ = true;
   setTitle(resourceStrW(SarnPanelTexts::kRestoreAction));
   destination_->getWidget()->setCustomLocations({{MediaSpaceFolder(), UIString(SarnPanelTexts::kWhereItWas)}});
   MediaSpaceFolder stored = MediaSpaceFolder::fromJSON(prefs().getPreference(kRestoreKey, L""));
   // A refused folder is emptied here and not left to setDestination, which would also select the
   // empty folder but switch the button off. Passing an empty folder counts as allowed, so the
   // user can start at once.
   if (stored.getUUID().empty() || !isAllowed(stored))
      stored = MediaSpaceFolder();
   // Without a chosen destination folder the keep-folders option does not apply; setMediaSpace
   // keeps to the same rule for later choices.
   if (keepFolders_)
      keepFolders_->setActive(!stored.getUUID().empty());
   setDestination(stored);
}

SarnRestorePanel::~SarnRestorePanel()
{
   prefs().setPreference(kRestoreKey, getDestination().asJSON());
}

// One nearline or archive copy is enough. Items with online copies only are still listed in the
// table but are left out of the job.
bool SarnRestorePanel::isTransferable(const Cookie& cookie) const
{
   if (!space_)
      return false;
   return !space_->getFileLocations(cookie, MountPointInfo::eNearline).empty() ||
          !space_->getFileLocations(cookie, MountPointInfo::eArchive).empty();
}

// Going back to the empty destination also clears the tick, so startJob cannot pass on a setting
// the user can no longer change. Choosing a folder again enables the checkbox but does not bring
// the tick back.
void SarnRestorePanel::setMediaSpace(const MediaSpaceFolder& folder)
{
   SarnTransferPanelBase::setMediaSpace(folder);
   if (!keepFolders_)
      return;
   if (folder.getUUID().empty()) {
      keepFolders_->setState(false);
      keepFolders_->setActive(false);
   } else {
      keepFolders_->setActive(true);
   }
}

void SarnRestorePanel::startJob(const std::vector<ZbSarn::TransferMediaJob::SourceItem>& items)
{
   // The base call queues the job and sends the panel its message; what follows uses no member of
   // the panel.
   SarnTransferPanelBase::startJob(items);
   StatusMessage::make(UIString(SarnPanelTexts::kRestoreQueued));
}

// --- Archive ---

SarnArchivePanel::InitArgs::InitArgs(iRemoteProjectSpace* space, const std::vector<iRemoteProjectSpace::AssetInstance>& selection)
   : SarnTransferPanelBase::InitArgs(space, {})
{
   filter_ = Zb::Ptr<MediaSpacesTreeView::iMediaSpaceFilter>(new ZbSarn::ArchiveMediaSpaceFilter);
   for (const iRemoteProjectSpace::AssetInstance& each : selection) {
      if (each.cookie_.kind() == Cookie::eEdit && isClip(each.cookie_)) {
         // Unlike a restore, an archive keeps the clip's own in and out marks as well as its path.
         if (isSarnAsset(each.cookie_))
            assetInstances_.push_back(each);
      } else if (each.cookie_.kind() == Cookie::eEdit) {
         // For any other edit the range is the part it uses, so a clip used from 10 to 25 is
         // listed with those marks and not as a whole.
         const ClipUsageDetector detector(each.cookie_, 0.0, 0);
         for (const AssetReference& used : detector.getReferences())
            if (isSarnAsset(used.cookie))
               assetInstances_.push_back(instance(used.cookie, used.range.start, used.range.end, LightweightString<wchar_t>()));
      } else if (each.cookie_.kind() == Cookie::eDocument) {
         // A document keeps its marks but loses its path, so it does not count towards showing the
         // keep-folders checkbox.
         if (!documentID(each.cookie_).empty())
            assetInstances_.push_back(instance(each.cookie_, each.in_, each.out_, LightweightString<wchar_t>()));
      }
   }
}

SarnArchivePanel::SarnArchivePanel(const InitArgs& args) : SarnTransferPanelBase(args)
{
   setIdString("SarnArchivePanel");
   setTitle(resourceStrW(SarnPanelTexts::kArchiveAction));
   // The stored folder can go in unchecked because setDestination tests it: if its space is gone
   // or not an archive destination, the selection is emptied and the button waits for a choice.
   setDestination(MediaSpaceFolder::fromJSON(prefs().getPreference(kArchiveKey, L"")));
   if (keepFolders_)
      keepFolders_->setState(true);
}

SarnArchivePanel::~SarnArchivePanel()
{
   prefs().setPreference(kArchiveKey, getDestination().asJSON());
}

// The reverse of the restore panel's test: there must be an online copy to archive from.
bool SarnArchivePanel::isTransferable(const Cookie& cookie) const
{
   return space_ && !space_->getFileLocations(cookie, MountPointInfo::eOnline).empty();
}

void SarnArchivePanel::startJob(const std::vector<ZbSarn::TransferMediaJob::SourceItem>& items)
{
   // Queues the job first, so the status message reports something that has already happened.
   SarnTransferPanelBase::startJob(items);
   StatusMessage::make(UIString(SarnPanelTexts::kArchiveQueued));
}
