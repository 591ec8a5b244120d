/*
 * Converts cookies between their kind and number, their text and a UUID, and orders them. Input
 * that fails a check leaves the null cookie, since the members are set only after the whole text
 * has been read.
 */
#include "outside/utility/Cookie.h"

#include "OS/LightweightString.h"
#include "OS/UUID.h"

#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <string>

Cookie::Cookie(char kind, uint64_t number)
   : kind_(std::isalpha(static_cast<unsigned char>(kind)) ? kind : 0), number_(kind_ ? number : 0)
{
}

Cookie::Cookie(const LightweightString<char>& text)
{
   const char* chars = text.c_str();
   const uint32_t length = text.size();
   // One letter and at most 16 hexadecimal digits, which is all that fits in 64 bits.
   if (length < 2 || length > 17 || !std::isalpha(static_cast<unsigned char>(chars[0])))
      return;
   uint64_t number = 0;
   for (uint32_t i = 1; i < length; ++i) {
      const char c = chars[i];
      int digit;
      if (c >= '0' && c <= '9')
         digit = c - '0';
      else if (c >= 'a' && c <= 'f')
         digit = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F')
         digit = c - 'A' + 10;
      else
         return;
      number = number << 4 | uint64_t(digit);
   }
   kind_ = chars[0];
   number_ = number;
}

LightweightString<char> Cookie::asString() const
{
   if (isNull())
      return {};
   char text[24];
   // Seven is a minimum width: 0x1000 gives "0001000", while longer numbers keep all their digits.
   // The longest text is 17 characters, within the buffer.
   std::snprintf(text, sizeof text, "%c%07" PRIx64, kind_, number_);
   return LightweightString<char>(text);
}

int Cookie::compare(const Cookie& other) const
{
   if (kind_ != other.kind_)
      return kind_ < other.kind_ ? -1 : 1;
   if (number_ != other.number_)
      return number_ < other.number_ ? -1 : 1;
   return 0;
}

LightweightString<wchar_t> Cookie::asWString() const
{
   const LightweightString<char> text = asString();
   std::wstring wide(text.c_str(), text.c_str() + text.size());
   return LightweightString<wchar_t>(wide.c_str());
}

Cookie::Cookie(char kind, const Zb::UUID& uuid, int) : kind_(kind)
{
   // Byte i is combined with byte i + 8 by exclusive or, the first pair ending up in the top byte:
   // 0x12 and 0x34 give 0x26 there.
   for (int i = 0; i < 8; ++i)
      number_ = (number_ << 8) | uint64_t(uuid.bytes[i] ^ uuid.bytes[i + 8]);
}
