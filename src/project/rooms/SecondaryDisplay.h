#pragma once

#include "OS/ZbExport.h"
#include "OS/iSystemInfo.h"

#include <vector>

namespace Cmd {
struct Context;
}

// The full-screen preview on a second monitor. One per process.
class PROJECT_API SecondaryDisplay
{
public:
   // Made on the first call (thread-safe); lives for the process.
   static SecondaryDisplay* instance();

   // instance()->init(); called first thing when the user interface starts.
   static void startup();
   // Registers "ToggleFullScreen" and "ToggleFullScreenScale" with the command map.
   static void registerCommands();

   void init();
   bool isInitialised() const { return initialised_; }

   // Shows the preview when hidden, hides it when shown.
   void toggleVisibility();
   bool isVisible() const { return visible_; }
   // Whether the pointer is over the preview: it is shown and the pointer lies on its monitor.
   bool containsMouse() const;
   // Scales the picture to the screen or shows it pixel for pixel.
   void toggleScaleToFit();
   bool isScaledToFit() const { return scaleToFit_; }

   // The monitor the preview goes to, among the monitors known now: 0 with fewer than two;
   // else the preference "Fullscreen preview monitor" (default the number of monitors, low
   // 16 bits), and for an index past the last monitor the first monitor that is not the main
   // display (the stored index when all are).
   unsigned short getMonitorIndex() const;
   // Stores the index, computes the geometry again and, when the preview is shown, hides
   // and shows it so that it moves to that monitor.
   void setMonitorIndex(unsigned short index);
   // The rectangle of the preview's monitor (empty without monitors).
   const iSystemInfo::Rect& getGeometry() const { return geometry_; }
   // How often the preview window was opened (shown).
   unsigned windowOpenings() const { return openings_; }

   SecondaryDisplay(const SecondaryDisplay&) = delete;
   SecondaryDisplay& operator=(const SecondaryDisplay&) = delete;

private:
   SecondaryDisplay() = default;

   // Acts on the end of the key press only.
   static void toggleFullScreen(const Cmd::Context& context);
   static void toggleFullScreenScale();
   static unsigned short monitorIndexOf(const std::vector<iSystemInfo::MonitorInfo>& monitors);
   void initGeometry();

   bool initialised_ = false;
   bool visible_ = false;
   bool scaleToFit_ = true;
   std::vector<iSystemInfo::MonitorInfo> monitors_;
   iSystemInfo::Rect geometry_{};
   unsigned openings_ = 0;
};
