#include "project/card/MediaDriveMgrUI.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "OS/iShell.h"
#include "outside/importexport/DiskManager.h"
#include "outside/toolkit/EventHandler.h"
#include "outside/toolkit/EventTimeServer.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/MessageBase.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/SystemUtils.h"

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
   bool isReadOnly(const XY<int>& cell) const override { return cell.x != 0; }
   void getFieldChoices(const XY<int>&, std::vector<MenuItem>&) const override {}
   bool storeFieldText(const LightweightString<wchar_t>& text, const XY<int>& cell) override
   {
      return panel_->storeFieldText(text, cell);
   }

private:
   MediaDriveMgrUI* panel_;
};

Zb::Ptr<MediaDrive> driveOfRow(unsigned row)
{
   return DiskManager::getDriveWithUniqueId(DiskManager::get_drive(static_cast<unsigned short>(row)));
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
      if (event.type_ != eTimeTick)
         return 0;
      panel_->handleTimerEvent();
      return 1;
   }

private:
   MediaDriveMgrUI* panel_;
};

MediaDriveMgrUI::UsageBar MediaDriveMgrUI::calcUsageBar(uint64_t freeBytes, uint64_t capacityBytes, int innerWidth)
{
   UsageBar bar;
   bar.used = freeBytes >= capacityBytes ? 0 : capacityBytes - freeBytes;
   if (capacityBytes > 0 && innerWidth > 0)
      bar.filled = int(double(innerWidth) * double(bar.used) / double(capacityBytes));
   const uint64_t freeGiB = freeBytes / kGiB;
   bar.colour = freeGiB > 14 ? UsageBar::ePlenty : freeGiB > 4 ? UsageBar::eSome : UsageBar::eLow;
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
   default:
      return NormalisedRGB(0.9, 0.1, 0.1);
   }
}

MediaDriveMgrUI::MediaDriveMgrUI(const StandardPanel::InitArgs& args) : StandardPanel(args)
{
   setIdString("dspace");
   createWidgets();
   setResizable(false);
   setContextString(resourceStrW(12002));
   timeEvents_ = Zb::Ptr<TimeEvents>(new TimeEvents(this));
   EventTimeServer::registerForTimeEvents(timeEvents_.get());
}

MediaDriveMgrUI::~MediaDriveMgrUI()
{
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

   GlobCreationInfo tableInfo(width, std::max(0, area.y1 - area.y0 - gap - row));
   tableInfo.parent = this;
   table_ = new TableWidget(tableInfo);
   table_->setIdString("MediaLocations");
   table_->setPos(area.x0, area.y1 - tableInfo.height);
   table_->addColumn(resourceStrW(12003), width / 4);
   table_->addColumn(resourceStrW(12001), width - width / 4);
   table_->setAdaptor(Zb::Ptr<iTableAdaptor>(new Adaptor(this)));

   GlobCreationInfo buttonInfo(std::max(1, int(resourceStrW(10774).size()) * 8 + 2 * gap), row);
   buttonInfo.parent = this;
   add_ = new Button(UIString(ellipsisResourceStrW(11278)), buttonInfo);
   add_->setIdString("AddMediaLocation");
   add_->setPos(area.x0, area.y0);
   add_->requestCallback(kAddMsg, this);
   remove_ = new Button(UIString(ellipsisResourceStrW(10774)), buttonInfo);
   remove_->setIdString("RemoveMediaLocations");
   remove_->setPos(area.x0 + buttonInfo.width + gap, area.y0);
   remove_->requestCallback(kQueryRemoveMsg, this);
   remove_->setActive(false);
}

unsigned short MediaDriveMgrUI::getSize() const
{
   return static_cast<unsigned short>(DiskManager::volumes().size());
}

LightweightString<wchar_t> MediaDriveMgrUI::getFieldText(const XY<int>& cell) const
{
   if (cell.x != 0 || cell.y < 0)
      return {};
   const Zb::Ptr<MediaDrive> drive = driveOfRow(unsigned(cell.y));
   return drive ? drive->getUserName(false) : LightweightString<wchar_t>();
}

bool MediaDriveMgrUI::getTag(unsigned row) const
{
   const DriveId id = DiskManager::get_drive(static_cast<unsigned short>(row));
   const auto found = tags_.find(id);
   return id != kNoDrive && found != tags_.end() && found->second;
}

void MediaDriveMgrUI::setTags(const std::map<unsigned, bool>& tags, bool)
{
   for (const auto& [row, tagged] : tags) {
      const DriveId id = DiskManager::get_drive(static_cast<unsigned short>(row));
      if (id != kNoDrive)
         tags_[id] = tagged;
   }
   updateRemoveButton();
}

unsigned MediaDriveMgrUI::getNumTagged() const
{
   unsigned count = 0;
   for (unsigned row = 0; row < getSize(); ++row)
      count += getTag(row) ? 1 : 0;
   return count;
}

bool MediaDriveMgrUI::storeFieldText(const LightweightString<wchar_t>& text, const XY<int>& cell)
{
   const DriveId id = cell.y < 0 ? kNoDrive : DiskManager::get_drive(static_cast<unsigned short>(cell.y));
   return id != kNoDrive && DiskManager::renameMediaLocation(id, text);
}

LightweightString<wchar_t> MediaDriveMgrUI::getDetailsContextString(unsigned row) const
{
   const Zb::Ptr<MediaDrive> drive = driveOfRow(row);
   return drive ? drive->getLocation(0) : LightweightString<wchar_t>();
}

void MediaDriveMgrUI::revealLocation(unsigned row) const
{
   if (const Zb::Ptr<MediaDrive> drive = driveOfRow(row))
      OS()->shell()->revealFiles({drive->getLocation(0)});
}

void MediaDriveMgrUI::updateRemoveButton()
{
   remove_->setActive(getNumTagged() != 0);
   remove_->redraw();
}

void MediaDriveMgrUI::refreshTable()
{
   table_->setTopRow(0);
   table_->redraw();
}

void MediaDriveMgrUI::addMediaLocation()
{
   FileBrowserBase* browser = browser_.get();
   if (!browser)
      return;
   LightweightString<wchar_t> folder = browser->getSelectedFileW();
   if (folder.empty())
      folder = browser->getFolder();
   if (DiskManager::addMediaLocation(folder)) {
      if (!OS()->fileMgr()->isWritable(folder))
         Warn::fileWriteFailure(folder, this);
      refreshTable();
   }
   // The browser is still handling its choice: it goes at the loop's next turn.
   browser_.clear();
   requestDeletion(browser);
}

void MediaDriveMgrUI::queryRemoveMediaLocation()
{
   const Zb::Ptr<iCallbackBase<int, NotifyMsg>> confirmed =
      makeUIThreadCallback(this, &MediaDriveMgrUI::handleRemoveConfirmed, true);
   make_warn(UIString(), UIString(resourceStrW(12000) + L"\n\n" + resourceStrW(10193)),
             {{UIString(10000), WidgetCallback(confirmed, kRemoveMsg)}, {UIString(10861), WidgetCallback()}});
}

int MediaDriveMgrUI::handleRemoveConfirmed(const NotifyMsg&)
{
   sendMsg(this, nullptr, kRemoveMsg);
   return 0;
}

void MediaDriveMgrUI::removeMediaLocation()
{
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
      if (browser_.valid()) {
         browser_->popToTop(false);
         return 1;
      }
      FileBrowserBase::InitArgs args(
         OS()->fileMgr()->getSafePath(),
         WidgetCallback(makeUIThreadCallback(this, &MediaDriveMgrUI::handleFolderChosen, true), kFolderChosenMsg), 470, 354);
      args.title = resourceStrW(11998);
      args.placement = Glob::Centre(0, 0, 2);
      browser_.set(new FileBrowser(args), true);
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

void MediaDriveMgrUI::handleTimerEvent(clock_t now)
{
   if (!isShown(this) || (lastRefresh_ && now - *lastRefresh_ <= kRefreshTicks))
      return;
   lastRefresh_ = now;
   DiskManager::update_drives_and_groups();
   table_->drawColumn(1, 0);
}

void MediaDriveMgrUI::resize(double width, double height)
{
   Glob::resize(int(width), int(height));
   if (!table_)
      return;
   const Zb::Rectangle<int> area = getUserArea();
   table_->resize(area.x1 - area.x0, std::max(0, area.y1 - area.y0 - UifStd::getRowHeight() - UifStd::getWidgetGap()));
}

void MediaDriveMgrUI::draw()
{
   StandardPanel::draw();
   // The usage bars of the details column, over the table's cells.
   const int gap = UifStd::getWidgetGap();
   const int barHeight = gap + 2 * UifStd::getIndentWidth();
   const int rows = getSize();
   for (int row = int(table_->getTopRow()); row < rows; ++row) {
      const Zb::Ptr<MediaDrive> drive = driveOfRow(unsigned(row));
      if (!drive)
         continue;
      const Zb::Rectangle<int> cell = table_->getCellArea(XY<int>(1, row), true);
      const int x0 = table_->xpos() + cell.x0 + gap;
      const int x1 = table_->xpos() + cell.x1 - gap;
      const int y0 = table_->ypos() + table_->height() - TableWidget::kHeadingHeight + cell.y0 + 1;
      if (x1 - x0 < 3 || y0 < table_->ypos())
         continue;
      const UsageBar bar = calcUsageBar(drive->getSpaceBytes(), drive->getCapacityBytes(), x1 - x0 - 2);
      fillRect(x0, y0, x1, y0 + barHeight, NormalisedRGB(0.2, 0.2, 0.2));
      fillRect(x0 + 1, y0 + 1, x1 - 1, y0 + barHeight - 1, NormalisedRGB(0.7, 0.7, 0.7));
      if (bar.filled > 0)
         fillRect(x0 + 1, y0 + 1, x0 + 1 + bar.filled, y0 + barHeight - 1, barColour(bar.colour));
   }
}
