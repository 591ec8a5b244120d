/*
 * Shows a title above a clickable picture that leads to the online tutorials. The constructor
 * builds the callback first, because the thumbnail takes it at creation. A left-button release on
 * the picture runs that callback, which passes through the user-interface thread's queue to
 * handleThumbClick. There the address is worked out and handed to the desktop opener, and an empty
 * address opens nothing.
 */
#include "project/guide/StartupHelpPanel.h"

#include "project/guide/MakerSite.h"

#include "OS/iHostImage.h"
#include "OS/iOperatingSystem.h"
#include "OS/iShell.h"
#include "outside/toolkit/IconCache.h"
#include "outside/toolkit/TextLabel.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/GlobalConfig.h"
#include "outside/utility/Log.h"
#include "outside/utility/StringConversion.h"
#include "project/texts/WizardTexts.h"
#include "project/views/DesktopOpener.h"

#include <string>

StartupHelpPanel::VideoThumbnail::VideoThumbnail(const InitArgs& args) : ImageView(args), callback_(args.callback) {}

StartupHelpPanel::VideoThumbnail::~VideoThumbnail() = default;

int StartupHelpPanel::VideoThumbnail::contextCursor(const XY<int>&) const
{
   return 20;
}

int StartupHelpPanel::VideoThumbnail::handleEvent(Event& event)
{
   // Bit 0x20 marks the left button. Without a callback even that release goes unhandled, so this
   // test also guards the call below.
   if (mouse_up_event(event) && (event.type_ & 0x20) && callback_) {
      callback_->execute(NotifyMsg());
      return 1;
   }
   return 0;
}

StartupHelpPanel::StartupHelpPanel(const StandardPanel::InitArgs& args) : WizardStagePanel(args)
{
   setIdString("StartupHelpPanel");
   setBorder(Border(0, UifStd::getIndentWidth(), 0));
   const Zb::Rectangle<int> area = getUserArea();
   const int row = UifStd::getRowHeight();
   const int width = area.x1 - area.x0;
   title_ = createChild<TextLabel>(GlobCreationInfo(width, row), Glob::UserTopLeft(0, 0), UIString(WizardTexts::kWatchTutorials));
   title_->setIdString("Title");

   // Run on the user-interface thread's next turn, and only while this page still exists.
   using Method = MethodCallback<StartupHelpPanel, NotifyMsg, int>;
   // This inner callback is bound to a plain `this`, so it is wrapped in the one below, whose
   // check on the page's stamp keeps a late click from reaching a destroyed page.
   const Zb::Ptr<iCallbackBase<int, NotifyMsg>> method(new Method(this, &StartupHelpPanel::handleThumbClick));
   const Zb::Ptr<iCallbackBase<int, NotifyMsg>> callback(
      new UIThreadCallback<NotifyMsg>(method, false, EventHandlerExistenceCheck(idStamp())));
   // The picture gets the height left under the title: 300 with a row of 20 and a gap of 5 gives
   // 275. Placed from the bottom, it leaves the gap just below the title.
   const VideoThumbnail::InitArgs thumbArgs(width, area.y1 - area.y0 - row - UifStd::getWidgetGap(), callback);
   thumbnail_ = createChild<VideoThumbnail>(thumbArgs, Glob::UserBottomLeft(0, 0));
   thumbnail_->setIdString("Tutorials");
   thumbnail_->setImage(IconCache::instance()->getIcon(getIconPath(L"quickstart.png"), 0));
}

StartupHelpPanel::~StartupHelpPanel() = default;

LightweightString<wchar_t> StartupHelpPanel::getTutorialsAddress()
{
   return makerSiteAddress("/tutorials");
}

int StartupHelpPanel::handleThumbClick(const NotifyMsg&)
{
   const LightweightString<wchar_t> address = getTutorialsAddress();
   if (!address.empty())
      DesktopOpener::view(address, WizardTexts::kNoBrowserForTutorials);
   return 0;
}
