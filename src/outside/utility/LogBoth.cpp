#include "outside/utility/LogBoth.h"

#include "OS/iOperatingSystem.h"
#include "OS/iUtils.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

void LogBoth(const char* format, ...)
{
   if (!format)
      return;
   char line[1024];
   va_list args;
   va_start(args, format);
   const int length = vsnprintf(line, sizeof line, format, args);
   va_end(args);
   if (length < 0)
      return;
   const char* text = line;
   std::vector<char> longLine;
   if (size_t(length) >= sizeof line) {
      longLine.resize(size_t(length) + 1);
      va_start(args, format);
      vsnprintf(longLine.data(), longLine.size(), format, args);
      va_end(args);
      text = longLine.data();
   }
   OS()->utils()->log(text, stdout);
   fputs(text, stderr);
   fflush(stderr);
}
