/*
 * Implements the colour space as a bare atomic count: creation hands out the first reference, and
 * the release that drops the last deletes it.
 */
#include "platform/CoreGraphics/CGColorSpace.h"

#include <atomic>

struct CGColorSpace
{
   std::atomic<int> refCount{1};
};

CGColorSpaceRef CGColorSpaceCreateDeviceRGB()
{
   return new CGColorSpace;
}

CGColorSpaceRef CGColorSpaceRetain(CGColorSpaceRef space)
{
   if (space)
      space->refCount.fetch_add(1);
   return space;
}

void CGColorSpaceRelease(CGColorSpaceRef space)
{
   if (space && space->refCount.fetch_sub(1) == 1)
      delete space;
}
