#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "outside/utility/iMemHolder.h"

// Whole files in memory.

// The whole file; null when it cannot be read whole (or is larger than 4 GiB).
UTILITY_API Zb::Ptr<iMemHolder> loadFile(const LightweightString<wchar_t>& path);

enum class FileAccess {
   eShared,    // as the file manager makes files: readable by everyone, less the umask
   eOwnerOnly, // secrets (passwords, tokens): only the owner may read it, from the first byte;
               // flushed to the disk before it replaces the old file
};

// Writes the bytes as the whole file: into a temporary beside it, then renamed to the
// path, so a failed or killed write leaves the former file (or none) in place and no partial
// file. The temporaries that killed writes of the same file left are removed first. With
// replace false an existing file is left as it was and the result is false.
UTILITY_API bool saveFile(const LightweightString<wchar_t>& path, const void* data, unsigned length,
                          bool replace = true, FileAccess access = FileAccess::eShared);
