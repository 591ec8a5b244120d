#pragma once

// Declares LightweightString and its names for headers that only name string types: in
// function declarations, as pointers or references, in aliases. A class that holds a string
// (also in a container), an inline body or default argument that makes one, and code that
// makes, copies or reads one include "OS/LightweightString.h".

template <class Ch>
class LightweightString;

using LightweightStringA = LightweightString<char>;
using LightweightStringW = LightweightString<wchar_t>;
using WString = LightweightString<wchar_t>;
