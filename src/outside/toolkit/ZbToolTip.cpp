#include "outside/toolkit/ZbToolTip.h"

#include "outside/utility/Journal.h"

#include <cwchar>
#include <string>

int ZbToolTip::speed_ = ZbToolTip::eNormal;

ZbToolTip::ZbToolTip(const GlobCreationInfo& info) : Glob(info)
{
}

ZbToolTip::~ZbToolTip() = default;

void ZbToolTip::registerUIThemeParams()
{
   Journal::record("ZbToolTip::registerUIThemeParams");
}

void ZbToolTip::registerTypes()
{
   Journal::record("ZbToolTip::registerTypes");
}

LightweightString<wchar_t> ZbToolTip::makeAVPairsTooltipString(
   const std::vector<std::pair<LightweightString<wchar_t>, LightweightString<wchar_t>>>& pairs)
{
   LightweightString<wchar_t> text;
   for (const auto& [label, value] : pairs) {
      if (!text.empty())
         text += L"\n";
      text += (label + L": " + value).c_str();
   }
   return text;
}

LightweightString<wchar_t> ZbToolTip::getDisplayString(int speed)
{
   switch (speed) {
   case eSlow:
      return L"Slow";
   case eFast:
      return L"Fast";
   default:
      return L"Normal";
   }
}

int ZbToolTip::fromDisplayString(const LightweightString<wchar_t>& text)
{
   for (int speed : {eSlow, eNormal, eFast})
      if (::wcscasecmp(getDisplayString(speed).c_str(), text.c_str()) == 0)
         return speed;
   return eNormal;
}

void ZbToolTip::setAppearanceSpeed(int speed)
{
   speed_ = speed;
   Journal::record("ZbToolTip::setAppearanceSpeed", {std::to_string(speed)});
}
