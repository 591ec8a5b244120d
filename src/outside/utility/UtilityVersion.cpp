#include "outside/utility/UtilityVersion.h"

const char* utilityDllVersionStr()
{
   return ZB_BUILD_VERSION;
}
