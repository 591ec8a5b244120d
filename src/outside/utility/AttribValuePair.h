#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "Zb/LightweightVector.h"

namespace Zb {

// A name and a value (UTF-8 texts) and the character that separates them in text form
// ("name=value"). Lists of pairs are written and read with a second character between the
// pairs ("a=1|b=2"); nothing is escaped, so names must not hold the separator and values
// must not hold the delimiter.
class UTILITY_API AttribValuePair
{
public:
   AttribValuePair() = default;
   AttribValuePair(const LightweightString<char>& name, const LightweightString<char>& value, char separator);
   AttribValuePair(const LightweightString<wchar_t>& name, const LightweightString<wchar_t>& value, char separator);
   // Splits text at its first separator; text without one is all name.
   AttribValuePair(const LightweightString<char>& text, char separator);

   const LightweightString<char>& getName() const { return name_; }
   const LightweightString<char>& getValue() const { return value_; }
   char getSeparator() const { return separator_; }

   // Name, separator, value.
   LightweightString<char> asString() const;
   LightweightString<wchar_t> asWString() const;

   bool operator==(const AttribValuePair& other) const
   {
      return name_ == other.name_ && value_ == other.value_ && separator_ == other.separator_;
   }

   // The pairs in order, each written with separator, delimiter between them.
   static LightweightString<wchar_t> asWString(const LightweightVector<AttribValuePair>& pairs, char separator, char delimiter);
   // The pieces of text between delimiters, each split at separator; empty pieces are skipped.
   static LightweightVector<AttribValuePair> vecFromString(const LightweightString<char>& text, char separator, char delimiter);
   // The value of the first pair called name; empty when there is none.
   static LightweightString<char> getValue(const LightweightString<char>& name, const LightweightVector<AttribValuePair>& pairs);

private:
   LightweightString<char> name_;
   LightweightString<char> value_;
   char separator_ = '=';
};

} // namespace Zb
