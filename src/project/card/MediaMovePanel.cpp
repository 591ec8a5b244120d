/*
 * Lays out three widgets from the top of the panel down, the move or copy menu, the item list and
 * the target drive button, and reads them back when the panel's do-it message arrives.
 * handleEvent() passes messages to handleMessageEvent(), which starts relocate(). That method
 * checks the target drive first, then opens a log window, and finally hands MaterialMove either a
 * list of cookies or a whole source drive. It relies on the constructor having set the three
 * widget pointers.
 */
#include "project/card/MediaMovePanel.h"

#include "outside/editorpanels/MediaRelocationWidgets.h"
#include "outside/importexport/DiskManager.h"
#include "outside/importexport/Exportable.h"
#include "outside/importexport/MaterialMove.h"
#include "outside/media/PlayFileCache.h"
#include "outside/media/SampleCache.h"
#include "outside/media/Vidplay.h"
#include "outside/toolkit/CLogger.h"
#include "outside/toolkit/CookieContainer.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/MessageBase.h"
#include "outside/toolkit/TitleMenuButton.h"
#include "outside/toolkit/ToolkitTexts.h"
#include "outside/toolkit/UifStd.h"
#include "project/texts/CardSettingsTexts.h"
#include "project/texts/LobbyTexts.h"

#include <algorithm>

MediaMovePanel::MediaMovePanel(const StandardPanel::InitArgs& args) : StandardPanel(args)
{
   setIdString("MovePanel");
   addStandardWidgets(8);
   setResizable(false);
   const Zb::Rectangle<int> area = getUserArea();
   const int width = std::max(1, area.x1 - area.x0);
   const int rowHeight = UifStd::getRowHeight();
   const int rowGap = UifStd::getRowGap();

   // The items are the selection of the bin (or other container) the panel lies over most.
   Glob* container = getMostOverlapped(this, iCookieContainer::cookieContainerCheckFn);
   ExportableItems::Opts opts(UIString(CardSettingsTexts::kSelectedItems), std::max(1, width - UifStd::getWidgetGap()),
                              rowHeight);
   // With no container under the panel, the options keep their default source. relocate() copes
   // with a null source by working on an empty list.
   if (container)
      opts.exportable = Zb::Ptr<iExportable>(new ZbExport::GlobSource(container));
   opts.offerDrives = true;
   // Its record is no creation record (no placement): made and placed by hand.
   opts.parent = this;

   TitleMenuButton::InitArgs modeArgs(
      UIString(CardSettingsTexts::kAction),
      {MenuItem(UIString(CardSettingsTexts::kMove)), MenuItem(UIString(CardSettingsTexts::kCopy))}, 0, 0,
      static_cast<unsigned short>(rowHeight));
   modeArgs.width = width;
   // The menu has to exist first: the item list is placed below it, and the target button below
   // the item list.
   mode_ = createChild<TitleMenuButton>(modeArgs, Glob::BottomLeft(area.x0, area.y1 - rowHeight));
   mode_->setIdString("MoveMode");
   mode_->setSelectedItem(0);

   items_ = new ExportableItems(opts);
   items_->place(Glob::Below(rowGap, mode_));

   TitledDiskButton::InitArgs targetArgs(UIString(), 0, static_cast<unsigned short>(rowHeight));
   targetArgs.width = width;
   target_ = createChild<TitledDiskButton>(targetArgs, Glob::Below(rowGap, items_));
   target_->setAllowAuto(false);
}

MediaMovePanel::~MediaMovePanel() = default;

void MediaMovePanel::relocate()
{
   const DriveId target = target_->getCurrentDrive();
   const Zb::Ptr<MediaDrive> drive = DiskManager::getDriveWithUniqueId(target);
   // The order of the two tests matters, as an unknown id gives a null drive. That same null then
   // picks the warning's text.
   if (!drive || !drive->prepareForMedia()) {
      // No drive chosen, one no longer known, or one that cannot take media.
      make_warn(UIString(), UIString(drive ? LobbyTexts::kNoMediaLocation : CardSettingsTexts::kChooseRelocationTarget),
                {{UIString(ToolkitTexts::kOkAnswer), WidgetCallback()}});
      return;
   }
   // Depends on the order of the entries given to the menu in the constructor; putting Copy first
   // would turn copies into moves.
   const bool move = mode_->getSelectedItem() == 0;
   const int type = move ? MaterialMove::eMove : MaterialMove::eCopy;

   // A panel of 400 by 300 gives 800 by 600. The width goes to the log window itself, while the
   // height only helps to find its position.
   const XY<int> logSize(2 * width(), 2 * height());
   auto* logWindow = new CLogger(UIString(move ? L"Move Material" : L"Copy Material"), logSize.x,
                                 GlobManager::getPosForGlob(logSize));
   logWindow->setIdString("MaterialMoveLog");
   const LoggerHandle log(logWindow->getLog());

   const Zb::Ptr<iExportable>& source = items_->getSource();
   // Reads the assets afresh on each call, and gives an empty list when there is no source.
   const auto cookies = [&source] { return source ? asCookieVec(source->getAssets()) : std::vector<Cookie>(); };
   // Every media type of an item.
   constexpr int kAllMedia = 3;
   if (move)
      // The items' cached frames, samples and open files are let go before the files go.
      for (const Cookie& item : cookies()) {
         Vidplay::flushCache(item, kAllMedia);
         Aud::SampleCache::Shared()->flushReferences(item);
         playfile_close_files(item, kAllMedia);
      }
   // A chosen source drive overrides the item list: its id goes to MaterialMove in place of the
   // cookies.
   const DriveId sourceDrive = items_->getSelectedDrive();
   if (sourceDrive == kNoDrive) {
      const std::vector<Cookie> items = cookies();
      // This branch also serves copies, so the sample references are dropped here for both kinds
      // of operation.
      for (const Cookie& item : items)
         Aud::SampleCache::Shared()->flushReferences(item);
      MaterialMove::relocate(target, items, type, log);
   } else
      MaterialMove::relocate(target, sourceDrive, type, log);
}

int MediaMovePanel::handleMessageEvent(const LightweightString<char>& message, Glob*)
{
   if (message != StandardPanel::doItMsg)
      return 0;
   // The message counts as handled even when relocate() stops at its warning.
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
