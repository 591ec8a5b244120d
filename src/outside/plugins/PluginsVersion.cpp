/*
 * Returns the build version that was compiled into the plugins code.
 */
#include "outside/plugins/PluginsVersion.h"

const char* pluginsDllVersionStr()
{
   return ZB_BUILD_VERSION;
}
