/*
 * Converts integers to wide text and back, with both reading overloads sharing parseInteger() and
 * differing in the limit and the signs they accept.
 */
#include "outside/utility/DataConvert.h"

#include "OS/LightweightString.h"
#include "outside/utility/StringConversion.h"

#include <cstdint>
#include <cwctype>

namespace {

// Optional sign, then decimal digits, with blanks around; false for anything else or a
// magnitude above limit.
bool parseInteger(const LightweightString<wchar_t>& text, uint64_t limit, bool& negative, uint64_t& magnitude)
{
   const wchar_t* p = text.c_str();
   while (std::iswspace(wint_t(*p)))
      ++p;
   negative = false;
   if (*p == L'+' || *p == L'-')
      negative = *p++ == L'-';
   if (*p < L'0' || *p > L'9')
      return false;
   magnitude = 0;
   for (; *p >= L'0' && *p <= L'9'; ++p) {
      magnitude = magnitude * 10 + uint64_t(*p - L'0');
      // Checked after each digit, so the magnitude is at most the limit before the next
      // multiplication and cannot overflow 64 bits with the 32-bit limits used here.
      if (magnitude > limit)
         return false;
   }
   while (std::iswspace(wint_t(*p)))
      ++p;
   return *p == 0;
}

} // namespace

namespace DataConvert {

void convert(int value, LightweightString<wchar_t>& text)
{
   text = Zb::WStringFromInteger(value);
}

void convert(unsigned int value, LightweightString<wchar_t>& text)
{
   // Widened to 64 bits so that values above INT32_MAX stay positive.
   text = Zb::WStringFromInteger(int64_t(value));
}

void convert(const LightweightString<wchar_t>& text, int& value)
{
   bool negative;
   uint64_t magnitude;
   // The limit is one above INT32_MAX to let "-2147483648" through; the same magnitude without a
   // minus sign is refused by the second test.
   if (!parseInteger(text, uint64_t(INT32_MAX) + 1, negative, magnitude) || (!negative && magnitude > uint64_t(INT32_MAX)))
      value = 0;
   else
      value = negative ? int(-int64_t(magnitude)) : int(magnitude);
}

void convert(const LightweightString<wchar_t>& text, unsigned int& value)
{
   bool negative;
   uint64_t magnitude;
   if (!parseInteger(text, UINT32_MAX, negative, magnitude) || (negative && magnitude != 0))
      value = 0;
   else
      value = unsigned(magnitude);
}

} // namespace DataConvert
