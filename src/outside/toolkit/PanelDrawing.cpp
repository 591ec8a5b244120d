/*
 * Measures and breaks text and paints the panel face. The vertical sums count y upwards, so a
 * title strip starts at the height less the strip's. Both font measures fall back to fixed
 * proportions without a font, and drawPanel places its title with centredBaseline.
 */
#include "outside/toolkit/PanelDrawing.h"

#include "OS/iFont.h"
#include "outside/toolkit/ControlLook.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/Glob.h"
#include "outside/toolkit/UifStd.h"

#include <algorithm>

namespace PanelDrawing {

int lineHeight(const Zb::Ptr<iFont>& font)
{
   if (!font)
      return 14;
   const iFont::Metrics m = iFont::Metrics::unpack(font->getMetrics());
   // The larger of the two keeps glyphs from overlapping: a stated height of 12 with ascent 11 and
   // descent -3 gives 14.
   return std::max<int>(m.lineHeight, m.ascent + std::abs(m.descent));
}

int centredBaseline(int rowBottom, int rowHeight, const Zb::Ptr<iFont>& font)
{
   if (!font)
      return rowBottom + rowHeight / 3;
   const iFont::Metrics m = iFont::Metrics::unpack(font->getMetrics());
   const int descent = std::abs(m.descent);
   // The capital letters' middle on the row's middle.
   const int cap = m.capHeight > 0 ? m.capHeight : m.ascent;
   (void)descent;
   // A row of 20 with capitals 10 high puts the baseline 5 above the row's bottom.
   return rowBottom + (rowHeight - cap) / 2;
}

std::vector<LightweightString<wchar_t>> wrapText(const LightweightString<wchar_t>& text, int width,
                                                 const Zb::Ptr<iFont>& font)
{
   std::vector<LightweightString<wchar_t>> lines;
   const std::wstring all(text.c_str(), text.size());
   size_t start = 0;
   // The <= lets empty text, or text ending in a new line, still yield a final empty line.
   while (start <= all.size()) {
      size_t end = all.find(L'\n', start);
      if (end == std::wstring::npos)
         end = all.size();
      const std::wstring paragraph = all.substr(start, end - start);
      std::wstring line;
      size_t i = 0;
      while (i < paragraph.size()) {
         size_t next = paragraph.find(L' ', i);
         if (next == std::wstring::npos)
            next = paragraph.size();
         const std::wstring word = paragraph.substr(i, next - i);
         const std::wstring candidate = line.empty() ? word : line + L" " + word;
         // A word is measured only when the line already holds something, so one wider than the
         // width stays whole on its own line.
         if (!line.empty() && ControlLook::textWidth(LightweightString<wchar_t>(candidate.c_str()), font) > width) {
            lines.emplace_back(line.c_str());
            line = word;
         } else {
            line = candidate;
         }
         i = next + 1;
      }
      lines.emplace_back(line.c_str());
      start = end + 1;
   }
   return lines;
}

void drawPanel(Glob& glob, const LightweightString<wchar_t>& title, int stripHeight)
{
   const Palette palette = UifStd::getColourScheme();
   const int w = glob.width();
   const int h = glob.height();
   glob.fillRect(0, 0, w, h, palette.panelBackground());
   if (!title.empty() && stripHeight > 0) {
      glob.fillRect(1, h - stripHeight, w - 1, h - 1, palette.panelTitleStrip());
      const Zb::Ptr<iFont> font = Glib::getDefaultFont(0);
      const int indent = UifStd::getIndentWidth();
      glob.drawText(ControlLook::elide(title, font, w - 2 * indent), indent, centredBaseline(h - stripHeight, stripHeight, font), font,
                    palette.text(0), 0, 0, 0);
   }
   // Drawn last so that the fills cannot cover the border.
   glob.drawFrame(0, 0, w, h, palette.panelBorder());
}

} // namespace PanelDrawing
