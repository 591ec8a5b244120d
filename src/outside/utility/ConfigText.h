#pragma once

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <strings.h>

// How the configuration stores read their text values as numbers and booleans (not
// exported). Locale-independent: the process's numeric locale is "C".
namespace ConfigText {

// A whole decimal number, blanks around it allowed; defaultValue for anything else or a
// number outside int.
inline int toInt(const char* text, int defaultValue)
{
   if (!text)
      return defaultValue;
   char* end = nullptr;
   errno = 0;
   const long value = std::strtol(text, &end, 10);
   if (end == text || errno == ERANGE || value < INT_MIN || value > INT_MAX)
      return defaultValue;
   while (*end == ' ' || *end == '\t' || *end == '\r' || *end == '\n')
      ++end;
   return *end ? defaultValue : int(value);
}

inline bool toBool(const char* text, bool defaultValue)
{
   if (!text)
      return defaultValue;
   while (*text == ' ' || *text == '\t')
      ++text;
   for (const char* yes : {"true", "yes", "on"})
      if (!strcasecmp(text, yes))
         return true;
   for (const char* no : {"false", "no", "off"})
      if (!strcasecmp(text, no))
         return false;
   const int sentinel = INT_MIN;
   const int number = toInt(text, sentinel);
   return number == sentinel ? defaultValue : number != 0;
}

inline const char* fromBool(bool value) { return value ? "true" : "false"; }

} // namespace ConfigText
