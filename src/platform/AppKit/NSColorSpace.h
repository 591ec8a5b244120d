#pragma once

#include "platform/CoreGraphics/CGColorSpace.h"

// A colour space of the application kit: only device RGB exists here.
class NSColorSpace
{
public:
   static NSColorSpace* deviceRGBColorSpace();
   // Owned by this object: retain it to keep it longer.
   CGColorSpaceRef CGColorSpace() const { return space_; }

private:
   NSColorSpace();

   CGColorSpaceRef space_;
};
