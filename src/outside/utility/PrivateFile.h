#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"

// Files that only their owner may read (secrets: passwords, tokens). The file manager
// opens files readable by everyone (less the umask), so these are made with the system
// calls that can say "owner only".
namespace PrivateFile {

// Replaces the file's text: written beside it with owner-only access from the start,
// flushed, then renamed over it, so a reader sees the old text or the new, whole. False
// when it could not be written.
UTILITY_API bool write(const LightweightString<wchar_t>& path, const LightweightString<char>& text);

} // namespace PrivateFile
