#pragma once

#include "OS/LightweightString.h"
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

   // The text shown, one line per new line; the tip takes the size the text needs.
   const LightweightString<wchar_t>& getText() const { return text_; }
   void setText(const LightweightString<wchar_t>& text);
   void draw() override;
   // The size of a tip box that shows the text.
   static XY<int> calcSize(const LightweightString<wchar_t>& text);
   // Draws a tip box with the text into a widget (tips of other kinds look the same).
   static void drawTip(Glob& glob, const LightweightString<wchar_t>& text);

   static void registerUIThemeParams();
   // Registers the tool-tip's component types.
   static void registerTypes();
   // Label and value pairs as tool-tip text: one "label: value" line each, joined by new lines.
   static LightweightString<wchar_t> makeAVPairsTooltipString(
      const std::vector<std::pair<LightweightString<wchar_t>, LightweightString<wchar_t>>>& pairs);

   // How soon tool-tips appear: 0 slow, 1 normal, 2 fast.
   enum eSpeed
   {
      eSlow = 0,
      eNormal = 1,
      eFast = 2
   };
   // The speed in use (normal at first). User-interface thread.
   static int speed_;
   // A speed's name as the user sees it ("Slow", "Normal", "Fast"); a value out of range
   // reads as normal.
   static LightweightString<wchar_t> getDisplayString(int speed);
   // The speed of a name (letter case ignored); normal for any other text.
   static int fromDisplayString(const LightweightString<wchar_t>& text);
   // Journalled "ZbToolTip::setAppearanceSpeed" with the speed.
   static void setAppearanceSpeed(int speed);

private:
   LightweightString<wchar_t> text_;
};

// The tool-tips switch: on at first; off, no tip shows and a tip on show goes at the next
// tick.
TOOLKIT_API void ZbTooltipsEnable(bool enable);
TOOLKIT_API bool ZbTooltipsEnabled();

