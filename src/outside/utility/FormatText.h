#pragma once

#include "OS/iOperatingSystem.h"
#include "OS/iUtils.h"

#include <cstdarg>
#include <cstdio>
#include <optional>
#include <string>

// printf-style formatting of one log line of any length; none when the format fails.
// Internal to the utility library.
inline std::optional<std::string> formatText(const char* format, va_list args)
{
   if (!format)
      return std::nullopt;
   char line[1024];
   va_list first;
   va_copy(first, args);
   const int length = vsnprintf(line, sizeof line, format, first);
   va_end(first);
   if (length < 0)
      return std::nullopt;
   if (size_t(length) < sizeof line)
      return std::string(line, size_t(length));
   std::string text(size_t(length), '\0');
   vsnprintf(text.data(), text.size() + 1, format, args);
   return text;
}

// Writes one log text to standard output: a time-stamped record through the OS layer's
// log, except a text of line ends alone, which is the blank line it asks for (a separator,
// not an empty record). Internal to the utility library.
template <class Char>
void writeLogText(const Char* text)
{
   const Char* end = text;
   while (*end == Char('\n'))
      ++end;
   if (end != text && *end == Char(0)) {
      for (; text != end; ++text)
         std::fputc('\n', stdout);
      return;
   }
   OS()->utils()->log(text, stdout);
}
