#pragma once

// The platform's geometry records: points, bottom-left origin, y growing upwards.
using CGFloat = double;

struct NSPoint
{
   CGFloat x = 0;
   CGFloat y = 0;
};

struct NSSize
{
   CGFloat width = 0;
   CGFloat height = 0;
};

struct NSRect
{
   NSPoint origin;
   NSSize size;
};

inline NSRect NSMakeRect(CGFloat x, CGFloat y, CGFloat width, CGFloat height)
{
   return NSRect{{x, y}, {width, height}};
}
