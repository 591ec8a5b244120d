/*
 * Gives callers the value of ZB_BUILD_VERSION as a C string.
 */
#include "outside/network/NetworkVersion.h"

const char* networkDllVersionStr()
{
   return ZB_BUILD_VERSION;
}
