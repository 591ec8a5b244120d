#include "support/Text.h"

#include "OS/iOperatingSystem.h"
#include "OS/iUtils.h"

// Out of line so that the many tests comparing text need not see the OS facade.
namespace ZbTest {

LightweightString<wchar_t> wide(const std::string& utf8)
{
   return OS()->utils()->fromUTF8(utf8.c_str(), int(utf8.size()));
}

std::string narrow(const LightweightString<wchar_t>& text)
{
   const LightweightString<char> utf8 = OS()->utils()->toUTF8(text);
   return std::string(utf8.c_str(), utf8.size());
}

} // namespace ZbTest
