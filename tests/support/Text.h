#pragma once

// Text in the forms tests compare: the editor's wide text (LightweightString<wchar_t>) from
// and to UTF-8, and as a std::wstring.

#include "OS/LightweightString.h"

#include <string>

namespace ZbTest {

// UTF-8 text as the editor's wide text, through the system's conversion.
LightweightString<wchar_t> wide(const std::string& utf8);

// The editor's wide text as UTF-8, through the system's conversion.
std::string narrow(const LightweightString<wchar_t>& text);

// The editor's wide text as a std::wstring, character for character (no conversion), so
// that it compares with L"..." and prints in a failure message.
inline std::wstring wstring(const LightweightString<wchar_t>& text)
{
   return std::wstring(text.c_str(), text.size());
}

} // namespace ZbTest
