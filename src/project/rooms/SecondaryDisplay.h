#pragma once

#include "OS/ZbExport.h"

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
   // Scales the picture to the screen or shows it pixel for pixel.
   void toggleScaleToFit();
   bool isScaledToFit() const { return scaleToFit_; }

   SecondaryDisplay(const SecondaryDisplay&) = delete;
   SecondaryDisplay& operator=(const SecondaryDisplay&) = delete;

private:
   SecondaryDisplay() = default;

   // Acts on the end of the key press only.
   static void toggleFullScreen(const Cmd::Context& context);
   static void toggleFullScreenScale();

   bool initialised_ = false;
   bool visible_ = false;
   bool scaleToFit_ = true;
};
