#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/NormalisedRGB.h"
#include "OS/PtrFwd.h"
#include "OS/ZbExport.h"

class Glob;
class iFont;

// Drawing pieces shared by the list widgets (lists, grids, tables, trees), for their draw():
// own coordinates of the widget drawn, y up.
namespace ListPainting {

// The baseline that centres capital letters of the font in a row from `bottom`, `height` high.
TOOLKIT_API int baselineIn(int bottom, int height, const Zb::Ptr<iFont>& font);
// One line of text in the box (x0, y0)-(x1, y1): left (alignX 0), right (1) or centred (2),
// vertically centred, cut with an ellipsis to the box's width less `margin` on each side.
TOOLKIT_API void drawTextIn(Glob& glob, const LightweightString<wchar_t>& text, int x0, int y0, int x1, int y1,
                            const Zb::Ptr<iFont>& font, const NormalisedRGB& colour, int alignX, int margin);

// A filled triangle of `size` pixels across, centred at (cx, cy), pointing one way:
// 0 right, 1 down, 2 up.
TOOLKIT_API void drawTriangle(Glob& glob, int cx, int cy, int size, int direction, const NormalisedRGB& colour);

// A vertical scroll bar in the strip (x0, y0)-(x1, y1): the track, and the thumb showing
// `first` and `shown` of `total` units (nothing when all fits).
TOOLKIT_API void drawScrollBar(Glob& glob, int x0, int y0, int x1, int y1, int first, int shown, int total);
// The width of that strip.
TOOLKIT_API int scrollBarWidth();

// A tick box of `size` pixels with its bottom-left at (x, y): framed, ticked or not.
TOOLKIT_API void drawTickBox(Glob& glob, int x, int y, int size, bool ticked, bool active);

} // namespace ListPainting
