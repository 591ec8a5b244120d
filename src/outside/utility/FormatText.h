#pragma once

#include "OS/iOperatingSystem.h"
#include "OS/iUtils.h"

#include <atomic>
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

// Whether the last log text written to a stream (standard output or standard error) left its
// line open: its last character was not a line end. Internal to the utility library.
inline std::atomic<bool>& logLineOpen(FILE* stream)
{
   static std::atomic<bool> out{false};
   static std::atomic<bool> err{false};
   return stream == stderr ? err : out;
}

// Whether a text is line ends alone (and not empty).
template <class Char>
bool isLineEndsAlone(const Char* text)
{
   const Char* end = text;
   while (*end == Char('\n'))
      ++end;
   return end != text && *end == Char(0);
}

// A text of line ends alone ends the line a log text left open, and writes nothing at the
// start of a line: the records end their own lines, so a line end that asks to finish one
// adds no blank line. Whether it wrote anything.
inline bool endOpenLine(FILE* stream)
{
   if (!logLineOpen(stream).exchange(false))
      return false;
   std::fputc('\n', stream);
   return true;
}

template <class Char>
void noteLogText(FILE* stream, const Char* text)
{
   const Char* last = text;
   while (*last)
      ++last;
   if (last != text)
      logLineOpen(stream) = last[-1] != Char('\n');
}

// Writes one log text to standard output: a time-stamped record through the OS layer's
// log, except a text of line ends alone, which ends an open line (endOpenLine). Internal to
// the utility library.
template <class Char>
void writeLogText(const Char* text)
{
   if (isLineEndsAlone(text)) {
      endOpenLine(stdout);
      return;
   }
   OS()->utils()->log(text, stdout);
   noteLogText(stdout, text);
}
