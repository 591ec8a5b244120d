#include "zbd/Sarn/server/SarnConversions.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace ZbSarn::Conversions {

namespace {

struct KnownRate
{
   int32_t numerator;
   int32_t denominator;
   Zb::FrameRate rate;
};

const KnownRate kRates[] = {
   {24, 1, Zb::eFrameRate24}, {24000, 1001, Zb::eFrameRate23_976}, {25, 1, Zb::eFrameRate25},
   {30, 1, Zb::eFrameRate30}, {30000, 1001, Zb::eFrameRate29_97},  {50, 1, Zb::eFrameRate50},
   {60, 1, Zb::eFrameRate60}, {60000, 1001, Zb::eFrameRate59_94},  {100, 1, Zb::eFrameRate100},
};

bool isDropFrameRate(Zb::FrameRate rate)
{
   return rate == Zb::eFrameRate29_97 || rate == Zb::eFrameRate59_94;
}

} // namespace

Zb::FrameRate convertSarnFrameRate(int32_t numerator, int32_t denominator)
{
   if (numerator <= 0 || denominator <= 0)
      return Zb::eFrameRateNone;
   for (const KnownRate& known : kRates)
      if (int64_t(known.numerator) * denominator == int64_t(numerator) * known.denominator)
         return known.rate;
   const double fps = double(numerator) / denominator;
   Zb::FrameRate best = Zb::eFrameRateNone;
   double distance = 1e99;
   for (const KnownRate& known : kRates) {
      const double d = std::fabs(double(known.numerator) / known.denominator - fps);
      if (d < distance) {
         distance = d;
         best = known.rate;
      }
   }
   return best;
}

double frameDuration(Zb::FrameRate rate)
{
   for (const KnownRate& known : kRates)
      if (known.rate == rate)
         return double(known.denominator) / known.numerator;
   return 0;
}

EditLabel makeLabel(const LightweightString<char>& timecode)
{
   int h = 0, m = 0, s = 0, f = 0, n = 0, d = 0, used = 0;
   const char* text = timecode.c_str();
   if (!text || std::sscanf(text, "%d:%d:%d:%d:%d/%d%n", &h, &m, &s, &f, &n, &d, &used) != 6)
      return EditLabel();
   const Zb::FrameRate rate = convertSarnFrameRate(n, d);
   if (rate == Zb::eFrameRateNone)
      return EditLabel();
   // Whole frames per second the count uses: 24 for 23.976, 30 for 29.97, 60 for 59.94.
   const int64_t base = int64_t(std::ceil(1.0 / frameDuration(rate) - 1e-9));
   if (h < 0 || h > 9999 || m < 0 || m > 59 || s < 0 || s > 59 || f < 0 || f >= base)
      return EditLabel();
   const bool counted = std::strcmp(text + used, " nd") == 0;
   const int64_t minutes = int64_t(h) * 60 + m;
   int64_t frames = (minutes * 60 + s) * base + f;
   const bool drop = isDropFrameRate(rate) && !counted;
   if (drop) {
      const int64_t perDrop = base / 15; // 2 frames at 30, 4 at 60
      frames -= perDrop * (minutes - minutes / 10);
   }
   return editLabFrom(frames, 0, rate, drop);
}

} // namespace ZbSarn::Conversions
