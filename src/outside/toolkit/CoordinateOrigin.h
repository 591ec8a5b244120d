#pragma once

#include "OS/LightweightString.h"
#include "OS/XY.h"
#include "OS/ZbExport.h"
#include "outside/toolkit/HintWindow.h"

#include <cstdint>

// Where a free widget sits in an area: a corner, an edge's middle, a point a quarter of the
// way in, or the centre. 0: none (the widget is placed by something else).
enum eCoordinateOrigin : int32_t
{
   eNoOrigin = 0,
   eOriginTopLeft = 1,
   eOriginTopRight = 2,
   eOriginBottomLeft = 3,
   eOriginBottomRight = 4,
   eOriginTop = 5,
   eOriginBottom = 6,
   eOriginLeft = 7,
   eOriginRight = 8,
   eOriginUpperLeft = 9,
   eOriginUpperRight = 10,
   eOriginLowerLeft = 11,
   eOriginLowerRight = 12,
   eOriginUpper = 13,
   eOriginLower = 14,
   eOriginInnerLeft = 15,
   eOriginInnerRight = 16,
   eOriginCentre = 17,
   eOriginHigh = 18,
   eLastOrigin = 18
};

// The names of origins ("TopLeft" ... "High") and relativities ("LeftOf", "RightOf", "Above",
// "Below"; "NotRelative"), UTF-8; empty for a value without name. The reverse gives 0 for a
// text that names none.
TOOLKIT_API LightweightString<char> asString(eCoordinateOrigin origin);
TOOLKIT_API LightweightString<char> asString(eWidgetRelativity relativity);
TOOLKIT_API eCoordinateOrigin CoordinateOriginFromString(const LightweightString<char>& text);
TOOLKIT_API eWidgetRelativity WidgetRelativityFromString(const LightweightString<char>& text);

// The bottom-left corner of a widget of `size` at an origin of the area (x0, y0)-(x1, y1),
// y up, kept inside the area where it fits; an unnamed origin gives the centre.
TOOLKIT_API XY<int> originPosition(int origin, const XY<int>& size, int x0, int y0, int x1, int y1);
