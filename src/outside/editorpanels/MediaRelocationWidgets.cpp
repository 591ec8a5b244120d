/*
 * Provides menus for choosing a media location, and an asset source that reads a container's
 * selection. Both widgets build their drive entries with driveItem and read the choice back with
 * itemDrive, so the drive travels in the entry's id and not in its row number. That keeps the
 * answer right whether or not other entries come first.
 */
#include "outside/editorpanels/MediaRelocationWidgets.h"

#include "outside/editorpanels/PanelTexts.h"
#include "outside/importexport/DiskManager.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/CookieContainer.h"

#include <string>

namespace {

// The identifier becomes a string of one character; itemDrive depends on that length to recognise
// a drive entry.
LightweightString<char> itemId(DriveId drive)
{
   return LightweightString<char>(std::string(1, drive).c_str());
}

MenuItem driveItem(const Zb::Ptr<MediaDrive>& drive)
{
   return MenuItem(UIString(drive->getUserName(false)), itemId(drive->getDriveId()));
}

DriveId itemDrive(const TitleMenuButton* menu)
{
   const unsigned short selected = menu->getSelectedItem();
   if (selected == MenuData::kNoItem)
      return kNoDrive;
   const LightweightString<char> id = menu->getBtn()->getMenuData().getItem(selected).getId();
   // An id of any other length belongs to an entry that is no drive and gives kNoDrive.
   return id.size() == 1 ? id[0] : kNoDrive;
}

TitleMenuButton* makeMenu(Glob* parent, const UIString& title, int width, int height, const std::vector<MenuItem>& items)
{
   TitleMenuButton::InitArgs args(title, items, 0, static_cast<unsigned short>(width), static_cast<unsigned short>(height));
   return parent->createChild<TitleMenuButton>(args);
}

} // namespace

namespace ZbExport {

GlobSource::GlobSource(Glob* container) : container_(container) {}

std::vector<AssetReference> GlobSource::getAssets() const
{
   std::vector<AssetReference> assets;
   // The handle is asked at each call, so a container that has gone gives an empty list. Each
   // asset is paired with a default NumRange.
   if (const auto* cookies = container_.getTyped<const iCookieContainer>())
      for (const Cookie& cookie : cookies->getSelectedCookies())
         assets.push_back(AssetReference{cookie, NumRange()});
   return assets;
}

} // namespace ZbExport

ExportableItems::ExportableItems(const Opts& opts)
   : Glob(std::max(1, opts.width), std::max(1, opts.rowHeight), opts.parent), source_(opts.exportable)
{
   setIdString("ExportableItems");
   std::vector<MenuItem> items{MenuItem(UIString(PanelTexts::kSelectedItems))};
   // The volumes are read here once, before the menu is made from the finished list; the items
   // entry stays at row 0, which is selected below.
   if (opts.offerDrives)
      for (const Zb::Ptr<MediaDrive>& drive : DiskManager::volumes())
         items.push_back(driveItem(drive));
   menu_ = makeMenu(this, opts.title, width(), height(), items);
   menu_->setSelectedItem(0);
}

ExportableItems::~ExportableItems() = default;

DriveId ExportableItems::getSelectedDrive() const
{
   return itemDrive(menu_);
}

TitledDiskButton::InitArgs::InitArgs(const UIString& t, unsigned short w, unsigned short h) : GlobCreationInfo(w, h), title(t) {}

TitledDiskButton::TitledDiskButton(const InitArgs& args) : Glob(args)
{
   setIdString("TitledDiskButton");
   menu_ = makeMenu(this, args.title, width(), height(), {});
   // Needs menu_ to exist, as it writes straight into the menu's data.
   fill();
}

TitledDiskButton::~TitledDiskButton() = default;

void TitledDiskButton::fill()
{
   DropDownMenuData& data = menu_->getBtn()->getMenuData();
   // Cleared first, because setAllowAuto calls this again and the entries would otherwise appear
   // twice.
   data.clear();
   if (allowAuto_)
      data.add(MenuItem(UIString(L"Auto")));
   for (const Zb::Ptr<MediaDrive>& drive : DiskManager::volumes())
      data.add(driveItem(drive));
}

void TitledDiskButton::setAllowAuto(bool allow)
{
   allowAuto_ = allow;
   fill();
}

DriveId TitledDiskButton::getCurrentDrive() const
{
   return itemDrive(menu_);
}

void TitledDiskButton::setCurrentDrive(DriveId drive)
{
   const DropDownMenuData& data = menu_->getBtn()->getMenuData();
   unsigned short found = MenuData::kNoItem;
   // For kNoDrive the loop does not run, so found stays kNoItem, just as for an identifier that no
   // entry has.
   for (unsigned short i = 0; drive != kNoDrive && i < data.size(); ++i)
      if (data.getItem(i).getId() == itemId(drive))
         found = i;
   menu_->setSelectedItem(found);
}

int TitledDiskButton::handleEvent(Event& event)
{
   // The menu's message is sent on with this widget as sender, so the parent can ask it for
   // getCurrentDrive; other events take the base class's path.
   if (event.type_ == eMessageEvent && event.sender_ == menu_ && event.message_ == DropDownMenuButton::dropDownMenuButtonMsg)
      return sendMsg(parent(), this, DropDownMenuButton::dropDownMenuButtonMsg);
   return Glob::handleEvent(event);
}
