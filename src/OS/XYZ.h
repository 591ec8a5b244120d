#pragma once

// A point or a size in three dimensions (x the width, y the height, z the depth).
template <class T>
class XYZ
{
public:
   XYZ() : x(), y(), z() {}
   XYZ(T xValue, T yValue, T zValue) : x(xValue), y(yValue), z(zValue) {}
   virtual ~XYZ() = default;
   XYZ(const XYZ&) = default;
   XYZ& operator=(const XYZ&) = default;

   bool operator==(const XYZ& other) const { return x == other.x && y == other.y && z == other.z; }
   bool operator!=(const XYZ& other) const { return !(*this == other); }

   T x;
   T y;
   T z;
};
