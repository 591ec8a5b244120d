/*
 * Hands out the version text that the build defines as ZB_BUILD_VERSION.
 */
#include "outside/toolkit/ToolkitVersion.h"

const char* toolkitDllVersionStr()
{
   return ZB_BUILD_VERSION;
}
