/*
 * Returns ZB_BUILD_VERSION as the version text, the same on every call.
 */
#include "outside/media/MediaVersion.h"

const char* mediaDllVersionStr()
{
   return ZB_BUILD_VERSION;
}
