#include "outside/editing/FrameRate.h"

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

} // namespace Zb
