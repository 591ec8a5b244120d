/*
 * Turns formatted or ready-made text into log records. Narrow formats go through formatText and
 * writeLogText, wide ones through formatWide, and wide text reaches the OS layer's log directly or
 * by writeLogText. logName writes nothing itself: it prepares a name for use in such a line.
 */
#include "outside/utility/Log.h"

#include "OS/LightweightString.h"
#include "OS/iOperatingSystem.h"
#include "OS/iUtils.h"
#include "outside/utility/FormatText.h"
#include "outside/utility/StringConversion.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// vswprintf only says that the buffer was too small, not how large it must be.
std::vector<wchar_t> formatWide(const wchar_t* format, va_list args)
{
   // The buffer grows fourfold from 256 characters and reaches the limit of 1048576 after six
   // steps. Each try needs its own copy of args, because vswprintf uses up the list it is given.
   std::vector<wchar_t> text(256);
   for (;;) {
      va_list copy;
      va_copy(copy, args);
      const int length = vswprintf(text.data(), text.size(), format, copy);
      va_end(copy);
      if (length >= 0 && size_t(length) < text.size())
         return text;
      // A format error also gives -1: stop growing at 1 MiB characters and log the error.
      if (text.size() >= (1u << 20)) {
         // The array's size counts its closing zero, so the caller can use data() as a terminated
         // string here too.
         const wchar_t failed[] = L"<unformattable log record>\n";
         return std::vector<wchar_t>(failed, failed + sizeof failed / sizeof *failed);
      }
      text.resize(text.size() * 4);
   }
}

} // namespace

void Log(const char* format, ...)
{
   va_list args;
   va_start(args, format);
   const std::optional<std::string> line = formatText(format, args);
   va_end(args);
   if (line)
      writeLogText(line->c_str());
}

void Log(const wchar_t* format, ...)
{
   if (!format)
      return;
   va_list args;
   va_start(args, format);
   const std::vector<wchar_t> text = formatWide(format, args);
   va_end(args);
   writeLogText(text.data());
}

void LogStringW(const LightweightString<wchar_t>& text)
{
   OS()->utils()->log(text.c_str(), stdout);
}

void LogStringW(const wchar_t* text)
{
   if (text)
      OS()->utils()->log(text, stdout);
}

LightweightString<char> logName(const LightweightString<wchar_t>& name, size_t most)
{
   std::wstring shown;
   for (size_t i = 0; i < name.size() && i < most; ++i) {
      const wchar_t c = name[i];
      // Control characters end at 0x9F, so two hex digits are enough and four places hold the
      // percent sign, the digits and the closing zero: a line feed becomes %0A. The limit counts
      // characters of the name, so escapes can make the result longer than most.
      if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
         wchar_t escaped[4];
         std::swprintf(escaped, 4, L"%%%02X", unsigned(c));
         shown += escaped;
      } else {
         shown += c;
      }
   }
   if (name.size() > most)
      shown += L"...";
   return toUTF8(LightweightString<wchar_t>(shown.c_str(), static_cast<unsigned>(shown.size())));
}

LightweightString<char> logName(const char* name, size_t most)
{
   if (!name)
      return LightweightString<char>();
   // Only what may be shown is widened: more than `most` characters, so a cut still shows.
   const size_t taken = std::min(std::strlen(name), most * 4 + 4);
   return logName(fromUTF8(name, static_cast<uint32_t>(taken)), most);
}
