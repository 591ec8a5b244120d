/*
 * Returns the build's ZB_BUILD_VERSION text through a function with C linkage.
 */
#include "outside/editorpanels/PanelsVersion.h"

const char* panelsDllVersionStr()
{
   return ZB_BUILD_VERSION;
}
