#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/UUID.h"
#include "OS/ZbExport.h"

namespace Zb {

// The null UUID (all bytes zero) is not valid.
UTILITY_API bool isValid(const UUID& uuid);
// Lowercase "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx"; empty for the null UUID.
UTILITY_API LightweightString<wchar_t> UUIDToWString(const UUID& uuid);
// Reads that form (either letter case); false, leaving uuid untouched, for any other text.
UTILITY_API bool UUIDFromString(const LightweightString<wchar_t>& text, UUID& uuid);

} // namespace Zb
