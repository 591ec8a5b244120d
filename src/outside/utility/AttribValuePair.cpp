/*
 * Converts between name and value pairs and their text form, for one pair or a delimited list.
 * Pairs hold UTF-8, so wide text is converted on the way in and again on the way out. Reading a
 * list cuts it at the delimiters and leaves each piece to the splitting constructor.
 */
#include "outside/utility/AttribValuePair.h"

#include "outside/utility/StringConversion.h"

namespace Zb {

AttribValuePair::AttribValuePair(const LightweightString<char>& name, const LightweightString<char>& value, char separator)
   : name_(name), value_(value), separator_(separator)
{
}

AttribValuePair::AttribValuePair(const LightweightString<wchar_t>& name, const LightweightString<wchar_t>& value,
                                 char separator)
   : name_(toUTF8(name)), value_(toUTF8(value)), separator_(separator)
{
}

AttribValuePair::AttribValuePair(const LightweightString<char>& text, char separator)
   : separator_(separator)
{
   // A one-character, zero-terminated string, the form in which find gets the separator.
   const char pattern[2] = {separator, 0};
   const int32_t at = text.find(pattern);
   if (at < 0) {
      name_ = text;
      return;
   }
   // Later separators stay in the value: "path=a=b" splits at index 4 into "path" and "a=b".
   name_ = text.substr(0, unsigned(at));
   value_ = text.substr(unsigned(at) + 1);
}

LightweightString<char> AttribValuePair::asString() const
{
   // The separator is written even when the value is empty, so a pair read from "loop" comes back
   // as "loop=".
   return name_ + separator_ + value_;
}

LightweightString<wchar_t> AttribValuePair::asWString() const
{
   return fromUTF8(asString());
}

LightweightString<wchar_t> AttribValuePair::asWString(const LightweightVector<AttribValuePair>& pairs, char separator,
                                                      char delimiter)
{
   LightweightString<char> text;
   for (const AttribValuePair& pair : pairs) {
      // Each pair adds at least its separator, so the text is empty here only before the first
      // pair.
      if (!text.empty())
         text.push_back(delimiter);
      text += pair.name_.c_str();
      text.push_back(separator);
      text += pair.value_.c_str();
   }
   return fromUTF8(text);
}

LightweightVector<AttribValuePair> AttribValuePair::vecFromString(const LightweightString<char>& text, char separator,
                                                                  char delimiter)
{
   LightweightVector<AttribValuePair> pairs;
   const char* start = text.c_str();
   // The closing zero is handled like a delimiter so that the last piece is stored too. In
   // "a=1||b=2" the piece ending at index 3 is kept, the one at 4 is empty and skipped, and the
   // one from 5 to the zero at 8 is kept.
   for (const char* p = start;; ++p) {
      if (*p != delimiter && *p != 0)
         continue;
      if (p > start)
         pairs.push_back(AttribValuePair(LightweightString<char>(start, unsigned(p - start)), separator));
      if (*p == 0)
         break;
      start = p + 1;
   }
   return pairs;
}

LightweightString<char> AttribValuePair::getValue(const LightweightString<char>& name,
                                                  const LightweightVector<AttribValuePair>& pairs)
{
   // With "a=1|a=2" the name "a" gives "1". A missing name and a pair with an empty value give the
   // same result, so callers cannot tell them apart here.
   for (const AttribValuePair& pair : pairs)
      if (pair.name_ == name)
         return pair.value_;
   return LightweightString<char>();
}

} // namespace Zb
