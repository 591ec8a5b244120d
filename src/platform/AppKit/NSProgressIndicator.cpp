/*
 * Stores a new progress value and marks the view dirty.
 */
#include "platform/AppKit/NSProgressIndicator.h"

void NSProgressIndicator::setDoubleValue(double value)
{
   value_ = value;
   setNeedsDisplay(true);
}
