#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/ZbExport.h"

// Values to the text a parameter shows and back. Text is read whole (blanks around it
// allowed); text that is not a number of the type, or one out of its range, gives 0.
namespace DataConvert {

UTILITY_API void convert(int value, LightweightString<wchar_t>& text);
UTILITY_API void convert(unsigned int value, LightweightString<wchar_t>& text);
UTILITY_API void convert(const LightweightString<wchar_t>& text, int& value);
UTILITY_API void convert(const LightweightString<wchar_t>& text, unsigned int& value);

} // namespace DataConvert
