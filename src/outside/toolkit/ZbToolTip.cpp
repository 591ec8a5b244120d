#include "outside/toolkit/ZbToolTip.h"

#include "outside/utility/Journal.h"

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
