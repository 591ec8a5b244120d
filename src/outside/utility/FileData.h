#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "outside/utility/iMemHolder.h"

// Whole files in memory, through the OS file manager.

// The whole file; null when it cannot be read whole (or is larger than 4 GiB).
UTILITY_API Zb::Ptr<iMemHolder> loadFile(const LightweightString<wchar_t>& path);

// Writes the bytes as the whole file: into a new file beside it, then moved to the path, so a
// failed write leaves the former file (or none) in place and no partial file behind. With
// replace false an existing file is left as it was and the result is false.
UTILITY_API bool saveFile(const LightweightString<wchar_t>& path, const void* data, unsigned length, bool replace = true);
