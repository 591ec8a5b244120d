/*
 * Maps frame rates to numbers, display texts and related rates, and back again. The switches
 * define each rate's value and text; the reverse look-ups hold no second table of values but try
 * every entry of kKnownRates through those same switches.
 */
#include "outside/editing/FrameRate.h"

#include "OS/LightweightString.h"

#include <cmath>

namespace Zb {

FrameRate getBaseFrameRate(FrameRate rate)
{
   switch (rate) {
   case eFrameRate23_976:
      return eFrameRate24;
   case eFrameRate29_97:
      return eFrameRate30;
   case eFrameRate59_94:
      return eFrameRate60;
   default:
      return rate;
   }
}

std::vector<FrameRate> getProjectFrameRates()
{
   return {eFrameRate23_976, eFrameRate24, eFrameRate25,    eFrameRate29_97,
           eFrameRate30,     eFrameRate50, eFrameRate59_94, eFrameRate60};
}

LightweightString<wchar_t> getDisplayString(FrameRate rate)
{
   switch (rate) {
   case eFrameRate24:
      return L"24";
   case eFrameRate23_976:
      return L"23.976";
   case eFrameRate25:
      return L"25";
   case eFrameRate30:
      return L"30";
   case eFrameRate29_97:
      return L"29.97";
   case eFrameRate50:
      return L"50";
   case eFrameRate60:
      return L"60";
   case eFrameRate59_94:
      return L"59.94";
   case eFrameRate100:
      return L"100";
   default:
      return {};
   }
}

namespace {

// The candidates of both reverse look-ups. A rate listed here needs a case in getFramesPerSecond
// and in getDisplayString: without them it would count as 0 frames per second and match an empty
// text.
const FrameRate kKnownRates[] = {eFrameRate24, eFrameRate23_976, eFrameRate25,    eFrameRate30, eFrameRate29_97,
                                 eFrameRate50, eFrameRate60,     eFrameRate59_94, eFrameRate100};

} // namespace

double getFramesPerSecond(FrameRate rate)
{
   switch (rate) {
   case eFrameRate24:
      return 24;
   case eFrameRate23_976:
      // The .0 forces floating-point division; 24000 / 1001 in integers would be 23.
      return 24000.0 / 1001;
   case eFrameRate25:
      return 25;
   case eFrameRate30:
      return 30;
   case eFrameRate29_97:
      return 30000.0 / 1001;
   case eFrameRate50:
      return 50;
   case eFrameRate60:
      return 60;
   case eFrameRate59_94:
      return 60000.0 / 1001;
   case eFrameRate100:
      return 100;
   default:
      return 0;
   }
}

bool has1001Variant(FrameRate rate)
{
   return get1001Variant(rate) != rate;
}

FrameRate get1001Variant(FrameRate rate)
{
   switch (rate) {
   case eFrameRate24:
      return eFrameRate23_976;
   case eFrameRate30:
      return eFrameRate29_97;
   case eFrameRate60:
      return eFrameRate59_94;
   default:
      return rate;
   }
}

bool has1001Factor(FrameRate rate)
{
   return rate == eFrameRate23_976 || rate == eFrameRate29_97 || rate == eFrameRate59_94;
}

bool canUseDropFrameTimeCode(FrameRate rate)
{
   return rate == eFrameRate29_97 || rate == eFrameRate59_94;
}

FrameRate getNonDecimatedFrameRate(FrameRate rate)
{
   return rate;
}

FrameRate getEquivalentZbFrameRate(double framesPerSecond)
{
   // Written as a negated test so that NaN is turned away too.
   if (!(framesPerSecond > 0))
      return eFrameRateNone;
   FrameRate best = eFrameRateNone;
   double distance = 1e99;
   for (const FrameRate rate : kKnownRates) {
      const double d = std::fabs(getFramesPerSecond(rate) - framesPerSecond);
      // A strict comparison keeps the earlier entry on a tie: 27.5 lies 2.5 from both 25 and 30
      // and gives 25. There is no limit on the distance, so 1000 gives eFrameRate100.
      if (d < distance) {
         distance = d;
         best = rate;
      }
   }
   return best;
}

FrameRate getFrameRateFromDisplayString(const LightweightString<wchar_t>& text)
{
   // The match is exact: "29.97" is found, "29.970" is not.
   for (const FrameRate rate : kKnownRates)
      if (getDisplayString(rate) == text)
         return rate;
   return eFrameRateNone;
}

} // namespace Zb
