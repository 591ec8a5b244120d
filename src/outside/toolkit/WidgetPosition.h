#pragma once

#include "OS/XY.h"

#include <cstdint>

class Glob;

// Where a hint or tour panel goes beside its anchor widget (WidgetPosition::relativity).
enum eWidgetRelativity : int32_t
{
   eNotRelative = 0, // centred on the root window
   eLeftOf = 1,
   eRightOf = 2,
   eAbove = 3,
   eBelow = 4
};

// Where something is in the user interface: tied to a widget (beside it, or at one of its
// corners or sides, with a gap) or not. The default position is tied to nothing.
struct WidgetPosition
{
   int32_t relativity = 4; // 0: not tied to a widget
   int32_t alignment = 0;
   Glob* anchor = nullptr;
   uint16_t gap = 0;
   int32_t region[4] = {0, 0, 0, 0}; // a part of the anchor; all 0: the whole widget
   XY<int> offset;
};
