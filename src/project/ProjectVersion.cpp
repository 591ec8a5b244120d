/*
 * Exposes ZB_BUILD_VERSION through a C-linkage function, found by its unmangled name.
 */
#include "project/ProjectVersion.h"

const char* projectDllVersionStr()
{
   return ZB_BUILD_VERSION;
}
