/*
 * Returns the build version that was compiled into the panels code.
 */
#include "outside/panels/PanelsVersion.h"

const char* panelsDllVersionStr()
{
   return ZB_BUILD_VERSION;
}
