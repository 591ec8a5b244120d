/*
 * Returns the version string the build supplies as ZB_BUILD_VERSION.
 */
#include "outside/film/FilmVersion.h"

const char* filmDllVersionStr()
{
   return ZB_BUILD_VERSION;
}
