/*
 * Lists the media locations in a table, one row per volume of the DiskManager, and lets the user
 * rename, add and remove them. The table reads through an adaptor that forwards to the panel,
 * while the details column draws itself straight from the drive. Buttons, browser and confirmation
 * report back by callbacks and messages, most of which meet in handleMessageEvent. Tags are kept
 * by drive and not by row, so they stay right when rows shift. Time events refresh the drives now
 * and then while the panel can be seen.
 */
#include "project/card/MediaDriveMgrUI.h"

#include "OS/iFileManager.h"
#include "OS/iFont.h"
#include "OS/iOperatingSystem.h"
#include "OS/iShell.h"
#include "outside/importexport/DiskManager.h"
#include "outside/toolkit/EventHandler.h"
#include "outside/toolkit/EventTimeServer.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/MessageBase.h"
#include "outside/toolkit/TextClip.h"
#include "outside/toolkit/ToolkitTexts.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/SystemUtils.h"
#include "project/texts/CardSettingsTexts.h"
#include "project/texts/LobbyTileTexts.h"

#include <algorithm>
#include <string>

namespace {

constexpr uint64_t kGiB = uint64_t(1) << 30;
constexpr uint64_t kTiB = uint64_t(1) << 40;
// Processor time between two refreshes of the drives.
constexpr clock_t kRefreshTicks = 30000000;

// What the table shows of the panel; the panel owns the table, so it outlives every call.
class Adaptor : public iTableAdaptor
{
public:
   explicit Adaptor(MediaDriveMgrUI* panel) : panel_(panel) {}

   LightweightString<wchar_t> getFieldText(const XY<int>& cell) const override { return panel_->getFieldText(cell); }
   unsigned getSize() const override { return panel_->getSize(); }
   char getFieldType(const XY<int>&) const override { return 'u'; }
   // Only the location's name in column 0 can be edited; that edit ends in renameMediaLocation.
   bool isReadOnly(const XY<int>& cell) const override { return cell.x != 0; }
   void getFieldChoices(const XY<int>&, std::vector<MenuItem>&) const override {}
   bool storeFieldText(const LightweightString<wchar_t>& text, const XY<int>& cell) override
   {
      return panel_->storeFieldText(text, cell);
   }
   std::vector<TableColumnDescription> getColumnDefinitions() const override { return panel_->getColumnDefinitions(); }
   // The user's tags are the panel's: it keeps them by drive.
   bool getTag(unsigned row) const override { return panel_->getTag(row); }
   void setTags(const std::map<unsigned, bool>& tags, int flag) override { panel_->setTags(tags, flag != 0); }
   unsigned getNumTagged() const override { return panel_->getNumTagged(); }

private:
   MediaDriveMgrUI* panel_;
};

// The one place where a row becomes a drive object. The result can be null, for instance for a row
// whose drive has just gone, so callers test it before use.
Zb::Ptr<MediaDrive> driveOfRow(unsigned row)
{
   return DiskManager::getDriveWithUniqueId(DiskManager::get_drive(static_cast<unsigned short>(row)));
}

// The details cell of a location: a bar of how full its volume is, "used / capacity" to the
// right of it, and the location's folder as the cell's text; a click shows the folder in the
// desktop's file browser. Nothing for a row without drive.
class DetailsFieldEditor : public ReadOnlyCellEditor
{
public:
   bool drawField(TableCellContext& context) override;
   bool handleEvent(const TableCellContext& context, const Event& event) override;
   int contextCursor(const TableCellContext&, const XY<int>&) const override { return kCursor; }
   LightweightString<wchar_t> contextString(const TableCellContext& context, const XY<int>&) const override
   {
      const Zb::Ptr<MediaDrive> drive = driveOfRow(unsigned(context.cell.y));
      return drive ? drive->getLocation(0) : LightweightString<wchar_t>();
   }

   static constexpr int kCursor = 20;
};

// Draws nothing, yet still returns true, for a row without drive. Otherwise the bar and its
// figures come first and the folder's text last.
bool DetailsFieldEditor::drawField(TableCellContext& context)
{
   const Zb::Ptr<MediaDrive> drive = context.cell.y < 0 ? nullptr : driveOfRow(unsigned(context.cell.y));
   TableWidget* table = context.table;
   if (!drive || !table)
      return true;
   const int gap = UifStd::getWidgetGap();
   const Zb::Ptr<iFont> font = Glib::getDefaultFont(0);
   // A fixed sample sets the room for the figures, so the bars have the same length in every row
   // whatever the figures are.
   const int textWidth = UifStd::calcTextWidth(L"555 Gb / 555 Gb");
   const Zb::Rectangle<int>& cell = context.area;
   Zb::Rectangle<int> frame;
   frame.x0 = cell.x0 + gap;
   // Keeps free the right margin, the sample's width and a gap before it: a cell from 0 to 400
   // with a gap of 5 and a text width of 90 gives a frame from 5 to 300.
   frame.x1 = cell.x1 - gap - (gap + textWidth);
   frame.y0 = cell.y0 + gap;
   frame.y1 = frame.y0 + gap + 2 * UifStd::getIndentWidth();
   // The 2 taken off are the frame's border, one unit on each side; a frame 295 wide leaves 293
   // for the bar.
   const MediaDriveMgrUI::UsageBar bar =
      MediaDriveMgrUI::calcUsageBar(drive->getSpaceBytes(), drive->getCapacityBytes(), frame.x1 - frame.x0 - 2);
   if (frame.x1 - frame.x0 > 2) {
      // The frame, then the filled and the empty part inside it.
      table->fillRect(frame.x0, frame.y0, frame.x1, frame.y1, Palette::scaled(context.colours.window, 0.2));
      // Where the filled part ends and the empty part begins. With the frame at 5 and 146 filled
      // units it is 152.
      const int split = frame.x0 + 1 + bar.filled;
      if (bar.filled > 0)
         table->fillRect(frame.x0 + 1, frame.y0 + 1, split, frame.y1 - 1, MediaDriveMgrUI::barColour(bar.colour));
      table->fillRect(split, frame.y0 + 1, frame.x1 - 1, frame.y1 - 1, NormalisedRGB(0.7, 0.7, 0.7));
   }
   const NormalisedRGB& text = context.colours.text;
   const NormalisedRGB& window = context.colours.window;
   // Mixes 60 percent of the text colour with 40 percent of the window's, so the figures stand
   // back behind the folder's text under either colour scheme.
   const NormalisedRGB faded(text.r * 0.6 + window.r * 0.4, text.g * 0.6 + window.g * 0.4, text.b * 0.6 + window.b * 0.4);
   table->drawText(bar.text, cell.x1 - gap, frame.y0 + getFontYOffset(frame.y1 - frame.y0, font), font, faded, 1, 1, 0);
   // Fitted to the room between the margins the text is drawn in.
   WStringEditor::draw(context, clipFilenameToFit(drive->getLocation(0), font, cell.x1 - cell.x0 - 2 * gap), gap);
   return true;
}

// Acts on the release of the left button only, but reports every event as taken.
bool DetailsFieldEditor::handleEvent(const TableCellContext& context, const Event& event)
{
   if (event.type_ == eMouseLeftRelease && context.cell.y >= 0)
      if (const Zb::Ptr<MediaDrive> drive = driveOfRow(unsigned(context.cell.y)))
         OS()->shell()->revealFiles({drive->getLocation(0)});
   return true;
}

// Shown: the panel and every widget it lies in.
bool isShown(const Glob* glob)
{
   for (; glob; glob = glob->parent())
      if (!glob->isVisible())
         return false;
   return true;
}

} // namespace

// Hands the toolkit's time events to the panel; registered while the panel exists.
class MediaDriveMgrUI::TimeEvents : public EventHandler
{
public:
   explicit TimeEvents(MediaDriveMgrUI* panel) : panel_(panel) {}
   int handleEvent(Event& event) override
   {
      // Other events are reported as not handled; only ticks lead to the panel.
      if (event.type_ != eTimeTick)
         return 0;
      panel_->handleTimerEvent();
      return 1;
   }

private:
   MediaDriveMgrUI* panel_;
};

// Works out the bar without drawing. With 500 GiB capacity, 125 GiB free and an inner width of
// 200, 375 GiB are used, 150 units are filled and the colour is ePlenty.
MediaDriveMgrUI::UsageBar MediaDriveMgrUI::calcUsageBar(uint64_t freeBytes, uint64_t capacityBytes, int innerWidth)
{
   UsageBar bar;
   // The values are unsigned, so a free size above the capacity would wrap round to a huge number;
   // it counts as nothing used. This also keeps the filled part within the inner width.
   bar.used = freeBytes >= capacityBytes ? 0 : capacityBytes - freeBytes;
   // An unknown capacity of 0 would mean a division by zero, and a cell too narrow for a bar has
   // no width to share out; filled then keeps its initial value.
   if (capacityBytes > 0 && innerWidth > 0)
      bar.filled = int(double(innerWidth) * double(bar.used) / double(capacityBytes));
   const uint64_t freeGiB = freeBytes / kGiB;
   // The colour follows the free space itself, not its share of the volume. Whole GiB are
   // compared, so 15 GiB and more is ePlenty, from 5 to just under 15 is eSome, and less is eLow:
   // 14.9 GiB counts as 14.
   bar.colour = freeGiB > 14 ? UsageBar::ePlenty : freeGiB > 4 ? UsageBar::eSome : UsageBar::eLow;
   // The unit is chosen for each figure by itself, so the two may differ; exactly 1 TiB does not
   // yet count as above the limit.
   bar.text = bytesAsString(bar.used, bar.used > kTiB) + L" / " + bytesAsString(capacityBytes, capacityBytes > kTiB);
   return bar;
}

NormalisedRGB MediaDriveMgrUI::barColour(UsageBar::eColour colour)
{
   switch (colour) {
   case UsageBar::ePlenty:
      return NormalisedRGB(0.0, 0.4, 0.05);
   case UsageBar::eSome:
      return NormalisedRGB(1.0, 0.5, 0.0);
   // Takes eLow, and also gives the function a result for a value outside the enumeration.
   default:
      return NormalisedRGB(0.9, 0.1, 0.1);
   }
}

MediaDriveMgrUI::MediaDriveMgrUI(const StandardPanel::InitArgs& args) : StandardPanel(args)
{
   setIdString("dspace");
   createWidgets();
   setResizable(false);
   setContextString(resourceStrW(CardSettingsTexts::kMediaFolders));
   // Registered last, when the table exists, because a time event may lead to drawing in it.
   timeEvents_ = Zb::Ptr<TimeEvents>(new TimeEvents(this));
   EventTimeServer::registerForTimeEvents(timeEvents_.get());
}

MediaDriveMgrUI::~MediaDriveMgrUI()
{
   // The time server was given a plain pointer, so it has to drop it before timeEvents_ is
   // released with the members.
   EventTimeServer::deregisterForTimeEvents(timeEvents_.get());
}

XY<int> MediaDriveMgrUI::calcMinSize()
{
   const int row = UifStd::getRowHeight();
   return XY<int>(20 * row, 7 * row);
}

void MediaDriveMgrUI::createWidgets()
{
   const Zb::Rectangle<int> area = getUserArea();
   const int gap = UifStd::getWidgetGap();
   const int row = UifStd::getRowHeight();
   const int width = area.x1 - area.x0;

   // Leaves one row and a gap at the bottom for the buttons; resize keeps to the same sum.
   table_ = createChild<TableWidget>(GlobCreationInfo(width, std::max(0, area.y1 - area.y0 - gap - row)), Glob::UserTopLeft(0, 0));
   table_->setIdString("MediaLocations");
   table_->setAdaptor(Zb::Ptr<iTableAdaptor>(new Adaptor(this)));
   // The type must be the one getColumnDefinitions gives the details column, or the table would
   // not find this editor for it.
   table_->registerFieldEditor(kDetailsField, Zb::Ptr<TableWidget::iCellEditor>(new DetailsFieldEditor));
   table_->resetView();
   table_->setUseRowsForTags(true);
   table_->setWindowsStyleTagging(true);

   // Both buttons share a width estimated from the Remove text at 8 units per character: 6
   // characters and a gap of 5 give 58. The lower limit of 1 is there for an empty text.
   const GlobCreationInfo buttonInfo(std::max(1, int(resourceStrW(CardSettingsTexts::kRemove).size()) * 8 + 2 * gap), row);
   add_ = createChild<Button>(buttonInfo, Glob::UserBottomLeft(0, 0), UIString(ellipsisResourceStrW(LobbyTileTexts::kAdd)));
   add_->setIdString("AddMediaLocation");
   add_->requestCallback(kAddMsg, this);
   remove_ = createChild<Button>(buttonInfo, Glob::UserBottomLeft(buttonInfo.width + gap, 0),
                                 UIString(ellipsisResourceStrW(CardSettingsTexts::kRemove)));
   remove_->setIdString("RemoveMediaLocations");
   remove_->requestCallback(kQueryRemoveMsg, this);
   remove_->setActive(false);
}

unsigned short MediaDriveMgrUI::getSize() const
{
   return static_cast<unsigned short>(DiskManager::volumes().size());
}

LightweightString<wchar_t> MediaDriveMgrUI::getFieldText(const XY<int>& cell) const
{
   // The details column has no text here, since DetailsFieldEditor draws it.
   if (cell.x != 0 || cell.y < 0)
      return {};
   const Zb::Ptr<MediaDrive> drive = driveOfRow(unsigned(cell.y));
   return drive ? drive->getUserName(false) : LightweightString<wchar_t>();
}

// An entry alone does not mean tagged: setTags records an untagged drive as false, so the stored
// value is checked too.
bool MediaDriveMgrUI::getTag(unsigned row) const
{
   const DriveId id = DiskManager::get_drive(static_cast<unsigned short>(row));
   const auto found = tags_.find(id);
   return id != kNoDrive && found != tags_.end() && found->second;
}

void MediaDriveMgrUI::setTags(const std::map<unsigned, bool>& tags, bool)
{
   // Rows that are not in the map keep their tags, and rows without a drive are skipped so that no
   // tag is filed under kNoDrive.
   for (const auto& [row, tagged] : tags) {
      const DriveId id = DiskManager::get_drive(static_cast<unsigned short>(row));
      if (id != kNoDrive)
         tags_[id] = tagged;
   }
   updateRemoveButton();
}

// Counts the rows shown and not the entries of tags_, which may also hold drives that are untagged
// or no longer listed.
unsigned MediaDriveMgrUI::getNumTagged() const
{
   unsigned count = 0;
   for (unsigned row = 0; row < getSize(); ++row)
      count += getTag(row) ? 1 : 0;
   return count;
}

// The column is not checked here; the adaptor's isReadOnly keeps edits to column 0. False is
// returned for a row without drive as well as for a rename that fails.
bool MediaDriveMgrUI::storeFieldText(const LightweightString<wchar_t>& text, const XY<int>& cell)
{
   const DriveId id = cell.y < 0 ? kNoDrive : DiskManager::get_drive(static_cast<unsigned short>(cell.y));
   return id != kNoDrive && DiskManager::renameMediaLocation(id, text);
}

std::vector<TableColumnDescription> MediaDriveMgrUI::getColumnDefinitions() const
{
   const Zb::Rectangle<int> area = getUserArea();
   return {TableColumnDescription(UIString(CardSettingsTexts::kLocation), 'u', (area.x1 - area.x0) / 4, false),
           TableColumnDescription(UIString(CardSettingsTexts::kDetails), kDetailsField, 0, true)};
}

void MediaDriveMgrUI::updateRemoveButton()
{
   remove_->setActive(getNumTagged() != 0);
   remove_->redraw();
}

// Goes back to the first row, so that a list that has become shorter is not left scrolled past its
// end.
void MediaDriveMgrUI::refreshTable()
{
   table_->setTopRow(0);
   table_->redraw();
}

void MediaDriveMgrUI::addMediaLocation()
{
   // The handle is cleared at the end of this method, so a second notice of the same choice finds
   // no browser and does nothing.
   FileBrowserBase* browser = browser_.get();
   if (!browser)
      return;
   // With nothing selected, the folder the browser is showing is taken.
   LightweightString<wchar_t> folder = browser->getSelectedFileW();
   if (folder.empty())
      folder = browser->getFolder();
   // A folder that cannot be written to is still added, and the user is only warned. If adding
   // fails the table stays as it is; the browser goes in either case.
   if (DiskManager::addMediaLocation(folder)) {
      if (!OS()->fileMgr()->isWritable(folder))
         Warn::fileWriteFailure(folder, this);
      refreshTable();
   }
   // The browser is still handling its choice: it goes at the loop's next turn.
   browser_.clear();
   requestDeletion(browser);
}

// Removes nothing itself. OK leads through handleRemoveConfirmed to a kRemoveMsg for the panel,
// and handleMessageEvent then calls removeMediaLocation; Cancel has an empty callback.
void MediaDriveMgrUI::queryRemoveMediaLocation()
{
   const Zb::Ptr<iCallbackBase<int, NotifyMsg>> confirmed =
      makeUIThreadCallback(this, &MediaDriveMgrUI::handleRemoveConfirmed, true);
   make_warn(UIString(),
             UIString(resourceStrW(CardSettingsTexts::kRemoveTaggedMediaLocations) + L"\n\n" +
                      resourceStrW(CardSettingsTexts::kMediaInLocationsStays)),
             {{UIString(ToolkitTexts::kOk), WidgetCallback(confirmed, kRemoveMsg)},
              {UIString(LobbyTileTexts::kCancel), WidgetCallback()}});
}

int MediaDriveMgrUI::handleRemoveConfirmed(const NotifyMsg&)
{
   sendMsg(this, nullptr, kRemoveMsg);
   return 0;
}

void MediaDriveMgrUI::removeMediaLocation()
{
   // The tagged drives are collected before the first removal, because removing one moves up the
   // rows below it. With A, B and C in rows 0 to 2 and A and B tagged, removing A at once would
   // put B in row 0, and the loop would go on with C in row 1.
   std::vector<std::pair<DriveId, LightweightString<wchar_t>>> tagged;
   for (unsigned row = 0; row < getSize(); ++row)
      if (getTag(row))
         if (const Zb::Ptr<MediaDrive> drive = driveOfRow(row))
            tagged.emplace_back(drive->getDriveId(), drive->getLocation(0));
   bool anyRemoved = false;
   for (const auto& [id, location] : tagged)
      if (DiskManager::removeMediaLocation(location)) {
         anyRemoved = true;
         // A location that stays keeps its tag.
         tags_.erase(id);
      }
   // If no removal succeeded, the list and the tags are unchanged and there is nothing to redraw.
   if (anyRemoved) {
      refreshTable();
      updateRemoveButton();
   }
}

void MediaDriveMgrUI::saveCurrentSize()
{
   // Stored as "width,height".
   const std::wstring size = std::to_wstring(width()) + L"," + std::to_wstring(height());
   prefs().setPreference("Media Locations Tool : size", LightweightString<wchar_t>(size.c_str()));
}

int MediaDriveMgrUI::handleFolderChosen(const NotifyMsg&)
{
   addMediaLocation();
   return 0;
}

int MediaDriveMgrUI::handleMessageEvent(const LightweightString<char>& message, Glob*)
{
   if (message == kAddMsg) {
      // Only one browser at a time: a further press of Add raises the one that is open.
      if (browser_.valid()) {
         browser_->popToTop(false);
         return 1;
      }
      FileBrowserBase::InitArgs args(
         OS()->fileMgr()->getSafePath(),
         WidgetCallback(makeUIThreadCallback(this, &MediaDriveMgrUI::handleFolderChosen, true), kFolderChosenMsg), 470, 354);
      args.title = resourceStrW(CardSettingsTexts::kChooseFolderMedia);
      args.placement = Glob::Centre(0, 0, 2);
      browser_.set(GlobManager::create<FileBrowser>(args), true);
      browser_->popToTop(true);
      return 1;
   }
   if (message == kQueryRemoveMsg) {
      queryRemoveMediaLocation();
      return 1;
   }
   if (message == kRemoveMsg) {
      removeMediaLocation();
      return 1;
   }
   // The same step as handleFolderChosen, for a choice that arrives as a message to the panel and
   // not through the callback.
   if (message == kFolderChosenMsg) {
      addMediaLocation();
      return 1;
   }
   if (message == kTagsChangedMsg) {
      updateRemoveButton();
      return 1;
   }
   return 0;
}

int MediaDriveMgrUI::handleEvent(Event& event)
{
   if (event.type_ == eMessageEvent)
      if (const int handled = handleMessageEvent(event.message_, event.sender_))
         return handled;
   return StandardPanel::handleEvent(event);
}

void MediaDriveMgrUI::handleTimerEvent()
{
   handleTimerEvent(clock());
}

// Takes the time as an argument, so the interval does not depend on reading the clock here. The
// first tick while the panel is shown refreshes at once, as lastRefresh_ is still empty. After a
// refresh at 10,000,000 the next comes only above 40,000,000. Ticks while the panel is hidden
// leave lastRefresh_ alone.
void MediaDriveMgrUI::handleTimerEvent(clock_t now)
{
   if (!isShown(this) || (lastRefresh_ && now - *lastRefresh_ <= kRefreshTicks))
      return;
   lastRefresh_ = now;
   DiskManager::update_drives_and_groups();
   // Free space shows only in the details column, so the names, and an edit in progress there, are
   // not drawn again.
   table_->drawColumn(1, 0);
}

void MediaDriveMgrUI::resize(double width, double height)
{
   Glob::resize(int(width), int(height));
   // The table is null until createWidgets has run; before that only the panel itself changes
   // size.
   if (!table_)
      return;
   const Zb::Rectangle<int> area = getUserArea();
   table_->resize(area.x1 - area.x0, std::max(0, area.y1 - area.y0 - UifStd::getRowHeight() - UifStd::getWidgetGap()));
}
