/*
 * Gives the version in ZB_BUILD_VERSION, either plain or as a label.
 */
#include "outside/utility/UtilityVersion.h"

#include "outside/utility/StringConversion.h"

const char* utilityDllVersionStr()
{
   return ZB_BUILD_VERSION;
}

LightweightString<wchar_t> Zb::getVersionLabel()
{
   LightweightString<wchar_t> label(L"v");
   label += fromUTF8(ZB_BUILD_VERSION).c_str();
   return label;
}
