/*
 * Formats the line once, then gives the same text to the log and to standard error; when
 * formatText yields no line, neither gets anything.
 */
#include "outside/utility/LogBoth.h"

#include "OS/iUtils.h"
#include "outside/utility/FormatText.h"

#include <cstdarg>
#include <cstdio>

void LogBoth(const char* format, ...)
{
   va_list args;
   va_start(args, format);
   const std::optional<std::string> line = formatText(format, args);
   va_end(args);
   if (!line)
      return;
   writeLogText(line->c_str());
   if (isLineEndsAlone(line->c_str())) {
      endOpenLine(stderr);
   } else {
      fputs(line->c_str(), stderr);
      noteLogText(stderr, line->c_str());
   }
   fflush(stderr);
}
