#pragma once

#include "OS/LightweightString.h"
#include "OS/XY.h"

#include <cstdio>
#include <cstdlib>

// A point or size kept as the text "(x,y)"; -12345 in either value means unset.
template <class T>
class PersistableXY : public XY<T>
{
public:
   static constexpr T kUnset = T(-12345);

   PersistableXY() : XY<T>(kUnset, kUnset) {}
   PersistableXY(T x, T y) : XY<T>(x, y) {}

   // Both values stay unset unless the text splits at ',' into exactly two parts and the
   // first begins with '('; each number is read up to its first non-digit, so a missing
   // closing parenthesis does not matter.
   explicit PersistableXY(const LightweightString<wchar_t>& text) : PersistableXY()
   {
      const int32_t comma = text.find(L",");
      if (comma < 0 || text.find(L",", uint32_t(comma + 1)) >= 0 || text.size() == 0 || text[0] != L'(')
         return;
      this->x = T(std::wcstol(text.c_str() + 1, nullptr, 10));
      this->y = T(std::wcstol(text.c_str() + comma + 1, nullptr, 10));
   }

   bool isSet() const { return this->x != kUnset && this->y != kUnset; }

   LightweightString<wchar_t> asString() const
   {
      wchar_t text[64];
      std::swprintf(text, sizeof text / sizeof text[0], L"(%ld,%ld)", long(this->x), long(this->y));
      return LightweightString<wchar_t>(text);
   }
};
