#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/ZbExport.h"

#include <cstdint>

// Text and number conversions of the utility services. Numbers are read and written with a
// decimal point whatever the locale. The parsers take the whole text (blanks around it
// allowed) and give the default, 0 unless another is passed, for text that is not a number
// or a number out of range.

// UTF-32 to UTF-8 and back, as the OS layer's utilities convert.
UTILITY_API LightweightString<char> toUTF8(const LightweightString<wchar_t>& text);
UTILITY_API LightweightString<wchar_t> fromUTF8(const LightweightString<char>& text);
// The length bytes at text, each one as it is (a 0 included).
UTILITY_API LightweightString<wchar_t> fromUTF8(const char* text, uint32_t length);
// "true" or "false".
UTILITY_API LightweightString<wchar_t> BoolAsWString(bool value);

// Decimal text of an integer.
UTILITY_API LightweightString<char> StringFromInteger(int64_t value);

namespace Zb {

// One character per byte, each byte taken as unsigned (Latin-1 beyond ASCII).
UTILITY_API LightweightString<wchar_t> WStringFromAscii(const LightweightString<char>& text);

UTILITY_API LightweightString<wchar_t> WStringFromInteger(int64_t value);

// Optional sign and decimal digits.
UTILITY_API int IntFromWString(const LightweightString<wchar_t>& text, int defaultValue = 0);

// Optional sign and decimal digits, 64-bit.
UTILITY_API int64_t Int64FromWString(const LightweightString<wchar_t>& text, int64_t defaultValue = 0);

// Decimal or scientific notation, optional sign; "inf" and "nan" are read too.
UTILITY_API double FloatFromWString(const LightweightString<wchar_t>& text, double defaultValue = 0);

// Fixed notation with `precision` decimals; with stripTrailingZeros the zeros at the end of
// the fraction go, and the point with them when nothing is left (2.50 gives 2.5, 3.00 gives 3).
// A value that rounds to zero is never written with a minus sign.
UTILITY_API LightweightString<wchar_t> WStringFromFloat(double value, unsigned precision = 2, bool stripTrailingZeros = false);

} // namespace Zb

// Decimal digits as an unsigned 32-bit number; defaultValue for anything else.
UTILITY_API uint32_t UIntFromString(const LightweightString<char>& text, uint32_t defaultValue = 0);


// Compares two wide texts ignoring letter case (then by code when they differ only in case,
// so the order is total): negative, 0 or positive like wcscmp.
UTILITY_API int wstrxcmp(const LightweightString<wchar_t>& a, const LightweightString<wchar_t>& b);
