#pragma once

#include "OS/ZbExport.h"
#include "outside/toolkit/Gauge.h"
#include "outside/toolkit/GlobHandle.h"

// The root window's progress display: a gauge along the bottom of the root canvas, named
// "RootWindowProgress", shown while the progress is above 0 and below 1; 0 or 1 (or
// anything outside) takes it away. User-interface thread.
TOOLKIT_API void glib_rootWindowShowProgress(float progress);
// The shown gauge, or null.
TOOLKIT_API Gauge* glib_rootWindowProgressGauge();

namespace Glib {

// Keeps the keyboard focus of the moment it was made and gives it back, when that widget
// still exists, as it goes; for code that builds widgets that may claim the focus.
class TOOLKIT_API StateSaver
{
public:
   StateSaver();
   ~StateSaver();
   StateSaver(const StateSaver&) = delete;
   StateSaver& operator=(const StateSaver&) = delete;

private:
   GlobHandle<> focus_;
};

} // namespace Glib
