/*
 * Shows progress by turning notices of a task log into the measure and text of one gauge. The
 * panel registers a listener that is called through a UIThreadCallback, and handleStartupLogging
 * then updates the gauge and redraws it. The gauge paints itself from the measure: fill colour
 * left of the marker, background colour right of it, marker and text on top. The listener lives as
 * long as its guard in guards_.
 */
#include "uif/shell/StartupMonitorPanel.h"

#include "OS/iFont.h"
#include "OS/iHostImage.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/IconCache.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/LoggerBase.h"

StartupGauge::StartupGauge(const Gauge::InitArgs& args) : Gauge(args)
{
   marker_ = IconCache::instance()->getIcon(getIconPath(L"startup-progress.png"), 0);
   if (!marker_)
      return;
   const Zb::Ptr<iPixelGuard> pixels = marker_->lock();
   // An image that can't be locked or has no pixels leaves fill_ at its default, while the marker
   // is still drawn.
   if (!pixels || !pixels->getPixels() || pixels->getSize().x <= 0 || pixels->getSize().y <= 0)
      return;
   // Pixels are blue, green, red, alpha in memory.
   const auto* first = static_cast<const unsigned char*>(pixels->getPixels());
   fill_ = NormalisedRGB(first[2] / 255.0f, first[1] / 255.0f, first[0] / 255.0f, 1.0f);
}

StartupGauge::~StartupGauge() = default;

// The travel is the gauge's width plus the marker's. For width 200 and marker 20, measure 0 gives
// -20, 0.5 gives 90 and 1 gives 200, just past the right edge.
int StartupGauge::markerX(int width, int markerWidth, double measure)
{
   return int((width + markerWidth) * measure - markerWidth);
}

void StartupGauge::drawBackground()
{
   if (!marker_) {
      Gauge::drawBackground();
      return;
   }
   const int W = width();
   const int H = height();
   const XY<int> markerSize = marker_->getSize();
   const int x = markerX(W, markerSize.x, getMeasure());
   if (x + markerSize.x > 0)
      fillRect(0, 0, x, H, fill_);
   // Starts at the marker's left edge, so the background also lies under the marker and shows
   // through where the image is transparent. At measure 1 nothing remains to be painted.
   if (x < W)
      fillRect(x, 0, W, H, getCol2());
   drawImage(marker_, x, (H - markerSize.y) / 2);
   if (!getText().empty()) {
      const Zb::Ptr<iFont> font = Glib::getDefaultFont(0);
      drawText(getText(), W / 2, getFontYOffset(H, font), font, getTextColour(), 2, 1, 1);
   }
}

// The size has to be in the arguments before the panel is built, since the base class is
// constructed from them.
StartupMonitorPanel::InitArgs::InitArgs(const Zb::Ptr<iTaskLog>& taskLog) : log(taskLog)
{
   const XY<int> size = calcSize();
   width = size.x;
   height = size.y;
}

XY<int> StartupMonitorPanel::calcSize()
{
   return XY<int>(20 * UifStd::getRowHeight(), UifStd::getRowHeight() + 2 * UifStd::getWidgetGap());
}

StartupMonitorPanel::StartupMonitorPanel(const InitArgs& args) : StandardPanel(args), log_(args.log)
{
   setBorder(Border(0, UifStd::getIndentWidth(), 15));
   setResizable(false);
   setMovable(false);

   // Without a log the panel still appears, but its gauge is never fed.
   if (log_) {
      using Callback = iCallbackBase<int, NotifyMsg>;
      const Zb::Ptr<Callback> handler(
         new MethodCallback<StartupMonitorPanel, NotifyMsg, int>(this, &StartupMonitorPanel::handleStartupLogging));
      // The existence check carries this panel's id stamp, so a notice still waiting for the
      // user-interface thread is dropped once the panel has gone. The returned guard must be kept,
      // as releasing it ends the registration.
      guards_.push_back(log_->addListener(
         Zb::Ptr<Callback>(new UIThreadCallback<NotifyMsg>(handler, false, EventHandlerExistenceCheck(idStamp()))),
         iTaskLog::eAllNotices));
   }

   const Zb::Rectangle<int> area = getUserArea();
   Gauge::InitArgs gaugeArgs(area.width(), area.height());
   gaugeArgs.setWidgetSurround(1, 15, 0, 0, 0.2, 0);
   gauge_ = createChild<StartupGauge>(gaugeArgs, Glob::UserBottomLeft(0, 0));

   const Palette palette = UifStd::getColourScheme();
   gauge_->setCols(palette.selectionColour(0), palette.childWindow(1));
   gauge_->setTextColour(palette.text(0));
}

StartupMonitorPanel::~StartupMonitorPanel()
{
   // No notice may reach the panel once it starts going.
   guards_.clear();
}

int StartupMonitorPanel::handleStartupLogging(const NotifyMsg& message)
{
   // A progress snapshot sets both measure and text; a log line replaces the text only, leaving
   // the marker where it was.
   if (const auto snapshot = message.getData<ProgressReportClient::ProgressSnapshot>()) {
      gauge_->setMeasure(snapshot->fraction);
      gauge_->setText(snapshot->text);
   }
   else if (const auto item = message.getData<LoggerBase::Item>()) {
      gauge_->setText(item->text);
   }
   gauge_->redraw();
   return 0;
}
