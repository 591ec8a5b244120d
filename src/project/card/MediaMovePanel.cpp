#include "project/card/MediaMovePanel.h"

#include "outside/importexport/DiskManager.h"
#include "outside/importexport/MaterialMove.h"
#include "outside/media/PlayFileCache.h"
#include "outside/media/SampleCache.h"
#include "outside/media/Vidplay.h"
#include "outside/toolkit/Logger.h"
#include "outside/toolkit/MessageBase.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/TaskLog.h"

#include <string>

MediaMovePanel::MediaMovePanel(const StandardPanel::InitArgs& args) : StandardPanel(args)
{
   setIdString("MovePanel");
   setResizable(false);
   const int row = UifStd::getRowHeight() + UifStd::getWidgetGap();
   const int top = getUserArea().y1;
   mode_ = makeMenu("MoveMode", UIString(10906), top);
   mode_->getMenuData().add(MenuItem(UIString(10909)));
   mode_->getMenuData().add(MenuItem(UIString(10911)));
   mode_->getMenuData().setSelectedItemPhysical(0, false);
   source_ = makeMenu("MoveSource", UIString(10027), top - row);
   source_->getMenuData().add(MenuItem(UIString(10027)));
   target_ = makeMenu("MoveTarget", UIString(10013), top - 2 * row);
   for (const Zb::Ptr<MediaDrive>& drive : DiskManager::volumes()) {
      const LightweightString<char> id(std::string(1, drive->getDriveId()).c_str());
      source_->getMenuData().add(MenuItem(UIString(drive->getUserName(false)), id));
      target_->getMenuData().add(MenuItem(UIString(drive->getUserName(false)), id));
   }
   source_->getMenuData().setSelectedItemPhysical(0, false);

   GlobCreationInfo info(std::max(1, getUserArea().x1 - getUserArea().x0), UifStd::getRowHeight());
   info.parent = this;
   doIt_ = new Button(UIString(10000), info);
   doIt_->setIdString("DoIt");
   doIt_->setPos(getUserArea().x0, getUserArea().y0);
   doIt_->requestCallback(doItMsg, this);
}

MediaMovePanel::~MediaMovePanel() = default;

DropDownMenuButton* MediaMovePanel::makeMenu(const char* id, const UIString& title, int top)
{
   const Zb::Rectangle<int> area = getUserArea();
   GlobCreationInfo info(std::max(1, area.x1 - area.x0), UifStd::getRowHeight());
   info.parent = this;
   auto* menu = new DropDownMenuButton(info);
   menu->setIdString(id);
   menu->setLabel(title);
   menu->setPos(area.x0, top - info.height);
   return menu;
}

DriveId MediaMovePanel::chosenDrive(const DropDownMenuButton* menu) const
{
   const unsigned short selected = menu->getMenuData().getSelectedItem();
   if (selected == MenuData::kNoItem)
      return kNoDrive;
   const LightweightString<char> id = menu->getMenuData().getItem(selected).getId();
   return id.size() == 1 ? id[0] : kNoDrive;
}

void MediaMovePanel::relocate()
{
   const DriveId target = chosenDrive(target_);
   const Zb::Ptr<MediaDrive> drive = DiskManager::getDriveWithUniqueId(target);
   if (!drive || !drive->prepareForMedia()) {
      // No drive chosen, one no longer known, or one that cannot take media.
      make_warn(UIString(), UIString(drive ? 11571 : 11570), {{UIString(10006), WidgetCallback()}});
      return;
   }
   const bool move = mode_->getMenuData().getSelectedItem() == 0;
   const int type = move ? MaterialMove::eMove : MaterialMove::eCopy;

   Logger::InitArgs logArgs(20, 2 * height(), 2 * width());
   logArgs.log = Zb::Ptr<iTaskLog>(new TaskLog);
   logArgs.title = move ? L"Move Material" : L"Copy Material";
   logArgs.placement = Glob::Centre(0, 0, 2);
   auto* logWindow = new Logger(logArgs);
   logWindow->setIdString("MaterialMoveLog");
   const LoggerHandle log(logWindow->getLog());

   // Every media type of an item.
   constexpr int kAllMedia = 3;
   if (move)
      // The items' cached frames, samples and open files are let go before the files go.
      for (const Cookie& item : items_) {
         Vidplay::flushCache(item, kAllMedia);
         Aud::SampleCache::Shared()->flushReferences(item);
         playfile_close_files(item, kAllMedia);
      }
   const DriveId source = chosenDrive(source_);
   if (source == kNoDrive) {
      for (const Cookie& item : items_)
         Aud::SampleCache::Shared()->flushReferences(item);
      MaterialMove::relocate(target, items_, type, log);
   } else
      MaterialMove::relocate(target, source, type, log);
}

int MediaMovePanel::handleMessageEvent(const LightweightString<char>& message, Glob*)
{
   if (message != doItMsg)
      return 0;
   relocate();
   return 1;
}

int MediaMovePanel::handleEvent(Event& event)
{
   if (event.type_ == eMessageEvent)
      if (const int handled = handleMessageEvent(event.message_, event.sender_))
         return handled;
   return StandardPanel::handleEvent(event);
}
