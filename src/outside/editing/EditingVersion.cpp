/*
 * Gives callers ZB_BUILD_VERSION, unchanged, as a C string.
 */
#include "outside/editing/EditingVersion.h"

const char* editingDllVersionStr()
{
   return ZB_BUILD_VERSION;
}
