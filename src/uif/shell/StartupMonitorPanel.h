#pragma once

#include "OS/Ptr.h"
#include "outside/toolkit/Gauge.h"
#include "outside/toolkit/StandardPanel.h"
#include "Zb/NotifierBase.h"
#include "Zb/NotifyMsg.h"
#include "outside/utility/iTaskLog.h"

#include <vector>

class iHostImage;

// The gauge of the start-up monitor: a fill in the colour of the marker image's first
// pixel up to a marker that travels across with the measure, and the latest text on top.
class StartupGauge : public Gauge
{
public:
   explicit StartupGauge(const Gauge::InitArgs& args);
   ~StartupGauge() override;

   // Without the marker image, the plain gauge.
   void drawBackground() override;

   const Zb::Ptr<iHostImage>& getMarker() const { return marker_; }
   const NormalisedRGB& getFillColour() const { return fill_; }

   // The marker's left edge for a gauge `width` wide, a marker `markerWidth` wide and a
   // measure from 0 to 1: it enters from the left at 0 and has left on the right at 1.
   static int markerX(int width, int markerWidth, double measure);

private:
   Zb::Ptr<iHostImage> marker_;
   NormalisedRGB fill_;
};

// The small centred panel that shows the background start-up's progress: one gauge fed by
// the start-up task's log. Lines and progress reach it on the user-interface thread; once
// the panel has gone, later notices are dropped.
class StartupMonitorPanel : public StandardPanel
{
public:
   class InitArgs : public StandardPanel::InitArgs
   {
   public:
      explicit InitArgs(const Zb::Ptr<iTaskLog>& log);

      Zb::Ptr<iTaskLog> log;
   };

   explicit StartupMonitorPanel(const InitArgs& args);
   ~StartupMonitorPanel() override;

   // Width 20 rows, height one row and two widget gaps.
   static XY<int> calcSize();

   // Listener of the task log; returns 0.
   int handleStartupLogging(const NotifyMsg& message);

   StartupGauge* getGauge() const { return gauge_; }

private:
   Zb::Ptr<iTaskLog> log_;
   std::vector<Zb::Ptr<Zb::Guard>> guards_;
   StartupGauge* gauge_ = nullptr;
};
