/*
 * Measures and draws tool-tip boxes, and keeps the appearance speed and the on-off switch that all
 * tips share. calcSize and drawTip wrap with the same font and width limit, so a box sized by the
 * first fits the lines drawn by the second. Change the wrapping or padding in both together.
 */
#include "outside/toolkit/ZbToolTip.h"

#include <atomic>

#include "OS/iFont.h"
#include "outside/toolkit/ControlLook.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/PanelDrawing.h"
#include "outside/toolkit/UifStd.h"

#include <algorithm>

#include "outside/utility/Journal.h"

#include <cwchar>
#include <string>

int ZbToolTip::speed_ = ZbToolTip::eNormal;

ZbToolTip::ZbToolTip(const GlobCreationInfo& info) : Glob(info)
{
}

ZbToolTip::~ZbToolTip() = default;

namespace {

constexpr int kTipPad = 5;
// Limits the text, not the box: a line of exactly this width makes a box 370 wide.
constexpr int kTipMaxWidth = 360;

} // namespace

XY<int> ZbToolTip::calcSize(const LightweightString<wchar_t>& text)
{
   const Zb::Ptr<iFont> font = Glib::getDefaultFont(1);
   const std::vector<LightweightString<wchar_t>> lines = PanelDrawing::wrapText(text, kTipMaxWidth, font);
   int widest = 0;
   for (const auto& line : lines)
      widest = std::max(widest, ControlLook::textWidth(line, font));
   // Two lines, the wider 100 across, with a line height of 14 give a box of 110 by 38.
   return XY<int>(widest + 2 * kTipPad, int(lines.size()) * PanelDrawing::lineHeight(font) + 2 * kTipPad);
}

void ZbToolTip::drawTip(Glob& glob, const LightweightString<wchar_t>& text)
{
   const Palette palette = UifStd::getColourScheme();
   const Zb::Ptr<iFont> font = Glib::getDefaultFont(1);
   glob.fillRect(0, 0, glob.width(), glob.height(), palette.tipBackground());
   glob.drawFrame(0, 0, glob.width(), glob.height(), palette.tipFrame());
   const int line = PanelDrawing::lineHeight(font);
   // Lines go from the top down while y grows upwards: in a box 38 high with lines of 14, the
   // first spans y 19 to 33 and the second 5 to 19.
   int top = glob.height() - kTipPad;
   for (const auto& text1 : PanelDrawing::wrapText(text, kTipMaxWidth, font)) {
      glob.drawText(text1, kTipPad, PanelDrawing::centredBaseline(top - line, line, font), font, palette.tipText(), 0, 0, 0);
      top -= line;
   }
}

void ZbToolTip::setText(const LightweightString<wchar_t>& text)
{
   text_ = text;
   // The new size must be set before the redraw, since drawTip fills and frames the whole widget.
   const XY<int> size = calcSize(text);
   resize(size.x, size.y);
   redraw();
}

void ZbToolTip::draw()
{
   drawTip(*this, text_);
}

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
      // The new line goes before each pair but the first, so the text does not end in an empty
      // line.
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
   // Compares against getDisplayString, so the names are spelt in one place and each of the three
   // speeds survives a round trip.
   for (int speed : {eSlow, eNormal, eFast})
      if (::wcscasecmp(getDisplayString(speed).c_str(), text.c_str()) == 0)
         return speed;
   return eNormal;
}

void ZbToolTip::setAppearanceSpeed(int speed)
{
   // Stored as given, without a range check; getDisplayString reads an unknown value as "Normal".
   speed_ = speed;
   Journal::record("ZbToolTip::setAppearanceSpeed", {std::to_string(speed)});
}

namespace {
// Atomic, so the switch can be set and read from different threads without a lock.
std::atomic<bool> tooltipsOn{true};
} // namespace

void ZbTooltipsEnable(bool enable)
{
   tooltipsOn = enable;
}

bool ZbTooltipsEnabled()
{
   return tooltipsOn.load();
}
