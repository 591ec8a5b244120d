#pragma once

// A point, or a size (x the width, y the height).
template <class T>
class XY
{
public:
   XY() : x(), y() {}
   XY(T xValue, T yValue) : x(xValue), y(yValue) {}
   virtual ~XY() = default;
   XY(const XY&) = default;
   XY& operator=(const XY&) = default;

   bool operator==(const XY& other) const { return x == other.x && y == other.y; }
   bool operator!=(const XY& other) const { return !(*this == other); }

   XY operator+(const XY& other) const { return XY(x + other.x, y + other.y); }
   XY operator-(const XY& other) const { return XY(x - other.x, y - other.y); }

   T x;
   T y;
};
