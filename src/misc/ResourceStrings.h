#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/ZbExport.h"

#include <cstddef>
#include <cstdint>

// The editor's resource strings: display texts looked up by number. The table is our own
// and starts empty; the program and its libraries add their texts when they start.
using ResId = int32_t;
// How a text is formatted on the way out. The table's texts are returned as stored for every
// format.
using ResStrFmt = uint32_t;

// The id that names no resource string.
constexpr ResId kNoResId = 999999;

// The text of id; an id without text gives a visible placeholder, "<res 1234>", so that a
// missing entry shows on screen rather than an empty label.
UTILITY_API LightweightString<wchar_t> resourceStrW(ResId id, ResStrFmt format = 0);

// The text of id as UTF-8.
UTILITY_API LightweightString<char> resourceStr(ResId id, ResStrFmt format = 0);
// The text of id between before and after ("[" text "]").
UTILITY_API LightweightString<wchar_t> paddedResourceStrW(ResId id, const wchar_t* before, const wchar_t* after,
                                                          ResStrFmt format = 0);

// The text of id followed by "...", for entries that open a dialogue.
UTILITY_API LightweightString<wchar_t> ellipsisResourceStrW(ResId id, ResStrFmt format = 0);

// Adds or replaces the text of id.
UTILITY_API void addResourceString(ResId id, const LightweightString<wchar_t>& text);

struct ResourceStringEntry
{
   ResId id;
   const wchar_t* text;
};

// Adds a table of texts at once.
UTILITY_API void addResourceStrings(const ResourceStringEntry* entries, size_t count);
