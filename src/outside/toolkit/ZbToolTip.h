#pragma once

#include "OS/ZbExport.h"
#include "outside/toolkit/Glob.h"

#include <utility>
#include <vector>

// The tool-tip window: shows a widget's context text near the pointer.
class TOOLKIT_API ZbToolTip : public Glob
{
public:
   explicit ZbToolTip(const GlobCreationInfo& info);
   ~ZbToolTip() override;

   static void registerUIThemeParams();
   // Registers the tool-tip's component types.
   static void registerTypes();
   // Label and value pairs as tool-tip text: one "label: value" line each, joined by new lines.
   static LightweightString<wchar_t> makeAVPairsTooltipString(
      const std::vector<std::pair<LightweightString<wchar_t>, LightweightString<wchar_t>>>& pairs);
};
