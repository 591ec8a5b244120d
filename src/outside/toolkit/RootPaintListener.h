#pragma once

#include "OS/ZbExport.h"

namespace Glib {

// Called on the user-interface thread at the end of every paint of the root window, before
// the window shows what was painted; null for none.
TOOLKIT_API void setRootPaintListener(void (*listener)());

} // namespace Glib
