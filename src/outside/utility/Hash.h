#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/ZbExport.h"

namespace Hash {

// The lowercase hexadecimal SHA-256 of a file's content, read through the file manager;
// empty when the file cannot be read.
UTILITY_API LightweightString<wchar_t> calculateFromFile(const LightweightString<wchar_t>& path);

} // namespace Hash
