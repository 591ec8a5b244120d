#pragma once

#include "platform/CoreGraphics/CGGeometry.h"

// The application kit's geometry records are the CoreGraphics ones (as on 64-bit systems):
// points, bottom-left origin, y growing upwards.
using NSPoint = CGPoint;
using NSSize = CGSize;
using NSRect = CGRect;

inline NSRect NSMakeRect(CGFloat x, CGFloat y, CGFloat width, CGFloat height)
{
   return NSRect{{x, y}, {width, height}};
}
