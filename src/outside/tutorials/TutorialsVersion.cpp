/*
 * Returns the ZB_BUILD_VERSION this library was compiled with, not its caller's.
 */
#include "outside/tutorials/TutorialsVersion.h"

const char* tutorialsDllVersionStr()
{
   return ZB_BUILD_VERSION;
}
