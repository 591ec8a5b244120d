#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"

#include <functional>
#include <vector>

namespace Glib {

// A file dragged out of the editor to other applications: its full path, and what waits
// until the file is written (called on a helper thread when the button is let go; empty: the
// file is there already). True when the file exists.
struct DraggedFile
{
   LightweightString<wchar_t> path;
   std::function<bool()> waitForAvailability;
};

// Starts a drag of the files out of the main root window, from the pointer, through the
// window server. False, with nothing started, when there is no file or no root window.
// User-interface thread.
TOOLKIT_API bool dragFilesToOS(const std::vector<DraggedFile>& files);

} // namespace Glib
