#pragma once

#include "OS/LightweightString.h"

// The editing library's own file helpers (not exported).
namespace EditingFiles {

// Writes text to path whole (saveFile), so a reader never sees half a file. False when the
// file cannot be written.
bool writeText(const LightweightString<wchar_t>& path, const LightweightString<char>& text);

} // namespace EditingFiles
