/*
 * Converts a 16-byte UUID to its 36-character text and back, two hex digits a byte with the high
 * half first.
 */
#include "outside/utility/UUIDText.h"

#include "OS/LightweightString.h"

namespace Zb {

namespace {

// Positions in the text: eight digits fill 0 to 7, so the first dash is at 8.
bool isDashAt(unsigned i)
{
   return i == 8 || i == 13 || i == 18 || i == 23;
}

int hexValue(wchar_t c)
{
   if (c >= L'0' && c <= L'9')
      return c - L'0';
   if (c >= L'a' && c <= L'f')
      return c - L'a' + 10;
   if (c >= L'A' && c <= L'F')
      return c - L'A' + 10;
   return -1;
}

} // namespace

bool isValid(const UUID& uuid)
{
   return !(uuid == UUID());
}

LightweightString<wchar_t> UUIDToWString(const UUID& uuid)
{
   if (!isValid(uuid))
      return LightweightString<wchar_t>();
   static const wchar_t digits[] = L"0123456789abcdef";
   LightweightString<wchar_t> text;
   for (unsigned byte = 0; byte < 16; ++byte) {
      // These bytes begin at text positions 9, 14, 19 and 24, just after the dashes.
      if (byte == 4 || byte == 6 || byte == 8 || byte == 10)
         text.push_back(L'-');
      text.push_back(digits[uuid.bytes[byte] >> 4]);
      text.push_back(digits[uuid.bytes[byte] & 0xF]);
   }
   return text;
}

bool UUIDFromString(const LightweightString<wchar_t>& text, UUID& uuid)
{
   if (text.size() != 36)
      return false;
   UUID read;
   unsigned nibble = 0;
   for (unsigned i = 0; i < 36; ++i) {
      if (isDashAt(i)) {
         if (text[i] != L'-')
            return false;
         continue;
      }
      const int value = hexValue(text[i]);
      if (value < 0)
         return false;
      // The even digit fills the high half: '3' then 'f' gives 0x30, then 0x3F.
      read.bytes[nibble / 2] = uint8_t(read.bytes[nibble / 2] | (nibble % 2 ? value : value << 4));
      ++nibble;
   }
   // Written only once the whole text has passed. All zeros pass too, so true does not imply
   // isValid.
   uuid = read;
   return true;
}

} // namespace Zb
