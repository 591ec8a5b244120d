/*
 * Turns server texts into editor values, and gives 0, no rate or an all-zero record for text it
 * can't read. Dates take two steps: parseSarnDateString splits the text into UTC fields, and
 * makeLogTime counts those as epoch seconds. Nothing is kept between calls.
 */
#include "zbd/Sarn/server/SarnConversions.h"

#include <cstdio>
#include <cstring>

// Least bodies of conversions that the asset records call ahead of their full versions.

namespace ZbSarn::Conversions {

Zb::FrameRate convertSarnFrameRate(const LightweightString<char>& text)
{
   int numerator = 0, denominator = 0;
   if (text.empty() || std::sscanf(text.c_str(), "%d/%d", &numerator, &denominator) != 2)
      return Zb::eFrameRateNone;
   return convertSarnFrameRate(numerator, denominator);
}

std::tm parseSarnDateString(const LightweightString<char>& text)
{
   std::tm time{};
   int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
   if (text.empty())
      return time;
   // "2024-03-05T10:20Z" stops this scan after five fields, so the form without seconds is tried
   // before giving up.
   if (std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%dZ", &year, &month, &day, &hour, &minute, &second) != 6) {
      second = 0;
      if (std::sscanf(text.c_str(), "%d-%d-%dT%d:%dZ", &year, &month, &day, &hour, &minute) != 5)
         return time;
   }
   // std::tm counts years from 1900 and months from 0: March 2024 becomes 124 and 2.
   time.tm_year = year - 1900;
   time.tm_mon = month - 1;
   time.tm_mday = day;
   time.tm_hour = hour;
   time.tm_min = minute;
   time.tm_sec = second;
   return time;
}

time_t makeLogTime(const std::tm& time)
{
   // timegm normalises the record it is given, so it works on a copy.
   std::tm copy = time;
   return timegm(&copy);
}

int convertAspectRatio(const LightweightString<char>& text)
{
   return text == "4:3" ? 1 : text == "16:9" ? 2 : 0;
}

int convertScanMode(const LightweightString<char>& text)
{
   if (text == "top field first")
      return 1;
   if (text == "bottom field first")
      return 2;
   return text == "progressive" ? 3 : 0;
}

} // namespace ZbSarn::Conversions
