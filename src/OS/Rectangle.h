#pragma once

#include "OS/XY.h"

#include <algorithm>
#include <cstdlib>

namespace Zb {

// An axis-aligned rectangle: (x0, y0) the top-left corner, (x1, y1) the bottom-right
// corner, exclusive. A plain record: drawing descriptions copy it by value.
template <class T>
struct Rectangle
{
   T x0 = T();
   T y0 = T();
   T x1 = T();
   T y1 = T();

   Rectangle() = default;
   Rectangle(T left, T top, T right, T bottom) : x0(left), y0(top), x1(right), y1(bottom) {}
   Rectangle(const XY<T>& topLeft, const XY<T>& bottomRight)
      : x0(topLeft.x), y0(topLeft.y), x1(bottomRight.x), y1(bottomRight.y)
   {
   }

   T width() const { return x1 > x0 ? x1 - x0 : x0 - x1; }
   T height() const { return y1 > y0 ? y1 - y0 : y0 - y1; }

   bool operator==(const Rectangle& other) const
   {
      return x0 == other.x0 && y0 == other.y0 && x1 == other.x1 && y1 == other.y1;
   }
   bool operator!=(const Rectangle& other) const { return !(*this == other); }

   // Touching rectangles overlap and give a zero-area result; disjoint ones give all zeros.
   Rectangle intersection(const Rectangle& other) const
   {
      if (other.x1 >= x0 && other.y1 >= y0 && x1 >= other.x0 && y1 >= other.y0)
         return Rectangle(std::max(x0, other.x0), std::max(y0, other.y0), std::min(x1, other.x1),
                          std::min(y1, other.y1));
      return Rectangle();
   }
};

} // namespace Zb
