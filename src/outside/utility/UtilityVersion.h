#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"

// The build's version string, as every library of the editor reports it.
extern "C" UTILITY_API const char* utilityDllVersionStr();

namespace Zb {
// The version as the user sees it: "v" and the build's version.
UTILITY_API LightweightString<wchar_t> getVersionLabel();
} // namespace Zb
