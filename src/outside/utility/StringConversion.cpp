/*
 * Converts between UTF-8 and wide text, and between text and numbers. Plain ASCII is widened or
 * narrowed here one character to one; other text, and empty text, goes to the OS layer's
 * utilities. The wide-text parsers share numberFromWString, which trims the text to ASCII and
 * gives it to from_chars. Numbers are written with to_chars, so neither direction depends on the
 * locale.
 */
#include "outside/utility/StringConversion.h"

#include "OS/LightweightString.h"
#include "OS/iOperatingSystem.h"
#include "OS/iUtils.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cwchar>
#include <string>
#include <system_error>
#include <type_traits>

namespace {

// Blanks of the C locale, so that parsing never depends on the user's locale.
bool isBlank(wchar_t ch)
{
   return ch == L' ' || ch == L'\t' || ch == L'\n' || ch == L'\r' || ch == L'\v' || ch == L'\f';
}

// The text without surrounding blanks, in ASCII; false when a character is not ASCII.
bool trimmedAscii(const LightweightString<wchar_t>& text, std::string& out)
{
   // The two ends move inward and stop when they meet, so text made only of blanks gives an empty
   // result and true; the caller has to test for empty.
   const wchar_t* chars = text.c_str();
   uint32_t first = 0;
   uint32_t last = text.size();
   while (first < last && isBlank(chars[first]))
      ++first;
   while (last > first && isBlank(chars[last - 1]))
      --last;
   out.clear();
   for (uint32_t i = first; i < last; ++i) {
      // Also refuses a zero inside the text, and negative values where wchar_t is signed. Without
      // this check the cast to char could turn a foreign character into a digit.
      if (chars[i] <= 0 || chars[i] >= 0x80)
         return false;
      out.push_back(static_cast<char>(chars[i]));
   }
   return true;
}

LightweightString<wchar_t> widenAscii(const char* text, size_t length)
{
   // Widens char by char, which is right only for ASCII; the callers pass digits, signs and the
   // like from to_chars.
   std::wstring wide(text, text + length);
   return LightweightString<wchar_t>(wide.c_str(), static_cast<unsigned>(wide.size()));
}

} // namespace

namespace {

// Characters 1 to 127 are the same code in UTF-8 and as wide characters: such text is
// copied as it is.
template <class Ch>
bool isPlainASCII(const Ch* text, uint32_t length)
{
   for (const Ch* c = text; c != text + length; ++c) {
      // Goes through the unsigned type of the same width, so the byte 0xC3 counts as 195 whether
      // or not char is signed.
      const auto code = static_cast<uint32_t>(static_cast<std::make_unsigned_t<Ch>>(*c));
      if (code == 0 || code >= 0x80)
         return false;
   }
   return true;
}

template <class Ch>
bool isPlainASCII(const LightweightString<Ch>& text)
{
   return isPlainASCII(text.c_str(), text.size());
}

} // namespace

LightweightString<char> toUTF8(const LightweightString<wchar_t>& text)
{
   // Text with a zero in it is not plain by this test, so it takes the OS layer's path as well.
   if (text.empty() || !isPlainASCII(text))
      return OS()->utils()->toUTF8(text);
   std::string out(text.begin(), text.end());
   return LightweightString<char>(out.data(), static_cast<unsigned>(out.size()));
}

LightweightString<wchar_t> fromUTF8(const LightweightString<char>& text)
{
   return fromUTF8(text.c_str(), text.size());
}

LightweightString<wchar_t> fromUTF8(const char* text, uint32_t length)
{
   if (length == 0 || !isPlainASCII(text, length))
      return OS()->utils()->fromUTF8(text, static_cast<int>(length));
   // Most texts are names and short values: widened on the stack, copied once.
   constexpr unsigned kShort = 128;
   if (length <= kShort) {
      // Not zero-terminated, so the length must be passed on; a text of exactly 128 characters
      // still fits.
      wchar_t wide[kShort];
      std::copy(text, text + length, wide);
      return LightweightString<wchar_t>(wide, length);
   }
   std::wstring out(text, text + length);
   return LightweightString<wchar_t>(out.data(), static_cast<unsigned>(out.size()));
}

LightweightString<char> StringFromInteger(int64_t value)
{
   // The longest value, -9223372036854775808, takes 20 characters, so to_chars cannot run out of
   // room. It writes no terminator; the length comes from result.ptr.
   char buffer[24];
   const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
   return LightweightString<char>(buffer, static_cast<unsigned>(result.ptr - buffer));
}

namespace Zb {

LightweightString<wchar_t> WStringFromAscii(const LightweightString<char>& text)
{
   std::wstring wide;
   wide.reserve(text.size());
   for (uint32_t i = 0; i < text.size(); ++i)
      wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(text[i])));
   return LightweightString<wchar_t>(wide.c_str(), static_cast<unsigned>(wide.size()));
}

LightweightString<wchar_t> WStringFromInteger(int64_t value)
{
   char buffer[24];
   const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
   return widenAscii(buffer, static_cast<size_t>(result.ptr - buffer));
}

namespace {

// The whole (trimmed) text as one number, or the default; from_chars takes a minus sign but
// no plus sign, so a leading plus is skipped first.
template <class T, class... Format>
T numberFromWString(const LightweightString<wchar_t>& text, T defaultValue, Format... format)
{
   std::string ascii;
   if (!trimmedAscii(text, ascii) || ascii.empty())
      return defaultValue;
   const char* first = ascii.data();
   const char* last = first + ascii.size();
   // "+5" is read as 5. In "+-5" and in a lone "+" the plus stays, so from_chars rejects them and
   // the default is returned.
   if (*first == '+' && last - first > 1 && first[1] != '-')
      ++first;
   T value = 0;
   const auto result = std::from_chars(first, last, value, format...);
   // Both tests are needed: "12abc" parses as 12 without an error but stops before the end, while
   // 99999999999 read as an int reaches the end with a range error.
   if (result.ec != std::errc() || result.ptr != last)
      return defaultValue;
   return value;
}

} // namespace

int IntFromWString(const LightweightString<wchar_t>& text, int defaultValue)
{
   return numberFromWString(text, defaultValue);
}

int64_t Int64FromWString(const LightweightString<wchar_t>& text, int64_t defaultValue)
{
   return numberFromWString(text, defaultValue);
}

double FloatFromWString(const LightweightString<wchar_t>& text, double defaultValue)
{
   return numberFromWString(text, defaultValue, std::chars_format::general);
}

LightweightString<wchar_t> WStringFromFloat(double value, unsigned precision, bool stripTrailingZeros)
{
   // The longest fixed form of a double has 309 integer digits.
   std::string buffer(330 + size_t(precision), '\0');
   const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed,
                                     static_cast<int>(precision));
   buffer.resize(static_cast<size_t>(result.ptr - buffer.data()));

   // The search for a point protects whole numbers: with precision 0, 100 is written as "100" and
   // must keep its zeros. Where there is a point, the loop stops there at the latest.
   if (stripTrailingZeros && buffer.find('.') != std::string::npos) {
      while (buffer.back() == '0')
         buffer.pop_back();
      if (buffer.back() == '.')
         buffer.pop_back();
   }
   // Runs after the stripping, so it handles both forms: -0.001 with two decimals is "-0.00" and
   // becomes "0.00", or "-0" and becomes "0". Text with any other character, such as "-0.01" or
   // "-inf", keeps its sign.
   if (buffer.size() > 1 && buffer[0] == '-' && buffer.find_first_not_of("0.", 1) == std::string::npos)
      buffer.erase(0, 1);
   return widenAscii(buffer.data(), buffer.size());
}

} // namespace Zb

uint32_t UIntFromString(const LightweightString<char>& text, uint32_t defaultValue)
{
   uint32_t value = 0;
   // Nothing is trimmed and no sign is skipped here, unlike in the wide-text parsers: " 7", "+7"
   // and "-7" give the default.
   const auto [end, error] = std::from_chars(text.begin(), text.end(), value);
   return error == std::errc() && end == text.end() && !text.empty() ? value : defaultValue;
}

int wstrxcmp(const LightweightString<wchar_t>& a, const LightweightString<wchar_t>& b)
{
   // "Clip" and "clip" are equal when folded, so the second comparison decides and puts "Clip"
   // first, as C has the lower code. Only identical texts give 0, so names that differ in case
   // stay distinct in a sorted container.
   if (const int folded = ::wcscasecmp(a.c_str(), b.c_str()))
      return folded;
   return std::wcscmp(a.c_str(), b.c_str());
}


LightweightString<wchar_t> BoolAsWString(bool value)
{
   return LightweightString<wchar_t>(value ? L"true" : L"false");
}
