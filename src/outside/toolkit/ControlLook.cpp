/*
 * Measures text and draws the shared parts of controls with plain rectangles, lines and triangles.
 * The text helpers build on each other: wrap cuts out the spans found by wrapSpans, and elide and
 * wrapSpans both compare the running edges of the characters with the room available. Drawing
 * takes its colours from the current scheme or from the caller. Nothing is kept between calls.
 */
#include "outside/toolkit/ControlLook.h"

#include "OS/iFont.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/Glob.h"
#include "outside/toolkit/UifStd.h"
#include "outside/toolkit/ZbTTF.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace ControlLook {

Zb::Ptr<iFont> fontFor(const FontDescription& description)
{
   return Glib::getDefaultFont(description.size_ > 0 && description.size_ <= 10 ? 1 : 0);
}

int lineTop(int y0, int y1, const Zb::Ptr<iFont>& font)
{
   // The offset depends on the height of the strip alone, so y0 is added afterwards.
   return y0 + getFontYOffset(y1 - y0, font);
}

int lineHeight(const Zb::Ptr<iFont>& font)
{
   if (!font)
      return 1;
   const iFont::Metrics m = iFont::Metrics::unpack(font->getMetrics());
   return std::max(1, m.ascent + m.descent);
}

int textWidth(const LightweightString<wchar_t>& text, const Zb::Ptr<iFont>& font)
{
   return font && !text.empty() ? font->measure(text, 0).x : 0;
}

LightweightString<wchar_t> elide(const LightweightString<wchar_t>& text, const Zb::Ptr<iFont>& font, int width)
{
   // Without a font nothing can be measured, and the text comes back whole.
   if (!font || textWidth(text, font) <= width)
      return text;
   const LightweightString<wchar_t> dots(L"\u2026");
   const int room = width - textWidth(dots, font);
   // When the dots leave no room for text, the result is empty, without even the dots.
   if (room <= 0)
      return LightweightString<wchar_t>();
   std::vector<int> edges;
   font->measure(text, edges);
   uint32_t keep = 0;
   // Counts the characters whose right edge lies within the room: edges 8, 15, 22 and a room of 20
   // keep two.
   while (keep < edges.size() && edges[keep] <= room)
      ++keep;
   return text.substr(0, keep) + dots;
}

std::vector<Span> wrapSpans(const LightweightString<wchar_t>& text, const Zb::Ptr<iFont>& font, int width)
{
   std::vector<Span> lines;
   const unsigned size = text.size();
   unsigned start = 0;
   // Running up to and including size gives an empty text its one line, and a text ending in a
   // line feed a last empty one: "a\n" gives the spans (0, 1) and (2, 0).
   while (start <= size) {
      unsigned end = start;
      while (end < size && text[end] != L'\n')
         ++end;
      // Greedy filling of the paragraph [start, end): the longest run of words that fits.
      unsigned at = start;
      for (;;) {
         const LightweightString<wchar_t> rest = text.substr(at, end - at);
         // The rest goes out as one line when it fits, and also when there is no font or no
         // positive width to break by. An empty rest still makes a line, which keeps blank
         // paragraphs.
         if (!font || width <= 0 || rest.empty() || textWidth(rest, font) <= width) {
            lines.push_back(Span{at, end - at});
            break;
         }
         std::vector<int> edges;
         font->measure(rest, edges);
         unsigned fits = 0;
         while (fits < edges.size() && edges[fits] <= width)
            ++fits;
         unsigned cut = fits;
         // Starts at the first character that does not fit, since a space there means the words
         // before it fit exactly. In "ab cd ef" with room for five characters the cut is 5 and the
         // line "ab cd"; with room for four it steps back to 2 and the line is "ab".
         while (cut > 0 && rest[cut] != L' ')
            --cut;
         if (cut == 0) {
            // One word wider than the line: broken between characters.
            const unsigned length = std::max(1u, fits);
            lines.push_back(Span{at, length});
            at += length;
         } else {
            lines.push_back(Span{at, cut});
            // Steps over the space as well, so the next line does not begin with it.
            at += cut + 1;
         }
      }
      start = end + 1;
   }
   return lines;
}

std::vector<LightweightString<wchar_t>> wrap(const LightweightString<wchar_t>& text, const Zb::Ptr<iFont>& font, int width)
{
   std::vector<LightweightString<wchar_t>> lines;
   for (const Span& span : wrapSpans(text, font, width))
      lines.push_back(text.substr(span.start, span.length));
   return lines;
}

void drawButtonFace(Glob& glob, int x0, int y0, int x1, int y1, int state)
{
   const Palette p = UifStd::getColourScheme();
   glob.fillRect(x0, y0, x1, y1, p.buttonFace(state));
   // A pressed face goes without the highlight, which makes it look sunk.
   if (state != 2) {
      // A lit top edge gives the face some relief.
      glob.fillRect(x0 + 1, y1 - 2, x1 - 1, y1 - 1, Palette::scaled(p.buttonFace(state), 1.25));
   }
   glob.drawFrame(x0, y0, x1, y1, p.controlEdge(), 1);
}

void drawField(Glob& glob, int x0, int y0, int x1, int y1, bool active, bool focused)
{
   const Palette p = UifStd::getColourScheme();
   glob.fillRect(x0, y0, x1, y1, p.fieldBackground(active ? 0 : 1));
   // The frame goes on after the fill, which covers the same rectangle and would hide it.
   glob.drawFrame(x0, y0, x1, y1, focused ? p.focusBorder() : p.controlEdge(), focused ? 2 : 1);
}

void fillTriangle(Glob& glob, int ax, int ay, int bx, int by, int cx, int cy, const NormalisedRGB& colour)
{
   const int bottom = std::min({ay, by, cy});
   const int top = std::max({ay, by, cy});
   const int xs[3] = {ax, bx, cx};
   const int ys[3] = {ay, by, cy};
   // Fills row by row between the outermost edge crossings. For corners (0, 0), (0, 4), (4, 2),
   // row 1 is taken at height 1.5, where the edges cross at x = 0 and x = 3.
   for (int y = bottom; y < top; ++y) {
      // The row's span at its middle.
      const double row = y + 0.5;
      // Starts inverted, so a row that meets no edge draws nothing.
      double lo = 1e9, hi = -1e9;
      for (int e = 0; e < 3; ++e) {
         const int f = (e + 1) % 3;
         const double ya = ys[e], yb = ys[f];
         // Level edges are skipped because the division below would be by zero; the other two
         // edges supply their end points.
         if ((row < std::min(ya, yb)) || (row > std::max(ya, yb)) || ya == yb)
            continue;
         const double x = xs[e] + (row - ya) * double(xs[f] - xs[e]) / (yb - ya);
         lo = std::min(lo, x);
         hi = std::max(hi, x);
      }
      if (hi > lo)
         glob.fillRect(int(std::lround(lo)), y, int(std::lround(hi)), y + 1, colour);
   }
}

bool drawGlyph(Glob& glob, unsigned glyph, int cx, int cy, int size, const NormalisedRGB& colour)
{
   // Half the mark's size, at least 2, so that small marks keep some shape.
   const int h = std::max(2, size / 2);
   switch (glyph) {
   case ZbTTF::ePlay:
   case ZbTTF::eArrowRight:
      fillTriangle(glob, cx - h / 2, cy - h, cx - h / 2, cy + h, cx + h, cy, colour);
      return true;
   case ZbTTF::eArrowLeft:
      fillTriangle(glob, cx + h / 2, cy - h, cx + h / 2, cy + h, cx - h, cy, colour);
      return true;
   case ZbTTF::eArrowUp:
      fillTriangle(glob, cx - h, cy - h / 2, cx + h, cy - h / 2, cx, cy + h, colour);
      return true;
   case ZbTTF::eArrowDown:
      fillTriangle(glob, cx - h, cy + h / 2, cx + h, cy + h / 2, cx, cy - h, colour);
      return true;
   case ZbTTF::eStop:
      glob.fillRect(cx - h + 1, cy - h + 1, cx + h - 1, cy + h - 1, colour);
      return true;
   case ZbTTF::ePause:
      // Two bars with a gap between them: size 12 gives h = 6, with bars from cx - 5 to cx - 2 and
      // from cx + 2 to cx + 5.
      glob.fillRect(cx - h + 1, cy - h, cx - h / 3, cy + h, colour);
      glob.fillRect(cx + h / 3, cy - h, cx + h - 1, cy + h, colour);
      return true;
   case ZbTTF::eRewind:
      fillTriangle(glob, cx, cy - h, cx, cy + h, cx - h, cy, colour);
      fillTriangle(glob, cx + h, cy - h, cx + h, cy + h, cx, cy, colour);
      return true;
   case ZbTTF::eFastForward:
      fillTriangle(glob, cx - h, cy - h, cx - h, cy + h, cx, cy, colour);
      fillTriangle(glob, cx, cy - h, cx, cy + h, cx + h, cy, colour);
      return true;
   case ZbTTF::eClose:
      glob.drawLine(cx - h + 1, cy - h + 1, cx + h - 1, cy + h - 1, colour, 2);
      glob.drawLine(cx - h + 1, cy + h - 1, cx + h - 1, cy - h + 1, colour, 2);
      return true;
   case ZbTTF::eSettings: {
      // Three slider lines with their knobs: the usual "settings" picture.
      const int w = h;
      const int knobs[3] = {w / 2, -w / 2, w / 4};
      for (int i = 0; i < 3; ++i) {
         // From top to bottom: h = 8 puts the lines at cy + 5, cy and cy - 5.
         const int y = cy + (1 - i) * (h * 2 / 3);
         glob.fillRect(cx - w, y, cx + w, y + 1, colour);
         glob.fillRect(cx + knobs[i] - 2, y - 2, cx + knobs[i] + 2, y + 3, colour);
      }
      return true;
   }
   case ZbTTF::eSearch: {
      // A magnifying glass: a ring up and to the left, its handle down to the right.
      const int r = std::max(2, h * 2 / 3);
      const int gx = cx - h / 3, gy = cy + h / 3;
      constexpr double kStep = 3.14159265358979 / 4;
      // The ring is eight straight chords, each an eighth of a turn.
      for (int i = 0; i < 8; ++i) {
         const double a = i * kStep, b = (i + 1) * kStep;
         glob.drawLine(gx + int(std::lround(r * std::cos(a))), gy + int(std::lround(r * std::sin(a))),
                       gx + int(std::lround(r * std::cos(b))), gy + int(std::lround(r * std::sin(b))), colour, 2);
      }
      // 0.7071 is the cosine of 45 degrees, so the handle starts on the ring itself: r = 5 gives d
      // = 4.
      const int d = int(std::lround(r * 0.7071));
      glob.drawLine(gx + d, gy - d, cx + h, cy - h, colour, 2);
      return true;
   }
   default:
      return false;
   }
}

void drawTitle(Glob& glob, const LightweightString<wchar_t>& title, int width, int height, bool active)
{
   const Zb::Ptr<iFont> font = Glib::getDefaultFont(0);
   const int gap = UifStd::getWidgetGap();
   // The text starts at x = 0 but is elided to two gaps less than the width, which leaves space
   // before whatever follows.
   glob.drawText(elide(title, font, width - 2 * gap), 0, lineTop(0, height, font), font,
                 UifStd::getColourScheme().text(active ? 0 : 1), 0, 1, 0);
}

void drawTick(Glob& glob, int x, int y, int size, const NormalisedRGB& colour)
{
   const int s = size;
   // A short stroke down, then a long one up: size 14 at the origin runs (2, 7), (5, 3), (11, 10).
   glob.drawLine(x + s / 5, y + s / 2, x + s * 2 / 5, y + s / 4, colour, 2);
   glob.drawLine(x + s * 2 / 5, y + s / 4, x + s * 4 / 5, y + s * 3 / 4, colour, 2);
}

} // namespace ControlLook
