#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/ZbExport.h"

#include <cstdint>

// Path functions other deliverables import by name. Each returns a new string.

// The folder part: everything up to and including the last '/'; unchanged without '/'.
HOSTOS_API LightweightString<wchar_t> getPath(const LightweightString<wchar_t>& path);
// The file name without its folder: everything after the last '/'.
HOSTOS_API LightweightString<wchar_t> stripPath(const LightweightString<wchar_t>& path);
// The file name without folder and extension.
HOSTOS_API LightweightString<wchar_t> stripPathAndExt(const LightweightString<wchar_t>& path);
// The path without the extension of its file name.
HOSTOS_API LightweightString<wchar_t> stripExtension(const LightweightString<wchar_t>& path);
// Up to four characters packed into a number, the first in the highest byte.
HOSTOS_API uint32_t StringAsFourCC(const LightweightString<char>& code);
