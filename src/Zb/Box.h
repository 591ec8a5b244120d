#pragma once

namespace Zb {

// Coordinates whose y grows upwards: a box's first corner is its bottom left.
struct BottomUpTraits
{
};

// An axis-aligned box given by two corners, edges included. Valid when the first corner is
// not beyond the second.
template <class T, class Traits>
class Box
{
public:
   T x1 = 0;
   T y1 = 0;
   T x2 = 0;
   T y2 = 0;

   Box() = default;
   Box(T firstX, T firstY, T secondX, T secondY) : x1(firstX), y1(firstY), x2(secondX), y2(secondY) {}

   bool valid() const { return x1 <= x2 && y1 <= y2; }
   T width() const { return x2 - x1; }
   T height() const { return y2 - y1; }
   bool operator==(const Box&) const = default;

   // Cuts this box down to the part that lies in other. A box that does not meet other
   // collapses onto its first corner (true); otherwise the result says whether anything was
   // cut (false: the box lay inside other already). Touching edges meet.
   bool clip(const Box& other)
   {
      const bool overlap = x1 <= other.x2 && y1 <= other.y2 && x2 >= other.x1 && y2 >= other.y1;
      if (!overlap) {
         x2 = x1;
         y2 = y1;
         return true;
      }
      bool changed = false;
      if (x1 < other.x1) {
         x1 = other.x1;
         changed = true;
      }
      if (y1 < other.y1) {
         y1 = other.y1;
         changed = true;
      }
      if (x2 > other.x2) {
         x2 = other.x2;
         changed = true;
      }
      if (y2 > other.y2) {
         y2 = other.y2;
         changed = true;
      }
      return changed;
   }
};

} // namespace Zb
