#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/NormalisedRGB.h"
#include "OS/PtrFwd.h"
#include "OS/ZbExport.h"

#include <vector>

class Glob;
class iFont;
struct FontDescription;

// The common look of the basic controls, drawn into a widget from its draw(): one place for
// button faces, marks, and the placing, eliding and wrapping of text. Own coordinates, y up.
namespace ControlLook {

// The font a description asks for: the small default font for sizes up to 10 points, else
// the normal one (also for no size).
TOOLKIT_API Zb::Ptr<iFont> fontFor(const FontDescription& description);
// The y to give drawText (vertical alignment 1, the top of the line) so that one line of the
// font sits centred between y0 and y1.
TOOLKIT_API int lineTop(int y0, int y1, const Zb::Ptr<iFont>& font);
// The height of a line of the font (its ascent and descent), at least 1.
TOOLKIT_API int lineHeight(const Zb::Ptr<iFont>& font);
TOOLKIT_API int textWidth(const LightweightString<wchar_t>& text, const Zb::Ptr<iFont>& font);
// The text as it is when it fits the width, else as much of its start as fits and "…".
TOOLKIT_API LightweightString<wchar_t> elide(const LightweightString<wchar_t>& text, const Zb::Ptr<iFont>& font, int width);
// One line of a wrapped text: where it starts in the text and how many characters it shows
// (a space or line feed at which it broke is in neither line).
struct Span
{
   unsigned start = 0;
   unsigned length = 0;
};
// The lines of a text broken at its line feeds and, where a line is wider than `width`,
// between words (a word wider than the width alone is broken between characters). Always
// at least one line.
TOOLKIT_API std::vector<Span> wrapSpans(const LightweightString<wchar_t>& text, const Zb::Ptr<iFont>& font, int width);
// The texts of wrapSpans' lines.
// The lines of a text broken at its line feeds and, where a line is wider than `width`,
// between words (a word wider than the width alone is broken between characters).
TOOLKIT_API std::vector<LightweightString<wchar_t>> wrap(const LightweightString<wchar_t>& text, const Zb::Ptr<iFont>& font,
                                                         int width);

// A button's face over the rectangle: the fill of its state (0 normal, 1 hovered, 2 pressed)
// and a one-pixel edge.
TOOLKIT_API void drawButtonFace(Glob& glob, int x0, int y0, int x1, int y1, int state);
// A sunk field (text boxes, check boxes) with its edge; `focused` draws the focus border.
TOOLKIT_API void drawField(Glob& glob, int x0, int y0, int x1, int y1, bool active, bool focused);
// A filled triangle given by its three corners.
TOOLKIT_API void fillTriangle(Glob& glob, int ax, int ay, int bx, int by, int cx, int cy, const NormalisedRGB& colour);
// The mark of a utility-font glyph (ZbTTF::eGlyph) centred on (cx, cy), `size` pixels across;
// false for a code without a mark.
TOOLKIT_API bool drawGlyph(Glob& glob, unsigned glyph, int cx, int cy, int size, const NormalisedRGB& colour);
// A title in the part [0, width) of a widget `height` high: one line at the left, centred
// in height, elided to fit; dimmed when inactive.
TOOLKIT_API void drawTitle(Glob& glob, const LightweightString<wchar_t>& title, int width, int height, bool active);
// A tick (check mark) in the square of side `size` at (x, y).
TOOLKIT_API void drawTick(Glob& glob, int x, int y, int size, const NormalisedRGB& colour);

} // namespace ControlLook
