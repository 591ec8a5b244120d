#pragma once

#include "OS/LightweightStringFwd.h"

// The editing library's own file helpers (not exported).
namespace EditingFiles {

// Writes text to path whole (saveFile), so a reader never sees half a file. False when the
// file cannot be written.
bool writeText(const LightweightString<wchar_t>& path, const LightweightString<char>& text);

// folder ending in the path separator (an empty folder stays empty).
LightweightString<wchar_t> withSeparator(const LightweightString<wchar_t>& folder);

// Makes folder and every missing folder above it; true when it exists afterwards.
bool makeFolders(const LightweightString<wchar_t>& folder);

} // namespace EditingFiles
