/*
 * Maps origin and relativity codes to their names and back, and places a widget in an area by its
 * origin. Names and placement read the same tables, which are indexed by the enum values, so a row
 * added or moved here needs the same change in the enums.
 */
#include "outside/toolkit/CoordinateOrigin.h"

#include <algorithm>
#include <cstring>

namespace {

struct OriginInfo
{
   const char* name;
   double fx; // share of the free width left of the widget
   double fy; // share of the free height under it
};

// Row 0 has no name and stands in as the centre for codes outside 1 to eLastOrigin.
constexpr OriginInfo kOrigins[] = {
   {"", 0.5, 0.5},           {"TopLeft", 0, 1},         {"TopRight", 1, 1},       {"BottomLeft", 0, 0},
   {"BottomRight", 1, 0},    {"Top", 0.5, 1},           {"Bottom", 0.5, 0},       {"Left", 0, 0.5},
   {"Right", 1, 0.5},        {"UpperLeft", 0.25, 0.75}, {"UpperRight", 0.75, 0.75}, {"LowerLeft", 0.25, 0.25},
   {"LowerRight", 0.75, 0.25}, {"Upper", 0.5, 0.75},    {"Lower", 0.5, 0.25},     {"InnerLeft", 0.25, 0.5},
   {"InnerRight", 0.75, 0.5}, {"Centre", 0.5, 0.5},     {"High", 0.5, 0.9}};

constexpr const char* kRelativities[] = {"NotRelative", "LeftOf", "RightOf", "Above", "Below"};

} // namespace

LightweightString<char> asString(eCoordinateOrigin origin)
{
   return origin > 0 && origin <= eLastOrigin ? LightweightString<char>(kOrigins[origin].name) : LightweightString<char>();
}

LightweightString<char> asString(eWidgetRelativity relativity)
{
   return relativity >= 0 && relativity <= eBelow ? LightweightString<char>(kRelativities[relativity])
                                                  : LightweightString<char>();
}

eCoordinateOrigin CoordinateOriginFromString(const LightweightString<char>& text)
{
   for (int i = 1; i <= eLastOrigin; ++i)
      if (std::strcmp(text.c_str(), kOrigins[i].name) == 0)
         return eCoordinateOrigin(i);
   return eNoOrigin;
}

eWidgetRelativity WidgetRelativityFromString(const LightweightString<char>& text)
{
   for (int i = 1; i <= eBelow; ++i)
      if (std::strcmp(text.c_str(), kRelativities[i]) == 0)
         return eWidgetRelativity(i);
   return eNotRelative;
}

XY<int> originPosition(int origin, const XY<int>& size, int x0, int y0, int x1, int y1)
{
   const OriginInfo& o = origin > 0 && origin <= eLastOrigin ? kOrigins[origin] : kOrigins[0];
   // A widget wider or taller than the area has no free space on that axis, so it starts at the
   // area's lower edge and sticks out at the far side.
   const int freeX = std::max(0, x1 - x0 - size.x);
   const int freeY = std::max(0, y1 - y0 - size.y);
   // A 20 by 20 widget in (0, 0)-(100, 100) leaves 80 free each way, so UpperLeft (0.25, 0.75)
   // puts it at (20, 60).
   return XY<int>(x0 + int(freeX * o.fx), y0 + int(freeY * o.fy));
}
