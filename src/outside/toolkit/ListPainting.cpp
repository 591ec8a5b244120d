/*
 * Turns boxes, counts and states into fills, lines and text on the Glob passed in, keeping no
 * state between calls. drawTextIn shortens the text through ControlLook and takes its height from
 * baselineIn; the scroll bar and tick box take their colours from the current scheme at each call.
 * Integer division is used throughout, so centres and lengths round to whole pixels.
 */
#include "outside/toolkit/ListPainting.h"

#include "OS/iFont.h"
#include "outside/toolkit/ControlLook.h"
#include "outside/toolkit/Glob.h"
#include "outside/toolkit/UifStd.h"

#include <algorithm>

namespace ListPainting {

int baselineIn(int bottom, int height, const Zb::Ptr<iFont>& font)
{
   // Without a font there are no metrics, so the baseline is put a third of the way up.
   if (!font)
      return bottom + height / 3;
   const iFont::Metrics m = iFont::Metrics::unpack(font->getMetrics());
   // Equal space is left below and above the capitals: a row of 20 with capitals 10 high puts the
   // baseline 5 above the bottom.
   return bottom + (height - m.capHeight) / 2;
}

void drawTextIn(Glob& glob, const LightweightString<wchar_t>& text, int x0, int y0, int x1, int y1,
                const Zb::Ptr<iFont>& font, const NormalisedRGB& colour, int alignX, int margin)
{
   const LightweightString<wchar_t> shown = ControlLook::elide(text, font, x1 - x0 - 2 * margin);
   if (shown.empty())
      return;
   // This is the anchor that alignX refers to, not necessarily the text's left edge: a box from 0
   // to 100 with margin 4 gives 4 for left, 96 for right and 50 for centred.
   const int x = alignX == 1 ? x1 - margin : alignX == 2 ? (x0 + x1) / 2 : x0 + margin;
   glob.drawText(shown, x, baselineIn(y0, y1 - y0, font), font, colour, alignX, 0, 0);
}

void drawTriangle(Glob& glob, int cx, int cy, int size, int direction, const NormalisedRGB& colour)
{
   // Filled line by line: `half` lines from the base to the point.
   const int half = std::max(1, size / 2);
   // Each line is two pixels shorter than the last: size 8 gives four lines of 8, 6, 4 and 2
   // pixels. The minimum of 1 for half means even size 0 draws one line.
   for (int i = 0; i < half; ++i) {
      const int reach = half - i; // half-length of this line
      if (direction == 0) // right: vertical lines from the left base
         glob.fillRect(cx - half / 2 + i, cy - reach, cx - half / 2 + i + 1, cy + reach, colour);
      else if (direction == 1) // down: horizontal lines from the top base
         glob.fillRect(cx - reach, cy + half / 2 - i - 1, cx + reach, cy + half / 2 - i, colour);
      else // up
         glob.fillRect(cx - reach, cy - half / 2 + i, cx + reach, cy - half / 2 + i + 1, colour);
   }
}

int scrollBarWidth()
{
   return 8;
}

void drawScrollBar(Glob& glob, int x0, int y0, int x1, int y1, int first, int shown, int total)
{
   // Besides hiding a bar that is not needed, this keeps a zero total out of the division below.
   if (total <= 0 || shown >= total)
      return;
   const Palette palette = UifStd::getColourScheme();
   glob.fillRect(x0, y0, x1, y1, palette.listScrollTrack());
   const int track = y1 - y0 - 2;
   // The thumb is proportional to the share shown but at least 12 pixels long, so that it stays
   // visible in long lists.
   const int length = std::max(12, track * shown / total);
   // The thumb travels over the track left free by its own length. In a strip 102 high the track
   // is 100; with 10 of 50 units shown the thumb is 20 long, and first = 20 puts its top 41 below
   // y1. Clamping first keeps an out-of-range position from pushing the thumb past the ends.
   const int top = y1 - 1 - (track - length) * std::clamp(first, 0, total - shown) / std::max(1, total - shown);
   glob.fillRect(x0 + 2, top - length, x1 - 2, top, palette.listScrollThumb());
}

void drawTickBox(Glob& glob, int x, int y, int size, bool ticked, bool active)
{
   const Palette palette = UifStd::getColourScheme();
   const NormalisedRGB edge = palette.text(active ? 0 : 1);
   glob.fillRect(x, y, x + size, y + size, palette.childWindow(1));
   glob.drawFrame(x, y, x + size, y + size, edge);
   if (!ticked)
      return;
   // A tick: a short stroke down to the right, then a long one up.
   const NormalisedRGB mark = active ? palette.selectionColour(0) : palette.text(1);
   // For size 15 the tick runs from (3, 7) down to (6, 3) and up to (12, 12), measured from the
   // box's corner.
   glob.drawLine(x + 3, y + size / 2, x + size * 2 / 5, y + 3, mark, 2);
   glob.drawLine(x + size * 2 / 5, y + 3, x + size - 3, y + size - 3, mark, 2);
}

} // namespace ListPainting
