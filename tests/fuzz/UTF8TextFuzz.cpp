// The UTF-8 and wide conversions of the OS utilities and of the utility services. Promises:
// the two agree; decoding gives only Unicode scalar values, a '/' or a zero only where the
// bytes hold one, and text that encodes and decodes again whole; encoding replaces only
// what is no scalar value, keeps zeros, and loses nothing else; narrowing undoes widening.

#include "OS/LightweightString.h"
#include "OS/iOperatingSystem.h"
#include "OS/iUtils.h"
#include "fuzz/FuzzTarget.h"
#include "outside/utility/StringConversion.h"

#include <algorithm>
#include <cstring>

namespace {

template <class Ch>
LightweightString<Ch> exactly(const Ch* text, size_t n)
{
   // Copying a text stops at its first zero: these strings hold every character given.
   LightweightString<Ch> s(unsigned(n), Ch(' '));
   std::copy(text, text + n, const_cast<Ch*>(s.c_str()));
   return s;
}

template <class Ch>
bool same(const LightweightString<Ch>& a, const LightweightString<Ch>& b)
{
   return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

bool isScalar(wchar_t c)
{
   return c >= 0 && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
}

void checkDecoding(const char* bytes, size_t size)
{
   iUtils* utils = OS()->utils();
   const LightweightString<wchar_t> decoded = utils->fromUTF8(bytes, int(size));
   ZB_FUZZ_CHECK(same(decoded, fromUTF8(exactly(bytes, size))));
   ZB_FUZZ_CHECK(decoded.size() <= size);
   ZB_FUZZ_CHECK(std::all_of(decoded.begin(), decoded.end(), isScalar));
   ZB_FUZZ_CHECK(std::count(decoded.begin(), decoded.end(), L'/') == std::count(bytes, bytes + size, '/'));
   ZB_FUZZ_CHECK(std::count(decoded.begin(), decoded.end(), L'\0') == std::count(bytes, bytes + size, '\0'));

   const LightweightString<char> encoded = utils->toUTF8(decoded);
   ZB_FUZZ_CHECK(same(encoded, toUTF8(decoded)));
   ZB_FUZZ_CHECK(same(utils->fromUTF8(encoded.c_str(), int(encoded.size())), decoded));
   // Well-formed input comes back byte for byte: then decoding replaced nothing.
   if (std::count(decoded.begin(), decoded.end(), L'\uFFFD') == 0)
      ZB_FUZZ_CHECK(encoded.size() == size && std::equal(encoded.begin(), encoded.end(), bytes));

   // Up to the first zero, as a C text.
   const std::string text(bytes, strnlen(bytes, size));
   const LightweightString<char> narrowed = utils->narrow(utils->widen(text.c_str()).c_str());
   ZB_FUZZ_CHECK(narrowed.size() == text.size() && std::equal(narrowed.begin(), narrowed.end(), text.begin()));
   ZB_FUZZ_CHECK(same(utils->fromUTF8(text.c_str(), -1), utils->fromUTF8(text.c_str(), int(text.size()))));
}

// The bytes as 32-bit character values, any value at all.
void checkEncoding(const uint8_t* data, size_t size)
{
   std::vector<wchar_t> values(size / sizeof(wchar_t));
   if (!values.empty())
      std::memcpy(values.data(), data, values.size() * sizeof(wchar_t));
   const LightweightString<wchar_t> text = exactly(values.data(), values.size());

   const LightweightString<char> encoded = OS()->utils()->toUTF8(text);
   ZB_FUZZ_CHECK(same(encoded, toUTF8(text)));
   std::vector<wchar_t> expected(values);
   std::replace_if(
      expected.begin(), expected.end(), [](wchar_t c) { return !isScalar(c); }, wchar_t(0xFFFD));
   const LightweightString<wchar_t> decoded = OS()->utils()->fromUTF8(encoded.c_str(), int(encoded.size()));
   ZB_FUZZ_CHECK(decoded.size() == expected.size() && std::equal(decoded.begin(), decoded.end(), expected.begin()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   if (size > 1 << 16)
      return 0;
   checkDecoding(reinterpret_cast<const char*>(data), size);
   checkEncoding(data, size);
   return 0;
}
