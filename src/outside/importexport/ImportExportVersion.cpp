/*
 * Gives callers the version string compiled into this library as ZB_BUILD_VERSION.
 */
#include "outside/importexport/ImportExportVersion.h"

const char* importexportDllVersionStr()
{
   return ZB_BUILD_VERSION;
}
