#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"

// Whole files, through the OS file manager.

// Writes the bytes as the whole file: into a temporary beside it, then moved to the path, so a
// failed or killed write leaves the former file (or none) in place and no partial file. The
// temporaries that killed writes of the same file left are removed first.
UTILITY_API bool saveFile(const LightweightString<wchar_t>& path, const void* data, unsigned length);
