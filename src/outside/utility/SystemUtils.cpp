/*
 * The clock, the precision check and the product text all lean on services reached through OS();
 * only the size text is worked out here, by repeated division by 1024.
 */
#include "outside/utility/SystemUtils.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "OS/iUtils.h"
#include "outside/utility/Journal.h"
#include "outside/utility/StringConversion.h"

double msecsNow()
{
   return OS()->utils()->timeNow();
}

LightweightString<wchar_t> bytesAsString(uint64_t bytes, bool largeSizes)
{
   if (bytes < 1024)
      return Zb::WStringFromInteger(int64_t(bytes)) + L" bytes";
   static const wchar_t* const units[] = {L" KB", L" MB", L" GB", L" TB"};
   // Index of the largest unit allowed: 3 is TB, 2 is GB.
   const int largest = largeSizes ? 3 : 2;
   // 1536 bytes become 1.5 KB; 1048576 become 1024.0, which the loop turns into 1.0 MB.
   double value = double(bytes) / 1024.0;
   int unit = 0;
   // One decimal: a value that would print as 1024.0 of a unit moves up to the next.
   while (unit < largest && value >= 1023.95) {
      value /= 1024.0;
      ++unit;
   }
   return Zb::WStringFromFloat(value, 1) + units[unit];
}

bool checkAndFixFloatPrecision()
{
   Journal::record("checkAndFixFloatPrecision");
   return OS()->utils()->checkAndFixFloatPrecision();
}

LightweightString<wchar_t> makeProductSpecific(ResId id)
{
   return resourceStrW(id).substitute(L"$PRODUCT$", OS()->fileMgr()->getAppDescription());
}
