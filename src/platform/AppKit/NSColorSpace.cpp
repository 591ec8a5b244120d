/*
 * Makes one device RGB colour space on first request and keeps it.
 */
#include "platform/AppKit/NSColorSpace.h"

NSColorSpace::NSColorSpace() : space_(CGColorSpaceCreateDeviceRGB())
{
}

NSColorSpace* NSColorSpace::deviceRGBColorSpace()
{
   static NSColorSpace* const space = new NSColorSpace;
   return space;
}
