/*
 * Reads a search's date criterion from its text and converts seconds to local time.
 */
#include "outside/utility/DateRange.h"

#include "outside/utility/StringConversion.h"

DateRange::DateRange(const LightweightString<wchar_t>& text)
{
   if (text.size() < 3 || text[1] != L':' || text[0] < L'1' || text[0] > L'3')
      return;
   const LightweightString<wchar_t> number = text.substr(2);
   // The fallback of -1 makes unreadable text fail the same test as a negative number; a decimal
   // point is refused separately.
   const double seconds = Zb::FloatFromWString(number, -1);
   if (seconds < 0 || number.find(L".") >= 0)
      return;
   kind_ = eKind(text[0] - L'0');
   seconds_ = int64_t(seconds);
}

tm DateRange::getLocalTime(int64_t seconds)
{
   const time_t t = time_t(seconds);
   tm local{};
   localtime_r(&t, &local);
   return local;
}
